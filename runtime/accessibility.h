#pragma once

// What a screen reader meets in a window: the window as a window, its controls in the order a
// sighted reader reads them (from the top, each row from the right), only the controls that
// are shown, and names a voice can say.

#include <QString>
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

// Tells a screen reader what a handler changed in the shown windows: controls shown or hidden
// and the texts made of several controls. Does nothing while no screen reader is listening.
void AnnounceChanges();

}  // namespace runtime
