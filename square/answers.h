#pragma once

// The answers about a square: which required quantity is answered from which given, by which
// relation, and in which order each required quantity falls back on its givens. No window is
// involved; the window maps each quantity to its boxes and each pair to its formula caption.

#include "runtime/failure.h"

#include <QString>
#include <array>
#include <optional>

namespace square {

// In the order the result button looks at the required boxes.
enum class Quantity { Side, Perimeter, Area };
inline constexpr Quantity kQuantities[] = {Quantity::Side, Quantity::Perimeter, Quantity::Area};

// Something per quantity, indexed by Quantity: which boxes are ticked, what the inputs hold.
template <class T>
using PerQuantity = std::array<T, 3>;

template <class T>
const T& Of(const PerQuantity<T>& values, Quantity quantity)
{
    return values[size_t(quantity)];
}

enum class Order { Answer, Caption };

// The first of the required quantity's usable givens that is ticked, in the order given; none
// when neither is.
std::optional<Quantity> FirstTickedGiven(Quantity required, const PerQuantity<bool>& givens, Order order);

// An answer, and the pair of quantities whose formula gives it.
struct Answer {
    Quantity required;
    Quantity given;
    QString text;
};

// What the result button gets: the answer, if any, and what stopped it, if anything.
struct AnswerOutcome {
    std::optional<Answer> answer;                 // none: no pair to answer, or a failing step
    std::optional<runtime::FailureKind> failure;  // a given typed beyond a double, the root of a
                                                  // negative area, an answer beyond a double
};

// The answer to the first ticked required quantity from the first of its ticked usable givens,
// read from that given's input; none when there is no such pair. Never throws.
AnswerOutcome AnswerText(const PerQuantity<bool>& required, const PerQuantity<bool>& givens,
                         const PerQuantity<QString>& inputs);

}  // namespace square
