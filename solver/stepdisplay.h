#pragma once

// The controls of the solver window's step display, in the order they are shown and hidden.

namespace solver {

inline constexpr const char* kStepDisplay[] = {"Label8", "Label13", "Label11", "Label14", "Label15",
                                               "Label9", "Label10", "Label12", "Line1"};

// The second row: "س", "=" and the fraction with its bar.
inline constexpr const char* kSecondRow[] = {"Label12", "Label13", "Label14", "Label15", "Line1"};

}  // namespace solver
