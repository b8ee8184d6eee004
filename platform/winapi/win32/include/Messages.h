// Window messages as the program's window procedures receive them, on Windows.
//
// Implements: nothing of its own. TMessage is the forms library's (MessageRecord.h);
// the message numbers, mouse-key flags and LParam packing (MAKELPARAM, GET_X_LPARAM,
// GET_Y_LPARAM) are the system's, from windows.h and windowsx.h.
// Leaves out: nothing of the system's.
#pragma once

#include <windows.h>
#include <windowsx.h>

#include "MessageRecord.h"
