// Windowed controls that paint their own look.
//
// Implements: Paint, called during WM_PAINT for the part of the window still to be
// painted, with the painter of the paint session (Canvas-like drawing is internal to
// the stand-in). A window painted by its GPU surface has no such painter: its look is
// whatever its owner draws on the surface.
// Leaves out: TCanvas; the program never draws with it.
#pragma once

#include "TWinControl.h"

namespace Vcl {

class TCustomControl : public TWinControl {
 public:
  VCL_CLASS_NAME(TCustomControl)
  using TWinControl::TWinControl;

 protected:
  // Paints the control's look; called only when there is something to paint.
  virtual void Paint() {}
  void PaintWindow(const RECT& area) override;
};

}  // namespace Vcl
