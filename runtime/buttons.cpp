#include "runtime/buttons.h"

#include "runtime/accessibility.h"

#include <QKeyEvent>
#include <QPainter>

namespace runtime {

CommandButton::CommandButton(QWidget* parent) : QPushButton(parent)
{
    setAutoDefault(true);
    connect(this, &QPushButton::clicked, this, &CommandButton::Click);
}

OptionButton::OptionButton(QWidget* parent) : QRadioButton(parent)
{
    connect(this, &QRadioButton::toggled, this, [this](bool chosen) {
        UpdateGroupFocus();
        if (chosen) emit Click();
    });
}

void OptionButton::UpdateGroupFocus()
{
    const QWidget* owner = parentWidget();
    if (!owner) return;
    const auto group = owner->findChildren<OptionButton*>(Qt::FindDirectChildrenOnly);
    bool anyChosen = false;
    for (const OptionButton* b : group) anyChosen = anyChosen || b->isChecked();
    for (OptionButton* b : group) b->setFocusPolicy(!anyChosen || b->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

CheckBox::CheckBox(QWidget* parent) : QCheckBox(parent)
{
    connect(this, &QCheckBox::stateChanged, this, [this] { emit Click(); });
}

int CheckBox::Value() const
{
    switch (checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    case Qt::Unchecked:
        break;
    }
    return 0;
}

void CheckBox::SetValue(int value)
{
    setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

void CheckBox::nextCheckState() { setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked); }

ListBox::ListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    // Every entry is one line of plain text in the list's font: measuring the first sizes them
    // all, where Qt would shape every entry to lay the list out, and again to paint it.
    setUniformItemSizes(true);
    // Room for the focus frame inside the border, where scrolling the entries never moves it.
    setViewportMargins(kFocusMargin, kFocusMargin, kFocusMargin, kFocusMargin);
    connect(this, &QListWidget::itemSelectionChanged, this, &ListBox::Click);
}

void ListBox::AddItem(const QString& text) { addItem(text); }

QString ListBox::Text() const
{
    const auto chosen = selectedItems();
    return chosen.isEmpty() ? QString() : chosen.first()->text();
}

void ListBox::SetText(const QString& text)
{
    for (int row = 0; row < count(); ++row) {
        if (item(row)->text() == text) {
            setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
            return;
        }
    }
    // No entry bears the text: none is chosen, and the arrow keys start again from the top.
    clearSelection();
    setCurrentItem(nullptr);
}

void ListBox::keyPressEvent(QKeyEvent* event)
{
    // With nothing chosen, the first arrow press chooses the first entry rather than skipping it.
    const bool arrow = event->key() == Qt::Key_Down || event->key() == Qt::Key_Up;
    if (arrow && event->modifiers() == Qt::NoModifier && selectedItems().isEmpty() && count() > 0) {
        setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        event->accept();
        return;
    }
    // The other keys move from the first entry, which Qt would otherwise make current on focus.
    if (!currentItem() && count() > 0)
        selectionModel()->setCurrentIndex(model()->index(0, 0), QItemSelectionModel::NoUpdate);
    QListWidget::keyPressEvent(event);
}

void ListBox::focusInEvent(QFocusEvent* event)
{
    // An entry chosen without the keyboard, as a screen reader's action chooses one, is where
    // the keys go on from, and what the focus tells.
    if (!currentIndex().isValid() && !selectedIndexes().isEmpty())
        selectionModel()->setCurrentIndex(selectedIndexes().first(), QItemSelectionModel::NoUpdate);
    QListWidget::focusInEvent(event);
    // Qt makes the first entry current on focus, and draws it as if it were chosen.
    if (selectedItems().isEmpty() && currentItem()) selectionModel()->clearCurrentIndex();
    TellChosenEntry(this);
    update();
}

void ListBox::focusOutEvent(QFocusEvent* event)
{
    QListWidget::focusOutEvent(event);
    update();
}

bool ListBox::event(QEvent* event)
{
    const bool handled = QListWidget::event(event);
    // Qt marks the focus on the current entry alone, and only once the keyboard moved it there,
    // so a list with nothing chosen shows none. The frame is drawn over the list's border,
    // outside the entries, where scrolling them never moves it.
    if (event->type() == QEvent::Paint) {
        QPainter painter(this);
        painter.setBrush(Qt::NoBrush);
        // The margin about the entries has their background, and with the focus the frame is
        // the list's border and the margin along it, two pixels wide, to be seen in a dark
        // palette too.
        painter.setPen(palette().color(QPalette::Base));
        const QRect margin = viewport()->geometry().adjusted(-kFocusMargin, -kFocusMargin, 0, 0);
        for (int i = 0; i < kFocusMargin; ++i)
            painter.drawRect(QRect(margin.topLeft(), margin.size() + QSize(kFocusMargin - 1, kFocusMargin - 1))
                                 .adjusted(i, i, -i, -i));
        if (hasFocus()) {
            painter.setPen(palette().color(QPalette::Active, QPalette::Highlight));
            for (int i = 0; i < frameWidth() + kFocusMargin; ++i)
                painter.drawRect(rect().adjusted(i, i, -1 - i, -1 - i));
        }
    }
    return handled;
}

}  // namespace runtime
