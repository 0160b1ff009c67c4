#include "solver/solving.h"

#include "runtime/numerictext.h"

namespace solver {

using runtime::DoubleToText;
using runtime::LeadingNumber;

Solution Solve(const QString& aText, const QString& bText, const QString& cText, const QString& dText)
{
    Solution solution;
    try {
        // A typed number beyond the range of a double is the input's fault, not a result too large.
        const double a = runtime::LeadingInput(aText);
        const double c = runtime::LeadingInput(cText);
        solution.aMinusC = DoubleToText(runtime::Subtract(a, c));

        const double d = runtime::LeadingInput(dText);
        const double b = runtime::LeadingInput(bText);
        solution.dMinusB = DoubleToText(runtime::Subtract(d, b));

        // The division takes the differences as they were written, not as they were computed.
        const double p = LeadingNumber(solution.dMinusB);
        const double q = LeadingNumber(solution.aMinusC);
        const bool solvable = q != 0.0;
        if (solvable) solution.x = DoubleToText(runtime::Divide(p, q));

        if (solvable) {
            solution.outcome = Solution::Outcome::Solved;
            solution.steps = Solution::Steps::BothRows;
        } else {
            // No fraction to draw: the first row alone shows the equation 0 س = d − b.
            solution.outcome = Solution::Outcome::NoSingleSolution;
            solution.steps = Solution::Steps::FirstRowOnly;
            solution.message =
                p == 0.0 ? QStringLiteral("كل عدد حل لهذه المعادلة") : QStringLiteral("لا يوجد حل لهذه المعادلة");
        }
    } catch (const runtime::Failure& failure) {
        // Nothing of an earlier equation may stay on view beside the report.
        solution.outcome = Solution::Outcome::Failed;
        solution.failure = failure.kind();
        solution.steps = Solution::Steps::Hidden;
    }
    return solution;
}

}  // namespace solver
