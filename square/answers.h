#pragma once

// The result handler: one answer about a square from the ticked required and given boxes.

namespace runtime {
class Form;
}

namespace square {

// The Click of Command1 on the square window. Writes the answer into Text5, or nothing when no
// required box or none of its usable givens is ticked. A failing step (the root of a negative
// area, an answer beyond a double) leaves Text5 as it was.
void Command1_Click(const runtime::Form& form);

}  // namespace square
