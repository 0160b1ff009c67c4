/*
 * Builds the converter's single window from a constant table of controls and connects their clicks
 * to handlers. The controls themselves hold all the state: a click in a unit list copies the
 * chosen name into a hidden text box, and the convert button reads the amount, the divisor and
 * both hidden boxes, hands them to Convert and writes back the result and its unit. Choosing a
 * category shows its pair of lists and clears the units and the result, so no unit of the former
 * category reaches the next conversion. The outcome of each conversion is also announced to screen
 * readers.
 */
#include "converter/window.h"

#include "converter/conversion.h"

#include "runtime/accessibility.h"
#include "runtime/controls.h"
#include "runtime/numerictext.h"
#include "runtime/program.h"

namespace converter {

namespace {

using runtime::Align;
using runtime::Control;
using runtime::Kind;
using runtime::Reading;

// The controls the handlers read and write; the lists and option buttons are the categories'.
constexpr const char* kAmount = "Text1";
// Starts as "1" through its caption in the table, so the box is filled before the user types
// anything.
constexpr const char* kDivisor = "Text2";
constexpr const char* kResult = "Text3";
constexpr const char* kResultUnit = "Label1";  // the result's unit, under it
// The unit fields carry the chosen names from the lists to the convert button.
constexpr const char* kSourceUnit = "Text4";
// Hidden like the source field: the user sees the choice in the list, while the convert button
// reads it here.
constexpr const char* kTargetUnit = "Text5";
constexpr const char* kConvert = "Command1";
constexpr const char* kExit = "Command3";

constexpr runtime::FontSpec kMedina{"Medina Lt BT", 9.75, true};
constexpr runtime::FontSpec kWindowsUi{"Windows UI", 8.25, true};
constexpr runtime::FontSpec kTraditional{"Traditional Arabic", 12, true};
constexpr runtime::FontSpec kSans{"MS Sans Serif", 8.25, false};
constexpr runtime::FontSpec kSansBold{"MS Sans Serif", 8.25, true};

constexpr auto RTL = Reading::RightToLeft;
constexpr auto LTR = Reading::LeftToRight;

// Windows' classic colour of an inactive title bar.
const QColor kInactiveCaption(128, 128, 128);

// Makes one unit list. The four lists of a side share the same position and size, so they lie on
// top of each other and depend on SwitchCategory to leave only one of them visible. Callers pass
// 3960 as left for the source side and 1080 for the target side.
constexpr Control List(const char* name, int left, int tab, const char* accessibleName)
{
    // Designated initialisers have to follow the order in which Control declares its members.
    return {.name = name,
            .kind = Kind::ListBox,
            .box = {left, 840, 1575, 1230},
            .font = kSansBold,
            .reading = RTL,
            .tab = tab,
            .accessibleName = accessibleName};
}

// Topmost first. The right half is the source side, the left half the target side.
// clang-format off
const Control kControls[] = {
    {.name = "Label2", .kind = Kind::Label, .box = {5640, 360, 855, 375}, .caption = "تحويل مـن", .font = kMedina,
     .align = Align::Left, .reading = RTL, .tab = 18},
    {.name = kAmount, .kind = Kind::TextBox, .box = {3960, 360, 1575, 375}, .font = kSansBold,
     .align = Align::Centre, .reading = RTL, .tab = 15, .accessibleName = "المقدار المراد تحويله"},
    {.name = kDivisor, .kind = Kind::TextBox, .box = {1080, 360, 1575, 375}, .caption = "1", .font = kSansBold,
     .align = Align::Centre, .reading = RTL, .tab = 8, .accessibleName = "المقسوم عليه"},
    {.name = "Label3", .kind = Kind::Label, .box = {120, 360, 855, 255}, .caption = "تحويل إلــى", .font = kMedina,
     .align = Align::Right, .reading = RTL, .tab = 19},

    List(kLengthsFrom, 3960, 0, "وحدة الطول المحول منها"),
    List(kAreasFrom, 3960, 2, "وحدة المساحة المحول منها"),
    List(kVolumesFrom, 3960, 4, "وحدة الحجم والسعة المحول منها"),
    List(kWeightsFrom, 3960, 6, "وحدة الوزن المحول منها"),
    List(kLengthsTo, 1080, 1, "وحدة الطول المحول إليها"),
    List(kAreasTo, 1080, 3, "وحدة المساحة المحول إليها"),
    List(kVolumesTo, 1080, 5, "وحدة الحجم والسعة المحول إليها"),
    List(kWeightsTo, 1080, 7, "وحدة الوزن المحول إليها"),

    {.name = kResultUnit, .kind = Kind::Label, .box = {2640, 1920, 1335, 255}, .font = kWindowsUi,
     .align = Align::Centre, .reading = LTR, .tab = 17},
    {.name = kSourceUnit, .kind = Kind::TextBox, .box = {5040, 2160, 1335, 375}, .font = kSans, .align = Align::Right,
     .reading = RTL, .tab = 20, .visible = false},
    {.name = kResult, .kind = Kind::TextBox, .box = {1800, 2160, 2895, 375}, .font = kTraditional,
     .align = Align::Centre, .reading = RTL, .tab = 16, .locked = true, .accessibleName = "ناتج التحويل"},
    {.name = kTargetUnit, .kind = Kind::TextBox, .box = {240, 2160, 975, 375}, .font = kSans, .align = Align::Right,
     .reading = RTL, .tab = 21, .visible = false},

    // The exit button lies over the convert button where they overlap.
    {.name = kExit, .kind = Kind::CommandButton, .box = {2160, 3000, 2295, 255}, .caption = "إنهـــــــــــــاء",
     .font = kSans, .reading = LTR, .tab = 14},
    {.name = kConvert, .kind = Kind::CommandButton, .box = {2160, 2760, 2295, 255}, .caption = "تحــــويـــــــل",
     .font = kSans, .reading = LTR, .tab = 13, .isDefault = true},

    {.name = kLengthsOption, .kind = Kind::OptionButton, .box = {3360, 3600, 1335, 255}, .caption = kLengths.caption,
     .font = kSans, .align = Align::Right, .reading = RTL, .tab = 9},
    {.name = kWeightsOption, .kind = Kind::OptionButton, .box = {1920, 3600, 1095, 255}, .caption = kWeights.caption,
     .font = kSans, .align = Align::Right, .reading = RTL, .tab = 11},
    {.name = kAreasOption, .kind = Kind::OptionButton, .box = {3480, 3960, 1215, 255}, .caption = kAreas.caption,
     .font = kSans, .align = Align::Right, .reading = RTL, .tab = 12},
    {.name = kVolumesOption, .kind = Kind::OptionButton, .box = {1560, 3960, 1455, 255}, .caption = kVolumes.caption,
     .font = kSans, .align = Align::Right, .reading = RTL, .tab = 10},

    {.name = "Shape2", .kind = Kind::Shape, .box = {1440, 3480, 3735, 855}, .border = kInactiveCaption, .rounded = true},
    {.name = "Shape1", .kind = Kind::Shape, .box = {0, 120, 6735, 4335}, .border = kInactiveCaption, .rounded = true},
};
// clang-format on

const runtime::Window kWindow = {
    .name = "Form1",
    .caption = "Varnok ( تصميم وبرمجة Dastrelo )",
    .client = {1335, 1230, 6750, 4560},
    .border = runtime::Border::FixedToolWindow,
    .rightToLeft = true,
    .font = {"MS Sans Serif", 12, true},
    .icon = ":/converter/icons/varnok",
};

// What a screen reader is told after a conversion: the result with the unit under it.
void AnnounceResult(runtime::Form& window)
{
    // Both texts are read back from the controls, so what is spoken is what the window shows,
    // whichever handler path wrote it.
    const QString result = window.Get<runtime::TextBox>(kResult).text();
    const QString unit = window.Get<runtime::Label>(kResultUnit).text();
    // An empty result is spoken as the word for "empty", so that a conversion that stopped is
    // still heard.
    QString spoken =
        QStringLiteral("ناتج التحويل ") + (result.isEmpty() ? QStringLiteral("فارغ") : runtime::SpokenText(result));
    // The unit is added only after an actual result; a unit name following "empty" would mean
    // nothing.
    if (!result.isEmpty() && !unit.isEmpty()) spoken += QLatin1Char(' ') + unit;
    runtime::Announce(&window, spoken);
}

}  // namespace

// The click handlers hold references to elements of kCategoryControls, which lives as long as the
// program. The loop variable has to stay a reference: a copy would be gone by the time of the
// click, and its address would match no element in SwitchCategory.
Form1::Form1() : Form(kWindow, kControls)
{
    // Given as a function and not as a fixed string, because the label's caption changes with each
    // conversion and category.
    runtime::Describe(&Get(kResult), [this] { return Get<runtime::Label>(kResultUnit).text(); });
    OnLoad([this] { Form_Load(); });
    for (const CategoryControls& controls : kCategoryControls) {
        OnClick(controls.option, [this, &controls] { SwitchCategory(controls); });
        OnClick(controls.sourceList, [this, &controls] { ChooseUnit(controls.sourceList, kSourceUnit); });
        OnClick(controls.targetList, [this, &controls] { ChooseUnit(controls.targetList, kTargetUnit); });
    }
    OnClick(kConvert, [this] { Command1_Click(); });
    OnClick(kExit, [this] { Command3_Click(); });
}

void Form1::Form_Load()
{
    // Chooses lengths at once, nested, while every list is still empty.
    Get<runtime::OptionButton>(kLengthsOption).SetValue(true);
    // All eight lists are filled here, hidden ones included, so a later change of category only
    // has to switch visibility. Both lists of a category get the same names in the same order.
    for (const CategoryControls& controls : kCategoryControls)
        for (const char* list : {controls.sourceList, controls.targetList}) {
            auto& box = Get<runtime::ListBox>(list);
            for (const Unit& unit : controls.category.units) box.AddItem(QString::fromUtf8(unit.name));
        }
}

// Resets the window to the chosen category, leaving the amount and the divisor as typed. The order
// matters: what to announce is worked out from the old texts, so it has to come before the
// clearing.
void Form1::SwitchCategory(const CategoryControls& chosen)
{
    // What the switch empties is told, the focus staying on the option button.
    QStringList emptied;
    if (!Get<runtime::TextBox>(kResult).text().isEmpty()) emptied << QStringLiteral("ناتج التحويل فارغ");
    if (!Get<runtime::TextBox>(kSourceUnit).text().isEmpty() || !Get<runtime::TextBox>(kTargetUnit).text().isEmpty())
        emptied << QStringLiteral("لا وحدة مختارة");
    // With a result and a unit present, both phrases are joined by an Arabic comma; with only a
    // unit chosen, the second stands alone. When the window loads, all three boxes are empty and
    // nothing is said.
    if (!emptied.isEmpty()) runtime::Announce(this, emptied.join(QStringLiteral("، ")));

    // The category is recognised by its address, so chosen must be an element of kCategoryControls
    // itself. Passing the weights entry, for example, shows List7 and List8 and hides the other
    // six.
    for (const CategoryControls& controls : kCategoryControls)
        for (const char* list : {controls.sourceList, controls.targetList}) Get(list).setVisible(&controls == &chosen);
    // Convert is fed from these boxes and not from the lists, so clearing the lists' selection
    // alone would leave the old units in force.
    Get<runtime::TextBox>(kSourceUnit).clear();
    Get<runtime::TextBox>(kTargetUnit).clear();
    Get<runtime::TextBox>(kResult).clear();
    // No unit is named "0": every list is left with nothing chosen.
    for (const CategoryControls& controls : kCategoryControls)
        for (const char* list : {controls.sourceList, controls.targetList})
            Get<runtime::ListBox>(list).SetText(runtime::IntegerToText(0));
    Get<runtime::Label>(kResultUnit).SetCaption(QString());
}

// Serves both sides: the caller pairs a source list with the source field and a target list with
// the target field. The shown result stays until the next conversion or change of category.
void Form1::ChooseUnit(const char* list, const char* field)
{
    Get<runtime::TextBox>(field).Write(Get<runtime::ListBox>(list).Text());
}

void Form1::Command1_Click()
{
    // The texts go over exactly as typed, with no check here; the outcome that comes back decides
    // what is shown.
    const Conversion conversion =
        Convert(Get<runtime::TextBox>(kAmount).text(), Get<runtime::TextBox>(kDivisor).text(),
                Get<runtime::TextBox>(kSourceUnit).text(), Get<runtime::TextBox>(kTargetUnit).text());
    if (conversion.outcome == Conversion::Outcome::StoppedBeforeOutput) {
        // An earlier result left standing would read as the answer to the new amount.
        Get<runtime::TextBox>(kResult).clear();
        // The unit goes together with the result, or it would stand under an empty box.
        Get<runtime::Label>(kResultUnit).SetCaption(QString());
    } else {
        Get<runtime::TextBox>(kResult).Write(conversion.result);
        // The unit is replaced only by a complete conversion; another outcome that reaches this
        // branch leaves the label alone.
        if (conversion.outcome == Conversion::Outcome::Complete)
            Get<runtime::Label>(kResultUnit).SetCaption(conversion.caption);
    }
    // Has to come last, since it reads the result and the unit from the controls just written.
    AnnounceResult(*this);
}

void Form1::Command3_Click() { runtime::EndProgram(); }

std::vector<std::unique_ptr<runtime::Form>> Windows()
{
    std::vector<std::unique_ptr<runtime::Form>> windows;
    // The start window has to stay the first element; the caller owns the windows through the
    // returned pointers.
    windows.push_back(std::make_unique<Form1>());
    return windows;
}

}  // namespace converter
