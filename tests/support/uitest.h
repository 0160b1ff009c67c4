#pragma once

// Helpers that drive real widgets the way a user does.

#include <QAbstractButton>
#include <QListWidget>
#include <QMenu>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "runtime/program.h"

namespace uitest {

// Types the text one key event a character, each carrying its text (QTest::keyClicks aborts
// on Arabic).
void Type(QWidget* widget, const QString& text);
// Selects what the box holds and types the text in its place.
void Retype(QWidget* widget, const QString& text);
void Press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Clicks where a user would: inside the indicator's click area for check boxes and option
// buttons, the middle of anything else.
void Click(QAbstractButton* button);
void ClickRow(QListWidget* list, int row);

// Records the program's messages instead of showing a box, for as long as it lives.
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    const QStringList& Texts() const { return texts_; }
    void Clear() { texts_.clear(); }

private:
    QStringList texts_;
    runtime::MessagePresenter previous_;
};

// Shows the window and waits until it is exposed and active, so keys reach its focus widget.
bool ShowAndActivate(QWidget* window);

// Right-clicks the middle of the widget through its window, as the platform delivers a click (Qt
// makes the context menu event there), and waits for the menu it opens: the caller owns it. Null
// where none opened.
QMenu* OpenContextMenu(QWidget* widget);

}  // namespace uitest
