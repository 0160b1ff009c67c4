#include "runtime/translation.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QMenu>
#include <QPointer>
#include <QTranslator>

namespace runtime {

namespace {

// Sees the first context menu asked for anywhere in the program, before the control that shows it,
// and the screen reader's start; then installs the translation and goes.
class TranslationTrigger : public QObject, public QAccessible::ActivationObserver {
public:
    explicit TranslationTrigger(QCoreApplication* application) : QObject(application)
    {
        application->installEventFilter(this);
        QAccessible::installActivationObserver(this);
    }

    ~TranslationTrigger() override { QAccessible::removeActivationObserver(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ContextMenu) Install();
        return QObject::eventFilter(watched, event);
    }

    void accessibilityActiveChanged(bool active) override
    {
        if (active) Install();
    }

private:
    void Install()
    {
        if (done_) return;
        done_ = true;
        QCoreApplication::instance()->removeEventFilter(this);
        InstallQtTranslation();
        deleteLater();
    }

    bool done_ = false;
};

// Qt lays a menu out as the control that opened it reads, unless the menu's own direction is set;
// it is set as the menu is polished, which a popup does once it has taken that direction and
// before it places itself beside the pointer.
class MenuDirection : public QObject {
public:
    explicit MenuDirection(QCoreApplication* application) : QObject(application)
    {
        application->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish && watched->isWidgetType())
            if (auto* menu = qobject_cast<QMenu*>(watched))
                menu->setLayoutDirection(QGuiApplication::layoutDirection());
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

bool InstallQtTranslation()
{
    // Lives as long as the program: Qt looks texts up in it whenever a menu is built.
    static QPointer<QTranslator> translator;
    if (translator) return true;
    auto* loaded = new QTranslator(QCoreApplication::instance());
    if (!loaded->load(QStringLiteral("qtbase_ar"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(loaded)) {
        delete loaded;
        return false;
    }
    translator = loaded;
    return true;
}

void InstallQtTranslationWhenWanted()
{
    static QPointer<QObject> trigger;
    // A screen reader is never reading yet: Qt learns of it over D-Bus once the event loop runs.
    if (trigger || !QCoreApplication::instance()) return;
    trigger = new TranslationTrigger(QCoreApplication::instance());
}

void LayOutQtMenusInProgramDirection()
{
    static QPointer<QObject> direction;
    if (direction || !QCoreApplication::instance()) return;
    direction = new MenuDirection(QCoreApplication::instance());
}

}  // namespace runtime
