// The main form's picture on a Windows screen: the embedded picture as the program
// decodes it, and how much of what a window shows differs from it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "TBitmap.h"

// The embedded picture "PRYNIMG" of the test program's resources.
class EmbeddedPicture {
 public:
  EmbeddedPicture();
  // 0xRRGGBB of the pixel a panel shows at (x, y) with the picture at (ox, oy) on white.
  std::uint32_t Shown(int x, int y, int ox, int oy) const;

 private:
  Vcl::TBitmap bitmap_;
  TBitmapRows rows_;
};

// How many pixels of the window's client area differ from the picture at (ox, oy),
// counting those the screen shows (a window larger than the screen is compared where
// it is on it); `first` describes the first difference.
int PictureDifferences(HWND window, const EmbeddedPicture& picture, int ox, int oy, std::string* first);
