#pragma once

#include "runtime/edithistory.h"

#include <QLineEdit>
#include <QString>

namespace runtime {

// What the user types or pastes is cut at kTypedLimit characters, as Qt cuts it, so that no
// box grows past what a line can lay out at once. What the program writes through Write is
// kept whole, however long: the handlers write only through it.
// Without the focus a box shows the start of its text, a number's sign and leading digits,
// and a text wider than the box is shown whole in its tooltip.
class TextBox : public QLineEdit {
    Q_OBJECT
public:
    // Every key lays the whole line out again, at about 0.75 µs a character of mixed Arabic and
    // digits. Qt's own 32,767 costs some 25 ms a key, near the 33 ms at which a held key
    // repeats; 4,096 costs 3 ms, and still holds a hundred times any number a user types.
    static constexpr int kTypedLimit = 4096;
    // A full box pasted over and over grows Qt's undo history by a quarter of a megabyte an edit.
    // Past kUndoHeld characters or kUndoEdits edits it is cut to the newest edits, taken while
    // they hold less than half of each: the last paste over a full box and what was typed after
    // it, or the last 64 edits, stay undoable, and a box's history stays under a megabyte.
    static constexpr qsizetype kUndoHeld = 4 * kTypedLimit;
    static constexpr qsizetype kUndoEdits = 128;

    explicit TextBox(QWidget* parent = nullptr);
    // Writes the text whole, past the typed limit; QLineEdit::setText would cut it there.
    void Write(const QString& text);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // A long written text lifts the limit only while it stands: once it shrinks, by the user or
    // by clear(), the limit follows it down to the typed limit.
    void FitLimit();
    // Qt keeps the line scrolled to the cursor, typed or written at the end of a number.
    void ShowStart();
    // Whether the text is wider than the line it is drawn in, so that part of it is scrolled away.
    bool Overflows() const;
    bool fitQueued_ = false;

    // Qt's history, as it holds it; cut, Qt's is made again from it.
    void RecordEdit(const QString& now);
    void ForgetEdits();
    void TrimHistory();
    EditHistory history_{kUndoHeld, kUndoEdits};
    bool trimQueued_ = false;
    bool replaying_ = false;
    // Where the user left the cursor and the selection when the focus left, to come back to.
    struct Left {
        bool kept = false;
        QString text;
        int cursor = 0;
        int selectionStart = -1;
        int selectionLength = 0;
    };
    Left left_;
    // What the focus coming in selects (all of it after Tab, or where the user left off) waits
    // until the focus has been told: a screen reader then reads the box and what is selected in
    // it once, not the selection first. A key or an input method's text that comes before takes
    // it first; a click places the cursor instead.
    struct FocusSelection {
        bool pending = false;
        bool all = false;
        Left left;
    };
    FocusSelection focusSelection_;
    void TakeFocusSelection();
};

}  // namespace runtime
