#pragma once

// The solver window: the equation row a س + b = c س + d, the two steps of the solution and
// the result box.

#include "runtime/form.h"

#include <memory>
#include <vector>

namespace solver {

class Form2;

class Form1 : public runtime::Form {
public:
    Form1();
    ~Form1() override;

    // The help window, once the help button has created it; it then stays loaded.
    Form2* HelpWindow() const { return help_.get(); }

private:
    void Command1_Click();  // result
    void Command2_Click();  // exit
    void Command3_Click();  // help
    void Command4_Click();  // reset
    void LayOutSteps();

    std::unique_ptr<Form2> help_;
};

// Every window of the program, its start window first, built and not shown, for the tools that
// look at all of them.
std::vector<std::unique_ptr<runtime::Form>> Windows();

}  // namespace solver
