// The convert button: amount × source factor ÷ (divisor × target factor), shown under the
// target unit's name.

#include "converter/catalogue.h"
#include "converter/form1.h"

#include "runtime/controls.h"
#include "runtime/numerictext.h"

namespace converter {

void Form1::Command1_Click()
{
    auto& text3 = Get<runtime::TextBox>("Text3");
    // Every failure ends the press silently and keeps what it wrote so far; none reaches the
    // runtime's report.
    try {
        double sourceFactor = 0;
        double targetFactor = 0;
        // A name that matches no unit leaves its factor at 0.
        if (const auto factor = UnitFactor(Get<runtime::TextBox>("Text4").text())) sourceFactor = *factor;
        if (const auto factor = UnitFactor(Get<runtime::TextBox>("Text5").text())) targetFactor = *factor;

        const QString amount = Get<runtime::TextBox>("Text1").text();
        const QString divisor = Get<runtime::TextBox>("Text2").text();
        const double first = runtime::Multiply(runtime::TextToDouble(amount), sourceFactor);
        const double second = runtime::Multiply(runtime::TextToDouble(divisor), targetFactor);
        const double quotient = runtime::Divide(first, second);
        text3.SetText(runtime::DoubleToText(quotient));

        // The whole-number test reads the rendered text, so a quotient a hair off a whole number
        // shows as that number.
        try {
            const qint32 whole = runtime::TextToLong(text3.text());
            const double difference = runtime::Subtract(runtime::TextToDouble(text3.text()), whole);
            if (difference != 0) text3.SetText(runtime::FormatWithPattern(text3.text(), QStringLiteral("0.#####")));
        } catch (const runtime::Failure& failure) {
            // Beyond 32 bits the rendered text has at most five decimals already: it stays as it
            // is, and still gets its unit's name, lest it stand under an earlier press's unit.
            if (failure.kind() != runtime::FailureKind::OutOfRange) throw;
        }

        Get<runtime::Label>("Label1").setText(Get<runtime::TextBox>("Text5").text());
    } catch (const runtime::Failure&) {
    }
}

}  // namespace converter
