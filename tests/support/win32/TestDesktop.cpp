// The test desktop on Windows: the real window system (under Wine, on the display the
// test run provides), input through SendInput, and the system's message box, a dialog
// of class #32770 whose text is its one static control that is not an icon.
#include "TestDesktop.h"

#include <commctrl.h>

#include <chrono>
#include <set>

#include "Win32Windows.h"

// Lets tests show windows, send them mouse and keyboard input, read pixels back from the screen
// and answer message boxes. Injected input and timers arrive as messages, so a test has to pump
// through PumpUntil or PumpFor before it sees their effect. The box watcher runs from a timer on
// the same thread and shares its state with the callbacks through two globals.
const bool kPlainWindowsPaintInDefault = false;

// The static initializer runs once per process, however many tests call this.
void EnsureTestDesktop() {
  static const bool ready = [] {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
    // The display outlives each test program, and so does the pointer's place: park it
    // in the far corner, away from the windows the tests open at the top left.
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    return InitCommonControlsEx(&controls) != FALSE;
  }();
  (void)ready;
}

namespace {

// Empties the thread's queue without blocking. The null window includes thread timers, whose
// callbacks DispatchMessageW runs.
void HandleWaitingMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace

// The condition is tested before and after each pumping and once more at the end, so it must bear
// repeated calls. If it holds at once, no message is handled.
bool PumpUntil(const std::function<bool()>& done) {
  // Long enough for a machine of two busy cores: only a failing wait waits it out.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    HandleWaitingMessages();
    if (done()) break;
    // Wakes on new input or after 10 ms, so a condition that changes without a message is still
    // noticed.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return done();
}

// The body runs at least once: PumpFor(0) handles what is waiting and returns without a wait.
void PumpFor(int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  do {
    HandleWaitingMessages();
    if (ms > 0) MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  } while (std::chrono::steady_clock::now() < deadline);
}

bool ShowAndWaitOnScreen(HWND window) {
  Native::SetVisible(window, true);
  UpdateWindow(window);
  return PumpUntil([&] { return IsWindowVisible(window) != FALSE; });
}

bool IsOnScreen(HWND window) { return IsWindowVisible(window) != FALSE; }

RECT DesktopRectOf(HWND window) {
  RECT outer{};
  GetWindowRect(window, &outer);
  return outer;
}

RECT WorkAreaOf(HWND window) {
  MONITORINFO monitor{};
  // GetMonitorInfoW fails unless the size is filled in first.
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
  return monitor.rcWork;
}

bool TakesInput(HWND window) { return IsWindowEnabled(window) != FALSE; }

LRESULT SendToWindow(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  return SendMessageW(window, msg, wParam, lParam);
}

// Copies from the screen, not from the window, so anything lying in front of it appears too. Pixel
// (x, y) is at index y * w + x as 0xRRGGBB; without a bitmap all stay 0.
std::vector<std::uint32_t> GrabClientArea(HWND window, int w, int h) {
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::vector<std::uint32_t> pixels(static_cast<size_t>(w) * h);
  if (bitmap && bits) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, screen, origin.x, origin.y, SRCCOPY);
    // GDI may batch its calls; the copy must be finished before the bits are read directly.
    GdiFlush();
    const auto* from = static_cast<const std::uint32_t*>(bits);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = from[i] & 0xFFFFFFu;
    // A bitmap still selected into a device context cannot be deleted, so the old one goes back
    // first.
    SelectObject(memory, old);
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

struct TestPointer::Device {};

TestPointer::TestPointer() = default;
TestPointer::~TestPointer() = default;

namespace {

void Send(DWORD flags, LONG dx = 0, LONG dy = 0) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = dx;
  input.mi.dy = dy;
  input.mi.dwFlags = flags;
  SendInput(1, &input, sizeof input);
}

// Absolute input is in 1/65536 of the primary screen; rounding up lands on the pixel.
LONG Normalized(int pixel, int screen) { return static_cast<LONG>((pixel * 65536LL + screen - 1) / screen); }

}  // namespace

void TestPointer::MoveTo(HWND window, int x, int y) {
  POINT point{x, y};
  ClientToScreen(window, &point);
  // For x = 100 on a screen 1920 wide, rounding up gives 3414, which maps back to pixel 100; 3413
  // would land on 99.
  Send(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, Normalized(point.x, GetSystemMetrics(SM_CXSCREEN)),
       Normalized(point.y, GetSystemMetrics(SM_CYSCREEN)));
}

// Acts wherever the pointer is, so call MoveTo first. 1 is left, 2 is middle, and other values
// mean right.
void TestPointer::Press(unsigned int button) {
  Send(button == 1 ? MOUSEEVENTF_LEFTDOWN : button == 2 ? MOUSEEVENTF_MIDDLEDOWN : MOUSEEVENTF_RIGHTDOWN);
}

void TestPointer::Release(unsigned int button) {
  Send(button == 1 ? MOUSEEVENTF_LEFTUP : button == 2 ? MOUSEEVENTF_MIDDLEUP : MOUSEEVENTF_RIGHTUP);
}

struct TestKeyboard::Device {};

TestKeyboard::TestKeyboard() = default;
TestKeyboard::~TestKeyboard() = default;

// Shift goes down before Tab and up after it, so the receiver sees it held. The keys go to the
// foreground window; see ActivateAndWait.
void TestKeyboard::Tab(bool shift) {
  const auto key = [](WORD code, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = code;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof input);
  };
  if (shift) key(VK_SHIFT, false);
  key(VK_TAB, false);
  key(VK_TAB, true);
  if (shift) key(VK_SHIFT, true);
}

bool ActivateAndWait(HWND window) {
  SetForegroundWindow(window);
  // Foreground is system-wide, active is per thread; both must name the window before keys reach
  // it.
  return PumpUntil([&] { return GetForegroundWindow() == window && GetActiveWindow() == window; });
}

bool HasKeyboardFocus(HWND window) { return GetFocus() == window; }

namespace {

ErrorBoxWatcher* gWatcher = nullptr;
// Boxes already noted. One can remain visible after its OK is posted, and the next tick would
// otherwise record it twice.
std::set<HWND> gAnswered;

std::string TextOf(HWND window) {
  wchar_t text[1024] = {};
  GetWindowTextW(window, text, 1024);
  return Native::Utf8(text);
}

// Stops at the first static control that is not an icon and stores it through `found`; TRUE
// continues the search.
BOOL CALLBACK FindBoxText(HWND child, LPARAM found) {
  wchar_t className[32] = {};
  GetClassNameW(child, className, 32);
  if (lstrcmpiW(className, L"Static") != 0 || (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) return TRUE;
  *reinterpret_cast<HWND*>(found) = child;
  return FALSE;
}

// Adds one entry to each of the watcher's lists, so the same index describes the same box.
BOOL CALLBACK AnswerBox(HWND window, LPARAM) {
  wchar_t className[16] = {};
  GetClassNameW(window, className, 16);
  if (lstrcmpW(className, L"#32770") != 0 || !IsWindowVisible(window) || gAnswered.count(window)) return TRUE;
  HWND text = nullptr;
  EnumChildWindows(window, FindBoxText, reinterpret_cast<LPARAM>(&text));
  gWatcher->texts.push_back(text ? TextOf(text) : std::string());
  gWatcher->titles.push_back(TextOf(window));
  const HWND owner = GetWindow(window, GW_OWNER);
  gWatcher->owners.push_back(owner);
  // Asked while the box is still open, when a modal box has its owner disabled.
  gWatcher->ownersTookInput.push_back(owner && TakesInput(owner));
  gAnswered.insert(window);
  // Posted rather than sent, so this callback returns before the box handles its OK.
  PostMessageW(window, WM_COMMAND, IDOK, 0);
  return TRUE;
}

// Looks only at the current thread's windows, so the watcher must live on the thread that shows
// the box.
void CALLBACK WatchForBoxes(HWND, UINT, UINT_PTR, DWORD) {
  if (gWatcher) EnumThreadWindows(GetCurrentThreadId(), AnswerBox, 0);
}

}  // namespace

// A thread timer: the box's modal loop dispatches it too.
struct ErrorBoxWatcher::Timer {
  UINT_PTR id = 0;
};

ErrorBoxWatcher::ErrorBoxWatcher() : timer_(std::make_unique<Timer>()) {
  gWatcher = this;
  // Windows can reuse a handle, so old entries could hide a new box.
  gAnswered.clear();
  timer_->id = SetTimer(nullptr, 0, 10, WatchForBoxes);
}

// A tick already queued may still arrive after KillTimer; the null pointer makes it do nothing.
ErrorBoxWatcher::~ErrorBoxWatcher() {
  KillTimer(nullptr, timer_->id);
  gWatcher = nullptr;
}
