// The window system, on Windows: the system's own windows.h.
//
// Implements: nothing of its own. The program's and the forms library's calls
// (BeginPaint, EndPaint, InvalidateRect, UpdateWindow, GetClientRect, SetCapture,
// ReleaseCapture, GetCapture, MessageBox, WinMain) are the system's.
// Leaves out: nothing; UNICODE is not defined, so text calls taking char* are the
// ANSI ones; the forms library calls the wide ones itself where text may not be ASCII.
#pragma once

// This header's name differs from the system's only in case; include_next finds the
// system's even on file systems that ignore case (MSYS2), where <windows.h> is this file.
#include_next <windows.h>
