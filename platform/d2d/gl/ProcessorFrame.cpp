#include "ProcessorFrame.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "QtWindows.h"

struct TProcessorFrame::TPixels {
  QImage image;
};

TProcessorFrame::TProcessorFrame() : pixels_(std::make_unique<TPixels>()) {}

TProcessorFrame::~TProcessorFrame() = default;

void TProcessorFrame::Release() { pixels_->image = QImage(); }

namespace {

bool IsWhole(FLOAT v) { return std::isfinite(v) && v == std::floor(v); }

// A colour channel as the device stores it in 8 bits: rounded to nearest.
int Channel(FLOAT value) { return static_cast<int>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

void TProcessorFrame::Begin(D2D1_SIZE_U size) {
  const QSize wanted(static_cast<int>(size.width), static_cast<int>(size.height));
  if (pixels_->image.size() != wanted) pixels_->image = QImage(wanted, QImage::Format_RGB32);
  exact_ = !pixels_->image.isNull() || wanted.isEmpty();
  clearPending_ = false;
  statistics_ = {};
}

void TProcessorFrame::Clear(const D2D1_COLOR_F& color) {
  clearColor_ = qRgb(Channel(color.r), Channel(color.g), Channel(color.b));
  clearPending_ = true;
}

void TProcessorFrame::FlushClear() {
  if (!clearPending_) return;
  clearPending_ = false;
  pixels_->image.fill(clearColor_);
  ++statistics_.clears;
}

TPixelRect TProcessorFrame::Draw(const TBitmapRows& rows, D2D1_SIZE_F size, const D2D1_RECT_F& destination,
                                 const D2D1_RECT_F& source, const D2D1_MATRIX_3X2_F& m, FLOAT opacity) {
  const TPixelRect nothing{};
  if (!exact_) return nothing;
  // Bitmap pixels per bitmap unit, and world units per bitmap unit.
  const FLOAT pxX = static_cast<FLOAT>(rows.width) / size.width;
  const FLOAT pxY = static_cast<FLOAT>(rows.height) / size.height;
  const FLOAT toWorldX = (destination.right - destination.left) / (source.right - source.left);
  const FLOAT toWorldY = (destination.bottom - destination.top) / (source.bottom - source.top);
  // One texel on one whole device pixel: the source's and the destination's corners on
  // pixel corners, no scaling, rotation or mirroring, nothing see-through.
  const FLOAT left = source.left * pxX, top = source.top * pxY;
  const FLOAT right = source.right * pxX, bottom = source.bottom * pxY;
  const FLOAT x = destination.left * m._11 + m._31, y = destination.top * m._22 + m._32;
  if (!rows.topRow || opacity != 1.0f || m._12 != 0 || m._21 != 0 || m._11 * toWorldX / pxX != 1.0f ||
      m._22 * toWorldY / pxY != 1.0f || !IsWhole(left) || !IsWhole(top) || !IsWhole(right) || !IsWhole(bottom) ||
      !IsWhole(x) || !IsWhole(y)) {
    exact_ = false;
    return nothing;
  }
  // The source within the bitmap, then within the frame, as whole pixels; 64-bit so
  // that nothing far off the frame overflows.
  const auto toInt = [](FLOAT v) { return static_cast<std::int64_t>(v); };
  std::int64_t sx0 = std::max<std::int64_t>(toInt(left), 0), sy0 = std::max<std::int64_t>(toInt(top), 0);
  std::int64_t sx1 = std::min<std::int64_t>(toInt(right), rows.width);
  std::int64_t sy1 = std::min<std::int64_t>(toInt(bottom), rows.height);
  const std::int64_t shiftX = toInt(x) - toInt(left), shiftY = toInt(y) - toInt(top);  // frame pixel - bitmap pixel
  sx0 = std::max<std::int64_t>(sx0, -shiftX);
  sy0 = std::max<std::int64_t>(sy0, -shiftY);
  sx1 = std::min<std::int64_t>(sx1, pixels_->image.width() - shiftX);
  sy1 = std::min<std::int64_t>(sy1, pixels_->image.height() - shiftY);
  if (sx1 <= sx0 || sy1 <= sy0) return nothing;

  // A draw over every pixel leaves nothing of a clear.
  if (sx0 + shiftX == 0 && sy0 + shiftY == 0 && sx1 + shiftX == pixels_->image.width() &&
      sy1 + shiftY == pixels_->image.height())
    clearPending_ = false;
  FlushClear();
  const int width = static_cast<int>(sx1 - sx0);
  const int bpp = rows.bytesPerPixel;
  for (std::int64_t sy = sy0; sy < sy1; ++sy) {
    const BYTE* from =
        rows.topRow + static_cast<std::ptrdiff_t>(sy) * rows.stride + static_cast<std::ptrdiff_t>(sx0) * bpp;
    auto* to = reinterpret_cast<QRgb*>(pixels_->image.scanLine(static_cast<int>(sy + shiftY))) + (sx0 + shiftX);
    for (int i = 0; i < width; ++i, from += bpp) to[i] = qRgb(from[2], from[1], from[0]);
  }
  ++statistics_.draws;
  ++statistics_.nearestDraws;
  return {static_cast<int>(sx0), static_cast<int>(sy0), static_cast<int>(sx1), static_cast<int>(sy1)};
}

void TProcessorFrame::PaintWith(QPainter& painter, double ratio) {
  FlushClear();
  painter.save();
  // In the widget's logical pixels, the image at the ratio: one image pixel on one
  // device pixel, copied as it is.
  painter.resetTransform();
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  pixels_->image.setDevicePixelRatio(ratio);
  painter.drawImage(QPointF(0, 0), pixels_->image);
  painter.restore();
}

bool TProcessorFrame::PresentOnOwnSurface(HWND window) {
  FlushClear();
  return Native::PresentProcessorFrame(window, pixels_->image);
}
