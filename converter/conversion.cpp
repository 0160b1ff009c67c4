#include "converter/conversion.h"

#include "converter/catalogue.h"

#include "runtime/numerictext.h"

namespace converter {

Conversion Convert(const QString& amount, const QString& divisor, const QString& sourceUnit, const QString& targetUnit)
{
    Conversion conversion;
    try {
        double sourceFactor = 0;
        double targetFactor = 0;
        // A name that matches no unit leaves its factor at 0.
        if (const auto factor = UnitFactor(sourceUnit)) sourceFactor = *factor;
        if (const auto factor = UnitFactor(targetUnit)) targetFactor = *factor;

        const double first = runtime::Multiply(runtime::TextToDouble(amount), sourceFactor);
        const double second = runtime::Multiply(runtime::TextToDouble(divisor), targetFactor);
        const double quotient = runtime::Divide(first, second);
        conversion.result = runtime::DoubleToText(quotient);
        conversion.outcome = Conversion::Outcome::StoppedAfterResult;

        // The whole-number test reads the rendered text, so a quotient a hair off a whole number
        // shows as that number.
        try {
            const qint32 whole = runtime::TextToLong(conversion.result);
            const double difference = runtime::Subtract(runtime::TextToDouble(conversion.result), whole);
            if (difference != 0)
                conversion.result = runtime::FormatWithPattern(conversion.result, QStringLiteral("0.#####"));
        } catch (const runtime::Failure& failure) {
            // Beyond 32 bits the rendered text has at most five decimals already: it stays as it
            // is, and still gets its unit's name, lest it stand under an earlier press's unit.
            if (failure.kind() != runtime::FailureKind::OutOfRange) throw;
        }

        conversion.caption = targetUnit;
        conversion.outcome = Conversion::Outcome::Complete;
    } catch (const runtime::Failure&) {
    }
    return conversion;
}

}  // namespace converter
