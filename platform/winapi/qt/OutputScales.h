// Inside the Linux backend only: the scale of each Wayland output as the compositor
// announces it, heard on the program's own connection.
//
// Implements: a call whenever an output's scale changes while the program runs.
// Qt 6.4 keeps the scale of its screens up to date but tells no one of a change that
// comes alone: where the compositor keeps the output's size as it changes its scale
// (mutter's default layout), no signal of the screen's fires.
// Leaves out: outputs' other properties (Qt's screens give them), X11.
#pragma once

#include <functional>

namespace Native {

// From now on, calls `changed` from the event loop whenever a Wayland output announces
// a scale other than the one it announced before. Nothing on other platforms. Needs
// Qt's application object; once only.
void WatchOutputScales(std::function<void()> changed);

}  // namespace Native
