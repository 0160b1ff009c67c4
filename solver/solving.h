#pragma once

// Solving a س + b = c س + d in the two steps the window shows: (a − c) س = d − b, then
// س = (d − b) / (a − c). From the four texts as typed to every text the window writes.

#include "runtime/failure.h"

#include <QString>

namespace solver {

struct Solution {
    enum class Outcome {
        Solved,
        NoSingleSolution,  // a − c = 0: no single x, or every number
        Failed,            // a number or a step beyond the range of a double
    };
    enum class Steps { Hidden, FirstRowOnly, BothRows };

    Outcome outcome = Outcome::Failed;
    // The work boxes: what this press computed before it stopped, empty where it did not get.
    QString aMinusC;
    QString dMinusB;
    // The step display, which shows the two differences: the first row "(a − c) س = d − b",
    // then the fraction "(d − b) / (a − c)".
    Steps steps = Steps::Hidden;
    QString x;                                                      // the result box
    QString message;                                                // NoSingleSolution: which case it is
    runtime::FailureKind failure = runtime::FailureKind::Overflow;  // Failed: what failed
};

// The coefficients are read as far as they are numbers: what follows a number is ignored, and a
// text without one counts as 0. Never throws: a failing step is in the outcome, beside what was
// computed before it, for the window to write and then to report.
Solution Solve(const QString& a, const QString& b, const QString& c, const QString& d);

}  // namespace solver
