// The forms library's standard controls, made known to the form reader.
//
// Implements: RegisterStandardControls for TStatusBar, TTabbedNotebook, TTabPage and
// TMemo, so a form resource can name them without a published field (the unnamed
// notebook page has none).
// Leaves out: every other standard control.
#pragma once

namespace Vcl {

// Registers the standard controls by class name; calling it again does nothing.
void RegisterStandardControls();

}  // namespace Vcl
