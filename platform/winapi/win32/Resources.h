// The executable's own resources, on Windows: real resources of the module.
//
// Implements: HInstance, the running program's module handle. FindResource,
// FindResourceEx, SizeofResource, LoadResource, LockResource, MAKEINTRESOURCE and the
// RT_* types are the system's.
// Leaves out: nothing; resources of other modules work as the system has them.
#pragma once

#include <windows.h>

// The module of the running program.
extern HINSTANCE HInstance;
