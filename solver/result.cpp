// The result button: solves a س + b = c س + d and shows the two steps of the solution.

#include "solver/form1.h"
#include "solver/stepdisplay.h"

#include "runtime/controls.h"
#include "runtime/numerictext.h"
#include "runtime/program.h"

namespace solver {

using runtime::DoubleToText;

namespace {

// A number typed beyond the range of a double is the fault of the input, not of the result.
double LeadingNumber(const QString& text)
{
    try {
        return runtime::LeadingNumber(text);
    } catch (const runtime::Failure& failure) {
        if (failure.kind() == runtime::FailureKind::Overflow) throw runtime::Failure(runtime::FailureKind::OutOfRange);
        throw;
    }
}

}  // namespace

void Form1::Command1_Click()
{
    try {
        Solve();
    } catch (const runtime::Failure&) {
        // Nothing of an earlier equation stays on screen as if it answered this one.
        Get<runtime::TextBox>("Text9").clear();
        for (const char* name : {"Label8", "Label11", "Label14", "Label15"}) Get<runtime::Label>(name).clear();
        for (const char* name : kStepDisplay) Get(name).setVisible(false);
        throw;
    }
}

void Form1::Solve()
{
    auto& text3 = Get<runtime::TextBox>("Text3");
    auto& text8 = Get<runtime::TextBox>("Text8");
    auto& text9 = Get<runtime::TextBox>("Text9");
    auto& label8 = Get<runtime::Label>("Label8");
    auto& label11 = Get<runtime::Label>("Label11");

    for (const char* name : kStepDisplay) Get(name).setVisible(true);

    const double a = LeadingNumber(Get<runtime::TextBox>("Text1").text());
    const double c = LeadingNumber(Get<runtime::TextBox>("Text5").text());
    text3.setText(DoubleToText(runtime::Subtract(a, c)));

    const double d = LeadingNumber(Get<runtime::TextBox>("Text7").text());
    const double b = LeadingNumber(Get<runtime::TextBox>("Text4").text());
    text8.setText(DoubleToText(runtime::Subtract(d, b)));

    // The division takes the differences as they were written, not as they were computed.
    const double p = LeadingNumber(text8.text());
    const double q = LeadingNumber(text3.text());
    const bool solvable = q != 0.0;
    if (solvable) {
        text9.setText(DoubleToText(runtime::Divide(p, q)));
        // A result wider than its box shows its sign and leading digits.
        text9.setCursorPosition(0);
    } else {
        text9.clear();
    }

    label8.setText(text3.text());
    label11.setText(text8.text());
    Get<runtime::Label>("Label14").setText(label11.text());
    Get<runtime::Label>("Label15").setText(label8.text());

    if (!solvable) {
        // No fraction to draw: the first row alone shows the equation 0 س = d − b.
        for (const char* name : kSecondRow) Get(name).setVisible(false);
        runtime::ShowMessage(p == 0.0 ? QStringLiteral("كل عدد حل لهذه المعادلة")
                                      : QStringLiteral("لا يوجد حل لهذه المعادلة"));
    }
}

}  // namespace solver
