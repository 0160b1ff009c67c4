#include "runtime/label.h"

#include "runtime/fonts.h"

#include <QEvent>
#include <QGlyphRun>
#include <QPainter>
#include <QRegion>
#include <QStyle>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace runtime {

namespace {

bool Digit(QChar c) { return c.isDigit(); }

// The width of a text on one line in a face, as QFontMetrics measures it, with what the face
// lacks in the face Qt falls back on.
int Advance(const QFont& face, const QString& text)
{
    const QList<QTextLayout::FormatRange> ranges = FallbackRanges(face, text);
    if (ranges.isEmpty()) return QFontMetrics(face).horizontalAdvance(text);
    QTextLayout layout(text, face);
    layout.setFormats(ranges);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return qRound(line.horizontalAdvance());
}

// A number among right-to-left letters reads as a number, its sign on its left and its digits
// and exponent left to right, when it stands apart as a left-to-right isolate: the isolate keeps
// its place in the row. In a left-to-right line, a right-to-left mark on either side keeps the
// part a number plays there, of a right-to-left letter for what stands around it; a line with no
// such letters needs nothing. A "-" or "+" after a letter, a digit or a closing bracket subtracts
// or adds, and stays in the row as it reads.
QString NumbersReadLeftToRight(const QString& line, Qt::LayoutDirection direction)
{
    if (std::none_of(line.cbegin(), line.cend(), Digit)) return line;
    const bool marked = direction != Qt::RightToLeft;
    if (marked && std::none_of(line.cbegin(), line.cend(),
                               [](QChar c) { return c.direction() == QChar::DirR || c.direction() == QChar::DirAL; }))
        return line;
    const qsizetype n = line.size();
    auto digitAt = [&](qsizetype i) { return i < n && Digit(line[i]); };
    auto separatorAt = [&](qsizetype i) { return i < n && (line[i] == u'.' || line[i] == u'\u066B'); };
    auto signAt = [&](qsizetype i) { return i < n && (line[i] == u'-' || line[i] == u'+'); };
    QString out;
    out.reserve(n + 8);
    for (qsizetype i = 0; i < n;) {
        qsizetype end = i;
        const QChar before = i > 0 ? line[i - 1] : QChar();
        const bool operand = before.isLetterOrNumber() || before.isMark() || before == u')' || before == u']';
        if (signAt(end) && !operand) ++end;
        if (separatorAt(end) && digitAt(end + 1)) ++end;
        if (!digitAt(end)) {
            out += line[i++];
            continue;
        }
        while (digitAt(end)) ++end;
        if (separatorAt(end) && digitAt(end + 1))
            for (++end; digitAt(end);) ++end;
        if (end < n && (line[end] == u'E' || line[end] == u'e')) {
            const qsizetype digits = signAt(end + 1) ? end + 2 : end + 1;
            if (digitAt(digits))
                for (end = digits; digitAt(end);) ++end;
        }
        if (marked) out += QChar(0x200F);  // RIGHT-TO-LEFT MARK
        out += QChar(0x2066);              // LEFT-TO-RIGHT ISOLATE
        out += QStringView(line).mid(i, end - i);
        out += QChar(0x2069);  // POP DIRECTIONAL ISOLATE
        if (marked) out += QChar(0x200F);
        i = end;
    }
    return out;
}

}  // namespace

Label::Label(QWidget* parent) : QLabel(parent)
{
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextFormat(Qt::PlainText);
}

void Label::SetBox(const QRect& box)
{
    box_ = box;
    Fit();
}

void Label::SetCaption(const QString& text)
{
    QLabel::setText(text);
    Fit();
}

std::shared_ptr<QTextLayout> Label::Shaped(const QString& line) const
{
    return OnOneLine(NumbersReadLeftToRight(line, layoutDirection()));
}

std::shared_ptr<QTextLayout> Label::OnOneLine(const QString& text) const
{
    const QFont face = Face();
    auto layout = std::make_shared<QTextLayout>(text, face, const_cast<Label*>(this));
    layout->setFormats(FallbackRanges(face, text));
    // Kept shaped past its layout: drawing it would shape it again.
    layout->setCacheEnabled(true);
    QTextOption option;
    option.setTextDirection(layoutDirection());
    layout->setTextOption(option);
    layout->beginLayout();
    QTextLine shaped = layout->createLine();
    shaped.setLineWidth(0x01000000);
    layout->endLayout();
    return layout;
}

QStringList Label::Lines(int width) const { return LaidOut(width).lines; }

namespace {

// Words of Arabic letters and marks between single spaces, in a right-to-left line: each word
// joins and is positioned apart from the others, so a run of them is shaped in the paragraph as
// it would be by itself, and its lines can be drawn from the paragraph's one shaping.
bool ArabicProse(const QString& paragraph, Qt::LayoutDirection direction)
{
    if (direction != Qt::RightToLeft || paragraph.isEmpty()) return false;
    for (qsizetype i = 0; i < paragraph.size(); ++i) {
        const QChar c = paragraph[i];
        if (c == u' ') {
            if (i == 0 || i + 1 == paragraph.size() || paragraph[i - 1] == u' ') return false;
        } else if (c.isSurrogate() || (c.script() != QChar::Script_Arabic && c.script() != QChar::Script_Inherited) ||
                   c.direction() == QChar::DirAN || c.direction() == QChar::DirEN) {
            return false;
        }
    }
    return true;
}

}  // namespace

const Label::Broken& Label::LaidOut(int width) const
{
    // Every measure shapes the text again; a caption drawn again keeps its lines.
    if (broken_.width == width && broken_.text == text() && broken_.font == font() &&
        broken_.direction == layoutDirection())
        return broken_;
    Broken broken{width, text(), font(), layoutDirection(), {}, {}};
    // The lines tried while breaking a paragraph, as drawn: the one that fits is drawn as it was measured.
    std::vector<std::pair<QString, std::shared_ptr<QTextLayout>>> tried;
    auto layoutOf = [&](const QString& line) {
        for (const auto& [text, layout] : tried)
            if (text == line) return layout;
        const bool whole = natural_.layout && natural_.text == line && natural_.font == font() &&
                           natural_.direction == layoutDirection();
        auto layout = whole ? natural_.layout : Shaped(line);
        tried.emplace_back(line, layout);
        return layout;
    };
    auto advance = [&](const QString& line) { return qRound(layoutOf(line)->lineAt(0).horizontalAdvance()); };
    for (const QString& paragraph : text().split(u'\n')) {
        const QStringList words = paragraph.split(u' ');
        if (words.size() == 1) {  // a line takes its first word whatever its width
            broken.lines << paragraph;
            broken.pieces.push_back({layoutOf(paragraph)});
            continue;
        }
        std::vector<int> ends;  // the character after each word
        int position = 0;
        for (const QString& word : words) {
            position += int(word.size());
            ends.push_back(position);
            ++position;
        }
        auto start = [&](size_t first) { return first == 0 ? 0 : ends[first - 1] + 1; };
        auto joined = [&](size_t first, size_t last) { return paragraph.mid(start(first), ends[last] - start(first)); };
        const size_t count = ends.size();
        // Where each word ends along the paragraph shaped once. Arabic prose is broken and drawn
        // from that one shaping. Elsewhere it is a guess at each line's end, so that only the line
        // and the one a word longer are shaped to settle it: shaping the line again for every word
        // it takes costs the square of its length.
        const bool prose = ArabicProse(paragraph, layoutDirection()) && FallbackRanges(Face(), paragraph).isEmpty();
        const std::shared_ptr<QTextLayout> guessed = NumbersReadLeftToRight(paragraph, layoutDirection()) == paragraph
                                                         ? layoutOf(paragraph)
                                                         : OnOneLine(paragraph);
        const QTextLine shaped = guessed->lineAt(0);
        auto guess = [&](size_t first, size_t last) {
            return std::abs(shaped.cursorToX(ends[last]) - shaped.cursorToX(start(first)));
        };
        auto fits = [&](size_t first, size_t last) {
            return prose ? qRound(guess(first, last)) <= width : advance(joined(first, last)) <= width;
        };
        for (size_t first = 0; first < count;) {
            // A line takes its first word whatever its width, then every word that still fits.
            size_t last = first;
            while (last + 1 < count && guess(first, last + 1) <= width) ++last;
            while (last > first && !fits(first, last)) --last;
            while (last + 1 < count && fits(first, last + 1)) ++last;
            broken.lines << joined(first, last);
            if (prose) {
                // The line's width with its ink is Qt's for the line alone: its advance and the
                // reach of its last glyph, which is its last word's.
                const qreal from = shaped.cursorToX(start(first));
                const qreal to = shaped.cursorToX(ends[last]);
                const QTextLine lastWord = layoutOf(words[last])->lineAt(0);
                const qreal advance = std::abs(to - from);
                broken.pieces.push_back({guessed, start(first), ends[last] - start(first), std::min(from, to), advance,
                                         advance + lastWord.naturalTextWidth() - lastWord.horizontalAdvance()});
            } else
                broken.pieces.push_back({layoutOf(broken.lines.last())});
            first = last + 1;
        }
    }
    broken_ = std::move(broken);
    return broken_;
}

int Label::NaturalWidth() const
{
    if (natural_.text != text() || natural_.font != font() || natural_.direction != layoutDirection()) {
        natural_ = {text(), font(), layoutDirection(), 0, nullptr};
        if (text().contains(u'\n')) {
            natural_.width = Advance(Face(), text());
        } else {
            natural_.layout = Shaped(text());
            natural_.width = qRound(natural_.layout->lineAt(0).horizontalAdvance());
        }
    }
    return natural_.width;
}

int Label::heightForWidth(int width) const { return int(Lines(width).size()) * QFontMetrics(Face()).lineSpacing(); }

QFont Label::Face() const
{
    if (face_.text != text() || face_.font != font()) face_ = {text(), font(), FaceFor(font(), text())};
    return face_.face;
}

bool Label::Overlaps(const QRect& area) const
{
    const QWidget* owner = parentWidget();
    for (const QObject* child : owner->children()) {
        const auto* other = qobject_cast<const QWidget*>(child);
        if (!other || other == this || other->isWindow() || !other->isVisibleTo(owner) ||
            other->testAttribute(Qt::WA_TransparentForMouseEvents))
            continue;
        if (other->geometry().intersects(area)) return true;
    }
    return false;
}

void Label::Fit()
{
    fitted_ = text();
    QWidget* owner = parentWidget();
    // A hidden caption is placed when it is shown: measuring it now would load faces for text
    // that may never be drawn.
    if (box_.isNull() || !owner || !isVisibleTo(window())) {
        if (!box_.isNull() && geometry() != box_) setGeometry(box_);
        textLeft_ = 0;
        textWidth_ = 0;
        update();
        return;
    }

    // Controls stacked above the label hide the part of its box they cover at its edges.
    int left = box_.left();
    int right = box_.right();
    const QObjectList& siblings = owner->children();
    for (qsizetype i = siblings.indexOf(this) + 1; i > 0 && i < siblings.size(); ++i) {
        const auto* above = qobject_cast<const QWidget*>(siblings[i]);
        if (!above || above->isWindow() || !above->isVisibleTo(owner) ||
            above->testAttribute(Qt::WA_TransparentForMouseEvents))
            continue;
        const QRect r = above->geometry();
        if (!r.intersects(box_) || r.top() > box_.center().y() || r.bottom() < box_.center().y()) continue;
        if (r.left() <= left && r.right() >= left)
            left = r.right() + 1;
        else if (r.left() <= right && r.right() >= right)
            right = r.left() - 1;
    }
    const QRect uncovered(left, box_.top(), qMax(0, right - left + 1), box_.height());

    QRect placed = box_;
    QRect area = uncovered;
    // Only a caption without spaces is measured whole: shaping a long text costs more than placing it.
    const int needed = text().contains(u' ') ? 0 : NaturalWidth();
    if (needed > uncovered.width()) {
        // Grow into free space beside the box: away from the edge the caption keeps, then either way.
        const Qt::Alignment h = QStyle::visualAlignment(layoutDirection(), alignment() & Qt::AlignHorizontal_Mask);
        const int extra = needed - uncovered.width();
        const QRect fromLeft = uncovered.adjusted(0, 0, extra, 0);
        const QRect fromRight = uncovered.adjusted(-extra, 0, 0, 0);
        const QRect centred = uncovered.adjusted(-extra / 2, 0, extra - extra / 2, 0);
        QList<QRect> tries;
        if (h & Qt::AlignLeft)
            tries = {fromLeft, fromRight};
        else if (h & Qt::AlignRight)
            tries = {fromRight, fromLeft};
        else
            tries = {centred, fromRight, fromLeft};
        for (const QRect& grown : tries) {
            if (!owner->rect().contains(grown)) continue;
            const QRegion added = QRegion(grown).subtracted(QRegion(box_));
            bool free = true;
            for (const QRect& strip : added)
                if (Overlaps(strip)) free = false;
            if (free) {
                placed = box_.united(grown);
                area = grown;
                break;
            }
        }
    }
    if (geometry() != placed) setGeometry(placed);
    textLeft_ = area.left() - placed.left();
    textWidth_ = area.width();
    update();
}

void Label::paintEvent(QPaintEvent*)
{
    // Qt's own setText, called past this class, still ends up placed.
    if (fitted_ != text()) QMetaObject::invokeMethod(this, &Label::Fit, Qt::QueuedConnection);

    QPainter painter(this);
    const QRect area(textLeft_, 0, textWidth_ > 0 ? textWidth_ : width(), height());
    // Each line drawn as it was measured, and placed by its own shaping: the font's metrics, or
    // Qt's own drawing of a text in a box, would load the face a second time for common script.
    const Broken& broken = LaidOut(area.width());
    const QStringList& lines = broken.lines;
    int lineHeight = 0;
    for (qsizetype i = 0; i < lines.size() && !lineHeight; ++i) {
        const QTextLine shaped = broken.pieces[size_t(i)].layout->lineAt(0);
        if (!lines[i].isEmpty()) lineHeight = qRound(shaped.ascent() + shaped.descent() + shaped.leading());
    }
    if (!lineHeight) return;  // nothing to draw
    int y = area.top();
    const int total = int(lines.size()) * lineHeight;
    if (alignment() & Qt::AlignVCenter) y += (area.height() - total) / 2;
    if (alignment() & Qt::AlignBottom) y += area.height() - total;

    // For a label without right-to-left reading, Left and Right are the edges of its box.
    const Qt::Alignment h = QStyle::visualAlignment(layoutDirection(), alignment() & Qt::AlignHorizontal_Mask);
    const Qt::Alignment start = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    painter.setPen(palette().color(isEnabled() ? QPalette::Normal : QPalette::Disabled, foregroundRole()));
    for (const Broken::Piece& piece : broken.pieces) {
        const QTextLine shaped = piece.layout->lineAt(0);
        qreal advance = shaped.horizontalAdvance();
        qreal natural = shaped.naturalTextWidth();
        qreal left = 0;  // where the line starts in its layout, across
        if (piece.length >= 0) {
            advance = piece.advance;
            natural = piece.natural;
            left = piece.left;
        }
        // What does not fit is cut at its end, never at its start.
        const Qt::Alignment along = qRound(advance) > area.width() ? start : h;
        const QRect box(area.left(), y, area.width(), lineHeight);
        // Placed by its advance, as QPainter places a text in a box; its ink beyond the box is
        // drawn whole where the line itself fits, and cut where it does not.
        auto placed = [&](qreal width) {
            return along & Qt::AlignRight     ? box.width() - width
                   : along & Qt::AlignHCenter ? (box.width() - width) / 2
                                              : 0;
        };
        const bool cut = !QRectF(box).contains(QRectF(box.x() + placed(natural), box.y(), natural, shaped.height()));
        if (cut) {
            painter.save();
            painter.setClipRect(box, Qt::IntersectClip);
        }
        const QPointF at(box.x() + placed(advance), box.y());
        if (piece.length < 0) {
            shaped.draw(&painter, at);
        } else {
            // Qt draws a line from its start cut to its 64ths, and each glyph from there; moved by
            // a whole number of 64ths, the glyphs of the paragraph fall where the line's would.
            const QPointF moved(std::trunc(at.x() * 64) / 64 - left, at.y());
            for (const QGlyphRun& run : shaped.glyphRuns(piece.from, piece.length)) painter.drawGlyphRun(moved, run);
        }
        if (cut) painter.restore();
        y += lineHeight;
    }
}

void Label::showEvent(QShowEvent* event)
{
    QLabel::showEvent(event);
    Fit();
}

void Label::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange) Fit();
}

}  // namespace runtime
