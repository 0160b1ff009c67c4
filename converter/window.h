#pragma once

// Varnok's only window: a category, a source and a target unit chosen from lists, the amount
// and the divisor typed, and the result under its unit's name.

#include "converter/catalogue.h"

#include "runtime/form.h"

#include <memory>
#include <vector>

namespace converter {

// Each category's controls: the option button that chooses it and its pair of lists.
struct CategoryControls {
    const Category& category;
    const char* option;
    const char* sourceList;  // on the right
    const char* targetList;  // on the left
};

inline constexpr CategoryControls kCategoryControls[] = {
    {kLengths, "Option1", "List1", "List2"},
    {kAreas, "Option4", "List3", "List4"},
    {kWeights, "Option3", "List7", "List8"},
    {kVolumes, "Option2", "List5", "List6"},
};

class Form1 : public runtime::Form {
public:
    Form1();

private:
    void Form_Load();

    void Option1_Click();  // lengths
    void Option2_Click();  // volume and capacity
    void Option3_Click();  // weights
    void Option4_Click();  // areas

    void List1_Click();
    void List2_Click();
    void List3_Click();
    void List4_Click();
    void List5_Click();
    void List6_Click();
    void List7_Click();
    void List8_Click();

    void Command1_Click();  // convert
    void Command3_Click();  // exit

    void SwitchCategory(const char* option);
    void ChooseUnit(const char* list, const char* field);
};

// Every window of the program, its start window first, built and not shown, for the tools that
// look at all of them.
std::vector<std::unique_ptr<runtime::Form>> Windows();

}  // namespace converter
