#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <bit>

#include "BmpOtherKinds.h"

namespace Vcl {

namespace {

// Qt's 32-bit format holds blue, green, red, unused in memory on little-endian machines.
static_assert(std::endian::native == std::endian::little);

// What Qt's reader may allocate for one picture, in megabytes: kMaxBitmapPixels at 32 bits.
constexpr int kQtAllocationLimitMB = static_cast<int>(kMaxBitmapPixels * 4 / (1024LL * 1024));

}  // namespace

TBitmapRows DecodeOtherBmp(const BYTE* file, const TBmpLayout& layout) {
  const std::int64_t used = layout.pixelOffset + layout.pixelBytes;
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(file), static_cast<qsizetype>(used));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "bmp");
  reader.setAllocationLimit(kQtAllocationLimitMB);
  QImage image;
  if (!reader.read(&image) || image.width() != layout.width || image.height() != layout.height) {
    RaiseInvalidBitmap();
  }
  auto converted = std::make_shared<QImage>(image.convertToFormat(QImage::Format_RGB32));
  if (converted->isNull()) RaiseInvalidBitmap();

  const BYTE* topRow = converted->constBits();
  const std::ptrdiff_t stride = converted->bytesPerLine();
  return DecodedRows(topRow, stride, layout, std::move(converted));
}

}  // namespace Vcl
