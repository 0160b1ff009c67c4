#include "converter/window.h"

#include "converter/conversion.h"

#include "runtime/accessibility.h"
#include "runtime/controls.h"
#include "runtime/numerictext.h"
#include "runtime/program.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace converter {

namespace {

using runtime::Align;
using runtime::Control;
using runtime::Kind;
using runtime::Reading;

constexpr runtime::FontSpec kMedina{"Medina Lt BT", 9.75, true};
constexpr runtime::FontSpec kWindowsUi{"Windows UI", 8.25, true};
constexpr runtime::FontSpec kTraditional{"Traditional Arabic", 12, true};
constexpr runtime::FontSpec kSans{"MS Sans Serif", 8.25, false};
constexpr runtime::FontSpec kSansBold{"MS Sans Serif", 8.25, true};

constexpr auto RTL = Reading::RightToLeft;
constexpr auto LTR = Reading::LeftToRight;

// Windows' classic colour of an inactive title bar.
const QColor kInactiveCaption(128, 128, 128);

constexpr Control List(const char* name, int left, int tab, const char* accessibleName)
{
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
    {.name = "Text1", .kind = Kind::TextBox, .box = {3960, 360, 1575, 375}, .font = kSansBold,
     .align = Align::Centre, .reading = RTL, .tab = 15, .accessibleName = "المقدار المراد تحويله"},
    {.name = "Text2", .kind = Kind::TextBox, .box = {1080, 360, 1575, 375}, .caption = "1", .font = kSansBold,
     .align = Align::Centre, .reading = RTL, .tab = 8, .accessibleName = "المقسوم عليه"},
    {.name = "Label3", .kind = Kind::Label, .box = {120, 360, 855, 255}, .caption = "تحويل إلــى", .font = kMedina,
     .align = Align::Right, .reading = RTL, .tab = 19},

    List("List1", 3960, 0, "وحدة الطول المحول منها"),
    List("List3", 3960, 2, "وحدة المساحة المحول منها"),
    List("List5", 3960, 4, "وحدة الحجم والسعة المحول منها"),
    List("List7", 3960, 6, "وحدة الوزن المحول منها"),
    List("List2", 1080, 1, "وحدة الطول المحول إليها"),
    List("List4", 1080, 3, "وحدة المساحة المحول إليها"),
    List("List6", 1080, 5, "وحدة الحجم والسعة المحول إليها"),
    List("List8", 1080, 7, "وحدة الوزن المحول إليها"),

    {.name = "Label1", .kind = Kind::Label, .box = {2640, 1920, 1335, 255}, .font = kWindowsUi,
     .align = Align::Centre, .reading = LTR, .tab = 17},
    // The unit fields carry the chosen names from the lists to the convert button.
    {.name = "Text4", .kind = Kind::TextBox, .box = {5040, 2160, 1335, 375}, .font = kSans, .align = Align::Right,
     .reading = RTL, .tab = 20, .visible = false},
    {.name = "Text3", .kind = Kind::TextBox, .box = {1800, 2160, 2895, 375}, .font = kTraditional,
     .align = Align::Centre, .reading = RTL, .tab = 16, .locked = true, .accessibleName = "ناتج التحويل"},
    {.name = "Text5", .kind = Kind::TextBox, .box = {240, 2160, 975, 375}, .font = kSans, .align = Align::Right,
     .reading = RTL, .tab = 21, .visible = false},

    // The exit button lies over the convert button where they overlap.
    {.name = "Command3", .kind = Kind::CommandButton, .box = {2160, 3000, 2295, 255}, .caption = "إنهـــــــــــــاء",
     .font = kSans, .reading = LTR, .tab = 14},
    {.name = "Command1", .kind = Kind::CommandButton, .box = {2160, 2760, 2295, 255}, .caption = "تحــــويـــــــل",
     .font = kSans, .reading = LTR, .tab = 13, .isDefault = true},

    {.name = "Option1", .kind = Kind::OptionButton, .box = {3360, 3600, 1335, 255}, .caption = kLengths.caption,
     .font = kSans, .align = Align::Right, .reading = RTL, .tab = 9},
    {.name = "Option3", .kind = Kind::OptionButton, .box = {1920, 3600, 1095, 255}, .caption = kWeights.caption,
     .font = kSans, .align = Align::Right, .reading = RTL, .tab = 11},
    {.name = "Option4", .kind = Kind::OptionButton, .box = {3480, 3960, 1215, 255}, .caption = kAreas.caption,
     .font = kSans, .align = Align::Right, .reading = RTL, .tab = 12},
    {.name = "Option2", .kind = Kind::OptionButton, .box = {1560, 3960, 1455, 255}, .caption = kVolumes.caption,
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

constexpr const char* kLists[] = {"List1", "List2", "List3", "List4", "List5", "List6", "List7", "List8"};

// The category whose option button or one of whose lists has this name.
const CategoryControls& ControlsOf(const char* name)
{
    for (const CategoryControls& controls : kCategoryControls)
        if (std::strcmp(controls.option, name) == 0 || std::strcmp(controls.sourceList, name) == 0 ||
            std::strcmp(controls.targetList, name) == 0)
            return controls;
    throw std::logic_error(std::string("no category has a control named ") + name);
}

// What a screen reader is told after a conversion: the result with the unit under it.
void AnnounceResult(runtime::Form& window)
{
    const QString result = window.Get<runtime::TextBox>("Text3").text();
    const QString unit = window.Get<runtime::Label>("Label1").text();
    QString spoken = QStringLiteral("ناتج التحويل ") + (result.isEmpty() ? QStringLiteral("فارغ") : result);
    if (!result.isEmpty() && !unit.isEmpty()) spoken += QLatin1Char(' ') + unit;
    runtime::Announce(&window, spoken);
}

}  // namespace

Form1::Form1() : Form(kWindow, kControls)
{
    runtime::Describe(&Get("Text3"), [this] { return Get<runtime::Label>("Label1").text(); });
    OnLoad([this] { Form_Load(); });
    OnClick("Option1", [this] { Option1_Click(); });
    OnClick("Option2", [this] { Option2_Click(); });
    OnClick("Option3", [this] { Option3_Click(); });
    OnClick("Option4", [this] { Option4_Click(); });
    OnClick("List1", [this] { List1_Click(); });
    OnClick("List2", [this] { List2_Click(); });
    OnClick("List3", [this] { List3_Click(); });
    OnClick("List4", [this] { List4_Click(); });
    OnClick("List5", [this] { List5_Click(); });
    OnClick("List6", [this] { List6_Click(); });
    OnClick("List7", [this] { List7_Click(); });
    OnClick("List8", [this] { List8_Click(); });
    OnClick("Command1", [this] { Command1_Click(); });
    OnClick("Command3", [this] { Command3_Click(); });
}

void Form1::Form_Load()
{
    // Chooses lengths at once, nested, while every list is still empty.
    Get<runtime::OptionButton>("Option1").SetValue(true);
    for (const char* list : kLists) {
        auto& box = Get<runtime::ListBox>(list);
        for (const Unit& unit : ControlsOf(list).category.units) box.AddItem(QString::fromUtf8(unit.name));
    }
}

void Form1::Option1_Click() { SwitchCategory("Option1"); }
void Form1::Option2_Click() { SwitchCategory("Option2"); }
void Form1::Option3_Click() { SwitchCategory("Option3"); }
void Form1::Option4_Click() { SwitchCategory("Option4"); }

void Form1::SwitchCategory(const char* option)
{
    const CategoryControls& chosen = ControlsOf(option);
    for (const char* list : kLists)
        Get(list).setVisible(std::strcmp(list, chosen.sourceList) == 0 || std::strcmp(list, chosen.targetList) == 0);
    Get<runtime::TextBox>("Text4").clear();
    Get<runtime::TextBox>("Text5").clear();
    Get<runtime::TextBox>("Text3").clear();
    // No unit is named "0": every list is left with nothing chosen.
    for (const char* list : kLists) Get<runtime::ListBox>(list).SetText(runtime::IntegerToText(0));
    Get<runtime::Label>("Label1").SetCaption(QString());
}

void Form1::List1_Click() { ChooseUnit("List1", "Text4"); }
void Form1::List2_Click() { ChooseUnit("List2", "Text5"); }
void Form1::List3_Click() { ChooseUnit("List3", "Text4"); }
void Form1::List4_Click() { ChooseUnit("List4", "Text5"); }
void Form1::List5_Click() { ChooseUnit("List5", "Text4"); }
void Form1::List6_Click() { ChooseUnit("List6", "Text5"); }
void Form1::List7_Click() { ChooseUnit("List7", "Text4"); }
void Form1::List8_Click() { ChooseUnit("List8", "Text5"); }

void Form1::ChooseUnit(const char* list, const char* field)
{
    Get<runtime::TextBox>(field).Write(Get<runtime::ListBox>(list).Text());
}

void Form1::Command1_Click()
{
    const Conversion conversion = Convert(Get<runtime::TextBox>("Text1").text(), Get<runtime::TextBox>("Text2").text(),
                                          Get<runtime::TextBox>("Text4").text(), Get<runtime::TextBox>("Text5").text());
    if (conversion.outcome == Conversion::Outcome::StoppedBeforeOutput) return;
    Get<runtime::TextBox>("Text3").Write(conversion.result);
    if (conversion.outcome == Conversion::Outcome::Complete) Get<runtime::Label>("Label1").SetCaption(conversion.caption);
    AnnounceResult(*this);
}

void Form1::Command3_Click() { runtime::EndProgram(); }

std::vector<std::unique_ptr<runtime::Form>> Windows()
{
    std::vector<std::unique_ptr<runtime::Form>> windows;
    windows.push_back(std::make_unique<Form1>());
    return windows;
}

}  // namespace converter
