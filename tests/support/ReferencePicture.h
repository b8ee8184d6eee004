// The picture the program embeds, read from its file, and the comparison of screen
// pixels with it; the same on both systems.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The picture file the program embeds, decoded once, for comparing screen pixels.
class ReferencePicture {
 public:
  explicit ReferencePicture(const std::string& bmpPath);
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The colour 0xRRGGBB of picture pixel (x, y), (0, 0) being the top-left.
  std::uint32_t At(int x, int y) const;

 private:
  std::vector<std::uint8_t> bytes_;
  int width_ = 0;
  int height_ = 0;
  std::size_t stride_ = 0;
};

// How many pixels of a w x h grab differ from the picture drawn with its top-left at
// (offsetX, offsetY) on white; `firstDifference` describes the first that does.
int CountDifferences(const std::vector<std::uint32_t>& grab, int w, int h, const ReferencePicture& picture, int offsetX,
                     int offsetY, std::string* firstDifference = nullptr);
