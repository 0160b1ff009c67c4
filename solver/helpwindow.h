#pragma once

// The help window: six worked examples of how equations of other shapes go into the four boxes.

#include "runtime/form.h"

namespace solver {

class Form1;

class Form2 : public runtime::Form {
public:
    explicit Form2(Form1& solver);

private:
    void Command1_Click();  // return

    Form1& solver_;
};

}  // namespace solver
