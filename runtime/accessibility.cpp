#include "runtime/accessibility.h"

#include "runtime/controls.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QTimer>

namespace runtime {

namespace {

class ToggleAccessible : public QAccessibleWidget {
public:
    ToggleAccessible(QAbstractButton* button, QAccessible::Role role) : QAccessibleWidget(button, role) {}

    QString text(QAccessible::Text t) const override
    {
        QString text = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && text.isEmpty()) text = Button()->text();
        return text;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = Button()->isChecked();
        if (const auto* box = qobject_cast<const QCheckBox*>(Button()))
            state.checkStateMixed = box->checkState() == Qt::PartiallyChecked;
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (widget()->isEnabled()) names << toggleAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        if (action != toggleAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        if (!widget()->isEnabled()) return;
        QTimer::singleShot(0, Button(), [button = QPointer<QAbstractButton>(Button())] {
            if (button && button->isEnabled()) button->click();
        });
    }

private:
    QAbstractButton* Button() const { return static_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* Factory(const QString& className, QObject* object)
{
    if (className == QLatin1String("runtime::CheckBox"))
        return new ToggleAccessible(static_cast<CheckBox*>(object), QAccessible::CheckBox);
    if (className == QLatin1String("runtime::OptionButton"))
        return new ToggleAccessible(static_cast<OptionButton*>(object), QAccessible::RadioButton);
    return nullptr;
}

}  // namespace

void InstallAccessibility()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(Factory);
}

}  // namespace runtime
