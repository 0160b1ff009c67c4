#pragma once

// Varnok's only window: a category, a source and a target unit chosen from lists, the amount
// and the divisor typed, and the result under its unit's name.

#include "converter/catalogue.h"

#include "runtime/form.h"

#include <memory>
#include <vector>

namespace converter {

// The option button of each category, and its pair of unit lists.
inline constexpr const char* kLengthsOption = "Option1";
inline constexpr const char* kVolumesOption = "Option2";
inline constexpr const char* kWeightsOption = "Option3";
inline constexpr const char* kAreasOption = "Option4";
inline constexpr const char* kLengthsFrom = "List1";
inline constexpr const char* kLengthsTo = "List2";
inline constexpr const char* kAreasFrom = "List3";
inline constexpr const char* kAreasTo = "List4";
inline constexpr const char* kVolumesFrom = "List5";
inline constexpr const char* kVolumesTo = "List6";
inline constexpr const char* kWeightsFrom = "List7";
inline constexpr const char* kWeightsTo = "List8";

// Each category's controls: the option button that chooses it and its pair of lists.
struct CategoryControls {
    const Category& category;
    const char* option;
    const char* sourceList;  // on the right
    const char* targetList;  // on the left
};

inline constexpr CategoryControls kCategoryControls[] = {
    {kLengths, kLengthsOption, kLengthsFrom, kLengthsTo},
    {kAreas, kAreasOption, kAreasFrom, kAreasTo},
    {kWeights, kWeightsOption, kWeightsFrom, kWeightsTo},
    {kVolumes, kVolumesOption, kVolumesFrom, kVolumesTo},
};

class Form1 : public runtime::Form {
public:
    Form1();

private:
    void Form_Load();

    void Command1_Click();  // convert
    void Command3_Click();  // exit

    // The option button's and the lists' clicks, for every category alike.
    void SwitchCategory(const CategoryControls& chosen);
    void ChooseUnit(const char* list, const char* field);
};

// Every window of the program, its start window first, built and not shown, for the tools that
// look at all of them.
std::vector<std::unique_ptr<runtime::Form>> Windows();

}  // namespace converter
