// Frames drawn with the device's shortcuts (no clear under a covering picture, nearest
// sampling where texels land one to one on pixels) against the same frames drawn the
// plain way, for a table of transforms; shared by the tests at scale factors 1 and 2.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "D2D1.h"
#include "GLRenderTarget.h"
#include "GLTestWindow.h"
#include "TestPattern.h"

namespace frame_shortcuts {

struct Case {
  const char* name;
  D2D1_MATRIX_3X2_F transform;  // world units to device pixels
  bool aligned;                 // texels land one to one on device pixels
  bool covers;                  // the picture covers the whole 640 x 480 target
};

inline void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The picture is 1500 x 1000 pixels, larger than the target.
inline const Case kCases[] = {
    {"WholeOffsetCovering", {1, 0, 0, 1, -37, -211}, true, true},
    {"WholeOffsetLeavingWhite", {1, 0, 0, 1, 250, 120}, true, false},
    {"HalfPixelOffset", {1, 0, 0, 1, -36.5f, -210.5f}, false, true},
    {"QuarterPixelOffsetLeavingWhite", {1, 0, 0, 1, 300.25f, 0}, false, false},
    {"ScaleTwo", {2, 0, 0, 2, -400, -300}, false, true},
    {"ScaleHalf", {0.5f, 0, 0, 0.5f, 10, 20}, false, false},
    {"MirroredWholeOffset", {-1, 0, 0, 1, 1200, -5}, false, true},
};

// Draws one frame as the program does and reads the target's pixels back.
inline std::vector<std::uint32_t> Frame(const GLTestWindow& window, IGLHwndRenderTarget* target, ID2D1Bitmap* bitmap,
                                        const D2D1_MATRIX_3X2_F& m) {
  const D2D1_COLOR_F white{1, 1, 1, 1};
  target->BeginDraw();
  target->Clear(&white);
  target->SetTransform(m);
  target->DrawBitmap(bitmap, nullptr, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR, nullptr);
  EXPECT_EQ(target->EndDraw(), S_OK);
  const D2D1_SIZE_U size = target->GetPixelSize();
  return window.Grab(static_cast<int>(size.width), static_cast<int>(size.height));
}

// The frame with shortcuts equals the plain one pixel for pixel, and the device took
// the shortcuts exactly where they change nothing.
inline void Check(const GLTestWindow& window, const Case& c) {
  _di_ID2D1HwndRenderTarget hwnd;
  std::string cause;
  ASSERT_EQ(CreateGLHwndRenderTarget(window.Window(), window.PixelSize(), &hwnd, &cause), S_OK) << cause;
  _di_IGLHwndRenderTarget target;
  ASSERT_EQ(hwnd->QueryInterface(IID_IGLHwndRenderTarget, reinterpret_cast<void**>(&target)), S_OK);
  _di_ID2D1Bitmap bitmap;
  ASSERT_EQ(target->CreateBitmapFromRows(NoiseRows(1500, 1000, 987654321u), &bitmap), S_OK);

  target->UseShortcuts(FALSE);
  const std::vector<std::uint32_t> plain = Frame(window, target, bitmap, c.transform);
  UINT32 clears = 0, draws = 0, nearest = 0;
  target->GetLastFrameStatistics(&clears, &draws, &nearest);
  EXPECT_EQ(clears, 1u);
  EXPECT_EQ(nearest, 0u);

  target->UseShortcuts(TRUE);
  const std::vector<std::uint32_t> fast = Frame(window, target, bitmap, c.transform);
  target->GetLastFrameStatistics(&clears, &draws, &nearest);
  EXPECT_EQ(clears, c.covers ? 0u : 1u);
  EXPECT_GT(draws, 0u);
  EXPECT_EQ(nearest, c.aligned ? draws : 0u);

  ASSERT_EQ(fast.size(), plain.size());
  std::size_t differing = 0, first = 0;
  for (std::size_t i = 0; i < fast.size(); ++i) {
    if (fast[i] != plain[i] && differing++ == 0) first = i;
  }
  EXPECT_EQ(differing, 0u) << "first at pixel " << first;
}

}  // namespace frame_shortcuts
