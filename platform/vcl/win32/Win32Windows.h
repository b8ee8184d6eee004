// Inside the forms library only, on Windows: real windows whose messages reach the
// controls' window procedures, beside the window seam (NativeWindow.h) that
// NativeWindow.cpp implements.
//
// Implements: plain windows of the library's own window class (a top-level one made at
// once at its place) and common controls adopted by subclassing (SetWindowSubclass, so
// that later subclassers keep the chain whole); WM_NOTIFY reflected to the control that
// sent it; the open paint session's device context; fonts owned by their window; the
// keyboard focus kept over a deactivation; the system's density; the program's icons;
// the desktop's look (colours, visual style, density) followed; the tab control's
// themed pane; text as UTF-16.
// Leaves out: everything the window seam declares (NativeWindow.h), window styles
// beyond what the controls need, non-client painting, and dialogs.
//
// How the seam is kept here: the default processing is the rest of the subclass chain
// down to the window class's own procedure; SetText changes only a text that differs;
// a plain window's accessible name is its text, a common control's (whose text is its
// content) the name of its client object, and screen readers hear of a change, and
// only of a change; PlaceWindow keeps the caption on the work area at once or, during
// the user's move, when the move ends.
//
// Private to the platform library and its tests: the program's code never includes it.
#pragma once

#include <windows.h>

#include <string>

#include "NativeWindow.h"

namespace Native {

// Handles a notification a control sent its parent; returns whether it took it.
using TNotifyProc = std::function<bool(NMHDR* header, LRESULT& result)>;

// A plain window of the library's window class, a top-level one made at once at its
// place: `bounds` holds the left and top of its window and the right and bottom of a
// client area that begins there (device pixels), the frame that of the monitor's
// density.
HWND CreatePlainWindow(HWND parent, TWindowProc proc, const RECT& bounds);

// Makes a window of a system window class (a common control) and routes its messages
// into `proc`; what `proc` passes on goes to the class's own procedure.
HWND CreateControlWindow(const wchar_t* className, DWORD style, DWORD exStyle, HWND parent, TWindowProc proc);

// Whether the window is of the library's own class rather than a common control.
bool IsPlainWindow(HWND window);

// Sends the control's notifications to its parent back to `notify`.
void SetNotifyProc(HWND window, TNotifyProc notify);

// The window of a top-level window's control that had the keyboard focus when the
// window was deactivated (null: none), kept until it is activated again.
void KeepFocus(HWND window, HWND focused);
HWND KeptFocus(HWND window);

// Gives the window a font (Height in device pixels, negative for the character
// height); the window owns it and deletes it with the previous one or itself.
void SetFont(HWND window, int height, const std::string& name, bool bold, bool italic, bool underline, bool strikeOut);

// The window's font, or the system's GUI font.
HFONT FontOf(HWND window);

// Loads a system library from the system folder only, never from beside the program
// or the current folder, nor the libraries it needs: with the loader's search flags
// where the system has them (Windows 8, or 7 with its loader update), else by the
// library's full path in the system folder, whose libraries are then found there first.
// Null when the system has no such library.
HMODULE LoadSystemLibrary(const wchar_t* library);
// The same by the library's full path in the system folder, whatever the loader has.
HMODULE LoadSystemLibraryByPath(const wchar_t* library);

// A function of a system library that older systems lack (null there); the library
// comes from the system folder only (LoadSystemLibrary).
template <typename TFunction>
TFunction SystemFunction(const wchar_t* library, const char* name) {
  HMODULE module = LoadSystemLibrary(library);
  return module ? reinterpret_cast<TFunction>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// Libraries the process loads from now on, and those they need, come from the system
// folder only, where the system offers that (SetDefaultDllDirectories, looked up at run
// time: Windows Vista and an unpatched 7 lack it); elsewhere the current folder at
// least leaves the search (SetDllDirectoryW(L"")) and LoadSystemLibrary names the
// system folder itself.
void RestrictLibrarySearch();

// The screen's pixels per inch (the system's density; 96 where the screen tells none).
int SystemPixelsPerInch();

// Device pixels per 96-DPI pixel of the screen (the system's density); form resources
// scale by this.
double ScreenPixelRatio();

// The size of the top-level window around a client area of width x height device
// pixels, with the frame the system draws at `ppi`.
SIZE WindowSizeAt(HWND window, int width, int height, int ppi);

// Records the device context of the paint session open on the window (null when none).
void SetPaintDC(HWND window, HDC dc);
HDC PaintDCOf(HWND window);

// Whether a drawing surface owns the window: its frames are what the window shows, and
// the window's owner paints them in its WM_PAINT. Each surface bound to the window says
// so when it is made and when it goes; the window is owned while any is bound. The library's own painting and
// erasing then leave the window alone (they would cover the last frame), and leave any
// part of it invalidated after the frame invalid, for another WM_PAINT to the owner.
void SetSurfaceOwned(HWND window, bool owned);
bool SurfaceOwned(HWND window);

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
