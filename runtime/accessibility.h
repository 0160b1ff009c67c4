#pragma once

namespace runtime {

// Screen readers toggle check boxes and option buttons through an action call. Qt would run
// the control's handler inside that call, and a handler that opens a message box would then
// hold the screen reader's reply back until the box is closed. The runtime's own interfaces
// run the toggle just after the call returns, as a click would. Idempotent.
void InstallAccessibility();

}  // namespace runtime
