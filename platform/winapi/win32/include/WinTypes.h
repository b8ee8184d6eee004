// The window system's basic types, on Windows: the system's own.
//
// Implements: nothing of its own; brings in windows.h, which has every scalar type,
// handle, GUID and result code the program and the forms library use.
#pragma once

#include <windows.h>
