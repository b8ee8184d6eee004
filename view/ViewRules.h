// The picture view's rules: how mouse input moves the picture, and what one frame draws.
//
// The rules act on the four view fields of the image panel (FScale, FOffset,
// FDragging, FLastPos) and nothing else, so they run on any value that carries
// fields of those names: the panel itself, or a plain struct in a test.
//
// Spaces: FLastPos and mouse positions are panel client pixels; FOffset is in
// picture units, applied before the scale; the transform maps picture units to
// render-target pixels.
#pragma once

#include "D2D1.h"
#include "Messages.h"
#include "SystemTypes.h"

namespace ViewRules {

// Starts a drag at client position (X, Y), whichever button went down.
// A second press during a drag only moves the anchor; the offset does not jump.
template <class View>
void DragBegin(View& view, int X, int Y) {
  view.FDragging = true;
  view.FLastPos = TPoint(X, Y);
}

// Ends the drag, whichever button went up. FLastPos keeps its value.
template <class View>
void DragEnd(View& view) {
  view.FDragging = false;
}

// Follows one raw mouse move (its LParam) while dragging; returns whether the view
// changed and so needs a repaint. The cursor movement is divided by the scale so the
// picture follows the cursor exactly, and the coordinates are read as signed 16-bit
// numbers so positions left of or above the panel (during capture) come out negative.
template <class View>
bool DragMove(View& view, LPARAM lParam) {
  if (!view.FDragging) return false;
  const int x = GET_X_LPARAM(lParam);
  const int y = GET_Y_LPARAM(lParam);
  view.FOffset.x = static_cast<FLOAT>(view.FOffset.x + static_cast<double>(x - view.FLastPos.X) / view.FScale.width);
  view.FOffset.y = static_cast<FLOAT>(view.FOffset.y + static_cast<double>(y - view.FLastPos.Y) / view.FScale.height);
  view.FLastPos = TPoint(x, y);
  return true;
}

// The frame's transform for a client area of width x height pixels: translate by the
// offset, then scale about the client centre. The centre is halved with integer
// truncation (667 gives 333, not 333.5).
template <class View>
D2D_MATRIX_3X2_F FrameTransform(const View& view, std::int32_t clientWidth, std::int32_t clientHeight) {
  // NOLINTNEXTLINE(bugprone-integer-division): whole pixels on purpose, as above
  const double cx = static_cast<FLOAT>(clientWidth / 2);
  // NOLINTNEXTLINE(bugprone-integer-division): whole pixels on purpose, as above
  const double cy = static_cast<FLOAT>(clientHeight / 2);
  const double sx = view.FScale.width;
  const double sy = view.FScale.height;
  const double tx = view.FOffset.x;
  const double ty = view.FOffset.y;
  // The matrix's rows, as Direct2D writes them.
  // clang-format off
  return D2D_MATRIX_3X2_F{
      static_cast<FLOAT>(sx), 0.0f,
      0.0f, static_cast<FLOAT>(sy),
      static_cast<FLOAT>(tx * sx + (cx - sx * cx)),
      static_cast<FLOAT>(ty * sy + (cy - sy * cy)),
  };
  // clang-format on
}

// Opaque colour from a $00BBGGRR colour value: low byte red, then green, then blue.
D2D1_COLOR_F ColorF(TColor color);

// Issues one frame's three commands: clear to white, set the transform, draw the
// whole bitmap at its own size with linear interpolation (none when there is no bitmap).
void DrawFrame(ID2D1RenderTarget& target, const D2D_MATRIX_3X2_F& transform, ID2D1Bitmap* bitmap);

}  // namespace ViewRules
