// The window seam: the calls the forms library's shared code makes into a backend's
// native windows, each with the one contract both backends keep (Linux: the stand-in
// window system on Qt, vcl/qt/NativeWindow.cpp over winapi/qt/QtWindows.h; Windows:
// real windows, vcl/win32/NativeWindow.cpp). Each function is declared here only: a backend that
// defines one differently defines another function, and what calls this one fails to
// link.
//
// Implements: nothing itself; declares making and destroying plain windows, the default
// processing of messages, placement and size in device pixels, visibility, the window's
// text and accessible name, the screen's density at a point, and where exceptions that
// escape a window procedure go.
// Leaves out: everything only one backend has; each keeps that in a header of its own
// that is private to the platform library (winapi/qt/QtWindows.h,
// vcl/win32/Win32Windows.h).
//
// The program's code never includes this header.
#pragma once

#include <exception>
#include <functional>
#include <string>

#include "Messages.h"
#include "Windows.h"

namespace Native {

// A window's procedure: every message the window gets is handed to it.
using TWindowProc = std::function<void(TMessage&)>;

// Makes a plain window of the library's own, hidden, that routes every message into
// `proc`: a child of `parent`, or a top-level window when `parent` is null.
HWND CreatePlainWindow(HWND parent, TWindowProc proc);

// Destroys the window, and its child windows with it: none of their handles is a
// window afterwards. A null or destroyed window is left alone.
void DestroyWindow(HWND window);

// Passes the message being dispatched to `window` on to the window's default
// processing (the system's or the toolkit's own handling); sets Message.Result where
// the system gives one. A null window means the window whose message is being
// dispatched: one still being made, whose control has no handle yet.
void DefaultProcessing(HWND window, TMessage& Message);

// Sends a message to the window's procedure now, as if it came from the window system,
// and tells whether the procedure passed it on to the default processing.
bool SendMessageReachesDefault(HWND window, TMessage& message);

// Places the window in its parent's client area (device pixels); for a top-level
// window width and height are its client size.
void SetBounds(HWND window, int left, int top, int width, int height);

// Client area size in device pixels.
void GetClientSize(HWND window, int* width, int* height);

// Gives the top-level window the rectangle `outer`, in device pixels of the desktop,
// its frame included, exactly, as the system suggests on a change of density (so a
// window dragged across monitors stays under the cursor). One larger than the work
// area of its screen is then moved so that its top-left corner, and so its caption,
// is on that work area.
void PlaceWindow(HWND window, const RECT& outer);

// Shows or hides the window.
void SetVisible(HWND window, bool visible);

// Sets the window's text (a top-level window's title) from UTF-8.
void SetText(HWND window, const std::string& text);

// The name screen readers read for a child window (UTF-8); the window's content, role
// and state stay the system's.
void SetAccessibleName(HWND window, const std::string& name);

// The density of the screen that holds the point (x, y) of the desktop, or of the
// nearest or primary screen when none does, as device pixels per 96-DPI pixel: a
// form's window opens on the screen at its position, and its resource's sizes scale by
// this.
double ScreenPixelRatioAt(int x, int y);

// Where exceptions that escape a window procedure go: never into the system's or the
// toolkit's dispatch. The application object installs its handler here.
void SetExceptionHandler(std::function<void(std::exception_ptr)> handler);

}  // namespace Native
