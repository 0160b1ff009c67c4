#pragma once

// The controls of a window: standard Qt widgets, with the few semantics the programs rely on
// that Qt does not have by itself.

#include "runtime/buttons.h"
#include "runtime/label.h"
#include "runtime/shapes.h"
#include "runtime/textbox.h"
