#include "TStatusBar.h"

#include <windows.h>

// commctrl.h needs windows.h before it.
#include <commctrl.h>

#include "Win32Windows.h"

namespace Vcl {

HWND TStatusBar::CreateWindowHandle(HWND parentWindow) {
  // The library places the bar itself (alBottom), so the control must not move or size
  // itself to its parent's edge.
  return Native::CreateControlWindow(STATUSCLASSNAMEW, SBARS_SIZEGRIP | CCS_NOPARENTALIGN | CCS_NORESIZE, 0,
                                     parentWindow, [this](TMessage& m) { WndProc(m); });
}

}  // namespace Vcl
