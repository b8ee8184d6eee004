// Inside the forms library only, on Windows: real windows whose messages reach the
// controls' window procedures.
//
// Implements: plain windows of the library's own window class and common controls
// adopted by subclassing (SetWindowSubclass, so that later subclassers keep the chain
// whole), both routing every message into a TWindowProc (the control's virtual
// WndProc); the default processing (the rest of the chain down to the window class's
// own procedure) for messages a procedure passes on; WM_NOTIFY reflected to the control
// that sent it; the open paint session's device context; fonts owned by their window;
// placement and size in device pixels (a top-level window's size is its client size,
// as on the Linux backend); the screen's pixel density; and where exceptions that
// escape a window procedure go (never through the system's dispatch).
// Leaves out: window styles beyond what the controls need, non-client painting, and
// dialogs.
// Each window's accessible name comes through the system's own proxies: roles, states
// and values stay the system's.
//
// The program's code never includes this header.
#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <string>

#include "Messages.h"

namespace Native {

using TWindowProc = std::function<void(TMessage&)>;
// Handles a notification a control sent its parent; returns whether it took it.
using TNotifyProc = std::function<bool(NMHDR* header, LRESULT& result)>;

// Makes a plain window of the library's window class; a top-level one when parent is null.
HWND CreatePlainWindow(HWND parent, TWindowProc proc);
// The same, a top-level window made at once at its place: `bounds` holds the left and
// top of its window and the right and bottom of a client area that begins there
// (device pixels), the frame that of the monitor's density.
HWND CreatePlainWindow(HWND parent, TWindowProc proc, const RECT& bounds);

// Makes a window of a system window class (a common control) and routes its messages
// into `proc`; what `proc` passes on goes to the class's own procedure.
HWND CreateControlWindow(const wchar_t* className, DWORD style, DWORD exStyle, HWND parent, TWindowProc proc);

// Whether the window is of the library's own class rather than a common control.
bool IsPlainWindow(HWND window);

// Sends the control's notifications to its parent back to `notify`.
void SetNotifyProc(HWND window, TNotifyProc notify);

// Hands the message to the window's class procedure; sets Message.Result. A null
// window means the window whose message is being dispatched (one still being made).
void DefaultProcessing(HWND window, TMessage& Message);

// Sends a message to the window now and tells whether its procedure passed it on to
// the default processing; sets message.Result.
bool SendMessageReachesDefault(HWND window, TMessage& message);

// Destroys the window; its children go with it.
void DestroyWindow(HWND window);

// Places the window in its parent's client area, device pixels; for a top-level window
// width and height are its client size.
void SetBounds(HWND window, int left, int top, int width, int height);

// Client area size in device pixels.
void GetClientSize(HWND window, int* width, int* height);

// Gives the top-level window the rectangle `outer` (screen pixels, frame included), as
// the system suggests on a change of density, exactly: while the user drags the window
// across monitors it stays under the cursor. One larger than the work area of its
// monitor is then moved so that its top-left corner, and so its caption, is on that
// work area, at once or, during the user's move, when the move ends.
void PlaceWindow(HWND window, const RECT& outer);

void SetVisible(HWND window, bool visible);

// Sets the window's text from UTF-8, when it differs from the text the window has.
void SetText(HWND window, const std::string& text);

// The name screen readers read for the window (UTF-8): a plain window's text, or, for a
// common control, whose text is its content, the name of its client object; screen
// readers hear of a change, and only of a change.
void SetAccessibleName(HWND window, const std::string& name);

// The window of a top-level window's control that had the keyboard focus when the
// window was deactivated (null: none), kept until it is activated again.
void KeepFocus(HWND window, HWND focused);
HWND KeptFocus(HWND window);

// Gives the window a font (Height in device pixels, negative for the character
// height); the window owns it and deletes it with the previous one or itself.
void SetFont(HWND window, int height, const std::string& name, bool bold, bool italic, bool underline, bool strikeOut);

// The window's font, or the system's GUI font.
HFONT FontOf(HWND window);

// A function of a system library that older systems lack (null there); the library
// comes from the system folder only, never from beside the program.
template <typename TFunction>
TFunction SystemFunction(const wchar_t* library, const char* name) {
  HMODULE module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  return module ? reinterpret_cast<TFunction>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// The screen's pixels per inch (the system's density; 96 where the screen tells none).
int SystemPixelsPerInch();

// Device pixels per 96-DPI pixel of the screen (the system's density); form resources
// scale by this.
double ScreenPixelRatio();

// The same for the monitor at the point (x, y) of the desktop, or the nearest one:
// its own density where the system has per-monitor densities (Windows 8.1 on), else
// the system's.
double ScreenPixelRatioAt(int x, int y);

// Records the device context of the paint session open on the window (null when none).
void SetPaintDC(HWND window, HDC dc);
HDC PaintDCOf(HWND window);

// Where exceptions that escape a window procedure go; the application sets it.
void SetExceptionHandler(std::function<void(std::exception_ptr)> handler);

// The program's icon (the MAINICON resource) at `size` pixels square; kept for the run.
HICON ProgramIcon(int size);

// Gives the top-level window the program's big and small icons at the window's density.
void SetProgramIcons(HWND window);

// After a top-level window's own procedure: the desktop's colours (WM_SYSCOLORCHANGE),
// visual style (WM_THEMECHANGED) or the window's density (WM_DPICHANGED) changed, and
// the window follows: its common controls hear of new colours, it is painted again
// whole, its icons fit the new density.
void FollowDesktopLook(HWND window, UINT msg);

// Paints the pane of the tab control that is `window`'s parent behind `window`, into
// `dc`, when that control draws with a visual style; false, painting nothing, when it
// draws the classic way.
bool DrawThemedTabPane(HWND window, HDC dc);

// Text as UTF-16 for the system's wide calls, and back.
std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);

}  // namespace Native
