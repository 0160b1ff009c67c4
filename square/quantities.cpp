#include "square/quantities.h"

#include "runtime/form.h"
#include "runtime/numerictext.h"

namespace square {

namespace {

using runtime::Divide;
using runtime::Multiply;
using runtime::Power;

// The root is always the power 0.5 and the square the power 2, so that a negative area and an
// overflow fail the way the runtime reports them.
double SideFromPerimeter(double x) { return Divide(x, 4.0); }
double SideFromArea(double x) { return Power(x, 0.5); }
double PerimeterFromSide(double x) { return Multiply(x, 4.0); }
double PerimeterFromArea(double x) { return Multiply(Power(x, 0.5), 4.0); }
double AreaFromSide(double x) { return Power(x, 2.0); }
double AreaFromPerimeter(double x) { return Power(Divide(x, 4.0), 2.0); }

struct Given {
    const char* box;
    const char* input;
    double (*answer)(double);
};

struct Required {
    const char* box;
    Given givens[2];  // in the order they are tried; the required quantity's own given is not among them
};

const Required kRequired[] = {
    {"Check5", {{"Check3", "Text3", SideFromPerimeter}, {"Check4", "Text4", SideFromArea}}},
    {"Check6", {{"Check1", "Text1", PerimeterFromSide}, {"Check4", "Text4", PerimeterFromArea}}},
    {"Check7", {{"Check1", "Text1", AreaFromSide}, {"Check3", "Text3", AreaFromPerimeter}}},
};

bool Ticked(const runtime::Form& form, const char* box) { return form.Get<runtime::CheckBox>(box).Value() == 1; }

}  // namespace

void Command1_Click(const runtime::Form& form)
{
    for (const Required& required : kRequired) {
        if (!Ticked(form, required.box)) continue;
        for (const Given& given : required.givens) {
            if (!Ticked(form, given.box)) continue;
            const double x = runtime::LeadingNumber(form.Get<runtime::TextBox>(given.input).text());
            const double answer = given.answer(x);
            form.Get<runtime::TextBox>("Text5").SetText(runtime::DoubleToText(answer));
            return;
        }
        return;  // only the first ticked required box is answered
    }
}

}  // namespace square
