// The running program's module, the same name on both systems.
//
// Implements: HInstance, the handle the program looks its own resources up by; each
// system's Resources.h brings it in, and its Resources.cpp defines it (the system's
// module handle on Windows, the stand-in's one module on Linux).
// Leaves out: other modules.
#pragma once

#include "WinTypes.h"

// The module of the running program.
extern HINSTANCE HInstance;
