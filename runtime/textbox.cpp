#include "runtime/textbox.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>
#include <algorithm>
#include <limits>

namespace runtime {

TextBox::TextBox(QWidget* parent) : QLineEdit(parent)
{
    setMaxLength(kTypedLimit);
    // Lowering the limit sets the text again inside QLineEdit, so it waits for the change that
    // called for it to finish.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& now) {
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

}  // namespace runtime
