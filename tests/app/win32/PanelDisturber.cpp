// Disturbs Pryn.exe's picture panel from a process of its own, as other programs and
// the system do, out of step with the program's own painting:
//
//   PanelDisturber burst COUNT         invalidates the panel COUNT times, 1 to 7 ms apart
//   PanelDisturber colour RRGGBB       sets the system's button-face colour (the panel's
//                                      own look), which every window hears of; writes
//                                      the colour it had to standard error, RRGGBB
//
// Either way it then waits until the panel has nothing left to paint, so that what the
// screen shows afterwards is what the program leaves there. Exit code 0, 1 when there
// is no Pryn window, 2 on a bad command line.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

HWND FindPanel() {
  HWND form = FindWindowW(L"PrynWindow", L"Pryn Direct2D (zandr)");
  if (!form) return nullptr;
  // The panel is the form's child at the client area's top-left.
  HWND panel = ChildWindowFromPointEx(form, POINT{8, 8}, CWP_SKIPINVISIBLE);
  return panel != form ? panel : nullptr;
}

// Has the program paint whatever of the panel is invalid, until nothing is; the panel's
// window procedure runs on the program's thread, and this waits for it each time.
void WaitUntilPainted(HWND panel) {
  for (int i = 0; i < 1000 && GetUpdateRect(panel, nullptr, FALSE); ++i) UpdateWindow(panel);
  DWORD_PTR result = 0;
  SendMessageTimeoutW(panel, WM_NULL, 0, 0, SMTO_BLOCK, 10000, &result);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string command = argv[1];
  HWND panel = FindPanel();
  if (!panel) return 1;
  if (command == "burst") {
    const int count = std::atoi(argv[2]);
    for (int i = 0; i < count; ++i) {
      InvalidateRect(panel, nullptr, TRUE);
      Sleep(static_cast<DWORD>(1 + i % 7));
    }
  } else if (command == "colour") {
    const unsigned long rgb = std::strtoul(argv[2], nullptr, 16);
    const int element = COLOR_BTNFACE;
    const COLORREF before = GetSysColor(element);
    const COLORREF after = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    if (!SetSysColors(1, &element, &after)) return 1;
    std::fprintf(stderr, "%02X%02X%02X\n", GetRValue(before), GetGValue(before), GetBValue(before));
  } else {
    return 2;
  }
  WaitUntilPainted(panel);
  return 0;
}
