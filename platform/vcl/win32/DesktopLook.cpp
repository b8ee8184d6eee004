// How the library's windows follow the desktop's look on Windows: the program's icon
// at the window's density, the tab control's visual style behind its pages, and the
// user's colours and visual style changing while the program runs.
#include <windows.h>

// commctrl.h and uxtheme.h need windows.h before them.
#include <commctrl.h>
#include <uxtheme.h>

#include <map>
#include <type_traits>

#include "Win32Windows.h"

namespace Native {

namespace {

// The visual-style calls the library makes, from the system folder's uxtheme.dll when
// first asked for; all null where it is missing.
struct TThemeCalls {
  BOOL(WINAPI* isAppThemed)() = nullptr;
  HTHEME(WINAPI* getWindowTheme)(HWND) = nullptr;
  HRESULT(WINAPI* drawThemeParentBackground)(HWND, HDC, const RECT*) = nullptr;
};

const TThemeCalls& ThemeCalls() {
  static const TThemeCalls calls = [] {
    TThemeCalls found;
    const auto get = [](auto& call, const char* name) {
      call = SystemFunction<std::remove_reference_t<decltype(call)>>(L"uxtheme.dll", name);
    };
    get(found.isAppThemed, "IsAppThemed");
    get(found.getWindowTheme, "GetWindowTheme");
    get(found.drawThemeParentBackground, "DrawThemeParentBackground");
    if (!found.isAppThemed || !found.getWindowTheme || !found.drawThemeParentBackground) return TThemeCalls{};
    return found;
  }();
  return calls;
}

// The window's pixels per inch: its monitor's on systems that know one per monitor
// (Windows 10 1607 and later), else the system's.
UINT DpiOf(HWND window) {
  using TGetDpiForWindow = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = SystemFunction<TGetDpiForWindow>(L"user32.dll", "GetDpiForWindow");
  if (getDpiForWindow && window) {
    if (const UINT dpi = getDpiForWindow(window)) return dpi;
  }
  return static_cast<UINT>(SystemPixelsPerInch());
}

// A system metric at `dpi`.
int MetricAt(int metric, UINT dpi) {
  using TGetSystemMetricsForDpi = int(WINAPI*)(int, UINT);
  static const auto forDpi = SystemFunction<TGetSystemMetricsForDpi>(L"user32.dll", "GetSystemMetricsForDpi");
  if (forDpi) return forDpi(metric, dpi);
  return MulDiv(GetSystemMetrics(metric), static_cast<int>(dpi), SystemPixelsPerInch());
}

BOOL CALLBACK PassColourChange(HWND child, LPARAM) {
  SendMessageW(child, WM_SYSCOLORCHANGE, 0, 0);
  return TRUE;
}

}  // namespace

HICON ProgramIcon(int size) {
  // A handful of sizes at most in a run; each icon stays until the process ends.
  static std::map<int, HICON> icons;
  if (const auto found = icons.find(size); found != icons.end()) return found->second;
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  HICON icon = nullptr;
  // The common controls' loader takes the icon's own image of that size, or scales a
  // larger one down, never a smaller one up. Version 6 has it (the program's manifest
  // asks for it); without it the system's loader picks the nearest image.
  using TLoadIconWithScaleDown = HRESULT(WINAPI*)(HINSTANCE, PCWSTR, int, int, HICON*);
  if (HMODULE controls = GetModuleHandleW(L"comctl32.dll")) {
    const auto load = reinterpret_cast<TLoadIconWithScaleDown>(
        reinterpret_cast<void*>(GetProcAddress(controls, "LoadIconWithScaleDown")));
    if (load && FAILED(load(instance, L"MAINICON", size, size, &icon))) icon = nullptr;
  }
  if (!icon) icon = static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
  icons[size] = icon;
  return icon;
}

void SetProgramIcons(HWND window) {
  const UINT dpi = DpiOf(window);
  // The title bar takes the small icon; Alt+Tab and the taskbar (at large sizes) the big one.
  if (HICON big = ProgramIcon(MetricAt(SM_CXICON, dpi)))
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  if (HICON small = ProgramIcon(MetricAt(SM_CXSMICON, dpi)))
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

void FollowDesktopLook(HWND window, UINT msg) {
  if (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) return;
  switch (msg) {
    case WM_SYSCOLORCHANGE:
      // The common controls keep colours of their own and hear of the change only
      // from their top-level window (the library's windows read theirs when painting,
      // and pass the message on to the default processing, which does nothing with it).
      EnumChildWindows(window, PassColourChange, 0);
      break;
    case WM_THEMECHANGED:
      // A page shows the tab control's pane, which the new style draws its own way.
      break;
    case WM_DPICHANGED:
      SetProgramIcons(window);
      return;
    default:
      return;
  }
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

bool DrawThemedTabPane(HWND window, HDC dc) {
  const TThemeCalls& theme = ThemeCalls();
  if (!theme.isAppThemed || !theme.isAppThemed()) return false;
  HWND parent = GetParent(window);
  wchar_t className[32] = {};
  if (!parent || !GetClassNameW(parent, className, 32) || lstrcmpiW(className, WC_TABCONTROLW) != 0) return false;
  if (!theme.getWindowTheme(parent)) return false;  // the control draws the classic way
  RECT client{};
  GetClientRect(window, &client);
  return SUCCEEDED(theme.drawThemeParentBackground(window, dc, &client));
}

}  // namespace Native
