#include "square/answers.h"

#include "runtime/numerictext.h"

#include <stdexcept>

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

// The required quantity from one given x.
struct Relation {
    Quantity given;
    double (*answer)(double x);
    // The formula caption's order differs from the answer's for the side: the caption prefers
    // the area, the answer the perimeter. 0: the caption looks at this given first.
    int captionRank;
};

struct Fallback {
    Quantity required;
    // Its two usable givens, in the order the answer looks at them; its own given is never one.
    Relation relations[2];
};

// The one table of the answers, and of the order each required quantity falls back on its
// givens; the result button and the required boxes' captions both read it.
const Fallback kFallbacks[] = {
    {Quantity::Side, {{Quantity::Perimeter, SideFromPerimeter, 1}, {Quantity::Area, SideFromArea, 0}}},
    {Quantity::Perimeter, {{Quantity::Side, PerimeterFromSide, 0}, {Quantity::Area, PerimeterFromArea, 1}}},
    {Quantity::Area, {{Quantity::Side, AreaFromSide, 0}, {Quantity::Perimeter, AreaFromPerimeter, 1}}},
};

const Fallback& FallbackOf(Quantity required)
{
    for (const Fallback& fallback : kFallbacks)
        if (fallback.required == required) return fallback;
    throw std::logic_error("a quantity of the square without answers");
}

const Relation* FirstTicked(Quantity required, const PerQuantity<bool>& givens, Order order)
{
    const Fallback& fallback = FallbackOf(required);
    for (int rank = 0; rank < 2; ++rank) {
        for (const Relation& relation : fallback.relations) {
            const int place = order == Order::Answer ? int(&relation - fallback.relations) : relation.captionRank;
            if (place == rank && Of(givens, relation.given)) return &relation;
        }
    }
    return nullptr;
}

}  // namespace

std::optional<Quantity> FirstTickedGiven(Quantity required, const PerQuantity<bool>& givens, Order order)
{
    if (const Relation* relation = FirstTicked(required, givens, order)) return relation->given;
    return std::nullopt;
}

AnswerOutcome AnswerText(const PerQuantity<bool>& required, const PerQuantity<bool>& givens,
                         const PerQuantity<QString>& inputs)
{
    for (const Quantity quantity : kQuantities) {
        if (!Of(required, quantity)) continue;
        // Only the first ticked required quantity is answered, or none.
        const Relation* relation = FirstTicked(quantity, givens, Order::Answer);
        if (!relation) return {};
        try {
            const double x = runtime::LeadingInput(Of(inputs, relation->given));
            return {Answer{quantity, relation->given, runtime::DoubleToText(relation->answer(x))}, std::nullopt};
        } catch (const runtime::Failure& failure) {
            return {std::nullopt, failure.kind()};
        }
    }
    return {};
}

}  // namespace square
