// Forms on Windows: the window size a form asks for at a new density.
#include "TForm.h"

#include "Win32Windows.h"

namespace Vcl {

namespace {

// Before a per-monitor aware window moves to a monitor of another density, Windows 10
// asks it the window size it wants there (WParam the new density, LParam the size the
// system would give it, to be changed in place); unanswered, it scales the whole
// window rectangle, frame and all, which gives the client area other sizes than the
// form's own rule. The system's headers name it only for newer targets.
constexpr UINT kGetDpiScaledSize = 0x02E4;  // WM_GETDPISCALEDSIZE

}  // namespace

bool TForm::WMDensityMessage(TMessage& Message) {
  if (Message.Msg != kGetDpiScaledSize || !FHandle || !Message.LParam) return false;
  const int ppi = static_cast<int>(LOWORD(Message.WParam));
  if (ppi <= 0) return false;
  int width = 0, height = 0;
  ScaledClientSize(ppi, &width, &height);
  *reinterpret_cast<SIZE*>(Message.LParam) = Native::WindowSizeAt(FHandle, width, height, ppi);
  Message.Result = TRUE;
  return true;
}

}  // namespace Vcl
