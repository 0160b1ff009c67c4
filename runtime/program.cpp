#include "runtime/program.h"

#include "runtime/accessibility.h"
#include "runtime/failure.h"
#include "runtime/fonts.h"
#include "runtime/form.h"
#include "runtime/translation.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QWidget>
#include <exception>

namespace runtime {

namespace {

QString& Title()
{
    static QString title;
    return title;
}

MessagePresenter& Presenter()
{
    static MessagePresenter presenter;
    return presenter;
}

bool ended = false;

// The window whose handler runs now. The active window is no guide: while one box closes and
// the next opens, there is none.
QPointer<QWidget> raiser;

// A window manager's title bar holds the window icon and up to three buttons beside the title,
// in a font that may be larger and bolder than the box's: room for those, and for the title
// twice over.
constexpr int kTitleBarRoom = 120;
constexpr int kNarrowestBox = 240;

// The report of a failure that is not the runtime's own.
const QString kUnexpectedFailure = QStringLiteral("حدث خطأ غير متوقع");

void ShowMessageBox(const QString& text)
{
    QWidget* owner = raiser && raiser->isVisible() ? raiser.data() : QApplication::activeWindow();
    QMessageBox box(owner);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setWindowTitle(ProgramTitle());
    box.setIcon(QMessageBox::NoIcon);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setLayoutDirection(Qt::RightToLeft);
    QPushButton* ok = box.addButton(QStringLiteral("موافق"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    // The box sizes itself to its text; a short text would leave a title bar that a window
    // manager shortens the program's name to fit.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const int title = QFontMetrics(box.font()).horizontalAdvance(box.windowTitle());
        const int width = qMax(kNarrowestBox, title * 2 + kTitleBarRoom);
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    AnnounceChangesBeforeMessage();
    box.exec();
}

}  // namespace

void StartProgram(const ProgramIdentity& identity)
{
    Title() = identity.title;
    ended = false;
    InstallFontSubstitutions();
    // The windows' own default face: Qt lays out a text box's empty text in the application font
    // while building it, which would otherwise load the desktop's face that nothing draws in.
    const FontSpec standard = Window{}.font;
    QApplication::setFont(LayoutFont(standard.family, standard.points, standard.bold));
    InstallAccessibility();
    InstallQtTranslationWhenWanted();
    // No application display name: Qt would append it to every window title.
    if (!identity.desktopFileId.isEmpty()) QGuiApplication::setDesktopFileName(identity.desktopFileId);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    // A program ends through EndProgram, never because Qt counted its windows.
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

QString ProgramTitle() { return Title(); }

MessagePresenter SetMessagePresenter(MessagePresenter presenter)
{
    std::swap(Presenter(), presenter);
    return presenter;
}

void ShowMessage(const QString& text)
{
    if (Presenter())
        Presenter()(text);
    else
        ShowMessageBox(text);
}

void EndProgram()
{
    ended = true;
    for (QWidget* window : QApplication::topLevelWidgets()) window->hide();
    QCoreApplication::exit(0);
}

bool ProgramHasEnded() { return ended; }

void ResetProgramEndedForTesting() { ended = false; }

void RunHandler(QWidget* window, const std::function<void()>& handler) noexcept
{
    const QPointer<QWidget> outer = raiser;
    raiser = window;
    RunHandler(handler);
    raiser = outer;
}

void RunHandler(const std::function<void()>& handler) noexcept
{
    if (ended) return;
    QString report;
    try {
        handler();
        AnnounceChanges();
        return;
    } catch (const Failure& failure) {
        report = failure.message();
    } catch (const std::exception& error) {
        qWarning("handler failed: %s", error.what());
        report = kUnexpectedFailure;
    } catch (...) {
        report = kUnexpectedFailure;
    }
    try {
        ShowMessage(report);
        AnnounceChanges();
    } catch (...) {
        qWarning("a failure could not be reported");
    }
}

}  // namespace runtime
