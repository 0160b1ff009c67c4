/*
 * Drives widgets with synthetic key and mouse events, and captures the program's messages
 * meanwhile. Retype builds on Type, while the mouse helpers first work out a point that the widget
 * will react to. The helpers that depend on the window system wait for it and report a timeout by
 * false or null.
 */
#include "uitest.h"

#include <QApplication>
#include <QStyle>
#include <QStyleOptionButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QTest>

namespace uitest {

void Type(QWidget* widget, const QString& text)
{
    // sendEvent delivers before it returns, so the events can live on the stack and the characters
    // arrive in order.
    for (const QChar c : text) {
        const QString one(c);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, one);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, one);
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

void Retype(QWidget* widget, const QString& text)
{
    QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(widget, Qt::Key_Delete);
    Type(widget, text);
}

void Press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers) { QTest::keyClick(widget, key, modifiers); }

void Click(QAbstractButton* button)
{
    QPoint at = button->rect().center();
    QStyleOptionButton option;
    // The style works out the click areas below from the button's rectangle and state, which this
    // copies in.
    option.initFrom(button);
    if (qobject_cast<QCheckBox*>(button))
        at = button->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, button).center();
    else if (qobject_cast<QRadioButton*>(button))
        at = button->style()->subElementRect(QStyle::SE_RadioButtonClickRect, &option, button).center();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
}

void ClickRow(QListWidget* list, int row)
{
    QListWidgetItem* item = list->item(row);
    // Scrolling comes first because the row's rectangle is in viewport coordinates and moves with
    // the scroll position.
    list->scrollToItem(item);
    const QRect rect = list->visualItemRect(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

MessageRecorder::MessageRecorder()
{
    // The presenter holds `this`, so it must not outlive the recorder: the destructor puts the
    // previous one back. Nested recorders must therefore end in reverse order.
    previous_ = runtime::SetMessagePresenter([this](const QString& text) { texts_ << text; });
}

MessageRecorder::~MessageRecorder() { runtime::SetMessagePresenter(std::move(previous_)); }

bool ShowAndActivate(QWidget* window)
{
    window->activateWindow();
    // A window that is not exposed in time gives false without the second wait.
    return QTest::qWaitForWindowExposed(window) && QTest::qWaitForWindowActive(window);
}

QMenu* OpenContextMenu(QWidget* widget)
{
    QWidget* window = widget->window();
    const QPoint inside = widget->mapTo(window, widget->rect().center());
    QTest::mousePress(window->windowHandle(), Qt::RightButton, Qt::NoModifier, inside);
    QTest::mouseRelease(window->windowHandle(), Qt::RightButton, Qt::NoModifier, inside);
    QMenu* shown = nullptr;
    // Runs the event loop until a menu is visible or the wait times out. Any visible top-level
    // menu ends it, so none may be open beforehand.
    const bool opened = QTest::qWaitFor([&shown] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible()) shown = menu;
        return shown != nullptr;
    });
    return opened ? shown : nullptr;
}

}  // namespace uitest
