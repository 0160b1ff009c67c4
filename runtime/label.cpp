#include "runtime/label.h"

#include <QEvent>
#include <QPainter>
#include <QRegion>
#include <QStyle>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <vector>

namespace runtime {

namespace {

bool Digit(QChar c) { return c.isDigit(); }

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

int Label::Advance(const QString& line) const
{
    return fontMetrics().horizontalAdvance(NumbersReadLeftToRight(line, layoutDirection()));
}

QStringList Label::Lines(int width) const
{
    // Every measure shapes the text again; a caption drawn again keeps its lines.
    if (broken_.width == width && broken_.text == text() && broken_.font == font() &&
        broken_.direction == layoutDirection())
        return broken_.lines;
    QStringList lines;
    for (const QString& paragraph : text().split(u'\n')) {
        const QStringList words = paragraph.split(u' ');
        if (words.size() == 1) {  // a line takes its first word whatever its width
            lines << paragraph;
            continue;
        }
        std::vector<qsizetype> ends;  // the character after each word
        qsizetype position = 0;
        for (const QString& word : words) {
            position += word.size();
            ends.push_back(position++);
        }
        auto start = [&](size_t first) { return first == 0 ? 0 : ends[first - 1] + 1; };
        auto joined = [&](size_t first, size_t last) { return paragraph.mid(start(first), ends[last] - start(first)); };
        auto fits = [&](size_t first, size_t last) { return Advance(joined(first, last)) <= width; };
        // The paragraph shaped once guesses where each line ends, so that only the line and the one
        // a word longer are shaped to settle it: shaping the line again for every word it takes
        // costs the square of its length.
        QTextLayout shaped(paragraph, font());
        QTextOption option;
        option.setTextDirection(layoutDirection());
        shaped.setTextOption(option);
        shaped.beginLayout();
        const QTextLine line = shaped.createLine();
        shaped.endLayout();
        auto guess = [&](size_t first, size_t last) {
            return std::abs(line.cursorToX(int(ends[last])) - line.cursorToX(int(start(first))));
        };
        // A line takes its first word whatever its width, then every word that still fits.
        for (size_t first = 0; first < ends.size();) {
            size_t last = first;
            while (last + 1 < ends.size() && guess(first, last + 1) <= width) ++last;
            while (last > first && !fits(first, last)) --last;
            while (last + 1 < ends.size() && fits(first, last + 1)) ++last;
            lines << joined(first, last);
            first = last + 1;
        }
    }
    broken_ = {width, text(), font(), layoutDirection(), lines};
    return lines;
}

int Label::NaturalWidth() const { return Advance(text()); }

int Label::heightForWidth(int width) const { return int(Lines(width).size()) * fontMetrics().lineSpacing(); }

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
    const QStringList lines = Lines(area.width());
    const int lineHeight = fontMetrics().lineSpacing();
    int y = area.top();
    const int total = int(lines.size()) * lineHeight;
    if (alignment() & Qt::AlignVCenter) y += (area.height() - total) / 2;
    if (alignment() & Qt::AlignBottom) y += area.height() - total;

    // For a label without right-to-left reading, Left and Right are the edges of its box.
    const Qt::Alignment h = QStyle::visualAlignment(layoutDirection(), alignment() & Qt::AlignHorizontal_Mask);
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // Laid out in the label's own direction, not in the one its first strong letter implies.
    const int direction = rightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
    painter.setPen(palette().color(isEnabled() ? QPalette::Normal : QPalette::Disabled, foregroundRole()));
    for (const QString& line : lines) {
        // What does not fit is cut at its end, never at its start.
        const Qt::Alignment along = Advance(line) > area.width() ? (rightToLeft ? Qt::AlignRight : Qt::AlignLeft) : h;
        painter.drawText(QRect(area.left(), y, area.width(), lineHeight),
                         int(along | Qt::AlignAbsolute | Qt::AlignTop) | direction,
                         NumbersReadLeftToRight(line, layoutDirection()));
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
