#include "square/window.h"

#include "runtime/accessibility.h"
#include "runtime/controls.h"
#include "runtime/failure.h"
#include "runtime/program.h"

#include <QFontMetrics>
#include <cstring>
#include <stdexcept>

namespace square {

namespace {

using runtime::Align;
using runtime::Kind;
using runtime::Reading;

const QColor kLightGreen(128, 255, 128);
const QColor kPink(255, 192, 255);

// The frame of the quantities, each quantity's given box with its input and its required box,
// the answer, the formula captions (each a required quantity from a given one) and the note.
constexpr const char* kFrame = "Frame1";
constexpr const char* kSideGiven = "Check1";
constexpr const char* kPerimeterGiven = "Check3";
constexpr const char* kAreaGiven = "Check4";
constexpr const char* kGivenSide = "Text1";
constexpr const char* kGivenPerimeter = "Text3";
constexpr const char* kGivenArea = "Text4";
constexpr const char* kSideRequired = "Check5";
constexpr const char* kPerimeterRequired = "Check6";
constexpr const char* kAreaRequired = "Check7";
constexpr const char* kAnswer = "Text5";
constexpr const char* kAnswerButton = "Command1";
constexpr const char* kExit = "Command2";
constexpr const char* kSideFromArea = "Label3";
constexpr const char* kSideFromPerimeter = "Label4";
constexpr const char* kPerimeterFromSide = "Label5";
constexpr const char* kPerimeterFromArea = "Label6";
constexpr const char* kAreaFromSide = "Label7";
constexpr const char* kAreaFromPerimeter = "Label8";
constexpr const char* kNote = "Label9";

// Only the window and the frame read right to left. The boxes hold numbers, which read left to
// right ("-8" stays "-8"), and the check boxes keep their indicators on the left edges that
// the two columns share.
constexpr Reading kControlReading = Reading::LeftToRight;

const runtime::Window kWindow = {
    .name = "Form1",
    .caption = "تطبيقات على المربع",
    .client = {540, 1440, 8565, 4680},
    .border = runtime::Border::Standard,
    .rightToLeft = true,
    .icon = ":/square/icons/brunthe",
};

// Topmost first.
// clang-format off
const runtime::Control kControls[] = {
    {.name = kExit, .kind = Kind::CommandButton, .box = {840, 3600, 975, 495}, .caption = "خروج",
     .reading = kControlReading, .tab = 14},
    {.name = kFrame, .kind = Kind::Frame, .box = {2040, 600, 6375, 3855}, .caption = "عمليات على المربع",
     .reading = Reading::RightToLeft, .tab = 0},
    {.name = kAnswer, .kind = Kind::TextBox, .in = kFrame, .box = {960, 3240, 2055, 495}, .align = Align::Centre,
     .reading = kControlReading, .tab = 13, .accessibleName = "الناتج المطلوب"},
    {.name = kAnswerButton, .kind = Kind::CommandButton, .in = kFrame, .box = {1320, 2760, 1575, 375},
     .caption = "الناتج المطلوب هو", .reading = kControlReading, .tab = 12},
    {.name = kSideGiven, .kind = Kind::CheckBox, .in = kFrame, .box = {5160, 960, 855, 255}, .caption = "الطول",
     .reading = kControlReading, .tab = 9, .accessibleName = "الطول من المعطيات"},
    {.name = kPerimeterGiven, .kind = Kind::CheckBox, .in = kFrame, .box = {5160, 1440, 855, 255}, .caption = "المحيط",
     .reading = kControlReading, .tab = 8, .accessibleName = "المحيط من المعطيات"},
    {.name = kAreaGiven, .kind = Kind::CheckBox, .in = kFrame, .box = {5160, 1920, 855, 255}, .caption = "المساحة",
     .reading = kControlReading, .tab = 7, .accessibleName = "المساحة من المعطيات"},
    {.name = kSideRequired, .kind = Kind::CheckBox, .in = kFrame, .box = {2040, 960, 975, 375}, .caption = "الطول",
     .reading = kControlReading, .tab = 6, .accessibleName = "الطول هو المطلوب"},
    {.name = kPerimeterRequired, .kind = Kind::CheckBox, .in = kFrame, .box = {2040, 1440, 855, 375}, .caption = "المحيط",
     .reading = kControlReading, .tab = 5, .accessibleName = "المحيط هو المطلوب"},
    {.name = kAreaRequired, .kind = Kind::CheckBox, .in = kFrame, .box = {2040, 1920, 975, 375}, .caption = "المساحة",
     .reading = kControlReading, .tab = 4, .accessibleName = "المساحة هي المطلوبة"},
    {.name = kGivenSide, .kind = Kind::TextBox, .in = kFrame, .box = {3840, 960, 975, 375}, .reading = kControlReading,
     .tab = 3, .visible = false, .accessibleName = "طول الضلع المعطى"},
    {.name = kGivenPerimeter, .kind = Kind::TextBox, .in = kFrame, .box = {3840, 1440, 975, 375}, .reading = kControlReading,
     .tab = 2, .visible = false, .accessibleName = "المحيط المعطى"},
    {.name = kGivenArea, .kind = Kind::TextBox, .in = kFrame, .box = {3840, 1920, 975, 375}, .reading = kControlReading,
     .tab = 1, .visible = false, .accessibleName = "المساحة المعطاة"},
    {.name = kAreaFromPerimeter, .kind = Kind::Label, .in = kFrame, .box = {3240, 3240, 2895, 375},
     .caption = "مساحة المربع = (محيط المربع÷4)في نفسه", .align = Align::Centre, .reading = kControlReading,
     .tab = 20, .back = runtime::kLightOrange, .visible = false},
    {.name = kAreaFromSide, .kind = Kind::Label, .in = kFrame, .box = {3240, 3240, 2655, 375},
     .caption = "مساحة المربع = الضلع في نفسه", .align = Align::Centre, .reading = kControlReading, .tab = 19,
     .back = runtime::kLightOrange, .visible = false},
    {.name = kPerimeterFromArea, .kind = Kind::Label, .in = kFrame, .box = {3240, 3240, 2655, 375},
     .caption = "محيط المربع = جذر المساحة × 4", .align = Align::Centre, .reading = kControlReading, .tab = 18,
     .back = runtime::kLightOrange, .visible = false},
    {.name = kPerimeterFromSide, .kind = Kind::Label, .in = kFrame, .box = {3240, 3240, 2655, 375},
     .caption = "محيط المربع = 4×طول الضلع", .align = Align::Centre, .reading = kControlReading, .tab = 17,
     .back = runtime::kLightOrange, .visible = false},
    {.name = kSideFromPerimeter, .kind = Kind::Label, .in = kFrame, .box = {3240, 3240, 2655, 375},
     .caption = "طول ضلع المربع =محيط المربع÷4", .align = Align::Centre, .reading = kControlReading, .tab = 16,
     .back = runtime::kLightOrange, .visible = false},
    {.name = kSideFromArea, .kind = Kind::Label, .in = kFrame, .box = {3360, 3240, 2655, 375},
     .caption = "طول المربع=جذر المساحة", .align = Align::Centre, .reading = kControlReading, .tab = 15,
     .back = runtime::kLightOrange, .visible = false},
    {.name = "Shape1", .kind = Kind::Shape, .in = kFrame, .box = {3600, 720, 2655, 1815}},
    {.name = "Label1", .kind = Kind::Label, .in = kFrame, .box = {4200, 360, 1335, 375}, .caption = "المعطيات",
     .align = Align::Centre, .reading = kControlReading, .tab = 11},
    {.name = "Shape2", .kind = Kind::Shape, .in = kFrame, .box = {1560, 720, 1695, 1815}},
    {.name = "Label2", .kind = Kind::Label, .in = kFrame, .box = {1680, 360, 1695, 255}, .caption = "المطلوب",
     .align = Align::Centre, .reading = kControlReading, .tab = 10},
    {.name = "Label10", .kind = Kind::Label, .box = {840, 4200, 975, 255}, .caption = "Orvenko",
     .align = Align::Centre, .reading = kControlReading, .tab = 22, .back = kLightGreen},
    {.name = kNote, .kind = Kind::Label, .box = {2280, 120, 4455, 375},
     .caption = "ملاحظة : يجب أن تكون وحدات القياس المستخدمة موحدة", .font = {"Arial", 12, true},
     .align = Align::Centre, .reading = kControlReading, .tab = 21, .back = kPink},
};
// clang-format on

// The stand-ins for Arial draw Arabic wider than Arial does, and the note would wrap out of its
// box: condense it just enough to stay on one line, keeping its size and weight.
void FitOnOneLine(QLabel& label)
{
    QFont font = label.font();
    const int room = label.contentsRect().width();
    const int natural = QFontMetrics(font).horizontalAdvance(label.text());
    if (natural <= room) return;
    // A condensed face is about proportionally narrower; each stretch tried loads a font, so
    // start from the proportion and narrow only as far as rounding needs.
    for (int stretch = qMax(50, 100 * room / natural); stretch > 50; --stretch) {
        font.setStretch(stretch);
        if (QFontMetrics(font).horizontalAdvance(label.text()) <= room) break;
    }
    label.setFont(font);
}

// Each quantity's boxes: the given box with its input, and the required box with the formula
// captions it hides when it is cleared (unused places are null).
struct QuantityBoxes {
    Quantity quantity;
    const char* given;
    const char* input;
    const char* required;
    const char* reset[6];
};

const QuantityBoxes kQuantityBoxes[] = {
    {Quantity::Side,
     kSideGiven,
     kGivenSide,
     kSideRequired,
     {kSideFromArea, kSideFromPerimeter, kPerimeterFromSide, kPerimeterFromArea}},
    {Quantity::Perimeter,
     kPerimeterGiven,
     kGivenPerimeter,
     kPerimeterRequired,
     {kSideFromArea, kSideFromPerimeter, kPerimeterFromSide, kPerimeterFromArea}},
    {Quantity::Area,
     kAreaGiven,
     kGivenArea,
     kAreaRequired,
     {kSideFromArea, kSideFromPerimeter, kPerimeterFromSide, kPerimeterFromArea, kAreaFromSide, kAreaFromPerimeter}},
};

const QuantityBoxes& BoxesOf(Quantity quantity)
{
    for (const QuantityBoxes& boxes : kQuantityBoxes)
        if (boxes.quantity == quantity) return boxes;
    throw std::logic_error("a quantity without boxes");
}

// The caption that states the formula of each pair of required and given quantity.
struct Formula {
    Quantity required;
    Quantity given;
    const char* caption;
};

const Formula kFormulas[] = {
    {Quantity::Side, Quantity::Area, kSideFromArea},
    {Quantity::Side, Quantity::Perimeter, kSideFromPerimeter},
    {Quantity::Perimeter, Quantity::Side, kPerimeterFromSide},
    {Quantity::Perimeter, Quantity::Area, kPerimeterFromArea},
    {Quantity::Area, Quantity::Side, kAreaFromSide},
    {Quantity::Area, Quantity::Perimeter, kAreaFromPerimeter},
};

const char* FormulaCaption(Quantity required, Quantity given)
{
    for (const Formula& formula : kFormulas)
        if (formula.required == required && formula.given == given) return formula.caption;
    throw std::logic_error("a pair of quantities without a formula");
}

bool IsFormulaCaption(const char* name)
{
    for (const Formula& formula : kFormulas)
        if (std::strcmp(formula.caption, name) == 0) return true;
    return false;
}

// The formula caption seen on top, or "" with none shown.
QString ShownFormula(const runtime::Form& window)
{
    const runtime::Label* top = nullptr;
    // A frame's children are listed from the bottom of its stack up.
    for (const QObject* child : window.Get(kFrame).children())
        if (const auto* caption = qobject_cast<const runtime::Label*>(child);
            caption && !caption->isHidden() && IsFormulaCaption(qPrintable(caption->objectName())))
            top = caption;
    return top ? top->text() : QString();
}

}  // namespace

QString Form1::MissingGivensMessage() { return QStringLiteral("أدخل قيم المعطيات أولاً"); }

Form1::Form1(QWidget* parent) : runtime::Form(kWindow, kControls, parent)
{
    FitOnOneLine(Get<QLabel>(kNote));
    runtime::Describe(&Get(kAnswer), [this] { return ShownFormula(*this); });
    // The note is read with the window's name, as it first opens.
    runtime::IntroduceWindow(this, [this] { return Get<runtime::Label>(kNote).text(); });

    for (const QuantityBoxes& boxes : kQuantityBoxes) {
        OnClick(boxes.given, [this, &boxes] { Given_Click(boxes.quantity); });
        OnClick(boxes.required, [this, &boxes] { Required_Click(boxes.quantity); });
    }
    OnClick(kAnswerButton, [this] { Command1_Click(); });
    OnClick(kExit, [] { runtime::EndProgram(); });
}

PerQuantity<bool> Form1::TickedGivens() const
{
    PerQuantity<bool> ticked{};
    for (const QuantityBoxes& boxes : kQuantityBoxes)
        ticked[size_t(boxes.quantity)] = Get<runtime::CheckBox>(boxes.given).Value() == 1;
    return ticked;
}

PerQuantity<bool> Form1::TickedRequired() const
{
    PerQuantity<bool> ticked{};
    for (const QuantityBoxes& boxes : kQuantityBoxes)
        ticked[size_t(boxes.quantity)] = Get<runtime::CheckBox>(boxes.required).Value() == 1;
    return ticked;
}

void Form1::Given_Click(Quantity given)
{
    const QuantityBoxes& boxes = BoxesOf(given);
    auto& input = Get<runtime::TextBox>(boxes.input);
    const bool shown = Get<runtime::CheckBox>(boxes.given).Value() == 1;
    // The box comes and goes several Tabs away from the check box, which keeps the focus.
    if (shown != input.isVisible()) {
        QString told = (shown ? QStringLiteral("ظهر مربع ") : QStringLiteral("اختفى مربع ")) + input.accessibleName();
        if (shown && !input.text().isEmpty()) told += QStringLiteral(" وفيه ") + runtime::SpokenText(input.text());
        runtime::Announce(this, told);
    }
    input.setVisible(shown);
}

void Form1::StackFormulas(const char* onTop)
{
    // The six lie one under another as the layout lists them, under the control listed just
    // before them; the one on top, if any, lies above the other five.
    QWidget* over = nullptr;
    QWidget* above = nullptr;
    for (size_t i = 1; i < std::size(kControls); ++i) {
        if (!IsFormulaCaption(kControls[i].name)) continue;
        QWidget& caption = Get(kControls[i].name);
        if (!over) over = above = &Get(kControls[i - 1].name);
        caption.stackUnder(above);
        above = &caption;
    }
    if (onTop) Get(onTop).stackUnder(over);
    // A caption places itself clear of the controls above it.
    for (const Formula& formula : kFormulas) Get<runtime::Label>(formula.caption).Fit();
}

void Form1::Required_Click(Quantity required)
{
    const QuantityBoxes& boxes = BoxesOf(required);
    auto& box = Get<runtime::CheckBox>(boxes.required);
    auto& own = Get<runtime::CheckBox>(boxes.given);
    auto& answer = Get<runtime::TextBox>(kAnswer);
    const QString formulaBefore = ShownFormula(*this);
    const bool answered = !answer.text().isEmpty();

    // The answer belongs to the quantity it was asked for: under another quantity's formula it
    // would read as that one's.
    answer.clear();
    // A click shows the captions as the layout stacks them, whichever an answer put on top.
    StackFormulas(nullptr);
    own.setEnabled(false);
    bool warned = false;
    if (!FirstTickedGiven(required, TickedGivens(), Order::Caption)) {
        runtime::ShowMessage(MissingGivensMessage());
        warned = true;
        // Clearing a ticked box runs this handler again, nested, before going on here.
        box.SetValue(0);
    }
    if (box.Value() == 1) {
        if (const auto given = FirstTickedGiven(required, TickedGivens(), Order::Caption))
            Get(FormulaCaption(required, *given)).setVisible(true);
    } else {
        own.setEnabled(true);
        for (const char* label : boxes.reset)
            if (label) Get(label).setVisible(false);
    }

    // The message says what went wrong; otherwise what changed is told, the focus staying here.
    if (warned) return;
    QStringList told;
    if (const QString formula = ShownFormula(*this); formula != formulaBefore)
        told << (formula.isEmpty() ? QStringLiteral("اختفت الصيغة") : formula);
    if (answered) told << QStringLiteral("الناتج المطلوب فارغ");
    if (!told.isEmpty()) runtime::Announce(this, told.join(QStringLiteral("، ")));
}

void Form1::Command1_Click()
{
    PerQuantity<QString> inputs;
    for (const QuantityBoxes& boxes : kQuantityBoxes)
        inputs[size_t(boxes.quantity)] = Get<runtime::TextBox>(boxes.input).text();
    const AnswerOutcome outcome = AnswerText(TickedRequired(), TickedGivens(), inputs);
    // An earlier answer left standing would read as the answer to the failed one.
    if (outcome.failure) Get<runtime::TextBox>(kAnswer).clear();
    if (const auto& answer = outcome.answer) {
        Get<runtime::TextBox>(kAnswer).Write(answer->text);
        // The formula on top is the one of the answer, which may be another than a click showed.
        const char* formula = FormulaCaption(answer->required, answer->given);
        Get(formula).setVisible(true);
        StackFormulas(formula);
        runtime::Announce(this, ShownFormula(*this) + QStringLiteral("، ") + QStringLiteral("الناتج المطلوب ") +
                                    runtime::SpokenText(answer->text));
    }
    // The runtime reports it, as it reports any failure that reaches a handler's edge.
    if (outcome.failure) throw runtime::Failure(*outcome.failure);
}

std::vector<std::unique_ptr<runtime::Form>> Windows()
{
    std::vector<std::unique_ptr<runtime::Form>> windows;
    windows.push_back(std::make_unique<Form1>());
    return windows;
}

}  // namespace square
