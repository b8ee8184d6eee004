// Window messages as the program's window procedures receive them, on Windows.
//
// Implements: TMessage, the forms library's form of one message. The message numbers,
// mouse-key flags and LParam packing (MAKELPARAM, GET_X_LPARAM, GET_Y_LPARAM) are the
// system's, from windows.h and windowsx.h.
// Leaves out: the library's typed message records (TWMSize, TWMMouse...).
#pragma once

#include <windows.h>
#include <windowsx.h>

// One window message as a window procedure receives it; the handler may set Result.
struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
};
