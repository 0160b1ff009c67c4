#include "runtime/controls.h"

#include "runtime/fonts.h"

#include <QAccessible>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QRegion>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStylePainter>
#include <QToolTip>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace runtime {

TextBox::TextBox(QWidget* parent) : QLineEdit(parent)
{
    setMaxLength(kTypedLimit);
    // Lowering the limit sets the text again inside QLineEdit, so it waits for the change that
    // called for it to finish.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& now) {
        if (!now.isEmpty()) TakeFace();
        RecordEdit(now);
        if (fitQueued_ || maxLength() <= kTypedLimit || text().size() >= maxLength()) return;
        fitQueued_ = true;
        QMetaObject::invokeMethod(this, &TextBox::FitLimit, Qt::QueuedConnection);
    });
}

void TextBox::Write(const QString& text)
{
    // QLineEdit cuts even setText at its maximum length: the limit first makes room for the
    // text, and afterwards stays no higher than the text needs.
    const int length = int(std::min<qsizetype>(text.size(), std::numeric_limits<int>::max()));
    const int limit = std::max(kTypedLimit, length);
    if (limit > maxLength()) setMaxLength(limit);
    setText(text);
    if (limit != maxLength()) setMaxLength(limit);
    ForgetEdits();
    if (!hasFocus()) ShowStart();
}

void TextBox::SetFace(const QFont& face)
{
    face_ = face;
    if (!text().isEmpty() || hasFocus()) {
        TakeFace();
    } else {
        // Until then in the face every box is built in, not the window's, which may be one no
        // control draws in.
        setFont(QGuiApplication::font());
    }
}

void TextBox::TakeFace()
{
    if (!face_) return;
    const QFont face = *face_;
    face_.reset();
    setFont(face);
}

bool TextBox::Overflows() const
{
    // The line QLineEdit lays the text out in: its contents less two pixels either side, with
    // room for the cursor after the text; a text wider than that is scrolled.
    constexpr int kHorizontalMargin = 2;
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect contents =
        style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins());
    const int room = contents.width() - 2 * kHorizontalMargin;
    const int cursor = style()->pixelMetric(QStyle::PM_TextCursorWidth, &panel, this);
    const int needed = qRound(QFontMetricsF(font()).horizontalAdvance(displayText())) + 1 + cursor;
    return needed > room;
}

bool TextBox::event(QEvent* event)
{
    // Measured only when the pointer rests on the box: a tooltip kept up to date would measure
    // the line again at every key.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (Overflows())
            QToolTip::showText(help->globalPos(), displayText(), this, rect());
        else
            QToolTip::hideText();
        return true;
    }
    return QLineEdit::event(event);
}

void TextBox::ShowStart()
{
    // The start of the text, position 0, lies where a number's sign and leading digits are
    // drawn; Qt scrolls the line so that the cursor is in view.
    if (cursorPosition() != 0 || hasSelectedText()) setCursorPosition(0);
}

void TextBox::focusInEvent(QFocusEvent* event)
{
    TakeFace();  // the cursor is drawn as high as the face's line
    // Tab selects the whole text and a click places the cursor: a place restored first would
    // only tell a screen reader of a move the user never made.
    const Qt::FocusReason reason = event->reason();
    const bool placed = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                        reason == Qt::ShortcutFocusReason || reason == Qt::MouseFocusReason;
    if (!placed && left_.kept && left_.text == text()) {
        if (left_.selectionStart < 0)
            setCursorPosition(left_.cursor);
        else if (left_.cursor == left_.selectionStart)
            setSelection(left_.selectionStart + left_.selectionLength, -left_.selectionLength);
        else
            setSelection(left_.selectionStart, left_.selectionLength);
    }
    left_ = {};
    QLineEdit::focusInEvent(event);
}

void TextBox::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // The box's own menu, opened over it, works on its cursor and selection.
    if (event->reason() == Qt::PopupFocusReason) return;
    // When the focus comes back, from a message box, another window or the program, the user
    // goes on where they left off; a click or Tab places the cursor anew.
    left_ = {true, text(), cursorPosition(), selectionStart(), selectionLength()};
    ShowStart();
}

void TextBox::keyPressEvent(QKeyEvent* event)
{
    // A key that follows at once, before the event loop's turn, meets the lowered limit and the
    // cut history too.
    FitLimit();
    TrimHistory();
    QLineEdit::keyPressEvent(event);
}

void TextBox::FitLimit()
{
    fitQueued_ = false;
    const int limit = int(std::max<qsizetype>(kTypedLimit, text().size()));
    if (limit >= maxLength()) return;
    // Setting the limit moves the cursor to the end and drops the selection: both come back.
    const int cursor = cursorPosition();
    const int start = selectionStart();
    const int selected = selectionLength();
    setMaxLength(limit);  // sets the text again, which empties Qt's history
    ForgetEdits();
    if (!hasFocus())
        ShowStart();
    else if (start < 0)
        setCursorPosition(cursor);
    else if (cursor == start)
        setSelection(start + selected, -selected);
    else
        setSelection(start, selected);
}

namespace {

qsizetype Size(const auto& edits)
{
    qsizetype size = 0;
    for (const auto& edit : edits) size += edit.removed.size() + edit.inserted.size();
    return size;
}

}  // namespace

QString TextBox::Edit::Undone(const QString& text) const { return QString(text).replace(at, inserted.size(), removed); }

QString TextBox::Edit::Redone(const QString& text) const { return QString(text).replace(at, removed.size(), inserted); }

void TextBox::RecordEdit(const QString& now)
{
    if (replaying_) return;
    // A locked box is written by the program alone.
    if (isReadOnly()) {
        ForgetEdits();
        return;
    }
    // Undo and redo move an edit between what is done and what is undone, as they do in Qt.
    if (isRedoAvailable() && !edits_.empty() && edits_.back().Undone(recorded_) == now) {
        undone_.push_back(std::move(edits_.back()));
        edits_.pop_back();
        recorded_ = now;
        return;
    }
    if (isUndoAvailable() && !undone_.empty() && undone_.back().Redone(recorded_) == now) {
        edits_.push_back(std::move(undone_.back()));
        undone_.pop_back();
        recorded_ = now;
        return;
    }
    // A text set anew empties Qt's history.
    if (!isUndoAvailable()) {
        ForgetEdits();
        return;
    }
    // A new edit: Qt drops what was undone.
    heldCharacters_ -= Size(undone_);
    undone_.clear();

    const QString& was = recorded_;
    const qsizetype shorter = std::min(was.size(), now.size());
    qsizetype head = 0;
    while (head < shorter && was[head] == now[head]) ++head;
    qsizetype tail = 0;
    while (tail < shorter - head && was[was.size() - 1 - tail] == now[now.size() - 1 - tail]) ++tail;
    Edit edit{head, was.mid(head, was.size() - head - tail), now.mid(head, now.size() - head - tail)};
    heldCharacters_ += edit.removed.size() + edit.inserted.size();
    recorded_ = now;
    // Keys typed on, or Backspace or Delete held, are one undo step in Qt: one edit here too.
    Edit* last = edits_.empty() ? nullptr : &edits_.back();
    if (last && edit.removed.isEmpty() && last->removed.isEmpty() && edit.at == last->at + last->inserted.size()) {
        last->inserted += edit.inserted;
    } else if (last && edit.inserted.isEmpty() && last->inserted.isEmpty() &&
               edit.at + edit.removed.size() == last->at) {
        last->at = edit.at;
        last->removed.prepend(edit.removed);
    } else if (last && edit.inserted.isEmpty() && last->inserted.isEmpty() && edit.at == last->at) {
        last->removed += edit.removed;
    } else {
        edits_.push_back(std::move(edit));
    }
    if ((heldCharacters_ > kUndoHeld || qsizetype(edits_.size()) > kUndoEdits) && !trimQueued_) {
        // Setting the text again inside Qt's change would pull it from under Qt.
        trimQueued_ = true;
        QMetaObject::invokeMethod(this, &TextBox::TrimHistory, Qt::QueuedConnection);
    }
}

void TextBox::ForgetEdits()
{
    edits_.clear();
    undone_.clear();
    heldCharacters_ = 0;
    recorded_ = text();
}

void TextBox::TrimHistory()
{
    trimQueued_ = false;
    if (heldCharacters_ <= kUndoHeld && qsizetype(edits_.size()) <= kUndoEdits) return;
    // The newest edits, taken while they hold less than half of each bound; what is undone stays
    // redoable.
    qsizetype kept = 0;
    auto first = edits_.end();
    while (first != edits_.begin() && kept < kUndoHeld / 2 && edits_.end() - first < kUndoEdits / 2) {
        --first;
        kept += first->removed.size() + first->inserted.size();
    }
    edits_.erase(edits_.begin(), first);
    kept += Size(undone_);
    QString start = recorded_;
    for (auto it = edits_.rbegin(); it != edits_.rend(); ++it) start = it->Undone(start);

    // Qt's history can only be emptied: it starts again from the text before the kept edits, and
    // each edit is made again as its own undo step. (A paste where nothing was selected, straight
    // after keys typed before it, joins their step here.)
    const int cursor = cursorPosition();
    const int selected = selectionLength();
    const int anchor = selected == 0 ? cursor : (cursor == selectionStart() ? cursor + selected : selectionStart());
    {
        // The replay ends on the text it started from: neither the handlers nor a screen reader
        // hear of it.
        const QSignalBlocker quiet(this);
        const QAccessible::UpdateHandler heard = QAccessible::installUpdateHandler([](QAccessibleEvent*) {});
        replaying_ = true;
        setText(start);
        // Qt ends an undo step where the cursor moves, or on clear() where there is no text to
        // move in; a removal starts one by itself.
        const auto endStep = [this] {
            if (text().isEmpty())
                clear();
            else
                setCursorPosition(cursorPosition() == 0 ? 1 : 0);
        };
        const auto replay = [&](const Edit& edit) {
            if (edit.removed.isEmpty() && cursorPosition() == edit.at) endStep();
            if (edit.removed.isEmpty())
                setCursorPosition(int(edit.at));
            else
                setSelection(int(edit.at), int(edit.removed.size()));
            insert(edit.inserted);
        };
        for (const Edit& edit : edits_) replay(edit);
        for (auto it = undone_.rbegin(); it != undone_.rend(); ++it) replay(*it);
        for (size_t i = 0; i < undone_.size(); ++i) undo();
        endStep();  // what the user types next starts a step of its own
        if (text() != recorded_) {
            // Should the edits not lead back to the text, the text stands, without a history.
            setText(recorded_);
            edits_.clear();
            undone_.clear();
            kept = 0;
        }
        setSelection(anchor, cursor - anchor);
        replaying_ = false;
        QAccessible::installUpdateHandler(heard);
    }
    heldCharacters_ = kept;
}

namespace {

// Lays text out in the widget's own direction, not in the one its first strong letter implies.
int DirectionOf(const QWidget& widget)
{
    return widget.layoutDirection() == Qt::RightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
}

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

CommandButton::CommandButton(QWidget* parent) : QPushButton(parent)
{
    setAutoDefault(true);
    connect(this, &QPushButton::clicked, this, &CommandButton::Click);
}

namespace {

// Draws the button with its caption laid out here, where the style's own drawing of it is
// matched; false, having drawn nothing, where it is not.
bool DrawCaption(const QPushButton& button, QStylePainter& painter, QStyleOptionButton& option)
{
    // Fusion draws the caption as QPainter draws a text in a box, which asks the font for its
    // leading and so loads the face a second time, for common script, only to add the leading
    // to nothing on one line. Its way is followed here for what it is known to be: one plain
    // line, no icon, no menu, in Fusion itself (not a style wrapping it or another style),
    // which draws a disabled caption in the disabled colours alone, neither etched nor dithered.
    const QString caption = option.text;
    const QFont font = painter.font();
    if (qstrcmp(button.style()->metaObject()->className(), "QFusionStyle") != 0 || caption.isEmpty() ||
        !option.icon.isNull() || (option.features & QStyleOptionButton::HasMenu) || font.underline() ||
        font.overline() || font.strikeOut())
        return false;
    // Mnemonics, tabs, line breaks and length variants change the text before it is laid out.
    for (const QChar c : caption)
        if (c == u'&' || c == u'\t' || c == u'\r' || c == u'\n' || c == QChar(0x9c)) return false;

    QTextLayout layout(caption, font);
    // Kept shaped past the end of the layout, or drawing it shapes it again.
    layout.setCacheEnabled(true);
    QTextOption text;
    text.setTextDirection(painter.layoutDirection());
    layout.setTextOption(text);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0, 0));
    const bool oneLine = !layout.createLine().isValid();
    layout.endLayout();
    if (!oneLine) return false;

    // Centred in the contents as a whole line, in fractions of a pixel, and cut at the box
    // only where the line's natural width or height leaves it.
    const QRectF box = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
    const qreal height = line.ascent() + line.descent();
    const qreal width = line.naturalTextWidth();
    const qreal top = (box.height() - height) / 2;
    const bool cut = !box.contains(QRectF(box.x() + (box.width() - width) / 2, box.y() + top, width, height));

    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    painter.setPen(QPen(option.palette.brush(QPalette::ButtonText), painter.pen().widthF()));
    if (cut) painter.setClipRect(box, Qt::IntersectClip);
    line.draw(&painter, QPointF(box.x() + (box.width() - line.horizontalAdvance()) / 2, box.y() + top));
    return true;
}

}  // namespace

void CommandButton::paintEvent(QPaintEvent* event)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    QStylePainter painter(this);
    if (!DrawCaption(*this, painter, option)) {
        painter.end();
        QPushButton::paintEvent(event);
    }
}

OptionButton::OptionButton(QWidget* parent) : QRadioButton(parent)
{
    connect(this, &QRadioButton::toggled, this, [this](bool chosen) {
        UpdateGroupFocus();
        if (chosen) emit Click();
    });
}

void OptionButton::UpdateGroupFocus()
{
    const QWidget* owner = parentWidget();
    if (!owner) return;
    const auto group = owner->findChildren<OptionButton*>(Qt::FindDirectChildrenOnly);
    bool anyChosen = false;
    for (const OptionButton* b : group) anyChosen = anyChosen || b->isChecked();
    for (OptionButton* b : group) b->setFocusPolicy(!anyChosen || b->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

CheckBox::CheckBox(QWidget* parent) : QCheckBox(parent)
{
    connect(this, &QCheckBox::stateChanged, this, [this] { emit Click(); });
}

int CheckBox::Value() const
{
    switch (checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    case Qt::Unchecked:
        break;
    }
    return 0;
}

void CheckBox::SetValue(int value)
{
    setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

void CheckBox::nextCheckState() { setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked); }

ListBox::ListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    // Every entry is one line of plain text in the list's font: measuring the first sizes them
    // all, where Qt would shape every entry to lay the list out, and again to paint it.
    setUniformItemSizes(true);
    // Room for the focus frame inside the border, where scrolling the entries never moves it.
    setViewportMargins(kFocusMargin, kFocusMargin, kFocusMargin, kFocusMargin);
    connect(this, &QListWidget::itemSelectionChanged, this, &ListBox::Click);
}

void ListBox::AddItem(const QString& text) { addItem(text); }

QString ListBox::Text() const
{
    const auto chosen = selectedItems();
    return chosen.isEmpty() ? QString() : chosen.first()->text();
}

void ListBox::SetText(const QString& text)
{
    for (int row = 0; row < count(); ++row) {
        if (item(row)->text() == text) {
            setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
            return;
        }
    }
    // No entry bears the text: none is chosen, and the arrow keys start again from the top.
    clearSelection();
    setCurrentItem(nullptr);
}

void ListBox::keyPressEvent(QKeyEvent* event)
{
    // With nothing chosen, the first arrow press chooses the first entry rather than skipping it.
    const bool arrow = event->key() == Qt::Key_Down || event->key() == Qt::Key_Up;
    if (arrow && event->modifiers() == Qt::NoModifier && selectedItems().isEmpty() && count() > 0) {
        setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        event->accept();
        return;
    }
    // The other keys move from the first entry, which Qt would otherwise make current on focus.
    if (!currentItem() && count() > 0)
        selectionModel()->setCurrentIndex(model()->index(0, 0), QItemSelectionModel::NoUpdate);
    QListWidget::keyPressEvent(event);
}

void ListBox::focusInEvent(QFocusEvent* event)
{
    QListWidget::focusInEvent(event);
    // Qt makes the first entry current on focus, and draws it as if it were chosen.
    if (selectedItems().isEmpty() && currentItem()) selectionModel()->clearCurrentIndex();
    update();
}

void ListBox::focusOutEvent(QFocusEvent* event)
{
    QListWidget::focusOutEvent(event);
    update();
}

bool ListBox::event(QEvent* event)
{
    const bool handled = QListWidget::event(event);
    // Qt marks the focus on the current entry alone, and only once the keyboard moved it there,
    // so a list with nothing chosen shows none. The frame is drawn over the list's border,
    // outside the entries, where scrolling them never moves it.
    if (event->type() == QEvent::Paint) {
        QPainter painter(this);
        painter.setBrush(Qt::NoBrush);
        // The margin about the entries has their background, and with the focus the frame is
        // the list's border and the margin along it, two pixels wide, to be seen in a dark
        // palette too.
        painter.setPen(palette().color(QPalette::Base));
        const QRect margin = viewport()->geometry().adjusted(-kFocusMargin, -kFocusMargin, 0, 0);
        for (int i = 0; i < kFocusMargin; ++i)
            painter.drawRect(QRect(margin.topLeft(), margin.size() + QSize(kFocusMargin - 1, kFocusMargin - 1))
                                 .adjusted(i, i, -i, -i));
        if (hasFocus()) {
            painter.setPen(palette().color(QPalette::Active, QPalette::Highlight));
            for (int i = 0; i < frameWidth() + kFocusMargin; ++i)
                painter.drawRect(rect().adjusted(i, i, -1 - i, -1 - i));
        }
    }
    return handled;
}

Frame::Frame(QWidget* parent) : QGroupBox(parent) {}

void Frame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int middle = metrics.height() / 2;
    // An etched line: a dark one with a light one inside it.
    const QRect outline = rect().adjusted(0, middle, -2, -2);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(outline);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(outline.translated(1, 1));
    if (title().isEmpty()) return;
    const int inset = metrics.averageCharWidth();
    const int width = metrics.horizontalAdvance(title()) + 2 * inset;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRect caption(rtl ? rect().width() - 2 * inset - width : 2 * inset, 0, width, metrics.height());
    painter.fillRect(caption, palette().color(backgroundRole()));
    painter.setPen(palette().color(isEnabled() ? QPalette::Normal : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(caption, int(Qt::AlignCenter | Qt::AlignAbsolute) | DirectionOf(*this), title());
}

Line::Line(QPoint from, QPoint to, QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    SetEnds(from, to);
}

void Line::SetEnds(QPoint from, QPoint to)
{
    from_ = from;
    to_ = to;
    setGeometry(qMin(from.x(), to.x()), qMin(from.y(), to.y()), qAbs(to.x() - from.x()) + 1,
                qAbs(to.y() - from.y()) + 1);
    update();
}

void Line::SetColour(const QColor& colour)
{
    colour_ = colour;
    update();
}

void Line::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(colour_.isValid() ? colour_ : palette().color(QPalette::WindowText), 1));
    painter.drawLine(from_ - pos(), to_ - pos());
}

Shape::Shape(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void Shape::SetRounded(bool rounded)
{
    rounded_ = rounded;
    update();
}

void Shape::SetColour(const QColor& colour)
{
    colour_ = colour;
    update();
}

QColor Shape::Colour() const { return colour_.isValid() ? colour_ : palette().color(QPalette::WindowText); }

void Shape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(Colour(), 1));
    painter.setBrush(Qt::NoBrush);
    const QRect outline = rect().adjusted(0, 0, -1, -1);
    if (rounded_) {
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal radius = qMin(width(), height()) / 8.0;
        painter.drawRoundedRect(QRectF(outline).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    } else {
        painter.drawRect(outline);
    }
}

}  // namespace runtime
