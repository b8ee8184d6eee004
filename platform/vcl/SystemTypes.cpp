/*
 * Resolves colours by high byte: 0xFF looks up the low byte, so clBtnFace asks for 15.
 */
#include "SystemTypes.h"

TColor ColorToRGB(TColor color) {
  const auto bits = static_cast<std::uint32_t>(color);
  if ((bits & 0xFF000000u) == 0xFF000000u) return SystemColorRGB(static_cast<int>(bits & 0xFFu));
  return color & 0x00FFFFFF;
}
