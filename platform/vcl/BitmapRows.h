// Inside the stand-in only: where a decoded bitmap's pixels lie in memory, so the
// drawing API can upload them to the device without another copy on the processor.
#pragma once

#include <cstddef>

#include "WinTypes.h"

struct TBitmapRows {
  const BYTE* topRow = nullptr;  // first byte of the picture's top row
  std::ptrdiff_t stride = 0;     // bytes from one row to the row below it; negative when stored bottom-up
  int width = 0;                 // pixels
  int height = 0;                // pixels
  int bytesPerPixel = 0;         // 3: blue, green, red; 4: blue, green, red, unused
};
