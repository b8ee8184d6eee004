// Another program's window for the keyboard test: shows a window of its own and brings
// it to the front, taking the activation from the window whose handle is the argument,
// then gives the activation back to that window, as a user's Alt+Tab away and back
// does, and ends. Exit code 0 when both moves were made.
#include <windows.h>

#include <cstdlib>

namespace {

void Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

bool WaitForeground(HWND window) {
  for (int i = 0; i < 600 && GetForegroundWindow() != window; ++i) {
    Pump();
    Sleep(10);
  }
  return GetForegroundWindow() == window;
}

// Gives the activation to `window` and waits until it has stayed there for 30 reads in
// a row, a few seconds at most. Under Wine the X server's focus events for the
// earlier change come later than the activation and may take it away again on a busy
// machine; the activation is then given back, as a user's second Alt+Tab would.
bool GiveForeground(HWND window) {
  int steady = 0;
  for (int i = 0; i < 600 && steady < 30; ++i) {
    if (GetForegroundWindow() != window) {
      steady = 0;
      SetForegroundWindow(window);
    } else {
      ++steady;
    }
    Pump();
    Sleep(10);
  }
  return steady >= 30;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const auto back = reinterpret_cast<HWND>(static_cast<INT_PTR>(std::strtoll(argv[1], nullptr, 10)));
  const HWND own = CreateWindowExW(0, L"STATIC", L"another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60, 300, 200,
                                   nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!own) return 3;
  SetForegroundWindow(own);
  if (!WaitForeground(own)) return 4;
  if (!GiveForeground(back)) return 5;
  DestroyWindow(own);
  // The window that had the activation before is gone: the activation stays where it was
  // given, or is given back there.
  return GiveForeground(back) ? 0 : 6;
}
