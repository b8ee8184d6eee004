// Another program's window for the keyboard test: shows a window of its own and brings
// it to the front, taking the activation from the window whose handle is the argument,
// then gives the activation back to that window, as a user's Alt+Tab away and back
// does, and ends. Exit code 0 when both moves were made.
#include <windows.h>

#include <cstdlib>

namespace {

bool WaitForeground(HWND window) {
  for (int i = 0; i < 600 && GetForegroundWindow() != window; ++i) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    Sleep(10);
  }
  return GetForegroundWindow() == window;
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
  SetForegroundWindow(back);
  const bool returned = WaitForeground(back);
  DestroyWindow(own);
  return returned ? 0 : 5;
}
