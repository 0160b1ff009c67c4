#include "runtime/controls.h"

#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <limits>

namespace runtime {

TextBox::TextBox(QWidget* parent) : QLineEdit(parent)
{
    setMaxLength(kTypedLimit);
    // Lowering the limit sets the text again inside QLineEdit, so it waits for the change that
    // called for it to finish.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (fitQueued_ || maxLength() <= kTypedLimit || text().size() >= maxLength()) return;
        fitQueued_ = true;
        QMetaObject::invokeMethod(this, &TextBox::FitLimit, Qt::QueuedConnection);
    });
}

void TextBox::SetText(const QString& text)
{
    // QLineEdit cuts even setText at its maximum length: the limit first makes room for the
    // text, and afterwards stays no higher than the text needs.
    const int length = int(std::min<qsizetype>(text.size(), std::numeric_limits<int>::max()));
    const int limit = std::max(kTypedLimit, length);
    if (limit > maxLength()) setMaxLength(limit);
    setText(text);
    if (limit != maxLength()) setMaxLength(limit);
}

void TextBox::keyPressEvent(QKeyEvent* event)
{
    // A key that follows at once, before the event loop's turn, meets the lowered limit too.
    FitLimit();
    QLineEdit::keyPressEvent(event);
}

void TextBox::FitLimit()
{
    fitQueued_ = false;
    const int limit = int(std::max<qsizetype>(kTypedLimit, text().size()));
    if (limit >= maxLength()) return;
    // Setting the limit moves the cursor to the end and drops the selection: both come back.
    const int cursor = cursorPosition();
    const int start = selectionStart();
    const int selected = selectionLength();
    setMaxLength(limit);
    if (start < 0) setCursorPosition(cursor);
    else if (cursor == start) setSelection(start + selected, -selected);
    else setSelection(start, selected);
}

Label::Label(QWidget* parent) : QLabel(parent)
{
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextFormat(Qt::PlainText);
}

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
    for (OptionButton* b : group)
        b->setFocusPolicy(!anyChosen || b->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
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
    QListWidget::keyPressEvent(event);
}

Frame::Frame(QWidget* parent) : QGroupBox(parent) {}

Line::Line(QPoint from, QPoint to, QWidget* parent) : QWidget(parent), from_(from), to_(to)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(qMin(from.x(), to.x()), qMin(from.y(), to.y()), qAbs(to.x() - from.x()) + 1,
                qAbs(to.y() - from.y()) + 1);
}

void Line::SetColour(const QColor& colour)
{
    colour_ = colour;
    update();
}

void Line::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(colour_.isValid() ? colour_ : palette().color(QPalette::WindowText), 1));
    painter.drawLine(from_ - pos(), to_ - pos());
}

Shape::Shape(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void Shape::SetRounded(bool rounded)
{
    rounded_ = rounded;
    update();
}

void Shape::SetColour(const QColor& colour)
{
    colour_ = colour;
    update();
}

QColor Shape::Colour() const { return colour_.isValid() ? colour_ : palette().color(QPalette::WindowText); }

void Shape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(Colour(), 1));
    painter.setBrush(Qt::NoBrush);
    const QRect outline = rect().adjusted(0, 0, -1, -1);
    if (rounded_) {
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal radius = qMin(width(), height()) / 8.0;
        painter.drawRoundedRect(QRectF(outline).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    } else {
        painter.drawRect(outline);
    }
}

}  // namespace runtime
