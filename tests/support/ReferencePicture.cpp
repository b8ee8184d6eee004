/*
 * Keeps the whole BMP file in memory and finds each pixel by arithmetic on those bytes. The
 * constructor sets the size and row stride that At() depends on, and CountDifferences() calls At()
 * for grab pixels the picture covers.
 */
#include "ReferencePicture.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

std::uint32_t ReadLe32(const std::uint8_t* p) {
  // The top byte is widened first, since shifting a value of 128 or more by 24 would overflow int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::string Hex(std::uint32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "%06X", c);
  return text;
}

}  // namespace

ReferencePicture::ReferencePicture(const std::string& bmpPath) {
  std::ifstream file(bmpPath, std::ios::binary);
  if (!file) throw std::runtime_error("cannot open " + bmpPath);
  bytes_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  if (bytes_.size() < 54 || bytes_[0] != 'B' || bytes_[1] != 'M') throw std::runtime_error("not a BMP: " + bmpPath);
  width_ = static_cast<int>(ReadLe32(&bytes_[18]));
  height_ = static_cast<int>(ReadLe32(&bytes_[22]));
  // Rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes, so a stride of 16.
  stride_ = (static_cast<std::size_t>(width_) * 3 + 3) / 4 * 4;
}

std::uint32_t ReferencePicture::At(int x, int y) const {
  // Rows are stored bottom row first.
  const std::uint8_t* p =
      &bytes_[54 + static_cast<std::size_t>(height_ - 1 - y) * stride_ + static_cast<std::size_t>(x) * 3];
  return (p[2] << 16) | (p[1] << 8) | p[0];
}

int CountDifferences(const std::vector<std::uint32_t>& grab, int w, int h, const ReferencePicture& picture, int offsetX,
                     int offsetY, std::string* firstDifference) {
  int differences = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int px = x - offsetX;
      const int py = y - offsetY;
      const bool onPicture = px >= 0 && py >= 0 && px < picture.Width() && py < picture.Height();
      // At() checks no bounds, so pixels off the picture are compared with white instead.
      const std::uint32_t expected = onPicture ? picture.At(px, py) : 0xFFFFFF;
      const std::uint32_t seen = grab[static_cast<std::size_t>(y) * w + x];
      if (seen != expected) {
        // When nothing differs, the caller's string stays as it was.
        if (differences == 0 && firstDifference) {
          *firstDifference = "at (" + std::to_string(x) + "," + std::to_string(y) + ") saw " + Hex(seen) +
                             ", expected " + Hex(expected);
        }
        ++differences;
      }
    }
  }
  return differences;
}
