#include "QtLook.h"

#include <QColor>
#include <QFont>
#include <algorithm>
#include <cmath>

#include "TFont.h"

namespace Vcl {

QColor QColorOf(TColor color) {
  const TColor rgb = ColorToRGB(color);
  return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

QFont QFontOf(const TFont& font, double pixelRatio) {
  const auto has = [&font](TFontStyle style) {
    return std::find(font.Style.begin(), font.Style.end(), style) != font.Style.end();
  };
  QFont result(QString::fromStdString(font.Name));
  // A negative height is the character height without internal leading, which is
  // what Qt's pixel size means too; a positive one (cell height) is close enough.
  result.setPixelSize(std::max(1, static_cast<int>(std::lround(std::abs(font.Height) / pixelRatio))));
  result.setBold(has(fsBold));
  result.setItalic(has(fsItalic));
  result.setUnderline(has(fsUnderline));
  result.setStrikeOut(has(fsStrikeOut));
  return result;
}

}  // namespace Vcl
