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
#include <QShowEvent>
#include <QSpacerItem>
#include <QToolTip>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

// Qt's own title bar (Wayland's client-side decoration) lays the title out in the application's
// layout direction at the moment the window is first shown, right to left in these programs;
// a window manager lays it out in the title's own direction. The title bar is made with that
// direction in place, and the application's restored at once.
class TitleBarDirection {
public:
    explicit TitleBarDirection(const QWidget& window) : application_(QGuiApplication::layoutDirection())
    {
        const Qt::LayoutDirection title = window.windowTitle().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        if (title != application_ && QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
            QGuiApplication::setLayoutDirection(title);
            changed_ = true;
        }
    }
    ~TitleBarDirection()
    {
        if (changed_) QGuiApplication::setLayoutDirection(application_);
    }
    TitleBarDirection(const TitleBarDirection&) = delete;
    TitleBarDirection& operator=(const TitleBarDirection&) = delete;

private:
    Qt::LayoutDirection application_;
    bool changed_ = false;
};

// Every window of the programs has a fixed size. Qt's own title bar on Wayland offers maximise on
// every window whatever its flags, and mutter obeys it; a window maximised anyway by a desktop is
// put back as it was at once.
constexpr Qt::WindowStates kLarger = Qt::WindowMaximized | Qt::WindowFullScreen;

class NormalStateKeeper : public QObject {
public:
    static constexpr const char* kName = "NormalStateKeeper";

    explicit NormalStateKeeper(QWidget& window) : QObject(&window), window_(window)
    {
        setObjectName(QLatin1String(kName));
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_ && event->type() == QEvent::WindowStateChange && (window_.windowState() & kLarger))
            // Not from inside the change Qt is telling of.
            QMetaObject::invokeMethod(
                this, [this] { window_.setWindowState(window_.windowState() & ~kLarger); }, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& window_;
};

// A message box that stands centred over the window it speaks for. Qt places a dialog itself, 10
// pixels left of and 40 above that centre where it cannot read the window manager's frame, and
// tells the window manager the place was the user's, which mutter and kwin then keep. The box
// has a title bar and a close box only: minimised apart from its window, it would leave that
// window blocked with nothing on the screen to answer.
class MessageBox : public QMessageBox {
public:
    explicit MessageBox(QWidget* owner) : QMessageBox(owner), owner_(owner)
    {
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        // Sizes the box to its text and places it as Qt would; the place is then corrected.
        QMessageBox::showEvent(event);
        if (event->spontaneous() || !owner_ || !owner_->isVisible()) return;
        // Client area over client area: both have the same window manager's frame, so the frames
        // are centred too.
        QRect place(QPoint(), size());
        place.moveCenter(owner_->geometry().center());
        setGeometry(place);
    }

private:
    QPointer<QWidget> owner_;
};

void ShowMessageBox(const QString& text)
{
    QWidget* owner = raiser && raiser->isVisible() ? raiser.data() : QApplication::activeWindow();
    MessageBox box(owner);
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
    // Shown before exec, which then only waits: modal from the start, as exec makes it.
    box.setWindowModality(Qt::ApplicationModal);
    ShowTopLevel(box);
    box.exec();
}

// What Qt says while the application is made is held back until the platform is up: without a
// display the user reads one sentence of ours instead of Qt's plugin report and an abort.
struct HeldMessage {
    QtMsgType type;
    std::string file;
    int line;
    std::string function;
    std::string category;
    QString text;
};

std::mutex heldLock;
std::vector<HeldMessage> held;
QtMessageHandler outerHandler = nullptr;
std::string noDisplaySentence;

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg && text.contains(QLatin1String("platform plugin"))) {
        std::fputs(noDisplaySentence.c_str(), stderr);
        std::fflush(stderr);
        // Nothing of Qt is up to tear down yet; exit() would run its half-made statics' destructors.
        _exit(1);
    }
    const std::lock_guard lock(heldLock);
    held.push_back({type, context.file ? context.file : "", context.line, context.function ? context.function : "",
                    context.category ? context.category : "", text});
    if (type == QtFatalMsg) {
        // Any other fatal message goes on as Qt would have it, after what came before it.
        qInstallMessageHandler(outerHandler);
        for (const HeldMessage& m : held) {
            const QMessageLogContext where(m.file.c_str(), m.line, m.function.c_str(), m.category.c_str());
            qt_message_output(m.type, where, m.text);
        }
    }
}

void ReleaseHeldMessages()
{
    qInstallMessageHandler(outerHandler);
    std::vector<HeldMessage> messages;
    {
        const std::lock_guard lock(heldLock);
        messages.swap(held);
    }
    for (const HeldMessage& m : messages) {
        const QMessageLogContext where(m.file.c_str(), m.line, m.function.c_str(), m.category.c_str());
        qt_message_output(m.type, where, m.text);
    }
}

QByteArray PlatformArgument(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) return argv[i + 1];
    return qgetenv("QT_QPA_PLATFORM");
}

// The sentence said where no window system can be reached, naming the one the program asked for.
std::string NoDisplaySentence(int argc, char** argv)
{
    std::string name = argc > 0 && argv[0] ? argv[0] : "program";
    if (const auto slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
    const QByteArray platform = PlatformArgument(argc, argv);
    const bool wayland =
        platform.startsWith("wayland") ||
        (platform.isEmpty() && qgetenv("XDG_SESSION_TYPE") == "wayland" && qEnvironmentVariableIsEmpty("DISPLAY"));
    std::string where;
    if (wayland) {
        const QByteArray socket = qgetenv("WAYLAND_DISPLAY");
        where = "the Wayland display \"" + (socket.isEmpty() ? std::string("wayland-0") : socket.toStdString()) +
                "\" cannot be reached";
    } else if (!platform.isEmpty() && !platform.startsWith("xcb")) {
        where = "the \"" + platform.toStdString() + "\" window system cannot be started";
    } else if (const QByteArray display = qgetenv("DISPLAY"); !display.isEmpty()) {
        where = "the X display \"" + display.toStdString() + "\" cannot be reached";
    } else {
        where = "no display is set (DISPLAY is empty)";
    }
    return name + ": cannot open a window, because " + where + "; start it from a desktop session.\n";
}

// Where no session bus is named and none waits in the runtime folder, libdbus launches one of its
// own (dbus-launch) that writes under $HOME and outlives the program. A screen reader is not there
// without a bus; an address of no known transport makes every connection fail at once instead.
void KeepSessionBusUnlaunched()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return;
    const QByteArray runtimeFolder = qgetenv("XDG_RUNTIME_DIR");
    struct stat bus {};
    if (!runtimeFolder.isEmpty() && stat((runtimeFolder + "/bus").constData(), &bus) == 0 && S_ISSOCK(bus.st_mode))
        return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

// The layouts' faces are the windows' and their controls'; Qt's own menus, tooltips and message
// boxes keep the desktop's fonts, as in every other program. The application font is the layouts'
// default face all the same: a text box lays out its empty text while it is built, in the
// application font, before it takes its window's, and would load a face that nothing draws in.
void UseLayoutFontKeepingQtsOwn()
{
    static bool done = false;
    if (done) return;
    done = true;
    // Setting the application font drops the fonts the desktop gives Qt's own classes. A class
    // the desktop gives no font of its own has the desktop's general one.
    const QFont boxes = QApplication::font("QMessageBox");
    const QFont menus = QApplication::font("QMenu");
    const QFont tips = QToolTip::font();
    const FontSpec standard = Window{}.font;
    QApplication::setFont(LayoutFont(standard.family, standard.points, standard.bold));
    QApplication::setFont(menus, "QMenu");
    QApplication::setFont(boxes, "QMessageBox");
    QToolTip::setFont(tips);
}

}  // namespace

std::unique_ptr<QApplication> OpenApplication(int& argc, char** argv)
{
    KeepSessionBusUnlaunched();
    noDisplaySentence = NoDisplaySentence(argc, argv);
    outerHandler = qInstallMessageHandler(HoldMessage);
    auto application = std::make_unique<QApplication>(argc, argv);
    ReleaseHeldMessages();
    return application;
}

void StartProgram(const ProgramIdentity& identity)
{
    Title() = identity.title;
    ended = false;
    InstallFontSubstitutions();
    UseLayoutFontKeepingQtsOwn();
    InstallAccessibility();
    InstallQtTranslationWhenWanted();
    LayOutQtMenusInProgramDirection();
    // No application display name: Qt would append it to every window title.
    if (!identity.desktopFileId.isEmpty()) QGuiApplication::setDesktopFileName(identity.desktopFileId);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    // A program ends through EndProgram, never because Qt counted its windows.
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

QString ProgramTitle() { return Title(); }

void ShowTopLevel(QWidget& window)
{
    if (!window.findChild<QObject*>(QLatin1String(NormalStateKeeper::kName), Qt::FindDirectChildrenOnly))
        new NormalStateKeeper(window);
    const TitleBarDirection direction(window);
    window.show();
}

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
