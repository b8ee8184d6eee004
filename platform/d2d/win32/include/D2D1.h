// The GPU 2D drawing API, on Windows: the system's Direct2D.
//
// Implements: nothing of its own: the holder types the program keeps interfaces in and
// the window render target's identifier are shared (InterfaceHolders.h); every other
// value type, interface, identifier and error code is d2d1.h's; the render target is
// the system's.
// Leaves out: nothing of Direct2D; the program issues only a few of its commands.
#pragma once

// This header's name differs from the system's only in case (see Windows.h).
#include_next <d2d1.h>

#include "InterfaceHolders.h"
#include "Unknown.h"
