#include "solver/window.h"

#include "solver/helpwindow.h"
#include "solver/solving.h"

#include "runtime/accessibility.h"
#include "runtime/controls.h"
#include "runtime/failure.h"
#include "runtime/program.h"

#include <algorithm>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace solver {

namespace {

using runtime::Align;
using runtime::Control;
using runtime::Kind;
using runtime::Reading;

const QColor kLightGreen(192, 255, 192);

constexpr runtime::FontSpec kArial9b{"Arial", 9.75, true};
constexpr runtime::FontSpec kArial11b{"Arial", 11.25, true};
constexpr runtime::FontSpec kArial12{"Arial", 12, false};
constexpr runtime::FontSpec kArial12b{"Arial", 12, true};
constexpr runtime::FontSpec kArial14b{"Arial", 14.25, true};
constexpr runtime::FontSpec kSans13b{"MS Sans Serif", 13.5, true};

// The four numbers of a س + b = c س + d, the work boxes and the result.
constexpr const char* kA = "Text1";
constexpr const char* kB = "Text4";
constexpr const char* kC = "Text5";
constexpr const char* kD = "Text7";
constexpr const char* kAMinusC = "Text3";
constexpr const char* kDMinusB = "Text8";
constexpr const char* kX = "Text9";
constexpr const char* kCoefficients[] = {kA, kB, kC, kD};
constexpr const char* kNote = "Label16";  // on typing negative numbers
constexpr const char* kSolve = "Command1";
constexpr const char* kExit = "Command2";
constexpr const char* kHelp = "Command3";
constexpr const char* kReset = "Command4";

// The step display: two rows, each in its reading order from the right, the first
// "(a − c) س = d − b", the second "س = (d − b) / (a − c)" with the fraction's bar.
constexpr const char* kCoefficient = "Label8";  // a − c
constexpr const char* kFirstUnknown = "Label9";
constexpr const char* kFirstEquals = "Label10";
constexpr const char* kConstant = "Label11";  // d − b
constexpr const char* kSecondUnknown = "Label12";
constexpr const char* kSecondEquals = "Label13";
constexpr const char* kNumerator = "Label14";  // d − b
constexpr const char* kBar = "Line1";
constexpr const char* kDenominator = "Label15";  // a − c
constexpr const char* kFirstRow[] = {kCoefficient, kFirstUnknown, kFirstEquals, kConstant};
constexpr const char* kSecondRow[] = {kSecondUnknown, kSecondEquals, kNumerator, kBar, kDenominator};

constexpr auto RTL = Reading::RightToLeft;
constexpr auto LTR = Reading::LeftToRight;

// By rows from the top, each row from the right. Where boxes touch, the earlier lies on top.
// clang-format off
const Control kControls[] = {
    {.name = kHelp, .kind = Kind::CommandButton, .box = {4920, 0, 1455, 375}, .caption = "طريقة الأستخدام",
     .reading = LTR, .tab = 16},
    {.name = kNote, .kind = Kind::Label, .box = {120, 0, 4695, 735},
     .caption = "عند كتابة عدد سالب فإنا نقوم أولاً بكتابة الأشارة ثم العدد وعليه فقد تتحول الأشارة عن يسار العدد "
                "أحياناً وهذا لا يؤثر على النتيجة فكل أشارة تظهر على يسار العدد تعني إن العدد سالب",
     .align = Align::Centre, .reading = RTL},

    {.name = kA, .kind = Kind::TextBox, .box = {4800, 840, 735, 375}, .font = kArial11b, .align = Align::Centre, .reading = RTL,
     .tab = 0, .back = kLightGreen, .accessibleName = "المربع الأول: معامل س قبل علامة المساواة"},
    {.name = "Label1", .kind = Kind::Label, .box = {4320, 840, 615, 375}, .caption = "س", .font = kArial14b,
     .align = Align::Centre, .reading = LTR},
    {.name = "Label4", .kind = Kind::Label, .box = {3960, 840, 495, 375}, .caption = "+", .font = kSans13b,
     .align = Align::Centre, .reading = LTR},
    {.name = kB, .kind = Kind::TextBox, .box = {3120, 840, 735, 375}, .font = kArial11b, .align = Align::Centre, .reading = RTL,
     .tab = 1, .back = kLightGreen, .accessibleName = "المربع الثاني: العدد الثابت قبل علامة المساواة"},
    {.name = "Label2", .kind = Kind::Label, .box = {2760, 840, 255, 255}, .caption = "=", .font = kArial14b,
     .align = Align::Right, .reading = LTR},
    {.name = kC, .kind = Kind::TextBox, .box = {2040, 840, 735, 375}, .font = kArial11b, .align = Align::Centre, .reading = RTL,
     .tab = 2, .back = kLightGreen, .accessibleName = "المربع الثالث: معامل س بعد علامة المساواة"},
    {.name = "Label3", .kind = Kind::Label, .box = {1560, 840, 495, 375}, .caption = "س", .font = kArial14b,
     .align = Align::Centre, .reading = LTR},
    {.name = "Label5", .kind = Kind::Label, .box = {1200, 840, 375, 375}, .caption = "+", .font = kSans13b,
     .align = Align::Centre, .reading = LTR},
    {.name = kD, .kind = Kind::TextBox, .box = {480, 840, 735, 375}, .font = kArial11b, .align = Align::Centre, .reading = RTL,
     .tab = 3, .back = kLightGreen, .accessibleName = "المربع الرابع: العدد الثابت بعد علامة المساواة"},

    {.name = kCoefficient, .kind = Kind::Label, .box = {4680, 1560, 735, 375}, .align = Align::Left, .reading = RTL, .visible = false},
    {.name = kFirstUnknown, .kind = Kind::Label, .box = {4080, 1560, 375, 255}, .caption = "س", .font = kArial9b,
     .align = Align::Right, .reading = RTL, .visible = false},
    {.name = kFirstEquals, .kind = Kind::Label, .box = {3720, 1560, 375, 375}, .caption = "=", .font = kArial12,
     .align = Align::Centre, .reading = RTL, .visible = false},
    {.name = kConstant, .kind = Kind::Label, .box = {2880, 1560, 615, 375}, .align = Align::Right, .reading = RTL, .visible = false},
    // The work boxes carry the differences between the steps of the result handler.
    {.name = kDMinusB, .kind = Kind::TextBox, .box = {1320, 2040, 495, 615}, .align = Align::Left, .reading = LTR,
     .tab = 10, .visible = false},
    {.name = kAMinusC, .kind = Kind::TextBox, .box = {0, 1920, 1095, 615}, .align = Align::Left, .reading = LTR,
     .tab = 7, .visible = false},
    {.name = kSecondUnknown, .kind = Kind::Label, .box = {4200, 2280, 375, 255}, .caption = "س", .font = kArial9b,
     .align = Align::Right, .reading = RTL, .visible = false},
    {.name = kSecondEquals, .kind = Kind::Label, .box = {3720, 2280, 375, 375}, .caption = "=", .font = kArial12,
     .align = Align::Centre, .reading = RTL, .visible = false},
    {.name = kNumerator, .kind = Kind::Label, .box = {2760, 2160, 855, 375}, .align = Align::Centre, .reading = RTL, .visible = false},
    {.name = kBar, .kind = Kind::Line, .ends = {3600, 2400, 2880, 2400}, .visible = false},
    {.name = kDenominator, .kind = Kind::Label, .box = {2760, 2400, 855, 375}, .align = Align::Centre, .reading = RTL, .visible = false},

    {.name = kSolve, .kind = Kind::CommandButton, .box = {4680, 3360, 1215, 495}, .caption = "النتيجة",
     .font = kArial12b, .reading = LTR, .tab = 4},
    {.name = "Label6", .kind = Kind::Label, .box = {3840, 3360, 735, 495}, .caption = "= س", .font = kArial14b,
     .align = Align::Left, .reading = LTR},
    {.name = kX, .kind = Kind::TextBox, .box = {2160, 3240, 1575, 495}, .font = kArial11b,
     .align = Align::Centre, .reading = RTL, .tab = 11, .accessibleName = "الناتج: قيمة س"},
    {.name = kExit, .kind = Kind::CommandButton, .box = {360, 3360, 1215, 495}, .caption = "خروج",
     .reading = LTR, .tab = 6},
    {.name = kReset, .kind = Kind::CommandButton, .box = {2520, 3840, 975, 375}, .caption = "من جديد",
     .reading = LTR, .tab = 5},
    {.name = "Label7", .kind = Kind::Label, .box = {360, 3960, 1215, 255}, .caption = "Orvenko",
     .align = Align::Centre, .reading = LTR, .back = runtime::kLightOrange},
};
// clang-format on

const runtime::Window kWindow = {
    .name = "Form1",
    .caption = "برنامج لحل Skelvi",
    .client = {1530, 1260, 6390, 4380},
    .border = runtime::Border::Standard,
    .rightToLeft = true,
    .icon = ":/solver/icons/skelvi",
};

const Control& TableEntry(const char* name)
{
    for (const Control& c : kControls)
        if (qstrcmp(c.name, name) == 0) return c;
    throw std::logic_error(std::string("no control ") + name + " in the solver window's table");
}

QRect TableBox(const char* name) { return runtime::TwipsToPixels(TableEntry(name).box); }

}  // namespace

Form1::Form1() : Form(kWindow, kControls)
{
    OnClick(kSolve, [this] { Command1_Click(); });
    OnClick(kExit, [this] { Command2_Click(); });
    OnClick(kHelp, [this] { Command3_Click(); });
    OnClick(kReset, [this] { Command4_Click(); });
    // Closing the solver window ends the program, even while the help window is loaded.
    OnClose([] { runtime::EndProgram(); });

    // A voice reads each step as the line it shows, not as loose numbers and signs, the bar as
    // "on".
    const auto readAsOne = [this](const QString& name, std::span<const char* const> row) {
        std::vector<QWidget*> parts;
        for (const char* control : row) parts.push_back(&Get(control));
        runtime::ReadAsOneText(this, name, parts, [this, row] {
            QStringList words;
            for (const char* control : row)
                words << (control == kBar ? QStringLiteral("على") : Get<runtime::Label>(control).text());
            return words.join(QLatin1Char(' '));
        });
    };
    readAsOne(QStringLiteral("الخطوة الأولى"), kFirstRow);
    readAsOne(QStringLiteral("الخطوة الثانية"), kSecondRow);
    // The note is read with the window's name, as it first opens.
    runtime::IntroduceWindow(this, [this] { return Get<runtime::Label>(kNote).text(); });
}

Form1::~Form1() = default;

void Form1::Command1_Click()
{
    const Solution solution = Solve(Get<runtime::TextBox>(kA).text(), Get<runtime::TextBox>(kB).text(),
                                    Get<runtime::TextBox>(kC).text(), Get<runtime::TextBox>(kD).text());

    // A work box the press did not get to keeps what it held.
    if (!solution.aMinusC.isEmpty()) Get<runtime::TextBox>(kAMinusC).Write(solution.aMinusC);
    if (!solution.dMinusB.isEmpty()) Get<runtime::TextBox>(kDMinusB).Write(solution.dMinusB);
    auto& result = Get<runtime::TextBox>(kX);
    result.Write(solution.x);
    // Hidden steps show nothing of an earlier equation, nor of this one.
    const bool shown = solution.steps != Solution::Steps::Hidden;
    const QString aMinusC = shown ? solution.aMinusC : QString();
    const QString dMinusB = shown ? solution.dMinusB : QString();
    Get<runtime::Label>(kCoefficient).SetCaption(aMinusC);
    Get<runtime::Label>(kConstant).SetCaption(dMinusB);
    Get<runtime::Label>(kNumerator).SetCaption(dMinusB);
    Get<runtime::Label>(kDenominator).SetCaption(aMinusC);

    for (const char* name : kFirstRow) Get(name).setVisible(shown);
    for (const char* name : kSecondRow) Get(name).setVisible(solution.steps == Solution::Steps::BothRows);
    LayOutSteps();

    // What a screen reader says once the press is over: the steps shown, then x.
    QStringList spoken = runtime::ShownTextsReadAsOne(this);
    spoken << QStringLiteral("الناتج: قيمة س ") +
                  (solution.x.isEmpty() ? QStringLiteral("فارغ") : runtime::SpokenText(solution.x));
    runtime::Announce(this, spoken.join(QStringLiteral("، ")));
    if (solution.outcome == Solution::Outcome::NoSingleSolution) runtime::ShowMessage(solution.message);
    // The runtime reports it, as it reports any failure that reaches a handler's edge.
    if (solution.outcome == Solution::Outcome::Failed) throw runtime::Failure(solution.failure);
}

// The step rows laid out for the numbers they show. A number keeps its box while it fits, and
// otherwise grows away from its neighbours: a − c to the right, d − b and the fraction to the
// left. A first row that then leaves the window moves into it whole; the second has room on its
// left for the widest number twice. The bar spans both numbers of the fraction.
void Form1::LayOutSteps()
{
    constexpr int kEdge = 4;  // kept clear at the window's edges
    // A glyph's ink may reach a pixel past its advance on either side.
    auto needed = [this](const char* name) { return Get<runtime::Label>(name).NaturalWidth() + 2; };

    QRect coefficient = TableBox(kCoefficient);
    coefficient.setWidth(std::max(coefficient.width(), needed(kCoefficient)));
    QRect constant = TableBox(kConstant);
    constant.setLeft(std::min(constant.left(), constant.right() + 1 - needed(kConstant)));
    int shift = 0;
    if (coefficient.right() > width() - 1 - kEdge) shift = width() - 1 - kEdge - coefficient.right();
    if (constant.left() + shift < kEdge) shift = kEdge - constant.left();
    const std::pair<const char*, QRect> firstRow[] = {{kCoefficient, coefficient},
                                                      {kFirstUnknown, TableBox(kFirstUnknown)},
                                                      {kFirstEquals, TableBox(kFirstEquals)},
                                                      {kConstant, constant}};
    for (const auto& [name, box] : firstRow) Get<runtime::Label>(name).SetBox(box.translated(shift, 0));

    QRect numerator = TableBox(kNumerator);
    QRect denominator = TableBox(kDenominator);
    const int fraction = std::max(needed(kNumerator), needed(kDenominator));
    numerator.setLeft(std::min(numerator.left(), numerator.right() + 1 - fraction));
    denominator.setLeft(std::min(denominator.left(), denominator.right() + 1 - fraction));
    Get<runtime::Label>(kNumerator).SetBox(numerator);
    Get<runtime::Label>(kDenominator).SetBox(denominator);
    // Each number is centred in its box.
    const runtime::LineEnds ends = TableEntry(kBar).ends;
    int left = runtime::TwipsToPixels(std::min(ends.x1, ends.x2));
    int right = runtime::TwipsToPixels(std::max(ends.x1, ends.x2));
    for (const auto& [name, box] : {std::pair{kNumerator, numerator}, std::pair{kDenominator, denominator}}) {
        const int width = Get<runtime::Label>(name).NaturalWidth();
        const int start = box.left() + (box.width() - width) / 2;
        left = std::min(left, start - 1);
        right = std::max(right, start + width + 1);
    }
    const int y = runtime::TwipsToPixels(ends.y1);
    Get<runtime::Line>(kBar).SetEnds(QPoint(right, y), QPoint(left, y));
}

void Form1::Command2_Click() { runtime::EndProgram(); }

void Form1::Command3_Click()
{
    if (!help_) help_ = std::make_unique<Form2>(*this);
    help_->Show();
    hide();
}

void Form1::Command4_Click()
{
    // What the reset empties is told, the focus staying on its button.
    QStringList emptied;
    if (std::any_of(std::begin(kCoefficients), std::end(kCoefficients),
                    [this](const char* name) { return !Get<runtime::TextBox>(name).text().isEmpty(); }))
        emptied << QStringLiteral("المربعات الأربعة فارغة");
    if (!Get<runtime::TextBox>(kX).text().isEmpty()) emptied << QStringLiteral("الناتج فارغ");
    if (!runtime::ShownTextsReadAsOne(this).isEmpty()) emptied << QStringLiteral("الخطوات مخفية");
    if (!emptied.isEmpty()) runtime::Announce(this, emptied.join(QStringLiteral("، ")));

    for (const char* name : {kA, kB, kC, kD, kX}) Get<runtime::TextBox>(name).clear();
    for (const auto& row : {std::span<const char* const>(kFirstRow), std::span<const char* const>(kSecondRow)})
        for (const char* name : row) Get(name).setVisible(false);
}

std::vector<std::unique_ptr<runtime::Form>> Windows()
{
    std::vector<std::unique_ptr<runtime::Form>> windows;
    auto solver = std::make_unique<Form1>();
    auto help = std::make_unique<Form2>(*solver);
    windows.push_back(std::move(solver));
    windows.push_back(std::move(help));
    return windows;
}

}  // namespace solver
