// The system colours of the stand-in: the values of a current desktop theme, as it
// has no theme to ask.
#include "SystemTypes.h"

TColor SystemColorRGB(int index) {
  switch (index) {
    case 0x0F:
      return 0xF0F0F0;  // clBtnFace
    case 0x08:          // clWindowText
    case 0x12:
      return 0x000000;  // clBtnText
    case 0x05:
      return 0xFFFFFF;  // clWindow
    default:
      return 0x000000;
  }
}
