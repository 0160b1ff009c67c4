#pragma once

// What a screen reader meets in a window: the window as a window, its controls in the order a
// sighted reader reads them (from the top, each row from the right), only the controls that
// are shown, and names a voice can say.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QWidget;

namespace runtime {

// Installs the runtime's accessible interfaces. Screen readers toggle check boxes, option
// buttons and press command buttons through an action call; Qt would run the control's
// handler inside that call, and a handler that opens a message box would then hold the
// screen reader's reply back until the box is closed. The runtime's own interfaces run the
// action just after the call returns, as a click would. Idempotent.
void InstallAccessibility();

// What a voice says for a caption: the elongation characters (U+0640) that stretch a word on
// the screen are left out.
QString SpokenText(const QString& caption);

// Controls that show one line together, such as a row of labels holding an equation, read as
// one text "name: text()". The controls leave the window's accessible tree and the text takes
// their place; it is there while any of them is shown. The window owns the text.
void ReadAsOneText(QWidget* window, const QString& name, std::vector<QWidget*> parts, std::function<QString()> text);

// What the window's shown texts made of several controls read now, in the order they were made.
QStringList ShownTextsReadAsOne(const QWidget* window);

// The control's accessible description: what `text` gives when a screen reader asks, such as
// the unit a result box's number is in. A change is told with the other changes of a handler.
void Describe(QWidget* control, std::function<QString()> text);

// Tells a screen reader the text once the running handler has ended, without the focus moving:
// it appears as a notification of the window, which a screen reader speaks wherever the focus
// is. For a new result, which lands in a box the focus is not in.
void Announce(QWidget* window, const QString& text);

// Tells a screen reader what a handler changed in the shown windows: controls shown or hidden,
// the texts made of several controls and the descriptions; then the texts handed to Announce.
// Does nothing while no screen reader is listening.
void AnnounceChanges();
// The same but for the texts handed to Announce, which wait for the handler's end: before a
// message box opens, so that the window behind it reads as it shows meanwhile.
void AnnounceChangesBeforeMessage();

}  // namespace runtime
