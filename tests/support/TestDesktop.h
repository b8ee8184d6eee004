// The desktop that tests with real windows run on, the same for both systems: the
// test bodies speak through the forms library and these calls, and each system gives
// its own implementation (qt/: the test's own Xvfb and the Qt application; win32/:
// the real window system, under Wine on the display the test run provides).
//
// Implements: making the desktop ready, handling messages until a condition holds,
// showing a top-level window and waiting until it is on screen, where a top-level
// window lies on the desktop and its screen's work area, sending a message to
// a window's procedure now, reading a window's pixels from the screen, real pointer
// input at client positions, real Tab and Shift+Tab key presses, the active window and
// the control with the keyboard focus, whether a window takes input, and watching for
// the application's error box and its owner (each box is answered at once).
// Leaves out: other keys, and scroll wheels.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Windows.h"

// Makes the desktop ready on the first call: the display, and the application's
// system part (the Qt application object, or the common controls).
void EnsureTestDesktop();

// Handles messages until `done` returns true or about twenty seconds pass; returns `done()`.
bool PumpUntil(const std::function<bool()>& done);

// Handles messages for about `ms` milliseconds (0: only those already waiting).
void PumpFor(int ms);

// Shows the top-level `window` and handles messages until it is on screen.
bool ShowAndWaitOnScreen(HWND window);

// Whether the window and all its parents are shown on screen.
bool IsOnScreen(HWND window);

// The top-level window's rectangle on the desktop, its frame included, as the window
// system has it (device pixels of the desktop; under Xvfb no window manager adds a
// frame).
RECT DesktopRectOf(HWND window);

// The work area of the screen that holds most of the window (device pixels of the
// desktop): the screen less its panels.
RECT WorkAreaOf(HWND window);

// Sends a message to the window's procedure now, as the window system would.
LRESULT SendToWindow(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

// The colours 0xRRGGBB of the top-left w x h pixels of the window's client area as the
// screen shows them, row by row.
std::vector<std::uint32_t> GrabClientArea(HWND window, int w, int h);

// Whether the library's plain windows pass WM_PAINT and WM_ERASEBKGND on to the
// system's default processing after their own handling. On Qt they do (Qt's own
// painting of the widget follows); on Windows the library paints the window whole.
extern const bool kPlainWindowsPaintInDefault;

// Real pointer input through the display, as a mouse gives it.
class TestPointer {
 public:
  TestPointer();
  ~TestPointer();
  TestPointer(const TestPointer&) = delete;
  TestPointer& operator=(const TestPointer&) = delete;

  // Moves the pointer to (x, y) in `window`'s client pixels (may lie outside it).
  void MoveTo(HWND window, int x, int y);
  // Presses or releases mouse button `button` (1 left, 2 middle, 3 right) where the pointer is.
  void Press(unsigned int button);
  void Release(unsigned int button);

 private:
  struct Device;
  std::unique_ptr<Device> device_;
};

// Real key presses through the display, as a keyboard gives them, to the window with
// the keyboard focus.
class TestKeyboard {
 public:
  TestKeyboard();
  ~TestKeyboard();
  TestKeyboard(const TestKeyboard&) = delete;
  TestKeyboard& operator=(const TestKeyboard&) = delete;

  // Presses and releases Tab, with Shift held when `shift`.
  void Tab(bool shift);

 private:
  struct Device;
  std::unique_ptr<Device> device_;
};

// Makes the shown top-level window the active one, which keys go to, and handles
// messages until it is.
bool ActivateAndWait(HWND window);

// Whether the keyboard focus is on the control whose window is `window`: on the
// window itself, or (on Qt) on the child widget that takes the focus for it, a
// notebook's row of tabs.
bool HasKeyboardFocus(HWND window);

// Whether the window takes the user's input now: no modal box keeps it from input.
bool TakesInput(HWND window);

// Notes the text, title and owner of every error box the application shows while it
// lives, and answers each at once (also inside the box's own modal loop).
class ErrorBoxWatcher {
 public:
  ErrorBoxWatcher();
  ~ErrorBoxWatcher();
  ErrorBoxWatcher(const ErrorBoxWatcher&) = delete;
  ErrorBoxWatcher& operator=(const ErrorBoxWatcher&) = delete;

  std::vector<std::string> texts;
  std::vector<std::string> titles;
  // The window that owns each box, which the box stays in front of (null: none), and
  // whether that window took input while the box was open (TakesInput).
  std::vector<HWND> owners;
  std::vector<bool> ownersTookInput;

 private:
  struct Timer;
  std::unique_ptr<Timer> timer_;
};
