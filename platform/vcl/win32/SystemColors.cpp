// The system colours on Windows: the desktop's current ones, which the user's colour
// settings and High Contrast themes change while the program runs.
#include <windows.h>

#include "SystemTypes.h"

TColor SystemColorRGB(int index) { return static_cast<TColor>(GetSysColor(index) & 0x00FFFFFF); }
