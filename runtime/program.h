#pragma once

// What a program takes from the runtime beyond its windows: its title, messages, the one
// wrapper through which every handler runs, and ending the program.

#include <QString>
#include <functional>
#include <memory>

class QApplication;
class QWidget;

namespace runtime {

struct ProgramIdentity {
    QString title;          // heads every message box of the program
    QString desktopFileId;  // reverse-DNS id of its desktop entry
};

// The program's QApplication, made before anything else of Qt. Where no display can be reached it
// says so in one sentence and ends the process with status 1, where Qt would abort with a core.
// Where no session bus is named it keeps libdbus from launching one, which would outlive the
// program and write under $HOME.
std::unique_ptr<QApplication> OpenApplication(int& argc, char** argv);

// Prepares the running QApplication for a program: title, font substitutions, right-to-left
// reading. Call it before the first widget is created.
void StartProgram(const ProgramIdentity& identity);

QString ProgramTitle();

// A modal box with the text, no icon and one button "موافق"; returns when it is closed.
void ShowMessage(const QString& text);

// Shows a top-level window of the program. Its title bar reads as a window manager lays the
// title out, in the title's own direction, also where Qt draws the title bar itself (Wayland).
void ShowTopLevel(QWidget& window);

// Tests put a recorder in place of the real box. Returns the presenter it replaces; an empty
// function restores the real box.
using MessagePresenter = std::function<void(const QString& text)>;
MessagePresenter SetMessagePresenter(MessagePresenter presenter);

// Closes every window and quits the event loop; no handler runs after it.
void EndProgram();
bool ProgramHasEnded();
// For tests that end a program and go on with a fresh window in the same process.
void ResetProgramEndedForTesting();

// Runs a handler: a failure that reaches its edge is reported with ShowMessage and the
// program goes on. Nothing is thrown out of it, so no exception crosses Qt's event loop.
void RunHandler(const std::function<void()>& handler) noexcept;
// The same, for a handler of that window: a message it shows is transient for, and centred
// over, that window.
void RunHandler(QWidget* window, const std::function<void()>& handler) noexcept;

}  // namespace runtime
