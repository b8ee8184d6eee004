// The forms library's record of one window message, the same on both systems.
//
// Implements: TMessage, as window procedures and WndProc overrides receive it; each
// system's Messages.h brings it in with its message numbers.
// Leaves out: the library's typed message records (TWMSize, TWMMouse...).
#pragma once

#include "WinTypes.h"

// One window message as a window procedure receives it; the handler may set Result.
struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
};
