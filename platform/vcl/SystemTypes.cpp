#include "SystemTypes.h"

TColor ColorToRGB(TColor color) {
  // The values of a current desktop theme; the stand-in has no theme to ask.
  switch (static_cast<std::uint32_t>(color)) {
    case 0xFF00000Fu:
      return 0xF0F0F0;  // clBtnFace
    case 0xFF000008u:   // clWindowText
    case 0xFF000012u:
      return 0x000000;  // clBtnText
    case 0xFF000005u:
      return 0xFFFFFF;  // clWindow
    default:
      return color & 0x00FFFFFF;
  }
}
