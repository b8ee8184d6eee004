// Panels: plain windowed controls with a caption and a raised bevel.
//
// Implements: the panel's look (background colour, raised bevel, centred caption),
// mouse capture while any button is held, and a full repaint whenever the panel
// is moved or resized.
// Leaves out: bevel kinds and widths, border styles, caption alignment, docking sites.
#pragma once

#include "TCustomControl.h"

namespace Vcl {

class TCustomPanel : public TCustomControl {
 public:
  VCL_CLASS_NAME(TCustomPanel)

  explicit TCustomPanel(TComponent* AOwner);

  void WndProc(TMessage& Message) override;

 protected:
  // The system's side (vcl/qt/TCustomPanel.cpp, vcl/win32/TCustomPanel.cpp): the
  // panel's look.
  void Paint() override;
};

}  // namespace Vcl
