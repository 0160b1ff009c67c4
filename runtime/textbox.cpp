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
#include <utility>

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
    const bool tabbed =
        reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    focusSelection_ = {};
    if (tabbed)
        focusSelection_ = {.pending = true, .all = true, .left = {}};
    else if (reason != Qt::MouseFocusReason && left_.kept && left_.text == text())
        focusSelection_ = {.pending = true, .all = false, .left = left_};
    left_ = {};
    if (tabbed) {
        // Qt would select the text at once, before the focus is told.
        QFocusEvent plain(event->type(), Qt::OtherFocusReason);
        QLineEdit::focusInEvent(&plain);
    } else {
        QLineEdit::focusInEvent(event);
    }
    if (focusSelection_.pending)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (hasFocus())
                    TakeFocusSelection();
                else
                    focusSelection_.pending = false;
            },
            Qt::QueuedConnection);
}

void TextBox::TakeFocusSelection()
{
    if (!std::exchange(focusSelection_.pending, false)) return;
    const Left& left = focusSelection_.left;
    if (focusSelection_.all) {
        if (!hasSelectedText()) selectAll();
    } else if (left.selectionStart < 0) {
        setCursorPosition(left.cursor);
    } else if (left.cursor == left.selectionStart) {
        setSelection(left.selectionStart + left.selectionLength, -left.selectionLength);
    } else {
        setSelection(left.selectionStart, left.selectionLength);
    }
}

void TextBox::inputMethodEvent(QInputMethodEvent* event)
{
    TakeFocusSelection();
    QLineEdit::inputMethodEvent(event);
}

void TextBox::mousePressEvent(QMouseEvent* event)
{
    focusSelection_.pending = false;
    QLineEdit::mousePressEvent(event);
}

void TextBox::focusOutEvent(QFocusEvent* event)
{
    // The focus leaving before the event loop's turn leaves the box as it would have been.
    TakeFocusSelection();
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
    TakeFocusSelection();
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

void TextBox::RecordEdit(const QString& now)
{
    if (replaying_) return;
    // A locked box is written by the program alone.
    if (isReadOnly())
        history_.Reset(now);
    else
        history_.Changed(now, isUndoAvailable(), isRedoAvailable());
    if (history_.OverBounds() && !trimQueued_) {
        // Setting the text again inside Qt's change would pull it from under Qt.
        trimQueued_ = true;
        QMetaObject::invokeMethod(this, &TextBox::TrimHistory, Qt::QueuedConnection);
    }
}

void TextBox::ForgetEdits() { history_.Reset(text()); }

void TextBox::TrimHistory()
{
    trimQueued_ = false;
    if (!history_.OverBounds()) return;
    const QString start = history_.Trim();

    // Qt's history can only be emptied: it starts again from the text before the kept edits, and
    // each edit is made again as its own undo step. (A paste where nothing was selected, straight
    // after keys typed before it, joins their step here.)
    const int cursor = cursorPosition();
    const int selected = selectionLength();
    const int anchor = selected == 0 ? cursor : (cursor == selectionStart() ? cursor + selected : selectionStart());
    // The replay ends on the text it started from: neither the handlers nor a screen reader hear
    // of it.
    const QSignalBlocker quiet(this);
    const QAccessible::UpdateHandler heard = QAccessible::installUpdateHandler([](QAccessibleEvent*) {});
    replaying_ = true;
    setText(start);
    // Qt ends an undo step where the cursor moves, or on clear() where there is no text to move
    // in; a removal starts one by itself.
    const auto endStep = [this] {
        if (text().isEmpty())
            clear();
        else
            setCursorPosition(cursorPosition() == 0 ? 1 : 0);
    };
    const auto replay = [&](const EditHistory::Edit& edit) {
        if (edit.removed.isEmpty() && cursorPosition() == edit.at) endStep();
        if (edit.removed.isEmpty())
            setCursorPosition(int(edit.at));
        else
            setSelection(int(edit.at), int(edit.removed.size()));
        insert(edit.inserted);
    };
    for (const EditHistory::Edit& edit : history_.Done()) replay(edit);
    const auto& undone = history_.Undone();
    for (auto it = undone.rbegin(); it != undone.rend(); ++it) replay(*it);
    for (size_t i = 0; i < undone.size(); ++i) undo();
    endStep();  // what the user types next starts a step of its own
    if (text() != history_.Text()) {
        // Should the edits not lead back to the text, the text stands, without a history.
        setText(history_.Text());
        history_.Reset(text());
    }
    setSelection(anchor, cursor - anchor);
    replaying_ = false;
    QAccessible::installUpdateHandler(heard);
}

}  // namespace runtime
