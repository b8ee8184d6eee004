/*
 * Finds the picture resource and checks its BMP headers in an order where each test guards the
 * next reads; the pixel pointer is set only once the rows are known to fit.
 */
#include "EmbeddedPicture.h"

#include <stdexcept>

#include "Resources.h"

namespace {

// Reads byte by byte, so fields at unaligned offsets work; the top byte is widened to unsigned
// first because shifting it as an int could overflow.
std::uint32_t ReadLe32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Offsets into the file header (14 bytes) and BITMAPINFOHEADER that follows it.
constexpr std::size_t kPixelOffset = 10;
constexpr std::size_t kWidth = 18;
constexpr std::size_t kHeight = 22;
constexpr std::size_t kBitsPerPixel = 28;
constexpr std::size_t kCompression = 30;
constexpr std::size_t kHeadersSize = 54;

}  // namespace

EmbeddedPicture FindEmbeddedPicture() {
  const HRSRC resource = FindResource(HInstance, "PRYNIMG", RT_RCDATA);
  if (!resource) throw std::runtime_error("Resource PRYNIMG not found");
  EmbeddedPicture picture;
  picture.file = static_cast<const std::uint8_t*>(LockResource(LoadResource(HInstance, resource)));
  picture.size = SizeofResource(HInstance, resource);
  if (picture.size < kHeadersSize || picture.file[0] != 'B' || picture.file[1] != 'M')
    throw std::runtime_error("PRYNIMG is not a BMP file");

  const std::uint32_t offset = ReadLe32(picture.file + kPixelOffset);
  picture.width = static_cast<int>(ReadLe32(picture.file + kWidth));
  picture.height = static_cast<int>(ReadLe32(picture.file + kHeight));
  picture.bitsPerPixel = picture.file[kBitsPerPixel] | (picture.file[kBitsPerPixel + 1] << 8);
  const std::uint32_t compression = ReadLe32(picture.file + kCompression);
  // Rows are padded to four bytes: width 5 gives 15 bytes, so a stride of 16.
  const std::size_t stride = (static_cast<std::size_t>(picture.width) * 3 + 3) / 4 * 4;
  // The offset is compared with the size before the subtraction, which would otherwise wrap. A
  // negative height, meaning top-down rows, is refused.
  if (picture.width <= 0 || picture.height <= 0 || picture.bitsPerPixel != 24 || compression != 0 ||
      offset > picture.size || picture.size - offset < stride * static_cast<std::size_t>(picture.height))
    throw std::runtime_error("PRYNIMG is not an uncompressed bottom-up 24-bit BMP of the size its header gives");
  picture.pixels = picture.file + offset;
  return picture;
}
