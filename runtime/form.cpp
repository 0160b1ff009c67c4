#include "runtime/form.h"

#include "runtime/fonts.h"
#include "runtime/icon.h"
#include "runtime/program.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHideEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace runtime {

int TwipsToPixels(int twips) { return int(std::lround(twips / 15.0)); }

QRect TwipsToPixels(const Twips& box)
{
    return QRect(TwipsToPixels(box.left), TwipsToPixels(box.top), TwipsToPixels(box.width), TwipsToPixels(box.height));
}

namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text ? text : ""); }

Qt::Alignment Horizontal(Align align)
{
    switch (align) {
    case Align::Right:
        return Qt::AlignRight;
    case Align::Centre:
        return Qt::AlignHCenter;
    case Align::Left:
    case Align::Default:
        break;
    }
    return Qt::AlignLeft;
}

// A fixed background takes a fixed dark text: the palette's text, light in a dark scheme, would
// vanish on a pastel.
void Paint(QWidget* widget, const QColor& back)
{
    if (!back.isValid()) return;
    const QColor ink(Qt::black);
    QPalette palette = widget->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, back);
        palette.setColor(group, QPalette::Base, back);
        palette.setColor(group, QPalette::Button, back);
        palette.setColor(group, QPalette::WindowText, ink);
        palette.setColor(group, QPalette::Text, ink);
        palette.setColor(group, QPalette::ButtonText, ink);
    }
    palette.setColor(QPalette::Disabled, QPalette::Window, back);
    palette.setColor(QPalette::Disabled, QPalette::Base, back);
    palette.setColor(QPalette::Disabled, QPalette::Button, back);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

bool TakesFocus(Kind kind)
{
    return kind == Kind::TextBox || kind == Kind::ListBox || kind == Kind::CommandButton ||
           kind == Kind::OptionButton || kind == Kind::CheckBox;
}

}  // namespace

Form::Form(const Window& window, std::span<const Control> controls, QWidget* parent) : QWidget(parent)
{
    ApplySettings(window);
    const std::vector<QWidget*> widgets = CreateControls(controls);
    // The window's font once its controls exist: a text box lays out its empty text as it is
    // built, in the font it has then, and some windows' own font is one no control draws in.
    // Until then they have the application's, which is the face most controls draw in.
    if (window.font.family) setFont(LayoutFont(window.font.family, window.font.points, window.font.bold));
    PlaceInFrames(controls, widgets);
    Stack(controls, widgets);
    SetTabOrder(controls, widgets);
    // Captions are placed once the controls around them stand where they belong.
    for (Label* label : findChildren<Label*>()) label->Fit();
}

void Form::ApplySettings(const Window& window)
{
    setObjectName(QString::fromLatin1(window.name));
    setWindowTitle(Utf8(window.caption));
    setLayoutDirection(window.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    if (window.icon) setWindowIcon(WindowIcon(QString::fromLatin1(window.icon)));

    switch (window.border) {
    case Border::FixedToolWindow:
        setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        break;
    case Border::Standard:
        setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
        break;
    }
    // The client area is fixed: shrinking it would cut off the right side, where reading starts.
    const QRect client = TwipsToPixels(window.client);
    setGeometry(client);
    setFixedSize(client.size());
}

std::vector<QWidget*> Form::CreateControls(std::span<const Control> controls)
{
    std::vector<QWidget*> widgets;
    widgets.reserve(controls.size());
    for (const Control& control : controls) widgets.push_back(Create(control));
    return widgets;
}

// Frames may come after the controls they hold, so they are filled once all exist.
void Form::PlaceInFrames(std::span<const Control> controls, const std::vector<QWidget*>& widgets)
{
    for (size_t i = 0; i < controls.size(); ++i) {
        if (!controls[i].in) continue;
        widgets[i]->setParent(&Get<QWidget>(controls[i].in));
    }
}

// The table lists the topmost first: raising from the bottom up leaves it on top.
void Form::Stack(std::span<const Control> controls, const std::vector<QWidget*>& widgets)
{
    for (size_t i = controls.size(); i-- > 0;) {
        widgets[i]->raise();
    }
}

void Form::SetTabOrder(std::span<const Control> controls, const std::vector<QWidget*>& widgets)
{
    std::vector<std::pair<int, QWidget*>> stops;
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i].tab >= 0 && TakesFocus(controls[i].kind)) stops.emplace_back(controls[i].tab, widgets[i]);
    std::stable_sort(stops.begin(), stops.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& stop : stops) tabOrder_.push_back(stop.second);
    for (size_t i = 1; i < tabOrder_.size(); ++i) QWidget::setTabOrder(tabOrder_[i - 1], tabOrder_[i]);
}

QWidget* Form::Create(const Control& c)
{
    const QString caption = Utf8(c.caption);
    QWidget* widget = nullptr;
    switch (c.kind) {
    case Kind::Label: {
        auto* label = new Label(this);
        label->SetCaption(caption);
        label->setAlignment(Horizontal(c.align) | Qt::AlignTop);
        widget = label;
        break;
    }
    case Kind::TextBox: {
        auto* box = new TextBox(this);
        box->Write(caption);
        box->setAlignment(Horizontal(c.align) | Qt::AlignVCenter);
        box->setReadOnly(c.locked);
        widget = box;
        break;
    }
    case Kind::ListBox:
        widget = new ListBox(this);
        break;
    case Kind::CommandButton: {
        auto* button = new CommandButton(this);
        button->setText(caption);
        if (c.isDefault) {
            // The default button stays the default when the focus leaves it.
            button->setAutoDefault(false);
            button->setDefault(true);
            defaultButton_ = button;
        }
        widget = button;
        break;
    }
    case Kind::OptionButton: {
        auto* option = new OptionButton(this);
        option->setText(caption);
        widget = option;
        break;
    }
    case Kind::CheckBox: {
        auto* check = new CheckBox(this);
        check->setText(caption);
        widget = check;
        break;
    }
    case Kind::Frame: {
        auto* frame = new Frame(this);
        frame->setTitle(caption);
        widget = frame;
        break;
    }
    case Kind::Line: {
        const QPoint from(TwipsToPixels(c.ends.x1), TwipsToPixels(c.ends.y1));
        const QPoint to(TwipsToPixels(c.ends.x2), TwipsToPixels(c.ends.y2));
        auto* line = new Line(from, to, this);
        line->SetColour(c.border);
        widget = line;
        break;
    }
    case Kind::Shape: {
        auto* shape = new Shape(this);
        shape->SetColour(c.border);
        shape->SetRounded(c.rounded);
        widget = shape;
        break;
    }
    }

    widget->setObjectName(QString::fromLatin1(c.name));
    if (c.kind != Kind::Line) widget->setGeometry(TwipsToPixels(c.box));
    if (c.font.family) widget->setFont(LayoutFont(c.font.family, c.font.points, c.font.bold));
    if (c.reading == Reading::RightToLeft) widget->setLayoutDirection(Qt::RightToLeft);
    if (c.reading == Reading::LeftToRight) widget->setLayoutDirection(Qt::LeftToRight);
    widget->setVisible(c.visible);
    // A caption is measured once its own font and direction are set: measured in the window's
    // font, it would load faces that draw nothing.
    if (auto* label = qobject_cast<Label*>(widget)) label->SetBox(TwipsToPixels(c.box));
    Paint(widget, c.back);
    if (c.accessibleName) widget->setAccessibleName(Utf8(c.accessibleName));
    return widget;
}

void Form::OnClick(const char* name, std::function<void()> handler)
{
    QObject& control = Get<QObject>(name);
    auto run = [this, handler = std::move(handler)] { RunHandler(this, handler); };
    if (auto* button = qobject_cast<CommandButton*>(&control))
        connect(button, &CommandButton::Click, this, run);
    else if (auto* option = qobject_cast<OptionButton*>(&control))
        connect(option, &OptionButton::Click, this, run);
    else if (auto* check = qobject_cast<CheckBox*>(&control))
        connect(check, &CheckBox::Click, this, run);
    else if (auto* list = qobject_cast<ListBox*>(&control))
        connect(list, &ListBox::Click, this, run);
    else
        throw std::logic_error(std::string("no Click on control ") + name);
}

void Form::OnLoad(std::function<void()> handler) { load_ = std::move(handler); }

void Form::OnClose(std::function<void()> handler) { close_ = std::move(handler); }

void Form::Show()
{
    const bool first = !loaded_;
    if (first) {
        loaded_ = true;
        if (load_) RunHandler(this, load_);
        if (ProgramHasEnded()) return;
    }
    if (owner_ && owner_->windowHandle()) {
        createWinId();
        windowHandle()->setTransientParent(owner_->windowHandle());
    }
    // Back where it stood. A window manager that lets go of a hidden window leaves it where its
    // frame was (mutter), and Qt would ask for that place, a title bar higher, at each showing.
    if (!place_.isNull()) setGeometry(place_);
    ShowTopLevel(*this);
    activateWindow();
    if (first) {
        for (QWidget* stop : tabOrder_) {
            if (stop->isVisibleTo(this) && stop->isEnabled() && (stop->focusPolicy() & Qt::TabFocus)) {
                stop->setFocus(Qt::TabFocusReason);
                break;
            }
        }
        // The style draws the focus frame only once the keyboard has moved the focus; the first
        // focus is the keyboard's, and is shown from the first frame.
        setAttribute(Qt::WA_KeyboardFocusChange);
    }
}

void Form::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous()) place_ = geometry();
    QWidget::hideEvent(event);
}

void Form::keyPressEvent(QKeyEvent* event)
{
    // Enter alone presses the default button; with Ctrl, Shift or Alt it does not, as in Qt's
    // own dialogs.
    const bool plain = event->modifiers() == Qt::NoModifier ||
                       (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter);
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A focused command button takes Enter itself; here it arrives from any other control.
        if (plain && defaultButton_ && defaultButton_->isVisible() && defaultButton_->isEnabled()) {
            event->accept();
            defaultButton_->click();
            return;
        }
        break;
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void Form::closeEvent(QCloseEvent* event)
{
    if (ProgramHasEnded()) {
        event->accept();
        return;
    }
    if (close_) {
        event->ignore();
        RunHandler(this, close_);
        return;
    }
    event->accept();
    const auto windows = QApplication::topLevelWidgets();
    const bool otherShown = std::any_of(windows.begin(), windows.end(), [this](QWidget* w) {
        return w != this && w->isVisible() && qobject_cast<Form*>(w);
    });
    if (!otherShown) EndProgram();
}

}  // namespace runtime
