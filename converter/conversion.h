#pragma once

// The conversion procedure: amount × source factor ÷ (divisor × target factor), from the texts
// the convert button reads to the texts it writes. No window is involved.

#include <QString>

namespace converter {

struct Conversion {
    enum class Outcome {
        Complete,             // the result, under the target unit's name
        StoppedAfterResult,   // the result as first rendered, and no caption
        StoppedBeforeOutput,  // nothing to write
    };
    Outcome outcome = Outcome::StoppedBeforeOutput;
    QString result;   // written unless stopped before any output
    QString caption;  // written only when complete
};

// Every failure ends the procedure; none is reported. Never throws: the outcome says how far it
// got. A unit name that matches no unit counts as a factor of 0.
Conversion Convert(const QString& amount, const QString& divisor, const QString& sourceUnit, const QString& targetUnit);

}  // namespace converter
