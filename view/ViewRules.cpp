#include "ViewRules.h"

namespace ViewRules {

D2D1_COLOR_F ColorF(TColor color) {
  const auto byte = [color](int shift) {
    return static_cast<FLOAT>((static_cast<std::uint32_t>(color) >> shift) & 0xFF) / 255.0f;
  };
  return D2D1_COLOR_F{byte(0), byte(8), byte(16), 1.0f};
}

void DrawFrame(ID2D1RenderTarget& target, const D2D_MATRIX_3X2_F& transform, ID2D1Bitmap* bitmap) {
  const D2D1_COLOR_F white = ColorF(clWhite);
  target.Clear(&white);
  target.SetTransform(&transform);
  // Without a bitmap (the device refused the picture) the frame stays white: Direct2D
  // takes no null bitmap, and would drop the whole frame.
  if (bitmap) target.DrawBitmap(bitmap, nullptr, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
}

}  // namespace ViewRules
