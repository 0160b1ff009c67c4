#include "runtime/accessibility.h"

#include "runtime/controls.h"
#include "runtime/form.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QApplication>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <utility>

namespace runtime {

namespace {

constexpr char16_t kElongation = 0x0640;
constexpr char16_t kVariable = 0x0633;  // س, the unknown of an equation
constexpr char16_t kArabicSeparator = 0x066B;
constexpr char16_t kMinusSign = 0x2212;
constexpr char16_t kDivision = 0x00F7;
constexpr char16_t kMultiplication = 0x00D7;

bool ArabicLetter(QChar c) { return c.unicode() >= 0x0621 && c.unicode() <= 0x064A; }
bool Digit(const QString& t, qsizetype i) { return i >= 0 && i < t.size() && t[i].isDigit(); }
bool DecimalSeparator(QChar c) { return c == QLatin1Char('.') || c == QChar(kArabicSeparator); }

// The unknown stands alone, as in "3س", not as a letter of a word.
bool Variable(const QString& t, qsizetype i)
{
    return i >= 0 && i < t.size() && t[i] == QChar(kVariable) && (i == 0 || !ArabicLetter(t[i - 1])) &&
           (i + 1 == t.size() || !ArabicLetter(t[i + 1]));
}

bool TermStarts(const QString& t, qsizetype i)
{
    return Digit(t, i) || (i < t.size() && DecimalSeparator(t[i]) && Digit(t, i + 1)) || Variable(t, i) ||
           (i < t.size() && t[i] == QLatin1Char('('));
}

bool TermEnds(const QString& t, qsizetype i)
{
    return Digit(t, i) || Variable(t, i) || (i >= 0 && t[i] == QLatin1Char(')'));
}

// A number's exponent starts at i: "E" or "e" after a digit or its separator, then an optional
// sign and a digit.
bool Exponent(const QString& t, qsizetype i)
{
    if (i == 0 || (t[i] != QLatin1Char('E') && t[i] != QLatin1Char('e'))) return false;
    if (!Digit(t, i - 1) && !(DecimalSeparator(t[i - 1]) && Digit(t, i - 2))) return false;
    const qsizetype digit =
        i + 1 < t.size() && (t[i + 1] == QLatin1Char('+') || t[i + 1] == QLatin1Char('-')) ? i + 2 : i + 1;
    return Digit(t, digit);
}

}  // namespace

QString SpokenText(const QString& caption)
{
    QString spoken;
    spoken.reserve(caption.size());
    // Words said for a sign keep clear of their neighbours, not of an opening bracket.
    const auto say = [&spoken](const char* words) {
        if (!spoken.endsWith(QLatin1Char('('))) spoken += QLatin1Char(' ');
        spoken += QString::fromUtf8(words) + QLatin1Char(' ');
    };
    const qsizetype n = caption.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = caption[i];
        if (c == QChar(kElongation)) continue;
        if (Exponent(caption, i)) {
            say("في 10 أس");
            if (caption[i + 1] == QLatin1Char('-')) say("سالب");
            if (!Digit(caption, i + 1)) ++i;
            // "1E-05" is ten to the minus five.
            while (caption[i + 1] == QLatin1Char('0') && Digit(caption, i + 2)) ++i;
            continue;
        }
        if (c == QLatin1Char('-') || c == QChar(kMinusSign) || c == QLatin1Char('+')) {
            const bool minus = c != QLatin1Char('+');
            qsizetype before = i - 1;
            while (before >= 0 && caption[before].isSpace()) --before;
            qsizetype after = i + 1;
            while (after < n && caption[after].isSpace()) ++after;
            // A sign between terms, or alone as a caption between two boxes, is an operation.
            if ((TermEnds(caption, before) && TermStarts(caption, after)) || (before < 0 && after == n))
                say(minus ? "ناقص" : "زائد");
            else if (TermStarts(caption, i + 1))
                say(minus ? "سالب" : "موجب");
            else
                spoken += c;
        } else if (c == QLatin1Char('=')) {
            say("يساوي");
        } else if (c == QChar(kDivision)) {
            say("مقسوماً على");
        } else if (c == QChar(kMultiplication)) {
            say("في");
        } else if (c == QChar(kArabicSeparator) && Digit(caption, i + 1)) {
            spoken += QLatin1Char('.');
        } else {
            spoken += c;
        }
    }
    return spoken.simplified();
}

// Lives as a child of the controls' parent, so it goes with the window.
class ReadingGroup : public QObject {
    Q_OBJECT
public:
    ReadingGroup(QWidget* owner, QString name, std::vector<QWidget*> parts, std::function<QString()> text)
        : QObject(owner), name_(std::move(name)), text_(std::move(text))
    {
        // Held as QPointers, because a part may be deleted before the group; it then reads as null
        // and the methods below pass over it.
        for (QWidget* part : parts) parts_.emplace_back(part);
    }

    // One part that is not hidden is enough. isHidden() looks at the part's own flag, so the
    // answer does not depend on the window having been opened yet.
    bool Shown() const
    {
        return std::any_of(parts_.begin(), parts_.end(),
                           [](const QPointer<QWidget>& p) { return p && !p->isHidden(); });
    }

    // ReadingOrder asks this to keep a part from being read a second time as a control of its own.
    bool Holds(const QObject* widget) const
    {
        return std::any_of(parts_.begin(), parts_.end(), [widget](const QPointer<QWidget>& p) { return p == widget; });
    }

    // The parts' boxes together, in the owner's coordinates.
    QRect Box() const
    {
        // geometry() is relative to a part's own parent, so the union makes sense only while the
        // parts are direct children of the owner. Hidden parts count too. Boxes at (10,10) sized
        // 20x10 and (40,12) sized 30x10 give (10,10) sized 60x12. With no live part the result is
        // a null rectangle.
        QRect box;
        for (const auto& part : parts_)
            if (part) box |= part->geometry();
        return box;
    }

    // Calls text_ at each read, so whatever the function captured must live as long as the group.
    // The result holds at least the ": ", so it differs from the empty announced and a shown group
    // is reported the first time.
    QString Spoken() const { return SpokenText(name_ + QStringLiteral(": ") + text_()); }

    QString announced;  // the text a screen reader was last told

private:
    QString name_;
    std::vector<QPointer<QWidget>> parts_;
    std::function<QString()> text_;
};

// What a control's accessible description reads, taken from what the window shows now, and what
// a screen reader was last told it reads. A child of the control.
class Description : public QObject {
    Q_OBJECT
public:
    Description(QWidget* control, std::function<QString()> text) : QObject(control), text_(std::move(text)) {}
    QString Spoken() const { return text_ ? SpokenText(text_()) : QString(); }

    // The text last reported. It starts empty, so a description whose first text is empty raises
    // no event.
    QString announced;

private:
    std::function<QString()> text_;
};

const Description* DescriptionOf(const QObject* control)
{
    return control->findChild<Description*>(QString(), Qt::FindDirectChildrenOnly);
}

// Watches a window for the first time it gives the focus up, when its introduction has been read.
class Introduction : public QObject {
    Q_OBJECT
public:
    explicit Introduction(QWidget* window) : QObject(window) { window->installEventFilter(this); }
    bool read = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowDeactivate && watched == parent() && !read) {
            read = true;
            static_cast<QWidget*>(parent())->removeEventFilter(this);
            if (QAccessible::isActive()) {
                QAccessibleEvent changed(parent(), QAccessible::DescriptionChanged);
                QAccessible::updateAccessibility(&changed);
            }
        }
        return false;
    }
};

// Marks a window that reads as a dialog.
class DialogReading : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
};

// Where a window's announcements appear: a status bar, whose notices a screen reader speaks
// without naming their role. It shows nothing on the screen and is not one of the window's
// controls. A child of the window.
class StatusArea : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    QWidget* Window() const { return static_cast<QWidget*>(parent()); }
};

// A text a screen reader is told once, as a notice that appears in its window's status area:
// Orca speaks such an object when it starts showing, wherever the focus is. A fresh one each
// time, so that no screen reader reads an earlier text from its cache. A child of the area.
class Announcement : public QObject {
    Q_OBJECT
public:
    Announcement(StatusArea* area, QString text) : QObject(area), text(std::move(text)) {}
    StatusArea* Area() const { return static_cast<StatusArea*>(parent()); }
    QWidget* Window() const { return Area()->Window(); }

    const QString text;
};

namespace {

// Lines and shapes stay out of the reading order, so they are neither counted as children nor
// announced when they come and go.
bool Decoration(const QObject* object)
{
    return qobject_cast<const Line*>(object) || qobject_cast<const Shape*>(object);
}

// The shown controls of a window or frame and its texts made of several controls, from the
// top, each row from the right (from the left where the container reads left to right). A
// control belongs to a row when its top lies within the upper half of the row's first control.
std::vector<QObject*> ReadingOrder(const QWidget* container)
{
    struct Item {
        QObject* object;
        QRect box;
    };
    std::vector<Item> items;
    // Direct children only: a group inside a nested frame belongs to that frame's own list.
    const auto groups = container->findChildren<ReadingGroup*>(Qt::FindDirectChildrenOnly);
    for (QObject* child : container->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // A window opened with this one as its parent is a child object too, but it is a separate
        // window and must not be listed as a control here.
        if (!widget || widget->isWindow() || widget->isHidden() || Decoration(widget)) continue;
        if (std::any_of(groups.begin(), groups.end(), [widget](const ReadingGroup* g) { return g->Holds(widget); }))
            continue;
        items.push_back({widget, widget->geometry()});
    }
    // A group takes its place by the joint box of its parts and is sorted like a single control.
    for (ReadingGroup* group : groups)
        if (group->Shown()) items.push_back({group, group->Box()});

    // The row scan below needs the items by rising top. The sort is stable, so equal tops keep the
    // order in which they were collected.
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.box.top() < b.box.top(); });
    const bool fromRight = container->isRightToLeft();
    std::vector<QObject*> order;
    for (size_t first = 0; first < items.size();) {
        // With a first box at top 100 and height 24 the limit is 112: a control at 104 joins the
        // row, one at 112 starts the next. The limit comes from the row's first control alone and
        // does not move as others join.
        const int limit = items[first].box.top() + items[first].box.height() / 2;
        // Starting one past first makes each row hold at least one item, so the outer loop moves
        // on even when the first box has no height.
        size_t end = first + 1;
        while (end < items.size() && items[end].box.top() < limit) ++end;
        // From the right, the right edges are compared: a control ending at 320 comes before one
        // ending at 180. From the left, the left edges decide.
        std::stable_sort(items.begin() + first, items.begin() + end, [fromRight](const Item& a, const Item& b) {
            return fromRight ? a.box.right() > b.box.right() : a.box.left() < b.box.left();
        });
        for (size_t i = first; i < end; ++i) order.push_back(items[i].object);
        first = end;
    }
    return order;
}

// A window (read as a window, not as a bare panel) or a frame: its children in reading order.
class ContainerAccessible : public QAccessibleWidget {
public:
    // Whatever is shown when the interface is made counts as already told, so the first Announce
    // reports only later arrivals and departures.
    ContainerAccessible(QWidget* widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role), announced_(Current())
    {}

    // The order is worked out anew here, in child and in indexOfChild. The three agree as long as
    // no control moves, appears or hides between the calls.
    int childCount() const override { return int(ReadingOrder(widget()).size()); }

    QAccessibleInterface* child(int index) const override
    {
        const auto order = ReadingOrder(widget());
        // An index may be out of date by the time it is used, if a control was hidden since the
        // count was taken; it then gets null.
        if (index < 0 || index >= int(order.size())) return nullptr;
        return QAccessible::queryAccessibleInterface(order[size_t(index)]);
    }

    // Gives -1 for an object outside the reading order, such as a label that is read as part of a
    // group.
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child) return -1;
        const auto order = ReadingOrder(widget());
        const auto found = std::find(order.begin(), order.end(), child->object());
        return found == order.end() ? -1 : int(found - order.begin());
    }

    QAccessible::Role role() const override
    {
        const QAccessible::Role own = QAccessibleWidget::role();
        return own == QAccessible::Window && widget()->findChild<DialogReading*>(QString(), Qt::FindDirectChildrenOnly)
                   ? QAccessible::Dialog
                   : own;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Description) {
            if (const Description* described = DescriptionOf(widget())) return described->Spoken();
            return QAccessibleWidget::text(t);
        }
        if (t != QAccessible::Name) return QAccessibleWidget::text(t);
        QString name = widget()->accessibleName();
        if (name.isEmpty()) {
            if (const auto* frame = qobject_cast<const QGroupBox*>(widget()))
                name = frame->title();
            else
                name = widget()->windowTitle();
        }
        return SpokenText(name);
    }

    // Tells the screen reader which controls came into the tree and which left it since the
    // last time, and what the texts made of several controls read now.
    void Announce()
    {
        // One snapshot serves the whole method, so arrivals, departures and the frames visited at
        // the end come from the same list.
        const auto now = Current();
        for (const auto& object : now)
            if (std::find(announced_.begin(), announced_.end(), object) == announced_.end()) {
                QAccessibleEvent event(object, QAccessible::ObjectCreated);
                QAccessible::updateAccessibility(&event);
            }
        // A control deleted since the last time is a null pointer here and is skipped, since an
        // event needs a living object. The ones reported are those still alive but no longer in
        // the order, such as hidden ones.
        for (const auto& object : announced_)
            if (object && std::find(now.begin(), now.end(), object) == now.end()) {
                QAccessibleEvent event(object, QAccessible::ObjectDestroyed);
                QAccessible::updateAccessibility(&event);
            }
        announced_ = now;
        for (ReadingGroup* group : widget()->findChildren<ReadingGroup*>(Qt::FindDirectChildrenOnly)) {
            const QString spoken = group->Spoken();
            // A hidden group keeps its old announced text, so when it is shown again it is
            // reported only if its text has changed meanwhile.
            if (!group->Shown() || spoken == group->announced) continue;
            QAccessibleEvent named(group, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&named);
            // Reported as a replacement from position 0: the whole old text goes and the whole new
            // one comes. announced must therefore still hold the old text here and is updated only
            // afterwards.
            QAccessibleTextUpdateEvent updated(group, 0, group->announced, spoken);
            QAccessible::updateAccessibility(&updated);
            group->announced = spoken;
        }
        // Each shown frame keeps its own announced_ list and handles its own children, so nested
        // frames are reached by recursion. The cast skips a frame whose interface is of another
        // class.
        for (const auto& object : now)
            if (auto* frame = qobject_cast<Frame*>(object.data()))
                if (auto* inner = dynamic_cast<ContainerAccessible*>(QAccessible::queryAccessibleInterface(frame)))
                    inner->Announce();
    }

private:
    std::vector<QPointer<QObject>> Current() const
    {
        std::vector<QPointer<QObject>> now;
        for (QObject* object : ReadingOrder(widget())) now.emplace_back(object);
        return now;
    }

    // The children as of the last Announce. QPointers, because controls may be deleted between two
    // calls.
    std::vector<QPointer<QObject>> announced_;
};

// A text made of several controls: read-only, with the text interface a voice reads.
class GroupAccessible : public QAccessibleInterface, public QAccessibleTextInterface {
public:
    explicit GroupAccessible(ReadingGroup* group) : group_(group) {}

    // Qt may hold the interface after the group is gone; group_ is then null, and the methods
    // answer with empty values instead of touching it.
    bool isValid() const override { return group_ && Owner(); }
    QObject* object() const override { return group_; }
    // Null as well while the window has no native handle yet.
    QWindow* window() const override
    {
        QWidget* owner = Owner();
        return owner ? owner->window()->windowHandle() : nullptr;
    }
    // Must be the container whose ReadingOrder lists this group, so that walking up from the group
    // and down from the container agree.
    QAccessibleInterface* parent() const override
    {
        return Owner() ? QAccessible::queryAccessibleInterface(Owner()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && group_ ? group_->Spoken() : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    // Box is in the owner's coordinates while a screen reader expects screen coordinates, so the
    // corner is mapped and the size kept.
    QRect rect() const override
    {
        QWidget* owner = Owner();
        if (!owner || !group_) return {};
        const QRect box = group_->Box();
        return QRect(owner->mapToGlobal(box.topLeft()), box.size());
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        // Shown covers the parts' own flags only; the owner's isVisible adds whether the window
        // and the frames around it are on screen.
        state.invisible = !group_ || !group_->Shown() || !Owner() || !Owner()->isVisible();
        return state;
    }
    // The cast matters: with two base classes the text interface lies at another address than
    // this, and the caller gets a bare void pointer.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface*>(this) : nullptr;
    }

    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    // The end is exclusive: for "Total: 21", text(7, 9) takes two characters from position 7 and
    // gives "21".
    QString text(int start, int end) const override { return Spoken().mid(start, end - start); }
    int characterCount() const override { return int(Spoken().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // Whatever the offset, one run without attributes covers the whole text, for the same reason
    // as in TextBoxAccessible.
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    QWidget* Owner() const { return group_ ? qobject_cast<QWidget*>(group_->parent()) : nullptr; }
    QString Spoken() const { return group_ ? group_->Spoken() : QString(); }

    QPointer<ReadingGroup> group_;
};

// A caption read without its elongation characters.
class CaptionAccessible : public QAccessibleWidget {
public:
    CaptionAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name) return QAccessibleWidget::text(t);
        QString name = widget()->accessibleName();
        if (name.isEmpty()) {
            if (const auto* label = qobject_cast<const QLabel*>(widget())) name = label->text();
        }
        return SpokenText(name);
    }
};

// The action runs just after the screen reader's call returns, as a click would.
void ClickSoon(QAbstractButton* button)
{
    // A handler that opens a dialog would otherwise hold up the screen reader's call until the
    // dialog closed. Passing the button as context drops the timer if the button is deleted first.
    QTimer::singleShot(0, button, [button = QPointer<QAbstractButton>(button)] {
        // Checked again, because the button may have been disabled between the request and the
        // timer.
        if (button && button->isEnabled()) button->click();
    });
}

// Command buttons take the press action, check boxes and option buttons the toggle action; either
// runs as a click would, just after the screen reader's call returns.
class ButtonAccessible : public QAccessibleWidget {
public:
    // The role alone decides between pressing and toggling; every role other than Button makes the
    // control checkable.
    ButtonAccessible(QAbstractButton* button, QAccessible::Role role)
        : QAccessibleWidget(button, role), toggles_(role != QAccessible::Button)
    {}

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name) return QAccessibleWidget::text(t);
        const QString name = widget()->accessibleName();
        return SpokenText(name.isEmpty() ? Button()->text() : name);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (toggles_) {
            state.checkable = true;
            state.checked = Button()->isChecked();
            // Only a check box has a third, partly checked state; an option button leaves the flag
            // unset.
            if (const auto* box = qobject_cast<const QCheckBox*>(Button()))
                state.checkStateMixed = box->checkState() == Qt::PartiallyChecked;
        } else {
            state.pressed = Button()->isDown();
            if (const auto* push = qobject_cast<const QPushButton*>(Button())) state.defaultButton = push->isDefault();
        }
        return state;
    }

    // The button's own action comes first in the list, ahead of those Qt adds, and is left out
    // while the button is disabled.
    QStringList actionNames() const override
    {
        QStringList names;
        if (widget()->isEnabled()) names << Action();
        return names + QAccessibleWidget::actionNames();
    }

    // Actions other than the button's own go to Qt's class, which offered them in actionNames.
    void doAction(const QString& action) override
    {
        if (action != Action()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        if (widget()->isEnabled()) ClickSoon(Button());
    }

private:
    QAbstractButton* Button() const { return static_cast<QAbstractButton*>(widget()); }
    QString Action() const { return toggles_ ? toggleAction() : pressAction(); }

    bool toggles_;
};

// A text box read to its last character: Qt's own interface answers every attribute query with
// an empty range, and Orca, which builds a line from those ranges, drops the line's last
// character ("2" for "21"). Here one run of no attributes spans the whole text.
class TextBoxAccessible : public QAccessibleWidget,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface {
public:
    explicit TextBoxAccessible(TextBox* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

    // Types not handled here go on to the base class, which still answers for the action
    // interface.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return SpokenText(Box()->accessibleName());
        case QAccessible::Value:
            return Shown();
        case QAccessible::Description: {
            // Braille and the caret keep the text as it is shown; a voice hears the number it is.
            QStringList parts;
            const QString shown = Shown();
            if (Box()->echoMode() == QLineEdit::Normal && SpokenText(shown) != shown.simplified())
                parts << SpokenText(shown);
            const Description* described = DescriptionOf(Box());
            const QString more = described ? described->Spoken() : SpokenText(Box()->accessibleDescription());
            if (!more.isEmpty()) parts << more;
            return parts.join(QStringLiteral("، "));
        }
        default:
            return QAccessibleWidget::text(t);
        }
    }

    void setText(QAccessible::Text t, const QString& text) override
    {
        // A read-only box does not take a new value here; that request, like those for other
        // texts, goes to the base class.
        if (t == QAccessible::Value && !Box()->isReadOnly())
            Box()->setText(text);
        else
            QAccessibleWidget::setText(t, text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = Box()->isReadOnly();
        state.editable = !Box()->isReadOnly();
        state.selectableText = true;
        state.passwordEdit = Box()->echoMode() != QLineEdit::Normal;
        return state;
    }

    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        if (index != 0 || !Box()->hasSelectedText()) return;
        *start = Box()->selectionStart();
        *end = Box()->selectionEnd();
    }
    int selectionCount() const override { return Box()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index == 0) Box()->deselect();
    }
    void setSelection(int index, int start, int end) override
    {
        if (index == 0) Box()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return Box()->cursorPosition(); }
    void setCursorPosition(int position) override { Box()->setCursorPosition(position); }
    QString text(int start, int end) const override { return Shown().mid(start, end - start); }
    int characterCount() const override { return int(Shown().size()); }
    // Where the character is drawn, on the screen. A screen reader's review of the window reads a
    // text where its characters lie inside the window, and the box's name otherwise.
    QRect characterRect(int offset) const override
    {
        const QString shown = Shown();
        if (offset < 0 || offset >= shown.size()) return {};
        QTextLine line = Line(shown);
        // The cursor's rectangle, which input methods place their windows by, is centred on it.
        const QRect cursor = Box()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const qreal shift = cursor.center().x() - line.cursorToX(Box()->cursorPosition());
        const qreal from = line.cursorToX(offset);
        const qreal to = line.cursorToX(offset + 1);
        const int left = qRound(shift + std::min(from, to));
        const int right = qRound(shift + std::max(from, to));
        return QRect(Box()->mapToGlobal(QPoint(left, cursor.top())), QSize(std::max(1, right - left), cursor.height()));
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return Box()->cursorPositionAt(Box()->mapFromGlobal(point));
    }
    void scrollToSubstring(int start, int end) override
    {
        Box()->setCursorPosition(end);
        Box()->setCursorPosition(start);
    }
    QString attributes(int offset, int* start, int* end) const override
    {
        const int count = characterCount();
        if (offset < 0 || offset > count) {
            *start = *end = -1;
            return {};
        }
        *start = 0;
        *end = count;
        return {};
    }

    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    // deleteText and insertText both end here, as a replacement by nothing and of an empty range,
    // so the read-only check stands in one place. Replacing 2 to 4 of "abcdef" with "X" gives
    // "abXef".
    void replaceText(int start, int end, const QString& text) override
    {
        if (Box()->isReadOnly()) return;
        Box()->setText(Box()->text().replace(start, end - start, text));
    }

private:
    TextBox* Box() const { return static_cast<TextBox*>(widget()); }
    // What the box shows: a password box shows its bullets, not its text.
    QString Shown() const { return Box()->echoMode() == QLineEdit::Normal ? Box()->text() : Box()->displayText(); }

    // The box's line laid out as the box lays it out, in its font and direction; kept while they
    // stand, since a review asks for the characters one by one.
    QTextLine Line(const QString& shown) const
    {
        if (!layout_ || layout_->text() != shown || layout_->font() != Box()->font() ||
            layout_->textOption().textDirection() != Box()->layoutDirection()) {
            layout_ = std::make_unique<QTextLayout>(shown, Box()->font());
            QTextOption option;
            option.setTextDirection(Box()->layoutDirection());
            option.setFlags(QTextOption::IncludeTrailingSpaces);
            layout_->setTextOption(option);
            layout_->beginLayout();
            layout_->createLine();
            layout_->endLayout();
        }
        return layout_->lineAt(0);
    }
    mutable std::unique_ptr<QTextLayout> layout_;
};

// A window's status area: shown while the window is, holding its latest notice.
class StatusAreaAccessible : public QAccessibleInterface {
public:
    explicit StatusAreaAccessible(StatusArea* area) : area_(area) {}

    bool isValid() const override { return area_ && area_->Window(); }
    QObject* object() const override { return area_; }
    QWindow* window() const override { return area_ ? area_->Window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return area_ ? QAccessible::queryAccessibleInterface(area_->Window()) : nullptr;
    }
    QAccessibleInterface* child(int index) const override
    {
        const Announcement* latest = Latest();
        return index == 0 && latest ? QAccessible::queryAccessibleInterface(const_cast<Announcement*>(latest))
                                    : nullptr;
    }
    int childCount() const override { return Latest() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && Latest() && child->object() == Latest() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text) const override { return {}; }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::StatusBar; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        state.invisible = !area_ || !area_->Window()->isVisible();
        return state;
    }

private:
    const Announcement* Latest() const
    {
        return area_ ? area_->findChild<Announcement*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    }

    QPointer<StatusArea> area_;
};

// A notice in the window's status area: read-only, shown, with its text as its name.
class AnnouncementAccessible : public QAccessibleInterface {
public:
    explicit AnnouncementAccessible(Announcement* announcement) : announcement_(announcement) {}

    bool isValid() const override { return announcement_ && announcement_->Window(); }
    QObject* object() const override { return announcement_; }
    QWindow* window() const override { return announcement_ ? announcement_->Window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return announcement_ ? QAccessible::queryAccessibleInterface(announcement_->Area()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && announcement_ ? announcement_->text : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        state.invisible = !announcement_ || !announcement_->Window()->isVisible();
        return state;
    }

private:
    QPointer<Announcement> announcement_;
};

QAccessibleInterface* Factory(const QString& className, QObject* object)
{
    if (className == QLatin1String("runtime::Form"))
        return new ContainerAccessible(static_cast<QWidget*>(object), QAccessible::Window);
    if (className == QLatin1String("runtime::Frame"))
        return new ContainerAccessible(static_cast<QWidget*>(object), QAccessible::Grouping);
    if (className == QLatin1String("runtime::ReadingGroup"))
        return new GroupAccessible(static_cast<ReadingGroup*>(object));
    if (className == QLatin1String("runtime::Announcement"))
        return new AnnouncementAccessible(static_cast<Announcement*>(object));
    if (className == QLatin1String("runtime::StatusArea"))
        return new StatusAreaAccessible(static_cast<StatusArea*>(object));
    if (className == QLatin1String("runtime::TextBox")) return new TextBoxAccessible(static_cast<TextBox*>(object));
    if (className == QLatin1String("runtime::Label"))
        return new CaptionAccessible(static_cast<QWidget*>(object), QAccessible::StaticText);
    if (className == QLatin1String("runtime::CommandButton"))
        return new ButtonAccessible(static_cast<CommandButton*>(object), QAccessible::Button);
    if (className == QLatin1String("runtime::CheckBox"))
        return new ButtonAccessible(static_cast<CheckBox*>(object), QAccessible::CheckBox);
    if (className == QLatin1String("runtime::OptionButton"))
        return new ButtonAccessible(static_cast<OptionButton*>(object), QAccessible::RadioButton);
    return nullptr;
}

}  // namespace

namespace {
void TellDescriptionWhenLeft(QWidget* old, QWidget* now);
}  // namespace

void InstallAccessibility()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(Factory);
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        QObject::connect(application, &QApplication::focusChanged, application, &TellDescriptionWhenLeft);
}

// From now on the parts are read as one text under the name. The function is called at each later
// read, not here, so what it captures must outlive the owner.
void ReadAsOneText(QWidget* window, const QString& name, std::vector<QWidget*> parts, std::function<QString()> text)
{
    // The group must be a direct child of the parts' container, as ReadingOrder looks for it
    // there. The first part's parent is taken for all of them; the window serves when there are no
    // parts or the first has no parent. It is settled before parts is moved from.
    QWidget* owner = parts.empty() || !parts.front()->parentWidget() ? window : parts.front()->parentWidget();
    new ReadingGroup(owner, name, std::move(parts), std::move(text));
}

// Searches nested frames too. The texts come in the order of the object tree, not in reading
// order.
QStringList ShownTextsReadAsOne(const QWidget* window)
{
    QStringList texts;
    for (const ReadingGroup* group : window->findChildren<ReadingGroup*>())
        if (group->Shown()) texts << group->Spoken();
    return texts;
}

void Describe(QWidget* control, std::function<QString()> text)
{
    delete DescriptionOf(control);
    new Description(control, std::move(text));
}

void IntroduceWindow(QWidget* window, std::function<QString()> note)
{
    auto* introduction = new Introduction(window);
    Describe(window, [introduction, note = std::move(note)] { return introduction->read ? QString() : note(); });
}

void ReadAsDialog(QWidget* window)
{
    if (!window->findChild<DialogReading*>(QString(), Qt::FindDirectChildrenOnly)) new DialogReading(window);
}

void TellChosenEntry(QAbstractItemView* list)
{
    if (!QAccessible::isActive()) return;
    // After the focus event of the list itself, which Qt sends once the focus has come in.
    QMetaObject::invokeMethod(
        list,
        [list] {
            const QModelIndex current = list->currentIndex();
            if (!list->hasFocus() || !current.isValid() || !list->selectionModel()->isSelected(current)) return;
            QAccessibleEvent focus(list, QAccessible::Focus);
            focus.setChild(current.row());
            QAccessible::updateAccessibility(&focus);
        },
        Qt::QueuedConnection);
}

namespace {

// Texts waiting for AnnounceChanges, oldest first. The windows are QPointers, because one may be
// closed and deleted while its text waits.
std::vector<std::pair<QPointer<QWidget>, QString>>& Pending()
{
    static std::vector<std::pair<QPointer<QWidget>, QString>> pending;
    return pending;
}

void TellDescription(Description* description)
{
    QAccessibleInterface* described = QAccessible::queryAccessibleInterface(description->parent());
    const QString now = described ? described->text(QAccessible::Description) : description->Spoken();
    if (now == description->announced) return;
    description->announced = now;
    QAccessibleEvent changed(description->parent(), QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

void TellTreeChanges()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!qobject_cast<Form*>(window)) continue;
        if (auto* container = dynamic_cast<ContainerAccessible*>(QAccessible::queryAccessibleInterface(window)))
            container->Announce();
        // A box's description follows its number too: every box keeps what it was last told.
        for (TextBox* box : window->findChildren<TextBox*>())
            if (!DescriptionOf(box)) new Description(box, nullptr);
        // The box with the focus changed as the user typed, which a screen reader has echoed: its
        // description is told once the focus has left it.
        for (Description* description : window->findChildren<Description*>())
            if (description->parent() != QApplication::focusWidget()) TellDescription(description);
    }
}

// Once the focus has gone on from a box and been told, a screen reader is told what the box's
// description reads now: it speaks that of the control with the focus, and keeps the others'.
void TellDescriptionWhenLeft(QWidget* old, QWidget*)
{
    auto* box = qobject_cast<TextBox*>(old);
    if (!box || !QAccessible::isActive()) return;
    QMetaObject::invokeMethod(
        box,
        [box] {
            if (box->hasFocus()) return;
            auto* description = box->findChild<Description*>(QString(), Qt::FindDirectChildrenOnly);
            if (!description) description = new Description(box, nullptr);
            TellDescription(description);
        },
        Qt::QueuedConnection);
}

}  // namespace

void Announce(QWidget* window, const QString& text)
{
    const QString spoken = SpokenText(text);
    if (spoken.isEmpty()) return;
    for (auto& [pending, told] : Pending())
        if (pending == window) {
            told += QStringLiteral("، ") + spoken;
            return;
        }
    Pending().emplace_back(window, spoken);
}

// Leaves the queued texts where they are, for the next AnnounceChanges.
void AnnounceChangesBeforeMessage()
{
    if (QAccessible::isActive()) TellTreeChanges();
}

namespace {

void ShowAnnouncements(const std::vector<std::pair<QPointer<QWidget>, QString>>& pending)
{
    for (const auto& [window, text] : pending) {
        if (!window || !window->isVisible() || text.isEmpty()) continue;
        auto* area = window->findChild<StatusArea*>(QString(), Qt::FindDirectChildrenOnly);
        if (!area) area = new StatusArea(window);
        if (Announcement* earlier = area->findChild<Announcement*>(QString(), Qt::FindDirectChildrenOnly)) {
            QAccessibleEvent hidden(earlier, QAccessible::ObjectHide);
            QAccessible::updateAccessibility(&hidden);
            delete earlier;
        }
        auto* announcement = new Announcement(area, text);
        QAccessibleEvent shown(announcement, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
}

}  // namespace

void AnnounceChanges()
{
    auto pending = std::exchange(Pending(), {});
    if (!QAccessible::isActive()) return;
    TellTreeChanges();
    // Once the event that ran the handler has been dealt with: where it moves the focus too, as an
    // arrow key choosing an option button does after its handler, the control is told first.
    if (!pending.empty())
        QMetaObject::invokeMethod(
            qApp, [pending = std::move(pending)] { ShowAnnouncements(pending); }, Qt::QueuedConnection);
}

}  // namespace runtime

#include "accessibility.moc"
