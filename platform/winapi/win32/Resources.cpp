#include "Resources.h"

// The executable's module: resources are looked up in it.
HINSTANCE HInstance = GetModuleHandleW(nullptr);
