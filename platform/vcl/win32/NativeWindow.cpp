#include "Win32Windows.h"

// commctrl.h needs windows.h before it.
#include <commctrl.h>

#include <cmath>
#include <memory>
#include <utility>

#include "AccessibleAnnotation.h"
#include "AccessibleName.h"
#include "SysUtils.h"
#include "WorkArea.h"

namespace Native {

namespace {

constexpr wchar_t kWindowClass[] = L"PrynWindow";

// What the library keeps for each of its windows, in the window's GWLP_USERDATA.
struct TWindowRecord {
  TWindowProc proc;
  TNotifyProc notify;
  bool control = false;         // a common control, subclassed; else a window of our class
  HFONT font = nullptr;         // owned
  HDC paintDC = nullptr;        // open paint session
  int surfaces = 0;             // drawing surfaces bound to it; their frames are what it shows
  std::wstring accessibleName;  // a common control's name for screen readers
  bool annotated = false;       // the name is the system's annotation, not our client object's
  HWND keptFocus = nullptr;     // a top-level window's focused control while it is inactive
  bool moving = false;          // the user is moving or sizing the window
  bool reachPending = false;    // placed as suggested; to be kept reachable when the move ends
};

std::function<void(std::exception_ptr)>& ExceptionHandler() {
  static std::function<void(std::exception_ptr)> handler;
  return handler;
}

// The window whose message is being handed to its procedure on this thread.
thread_local HWND gDispatching = nullptr;

// The message SendMessageReachesDefault sent, and whether it reached the default processing.
struct TDefaultProbe {
  HWND window = nullptr;
  UINT msg = 0;
  bool reached = false;
};
thread_local TDefaultProbe gProbe;

// The library's window class, once registered.
ATOM gWindowClass = 0;

// A common control's subclass of ours, among those of anyone else, and the window
// property that holds its record.
constexpr UINT_PTR kSubclassId = 1;
constexpr wchar_t kRecordProperty[] = L"PrynWindowRecord";
LRESULT CALLBACK ControlProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR data);

// The record of a window this library made or subclassed; null for any other window,
// whose GWLP_USERDATA is its own business. Found by the window's class, or by our
// subclass of a common control, never by the window's procedure: another subclasser
// (an accessibility tool, an input method) may have put its own in front of ours.
TWindowRecord* RecordOf(HWND window) {
  if (!window || !IsWindow(window)) return nullptr;
  if (auto* control = static_cast<TWindowRecord*>(GetPropW(window, kRecordProperty))) return control;
  if (gWindowClass == 0 || GetClassLongPtrW(window, GCW_ATOM) != gWindowClass) return nullptr;
  return reinterpret_cast<TWindowRecord*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

// A window placed where the system suggested that is larger than the work area of its
// monitor gets its top-left corner, and so its caption, onto that work area, so that
// it can still be taken hold of. While the user moves it this waits for the end of the
// move: moving it then would take it from under the cursor.
void KeepReachable(HWND window, TWindowRecord& record) {
  record.reachPending = false;
  RECT outer{};
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetWindowRect(window, &outer) || !GetMonitorInfoW(MonitorFromRect(&outer, MONITOR_DEFAULTTONEAREST), &monitor)) {
    return;
  }
  const RECT kept = KeptOnWorkArea(outer, monitor.rcWork);
  if (kept.left != outer.left || kept.top != outer.top) {
    SetWindowPos(window, nullptr, kept.left, kept.top, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
  }
}

// Runs the window's procedure for one message. No exception may cross the system's
// dispatch, so they stop here and go to the application's handler.
LRESULT Route(HWND window, TWindowRecord* record, UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessage message{msg, wParam, lParam, 0};
  const HWND outer = std::exchange(gDispatching, window);
  try {
    // A control's notification goes back to the control, as the library reflects it.
    bool reflected = false;
    if (msg == WM_NOTIFY && lParam) {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      TWindowRecord* source = RecordOf(header->hwndFrom);
      LRESULT result = 0;
      reflected = source && source != record && source->notify && source->notify(header, result);
      if (reflected) message.Result = result;
    }
    if (!reflected) record->proc(message);
  } catch (...) {
    if (ExceptionHandler()) ExceptionHandler()(std::current_exception());
  }
  gDispatching = outer;
  return message.Result;
}

LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  TWindowRecord* record = RecordOf(window);
  if (!record || !record->proc) return DefWindowProcW(window, msg, wParam, lParam);
  if (msg == WM_NCDESTROY) {
    const LRESULT result = DefWindowProcW(window, msg, wParam, lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    if (record->font) DeleteObject(record->font);
    delete record;
    return result;
  }
  if (msg == WM_ENTERSIZEMOVE) record->moving = true;
  const LRESULT result = Route(window, record, msg, wParam, lParam);
  if (msg == WM_EXITSIZEMOVE) {
    record->moving = false;
    if (record->reachPending) KeepReachable(window, *record);
  }
  if (msg == WM_SYSCOLORCHANGE || msg == WM_THEMECHANGED || msg == WM_DPICHANGED) FollowDesktopLook(window, msg);
  return result;
}

// The procedure of our subclass of a common control: its messages go through the
// control's WndProc first, and the rest of the chain (later subclassers' and the
// class's procedures) is the default processing.
LRESULT CALLBACK ControlProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  auto* record = reinterpret_cast<TWindowRecord*>(data);
  if (msg == WM_NCDESTROY) {
    if (record->annotated) ClearClientName(window);
    RemoveWindowSubclass(window, ControlProc, kSubclassId);
    RemovePropW(window, kRecordProperty);
    if (record->font) DeleteObject(record->font);
    delete record;
    return DefSubclassProc(window, msg, wParam, lParam);
  }
  // Where the system did not take the name as an annotation, the control's client
  // object carries it; the rest of it is the system's proxy. (A plain window's name is
  // its window text.)
  if (msg == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT && !record->annotated &&
      !record->accessibleName.empty()) {
    const LRESULT named = NamedClientObject(window, wParam, [window] {
      TWindowRecord* now = RecordOf(window);
      return now ? now->accessibleName : std::wstring();
    });
    if (named) return named;
  }
  return Route(window, record, msg, wParam, lParam);
}

void RegisterWindowClass() {
  static const bool registered = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // Redraw all of the window when it is sized: controls lay out on every edge.
    windowClass.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    // The program's icon at the system's sizes; each top-level window gets it at its own density.
    windowClass.hIcon = ProgramIcon(GetSystemMetrics(SM_CXICON));
    windowClass.hIconSm = ProgramIcon(GetSystemMetrics(SM_CXSMICON));
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // No class brush: WM_ERASEBKGND paints the control's Color.
    windowClass.lpszClassName = kWindowClass;
    gWindowClass = RegisterClassExW(&windowClass);
    return gWindowClass != 0;
  }();
  (void)registered;
}

// The window rectangle around a client area of width x height device pixels, with the
// frame the system draws at `dpi` (the monitor's density, where the system has one per
// monitor; else the frame at the system's density).
RECT OuterRect(int width, int height, DWORD style, DWORD exStyle, UINT dpi) {
  using TAdjustForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  static const auto adjustForDpi = SystemFunction<TAdjustForDpi>(L"user32.dll", "AdjustWindowRectExForDpi");
  RECT outer{0, 0, width, height};
  if (!adjustForDpi || !adjustForDpi(&outer, style, FALSE, exStyle, dpi)) {
    outer = RECT{0, 0, width, height};
    AdjustWindowRectEx(&outer, style, FALSE, exStyle);
  }
  return outer;
}

// The density the window is drawn at: its monitor's for a per-monitor aware program.
UINT DpiOf(HWND window) {
  using TGetDpiForWindow = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = SystemFunction<TGetDpiForWindow>(L"user32.dll", "GetDpiForWindow");
  const UINT dpi = getDpiForWindow ? getDpiForWindow(window) : 0;
  return dpi > 0 ? dpi : static_cast<UINT>(SystemPixelsPerInch());
}

[[noreturn]] void RaiseLastError(const char* what) {
  throw Vcl::EOSError(String("System error: ") + what + " failed, code " + std::to_string(GetLastError()));
}

}  // namespace

HWND CreatePlainWindow(HWND parent, TWindowProc proc) {
  return CreatePlainWindow(parent, std::move(proc), RECT{CW_USEDEFAULT, CW_USEDEFAULT, 0, 0});
}

HWND CreatePlainWindow(HWND parent, TWindowProc proc, const RECT& bounds) {
  RegisterWindowClass();
  // From WM_NCCREATE on the window owns its record and deletes it at WM_NCDESTROY,
  // which comes even when creation fails later; only a failure before the window
  // exists at all leaves it behind.
  auto* record = new TWindowRecord;
  record->proc = std::move(proc);
  const DWORD style = parent ? WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS : WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  RECT place = bounds;
  if (!parent && bounds.left != CW_USEDEFAULT) {
    // A top-level window is made where it goes, with the frame of the density of the
    // monitor there: no move from the monitor the program was started on, and so no
    // change of density on the way.
    const UINT dpi = static_cast<UINT>(std::lround(96 * ScreenPixelRatioAt(bounds.left, bounds.top)));
    const RECT outer = OuterRect(bounds.right - bounds.left, bounds.bottom - bounds.top, style, 0, dpi);
    place =
        RECT{bounds.left, bounds.top, bounds.left + outer.right - outer.left, bounds.top + outer.bottom - outer.top};
    // All of it on the work area of that monitor (the screen less its taskbars), so
    // that its caption can be taken hold of, and no larger than that: the client area
    // gives way where the window would not fit.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromPoint(POINT{bounds.left, bounds.top}, MONITOR_DEFAULTTONEAREST), &monitor)) {
      place = FittedOnWorkArea(place, monitor.rcWork);
    }
  }
  HWND window = CreateWindowExW(0, kWindowClass, L"", style, place.left, place.top, place.right - place.left,
                                place.bottom - place.top, parent, nullptr, GetModuleHandleW(nullptr), record);
  if (!window) RaiseLastError("CreateWindowEx");
  if (!parent) SetProgramIcons(window);
  return window;
}

HWND CreateControlWindow(const wchar_t* className, DWORD style, DWORD exStyle, HWND parent, TWindowProc proc) {
  HWND window = CreateWindowExW(exStyle, className, L"", style | WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0, parent,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!window) RaiseLastError("CreateWindowEx");
  // Subclass the control the system's way, which keeps the chain whole whoever else
  // subclasses it later.
  auto* record = new TWindowRecord;
  record->proc = std::move(proc);
  record->control = true;
  if (!SetPropW(window, kRecordProperty, record) ||
      !SetWindowSubclass(window, ControlProc, kSubclassId, reinterpret_cast<DWORD_PTR>(record))) {
    RemovePropW(window, kRecordProperty);
    delete record;
    ::DestroyWindow(window);
    RaiseLastError("SetWindowSubclass");
  }
  return window;
}

bool IsPlainWindow(HWND window) {
  TWindowRecord* record = RecordOf(window);
  return record && !record->control;
}

void SetNotifyProc(HWND window, TNotifyProc notify) {
  if (TWindowRecord* record = RecordOf(window)) record->notify = std::move(notify);
}

void DefaultProcessing(HWND window, TMessage& Message) {
  // While the window is being made its control has no handle yet; the message is the
  // one in dispatch, so it is that window's.
  if (!window) window = gDispatching;
  if (!window) return;
  if (window == gProbe.window && Message.Msg == gProbe.msg) gProbe.reached = true;
  TWindowRecord* record = RecordOf(window);
  Message.Result = record && record->control ? DefSubclassProc(window, Message.Msg, Message.WParam, Message.LParam)
                                             : DefWindowProcW(window, Message.Msg, Message.WParam, Message.LParam);
}

bool SendMessageReachesDefault(HWND window, TMessage& message) {
  const TDefaultProbe outer = std::exchange(gProbe, TDefaultProbe{window, message.Msg, false});
  message.Result = SendMessageW(window, message.Msg, message.WParam, message.LParam);
  const bool reached = gProbe.reached;
  gProbe = outer;
  return reached;
}

void DestroyWindow(HWND window) {
  if (window) ::DestroyWindow(window);
}

void SetBounds(HWND window, int left, int top, int width, int height) {
  if (!(GetWindowLongW(window, GWL_STYLE) & WS_CHILD)) {
    const RECT outer = OuterRect(width, height, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)),
                                 static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)), DpiOf(window));
    width = outer.right - outer.left;
    height = outer.bottom - outer.top;
  }
  SetWindowPos(window, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

SIZE WindowSizeAt(HWND window, int width, int height, int ppi) {
  const RECT outer = OuterRect(width, height, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)),
                               static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)), static_cast<UINT>(ppi));
  return SIZE{outer.right - outer.left, outer.bottom - outer.top};
}

void GetClientSize(HWND window, int* width, int* height) {
  RECT client{};
  GetClientRect(window, &client);
  *width = client.right;
  *height = client.bottom;
}

void PlaceWindow(HWND window, const RECT& outer) {
  SetWindowPos(window, nullptr, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  TWindowRecord* record = RecordOf(window);
  if (!record) return;
  record->reachPending = true;
  if (!record->moving) KeepReachable(window, *record);
}

void SetVisible(HWND window, bool visible) {
  // The first top-level window shown takes the show command the program was started
  // with (a shortcut set to start maximised, say), from its start-up information.
  static bool firstTopLevel = true;
  int command = visible ? SW_SHOW : SW_HIDE;
  if (visible && firstTopLevel && !(GetWindowLongW(window, GWL_STYLE) & WS_CHILD)) {
    firstTopLevel = false;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    command = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : SW_SHOWNORMAL;
  }
  ShowWindow(window, command);
}

namespace {

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace

void SetText(HWND window, const std::string& text) {
  // Setting a window's text tells screen readers its name changed: only on a change.
  const std::wstring wide = Wide(text);
  if (WindowText(window) != wide) SetWindowTextW(window, wide.c_str());
}

void SetAccessibleName(HWND window, const std::string& name) {
  TWindowRecord* record = RecordOf(window);
  if (!record) return;
  if (!record->control) {
    SetText(window, name);
    return;
  }
  const std::wstring wide = Wide(name);
  if (record->accessibleName == wide) return;
  const bool renamed = !record->accessibleName.empty();
  record->accessibleName = wide;
  // The system's annotation keeps its proxy whole, every interface of it.
  if (!wide.empty()) {
    record->annotated = AnnotateClientName(window, wide);
  } else if (record->annotated) {
    ClearClientName(window);
    record->annotated = false;
  }
  if (renamed) NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window, OBJID_CLIENT, CHILDID_SELF);
}

void KeepFocus(HWND window, HWND focused) {
  if (TWindowRecord* record = RecordOf(window)) record->keptFocus = focused;
}

HWND KeptFocus(HWND window) {
  TWindowRecord* record = RecordOf(window);
  return record ? record->keptFocus : nullptr;
}

void SetFont(HWND window, int height, const std::string& name, bool bold, bool italic, bool underline, bool strikeOut) {
  TWindowRecord* record = RecordOf(window);
  if (!record) return;
  HFONT font = CreateFontW(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic, underline, strikeOut, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                           Wide(name).c_str());
  if (!font) return;
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  if (record->font) DeleteObject(record->font);
  record->font = font;
}

HFONT FontOf(HWND window) {
  TWindowRecord* record = RecordOf(window);
  return record && record->font ? record->font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

int SystemPixelsPerInch() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

double ScreenPixelRatio() { return SystemPixelsPerInch() / 96.0; }

double ScreenPixelRatioAt(int x, int y) {
  // MDT_EFFECTIVE_DPI is 0.
  using TGetDpiForMonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  static const auto getDpiForMonitor = SystemFunction<TGetDpiForMonitor>(L"shcore.dll", "GetDpiForMonitor");
  if (getDpiForMonitor) {
    UINT dpiX = 0, dpiY = 0;
    HMONITOR monitor = MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST);
    if (monitor && SUCCEEDED(getDpiForMonitor(monitor, 0, &dpiX, &dpiY)) && dpiX > 0) return dpiX / 96.0;
  }
  return ScreenPixelRatio();
}

namespace {

// Whether LoadLibraryExW takes the LOAD_LIBRARY_SEARCH_* flags: where the loader has
// AddDllDirectory it does (Windows 8, or 7 with the loader update); elsewhere it fails
// every load that names them.
bool HasSearchFlags() {
  static const bool has = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "AddDllDirectory") != nullptr;
  return has;
}

}  // namespace

HMODULE LoadSystemLibrary(const wchar_t* library) {
  if (HasSearchFlags()) return LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  return LoadSystemLibraryByPath(library);
}

HMODULE LoadSystemLibraryByPath(const wchar_t* library) {
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  const std::wstring path = std::wstring(folder, length) + L"\\" + library;
  // The altered search looks for the libraries it needs in its own folder first.
  return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

void RestrictLibrarySearch() {
  using TSetDefaultDllDirectories = BOOL(WINAPI*)(DWORD);
  const auto setDefault = reinterpret_cast<TSetDefaultDllDirectories>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
  if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
  SetDllDirectoryW(L"");
}

void SetPaintDC(HWND window, HDC dc) {
  if (TWindowRecord* record = RecordOf(window)) record->paintDC = dc;
}

HDC PaintDCOf(HWND window) {
  TWindowRecord* record = RecordOf(window);
  return record ? record->paintDC : nullptr;
}

void SetSurfaceOwned(HWND window, bool owned) {
  TWindowRecord* record = RecordOf(window);
  if (!record) return;
  // A surface made anew (after a lost device) is bound before the one it replaces lets go.
  if (owned) {
    ++record->surfaces;
  } else if (record->surfaces > 0) {
    --record->surfaces;
  }
}

bool SurfaceOwned(HWND window) {
  TWindowRecord* record = RecordOf(window);
  return record && record->surfaces > 0;
}

void SetExceptionHandler(std::function<void(std::exception_ptr)> handler) { ExceptionHandler() = std::move(handler); }

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length, nullptr, nullptr);
  return utf8;
}

}  // namespace Native
