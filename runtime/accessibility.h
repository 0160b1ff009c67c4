#pragma once

// What a screen reader meets in a window: the window as a window, its controls in the order a
// sighted reader reads them (from the top, each row from the right), only the controls that
// are shown, and names a voice can say.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QAbstractItemView;
class QWidget;

namespace runtime {

// Installs the runtime's accessible interfaces. Screen readers toggle check boxes, option
// buttons and press command buttons through an action call; Qt would run the control's
// handler inside that call, and a handler that opens a message box would then hold the
// screen reader's reply back until the box is closed. The runtime's own interfaces run the
// action just after the call returns, as a click would. Idempotent.
void InstallAccessibility();

// What a voice says for a caption or a number. The elongation characters (U+0640) that stretch
// a word on the screen are left out, and every sign and relation is said in words, since the
// Arabic voices of the desktop say none of them: "-7 س = 3" is said "سالب 7 س يساوي 3", a minus
// between two terms "ناقص", "+" "زائد" (a plus before a number "موجب"), "÷" "مقسوماً على",
// "×" "في", a number's exponent "في 10 أس", and "٫" between digits is the "." a voice says. A
// text without them is said as it is written, its blanks run together.
QString SpokenText(const QString& caption);

// Controls that show one line together, such as a row of labels holding an equation, read as
// one text "name: text()". The controls leave the window's accessible tree and the text takes
// their place; it is there while any of them is shown. The window owns the text.
void ReadAsOneText(QWidget* window, const QString& name, std::vector<QWidget*> parts, std::function<QString()> text);

// What the window's shown texts made of several controls read now, in the order they were made.
QStringList ShownTextsReadAsOne(const QWidget* window);

// The control's accessible description: what `text` gives when a screen reader asks, such as
// the unit a result box's number is in, or a window's note, which a screen reader reads with the
// window's name. A text box's description begins with the spoken form of its number where that
// differs from what it shows ("سالب 3" for "-3"): the box's text stays the one on the screen,
// for the caret and braille. A change is told with the other changes of a handler.
void Describe(QWidget* control, std::function<QString()> text);

// A window's note, which a screen reader reads with the window's name as the window first opens:
// the window's description until the window first gives the focus up, to a message or another
// window, so that it is not read again each time the window comes back. It stays where it is
// shown, to be read there.
void IntroduceWindow(QWidget* window, std::function<QString()> note);

// A window that explains another reads as a dialog: a screen reader reads its texts as it opens,
// not only its name and the control with the focus.
void ReadAsDialog(QWidget* window);

// Tells a screen reader, once the focus has been told, which entry of the list is chosen: it
// reads a list that takes the focus by its name and size alone, without its chosen entry.
void TellChosenEntry(QAbstractItemView* list);

// Tells a screen reader the text, in its spoken form, once the running handler has ended,
// without the focus moving: it appears as a notification in the window's status bar, which a
// screen reader speaks wherever the focus is, as it speaks a desktop's notices of status,
// without naming a role. For a new result, which lands in a box the focus is not in, and for a
// change the user would otherwise not hear of. Texts handed in by one handler are told as one.
// A number set after a word that may be a term, such as "س", is handed in spoken already:
// "قيمة س -2" would be heard as a difference.
void Announce(QWidget* window, const QString& text);

// Tells a screen reader what a handler changed in the shown windows: controls shown or hidden,
// the texts made of several controls and the descriptions; then, once the event that ran the
// handler has been dealt with, the texts handed to Announce.
// Does nothing while no screen reader is listening.
void AnnounceChanges();
// The same but for the texts handed to Announce, which wait for the handler's end: before a
// message box opens, so that the window behind it reads as it shows meanwhile.
void AnnounceChangesBeforeMessage();

}  // namespace runtime
