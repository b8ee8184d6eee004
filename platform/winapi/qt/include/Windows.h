// The window system calls the program and the forms library make.
//
// Implements: RECT, PAINTSTRUCT, BeginPaint/EndPaint (which validate the update
// region, so painting after them finds nothing left to paint), InvalidateRect,
// UpdateWindow (paints now if anything is invalid), GetClientRect, SetCapture /
// ReleaseCapture / GetCapture (the window losing the capture is sent WM_CAPTURECHANGED
// with the new holder), and MessageBox for the error box.
// Leaves out: device contexts for GDI drawing (HDC is only a token here), window
// classes, message queues the program could post to, and every other call.
#pragma once

#include "Messages.h"
#include "WinTypes.h"

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

// A paint session's token; the stand-in has no GDI to draw with.
struct TDeviceContext;
using HDC = TDeviceContext*;

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;  // the part of the client area to paint, client pixels; empty when nothing was invalid
};

// Starts painting: hands out the update region's bounds and validates it.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);

// Ends the paint session BeginPaint started.
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

// Adds a rectangle (client pixels; null for all of the client area) to the update region.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);

// Sends WM_PAINT at once if the update region is not empty; returns when it is handled.
BOOL UpdateWindow(HWND window);

// The client area, in client pixels: left and top are 0.
BOOL GetClientRect(HWND window, RECT* rect);

// Whether the window and all its parents are shown.
BOOL IsWindowVisible(HWND window);

// Routes mouse input to `window` even outside it until ReleaseCapture, or until the
// compositor takes the pointer from it (then it is sent WM_CAPTURECHANGED with no new
// holder); returns the previous capture.
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();

constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_ICONERROR = 0x0010;
constexpr int IDOK = 1;

// Shows a modal message box and returns the button pressed.
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);

// The calling convention of the window system's callbacks; one convention here.
#define WINAPI

// The program's entry point, called by the process entry with the program's module.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, char* commandLine, int showCommand);
