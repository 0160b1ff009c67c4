// The result button: solves a س + b = c س + d and shows the two steps of the solution.

#include "solver/form1.h"
#include "solver/stepdisplay.h"

#include "runtime/controls.h"
#include "runtime/numerictext.h"
#include "runtime/program.h"

namespace solver {

using runtime::DoubleToText;
using runtime::LeadingNumber;

void Form1::Command1_Click()
{
    auto& text3 = Get<runtime::TextBox>("Text3");
    auto& text8 = Get<runtime::TextBox>("Text8");
    auto& text9 = Get<runtime::TextBox>("Text9");
    auto& label8 = Get<runtime::Label>("Label8");
    auto& label11 = Get<runtime::Label>("Label11");

    for (const char* name : kStepDisplay) Get(name).setVisible(true);

    const double a = LeadingNumber(Get<runtime::TextBox>("Text1").text());
    const double c = LeadingNumber(Get<runtime::TextBox>("Text5").text());
    text3.SetText(DoubleToText(runtime::Subtract(a, c)));

    const double d = LeadingNumber(Get<runtime::TextBox>("Text7").text());
    const double b = LeadingNumber(Get<runtime::TextBox>("Text4").text());
    text8.SetText(DoubleToText(runtime::Subtract(d, b)));

    // The division takes the differences as they were written, not as they were computed.
    const double p = LeadingNumber(text8.text());
    const double q = LeadingNumber(text3.text());
    const bool solvable = q != 0.0;
    if (solvable) {
        text9.SetText(DoubleToText(runtime::Divide(p, q)));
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
