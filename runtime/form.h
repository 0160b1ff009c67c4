#pragma once

// A window declared as data: its settings and a table of control records, transcribed from
// its layout, from which one function builds the widgets. The window's own code then holds
// only its handlers.

#include "runtime/controls.h"

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <span>
#include <stdexcept>
#include <vector>

namespace runtime {

// Positions and sizes in twips (1/1440 inch), counted from the left and top edges of the
// client area or of the frame that holds the control; right-to-left reading never mirrors them.
struct Twips {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// 15 twips a logical pixel: 1440 twips an inch at 96 dpi.
int TwipsToPixels(int twips);
QRect TwipsToPixels(const Twips& box);

struct LineEnds {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
};

// A font as a layout names it; no family means the window's font.
struct FontSpec {
    const char* family = nullptr;
    double points = 0;
    bool bold = false;
};

enum class Kind { Label, TextBox, ListBox, CommandButton, OptionButton, CheckBox, Frame, Line, Shape };
enum class Align { Default, Left, Right, Centre };
enum class Reading { Inherit, RightToLeft, LeftToRight };

// One row of a layout table. A window's table lists its controls topmost first.
// The light orange the layouts give the backgrounds of notes and results.
inline const QColor kLightOrange{255, 224, 192};

struct Control {
    const char* name = "";
    Kind kind = Kind::Label;
    const char* in = nullptr;  // the frame that holds it; none: the window
    Twips box{};
    LineEnds ends{};           // lines only
    const char* caption = "";  // caption, or the initial text of a text box
    FontSpec font{};
    Align align = Align::Default;
    Reading reading = Reading::Inherit;
    int tab = -1;            // tab position; -1 where the layout gives none
    QColor back{};           // background; invalid: the system's
    QColor border{};         // lines and shapes; invalid: the window's text colour
    bool rounded = false;    // shapes: rounded corners
    bool locked = false;     // text boxes: the user can select but not edit
    bool isDefault = false;  // command buttons: Enter anywhere in the window presses it
    bool visible = true;
    const char* accessibleName = nullptr;
};

// Every window keeps the size of its client area.
enum class Border {
    FixedToolWindow,  // narrow title bar with a close box only, no taskbar button
    Standard,         // title bar with the system menu, minimise and close; no maximise
};

struct Window {
    const char* name = "";
    const char* caption = "";
    Twips client{};  // the client area's place on the screen and its size
    Border border = Border::Standard;
    bool rightToLeft = true;
    FontSpec font{"MS Sans Serif", 8.25, false};
    // Resource path of the icon's images without "-16.png" and "-32.png"; none: no icon.
    const char* icon = nullptr;
};

class Form : public QWidget {
    Q_OBJECT
public:
    Form(const Window& window, std::span<const Control> controls, QWidget* parent = nullptr);

    // The control of that name; a name the layout lacks is a fault of the program.
    template <class T = QWidget>
    T& Get(const char* name) const
    {
        T* found = findChild<T*>(QString::fromLatin1(name));
        if (!found) throw std::logic_error(std::string("no control named ") + name);
        return *found;
    }

    // Connects the Click of a command button, option button, check box or list box to its
    // handler, through the runtime's wrapper.
    void OnClick(const char* name, std::function<void()> handler);
    // Runs once, before the window is first shown.
    void OnLoad(std::function<void()> handler);
    // Replaces what closing from the title bar does. Without one, the window closes and, when
    // no other window of the program is on screen, the program ends.
    void OnClose(std::function<void()> handler);

    // Loads the window on its first use, then shows it; the first showing puts the focus on
    // the first control of the tab order.
    void Show();
    // The window this one belongs to: each showing makes it this window's transient parent,
    // which Qt tells a Wayland desktop of (X11 window managers only of a dialog's), while the
    // two stay apart as widgets, each with its own owner.
    void SetOwner(QWidget* owner) { owner_ = owner; }
    bool IsLoaded() const { return loaded_; }

    // The controls that take the focus, in tab order.
    const std::vector<QWidget*>& TabOrder() const { return tabOrder_; }
    CommandButton* DefaultButton() const { return defaultButton_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ApplySettings(const Window& window);
    std::vector<QWidget*> CreateControls(std::span<const Control> controls);
    void PlaceInFrames(std::span<const Control> controls, const std::vector<QWidget*>& widgets);
    void Stack(std::span<const Control> controls, const std::vector<QWidget*>& widgets);
    void SetTabOrder(std::span<const Control> controls, const std::vector<QWidget*>& widgets);
    QWidget* Create(const Control& control);

    std::vector<QWidget*> tabOrder_;
    CommandButton* defaultButton_ = nullptr;
    std::function<void()> load_;
    std::function<void()> close_;
    bool loaded_ = false;
    QPointer<QWidget> owner_;
    // Where the window stood when the program last hid it; empty before that.
    QRect place_;
};

}  // namespace runtime
