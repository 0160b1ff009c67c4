/*
 * Builds the window that explains, by six worked examples, how to enter a linear equation in the
 * solver's four boxes, and leads back to the solver. The labels and the one button are a constant
 * table handed to the Form base together with the window's description; the constructor then adds
 * the behaviour. The button and the closing of the window share one handler, which shows the
 * solver window and hides this one.
 */
#include "solver/helpwindow.h"

#include "solver/window.h"

#include "runtime/accessibility.h"

namespace solver {

namespace {

using runtime::Align;
using runtime::Control;
using runtime::Kind;

// Used both for the table entry and for OnClick, so the button and its handler cannot drift apart
// in name.
constexpr const char* kBack = "Command1";  // back to the solver window

// Each control in the table sets this reading explicitly, although the window itself is right to
// left. The labels line up by their boxes instead: 4320 + 2415, 3840 + 2895 and 480 + 6255 all put
// the right edge at 6735. An entries label sits 480 below its equation label, as 840 does below
// 360, so moving one example means moving both.
constexpr auto LTR = runtime::Reading::LeftToRight;

// Equation label and entries label in turn, example 1 at the top.
// clang-format off
const Control kControls[] = {
    {.name = kBack, .kind = Kind::CommandButton, .box = {480, 120, 1215, 375}, .caption = "البرنامج",
     .reading = LTR, .tab = 0},
    {.name = "Label1", .kind = Kind::Label, .box = {4320, 0, 2415, 255}, .caption = "شرح طريقة عمل البرنامج",
     .align = Align::Left, .reading = LTR},
    {.name = "Label2", .kind = Kind::Label, .box = {3840, 360, 2895, 375},
     .caption = "لحل معادلة على الصورة -3س+4=-5س-3", .align = Align::Right, .reading = LTR, .back = runtime::kLightOrange},
    {.name = "Label3", .kind = Kind::Label, .box = {480, 840, 6255, 495},
     .caption = "من جهة اليمين نقوم بوضع -3 في المربع الأول و4 في المربع الثاني و-5 في المربع الثالث و-3 في المربع "
                "الرابع",
     .align = Align::Right, .reading = LTR},
    {.name = "Label4", .kind = Kind::Label, .box = {3840, 1560, 2895, 375},
     .caption = "لحل معادلة على الصورة  -س -3=-7", .align = Align::Right, .reading = LTR, .back = runtime::kLightOrange},
    {.name = "Label5", .kind = Kind::Label, .box = {480, 2040, 6255, 495},
     .caption = "نقوم بوضع  -1 في المربع الأول و-3 في المربع الثاني وصفر في المربع الثالث و-7 في المربع الرابع",
     .align = Align::Right, .reading = LTR},
    {.name = "Label6", .kind = Kind::Label, .box = {3840, 2640, 2895, 375},
     .caption = "لحل معادلة على الصورة  7-5س = 9", .align = Align::Right, .reading = LTR, .back = runtime::kLightOrange},
    {.name = "Label7", .kind = Kind::Label, .box = {480, 3120, 6255, 495},
     .caption = "نقوم بوضع -5 في المربع الأول و7 في المربع الثاني وصفر في المربع الثالث و9 في المربع الرابع",
     .align = Align::Right, .reading = LTR},
    {.name = "Label8", .kind = Kind::Label, .box = {3840, 3720, 2895, 375},
     .caption = "لحل معادلة على الصورة 9=-4س", .align = Align::Right, .reading = LTR, .back = runtime::kLightOrange},
    {.name = "Label9", .kind = Kind::Label, .box = {480, 4200, 6255, 495},
     .caption = "نقوم بوضع صفر في المربع الأول و9في المربع الثاني و -4س في المربع الثالث وصفر في المربع الرابع",
     .align = Align::Right, .reading = LTR},
    {.name = "Label10", .kind = Kind::Label, .box = {3840, 4800, 2895, 375},
     .caption = "لحل معادلة على الصورة 5(س-1)=3س+4", .align = Align::Right, .reading = LTR, .back = runtime::kLightOrange},
    {.name = "Label11", .kind = Kind::Label, .box = {480, 5280, 6255, 495},
     .caption = "أصل المعادلة هو 5س -5=3س+4 بضرب 5 ×س و5×-1 وبعد ذلك نقوم بكتابة 5 في المربع الأول و-5 في "
                "المربع الثاني و3 في المربع الثالث و4 في المربع الرابع",
     .align = Align::Right, .reading = LTR},
    {.name = "Label12", .kind = Kind::Label, .box = {3840, 5880, 2895, 375},
     .caption = "لحل معادلة على الصورة(-3س-4)=(4س+12) ،", .align = Align::Right, .reading = LTR,
     .back = runtime::kLightOrange},
    {.name = "Label13", .kind = Kind::Label, .box = {480, 6360, 6255, 495},
     .caption = "نقوم بوضع -3 في المربع الأول و -4 في المربع الثاني و4 في المربع الثالث و12 في المربع الرابع",
     .align = Align::Right, .reading = LTR},
};
// clang-format on

const runtime::Window kWindow = {
    .name = "Form2",
    .caption = "طريقة أستخدام البرنامج",
    .client = {1350, 345, 6765, 6795},
    .border = runtime::Border::Standard,
    .rightToLeft = true,
    .font = {"MS Sans Serif", 7.5, false},
    .icon = ":/solver/icons/skelvi",
};

}  // namespace

// The solver is taken by reference and used again whenever the user goes back, so it has to
// outlive this form.
Form2::Form2(Form1& solver) : Form(kWindow, kControls), solver_(solver)
{
    // A desktop keeps the help window with the program's window.
    SetOwner(&solver);
    // A screen reader reads its examples as it opens.
    runtime::ReadAsDialog(this);
    // The handlers capture this form itself and call its members, so they are valid only while it
    // exists.
    OnClick(kBack, [this] { Command1_Click(); });
    // Closing the help window leads back, so the solver window is never left hidden.
    OnClose([this] { Command1_Click(); });
}

// Runs for the button and for closing alike, so it must stay correct when the window is already on
// its way out.
void Form2::Command1_Click()
{
    // Shown before this window is hidden, so that going back never passes through a moment with
    // both windows hidden.
    solver_.Show();
    // Hiding keeps the form and its handlers, so the same object can be shown again.
    hide();
}

}  // namespace solver
