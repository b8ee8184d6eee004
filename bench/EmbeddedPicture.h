// The picture the baselines embed, found the way the program finds it: the "PRYNIMG"
// RT_RCDATA resource of the running executable (bench/Picture.rc).
//
// Implements: the resource's bytes in place and the few BMP header fields the
// baselines need to upload or decode it.
// Leaves out: validating the file beyond those fields; a baseline that gets
// something else fails loudly rather than guessing.
#pragma once

#include <cstddef>
#include <cstdint>

// The embedded BMP file, read in place from the executable's read-only data.
struct EmbeddedPicture {
  const std::uint8_t* file = nullptr;    // the whole BMP file
  std::size_t size = 0;                  // bytes
  const std::uint8_t* pixels = nullptr;  // the bottom row's first byte (rows go upward)
  int width = 0;                         // picture pixels
  int height = 0;                        // picture pixels, positive: rows stored bottom first
  int bitsPerPixel = 0;
};

// Finds the picture; throws std::runtime_error, with what is wrong, when the resource
// is missing or is not an uncompressed bottom-up BMP.
EmbeddedPicture FindEmbeddedPicture();
