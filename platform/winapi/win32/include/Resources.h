// The executable's own resources, on Windows: real resources of the module.
//
// Implements: nothing of its own. HInstance is the forms library's (ModuleHandle.h,
// defined in Resources.cpp); FindResource, FindResourceEx, SizeofResource,
// LoadResource, LockResource, MAKEINTRESOURCE and the RT_* types are the system's.
// Leaves out: nothing; resources of other modules work as the system has them.
#pragma once

#include <windows.h>

#include "ModuleHandle.h"
