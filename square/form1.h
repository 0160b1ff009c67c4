#pragma once

// The square window: the given and required check boxes, the input boxes of the givens, the
// formula captions and the answer box.

#include "runtime/form.h"

namespace square {

class Form1 : public runtime::Form {
public:
    explicit Form1(QWidget* parent = nullptr);

    // The message when a quantity is required before any usable given is ticked.
    static QString MissingGivensMessage();

private:
    struct RequiredBox;

    void Given_Click(const char* box, const char* input);
    void Required_Click(const RequiredBox& required);
};

}  // namespace square
