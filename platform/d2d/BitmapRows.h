// Inside the stand-in only: where a bitmap's pixels lie in memory and what keeps them
// there, so the drawing layer can upload them to the device a part at a time, after
// the decoded bitmap that described them is gone, without another copy on the processor.
//
// Three lifetimes, from the longest:
// - rows in the program's own image (a resource): they last as long as the process;
//   once every part is on the device their pages go back to the system, and are read
//   again from the executable's file if anyone touches them later;
// - rows in a heap buffer: `owner` keeps it alive, and the device bitmap holds on to it
//   until its last part is up;
// - rows with neither: the caller keeps them only for the call that hands them over,
//   so they are uploaded whole before that call returns.
#pragma once

#include <cstddef>
#include <memory>

#include "WinTypes.h"

struct TBitmapRows {
  const BYTE* topRow = nullptr;       // first byte of the picture's top row
  std::ptrdiff_t stride = 0;          // bytes from one row to the row below it; negative when stored bottom-up
  int width = 0;                      // pixels
  int height = 0;                     // pixels
  int bytesPerPixel = 0;              // 3: blue, green, red; 4: blue, green, red, unused
  std::shared_ptr<const void> owner;  // keeps heap rows alive; null otherwise
  bool inProgramImage = false;        // the rows are read-only pages of the executable

  // Whether the rows stay readable after the call that hands them over returns.
  bool Outlive() const { return inProgramImage || owner != nullptr; }
};
