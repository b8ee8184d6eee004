// Status bars: the strip along the bottom of a form.
//
// Implements: a status bar with a size grip as the control's window (Qt's on Linux,
// the system's common control on Windows), aligned to
// the bottom by default, 19 pixels high at 96 DPI, and an empty Panels list in the
// form resource (`Panels = <>`).
// Leaves out: panels, simple text and owner drawing; the program writes nothing to
// its status bar, so a form resource with panels raises EReadError.
#pragma once

#include "TWinControl.h"

namespace Vcl {

class TStatusBar : public TWinControl {
 public:
  VCL_CLASS_NAME(TStatusBar)

  // A bottom-aligned status bar 19 pixels high (96 DPI; the form scales it).
  explicit TStatusBar(TComponent* AOwner);

  void ReadProperty(const String& name, const TDfmValue& value, TReader& reader) override;

 protected:
  // The system's side (vcl/qt/TStatusBar.cpp, vcl/win32/TStatusBar.cpp): the status
  // bar control that is the window.
  HWND CreateWindowHandle(HWND parentWindow) override;
};

}  // namespace Vcl
