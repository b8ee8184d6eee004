// Where a top-level window is kept so that the user can still reach its caption: the
// one rule both backends apply in PlaceWindow (NativeWindow.h).
//
// Implements: the move of a window's rectangle onto its screen's work area along each
// side where the window is larger than that work area; and the place of a new window,
// all of it on the work area.
// Leaves out: finding the work area (each backend asks its system for the screen's) and
// moving the window itself.
#pragma once

#include "Windows.h"

namespace Native {

// `outer` (device pixels of the desktop) moved, along each side where it is larger than
// `work`, so that its top-left corner is on `work`; along a side where it fits, even
// partly off the work area, it stays where it is. The size never changes.
RECT KeptOnWorkArea(const RECT& outer, const RECT& work);

// `outer` made no larger than `work` along each side and then moved, where it reaches
// past it, wholly onto it: where a window first opens.
RECT FittedOnWorkArea(const RECT& outer, const RECT& work);

}  // namespace Native
