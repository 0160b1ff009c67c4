#pragma once

// The square window: the given and required check boxes, the input boxes of the givens, the
// formula captions and the answer box.

#include "square/answers.h"

#include "runtime/form.h"

#include <memory>
#include <vector>

namespace square {

class Form1 : public runtime::Form {
public:
    explicit Form1(QWidget* parent = nullptr);

    // The message when a quantity is required before any usable given is ticked.
    static QString MissingGivensMessage();

private:
    void Given_Click(Quantity given);
    void Required_Click(Quantity required);
    void Command1_Click();  // the answer

    // Stacks the formula captions as the layout does, with onTop, unless null, above the rest.
    void StackFormulas(const char* onTop);
    PerQuantity<bool> TickedGivens() const;
    PerQuantity<bool> TickedRequired() const;
};

// Every window of the program, its start window first, built and not shown, for the tools that
// look at all of them.
std::vector<std::unique_ptr<runtime::Form>> Windows();

}  // namespace square
