#include "TStatusBar.h"

#include <windows.h>
#include <commctrl.h>

#include "NativeWindow.h"
#include "TReader.h"

namespace Vcl {

TStatusBar::TStatusBar(TComponent* AOwner) : TWinControl(AOwner) {
  FAlign = alBottom;
  FWidth = 185;
  FHeight = 19;
}

HWND TStatusBar::CreateWindowHandle(HWND parentWindow) {
  // The library places the bar itself (alBottom), so the control must not move or size
  // itself to its parent's edge.
  return Native::CreateControlWindow(STATUSCLASSNAMEW, SBARS_SIZEGRIP | CCS_NOPARENTALIGN | CCS_NORESIZE, 0,
                                     parentWindow, [this](TMessage& m) { WndProc(m); });
}

void TStatusBar::ReadProperty(const String& name, const TDfmValue& value, TReader& reader) {
  if (name == "Panels") {
    if (!reader.AsItems(value).empty()) reader.Error("Status bar panels are not supported");
  } else {
    TWinControl::ReadProperty(name, value, reader);
  }
}

}  // namespace Vcl
