// The application object on Windows: the common controls, the system's message loop,
// and its message box.
#include "TApplication.h"

#include <windows.h>

// commctrl.h needs windows.h before it.
#include <commctrl.h>
#include <objbase.h>

#include "AccessibleName.h"
#include "TForm.h"
#include "Win32Windows.h"

namespace Vcl {

void TApplication::InitializeSystem() {
  // Libraries loaded from now on (and the libraries they need) come from the system
  // folder only: never from the program's folder, the current folder or the path.
  Native::RestrictLibrarySearch();
  // The status bar, the tab control and the memo are the system's common controls.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  // The thread is a single-threaded COM apartment, as a window thread should be: the
  // objects screen readers ask the windows for (WM_GETOBJECT) are marshalled to them
  // through COM, and called on this thread only. A thread already in the multi-threaded
  // apartment (RPC_E_CHANGED_MODE: something in the process joined it first) would have
  // them called from any thread, which they are not made for: screen readers then read
  // the system's own objects, without our names.
  Native::SetNamedObjectsAllowed(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
}

void TApplication::RunMessageLoop() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void TApplication::Terminate() { PostQuitMessage(0); }

void TApplication::ShowErrorBox(HWND owner, const String& message) {
  MessageBoxW(owner, Native::Wide(message).c_str(), Native::Wide(Title).c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace Vcl
