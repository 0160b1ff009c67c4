#include "runtime/program.h"

#include "runtime/accessibility.h"
#include "runtime/failure.h"
#include "runtime/fonts.h"
#include "runtime/translation.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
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

void ShowMessageBox(const QString& text)
{
    QMessageBox box(QApplication::activeWindow());
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setWindowTitle(ProgramTitle());
    box.setIcon(QMessageBox::NoIcon);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setLayoutDirection(Qt::RightToLeft);
    QPushButton* ok = box.addButton(QStringLiteral("موافق"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

}  // namespace

void StartProgram(const ProgramIdentity& identity)
{
    Title() = identity.title;
    ended = false;
    InstallFontSubstitutions();
    InstallAccessibility();
    InstallQtTranslation();
    QGuiApplication::setApplicationDisplayName(identity.title);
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
        report = QStringLiteral("حدث خطأ غير متوقع");
    } catch (...) {
        report = QStringLiteral("حدث خطأ غير متوقع");
    }
    try {
        ShowMessage(report);
        AnnounceChanges();
    } catch (...) {
        qWarning("a failure could not be reported");
    }
}

}  // namespace runtime
