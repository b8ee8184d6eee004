#include "TCustomPanel.h"

#include <QPainter>

#include "QtLook.h"
#include "QtWindows.h"

namespace Vcl {

void TCustomPanel::Paint() {
  QPainter* painter = Native::PainterOf(FHandle);
  if (!painter) return;
  const int w = ClientWidth();
  const int h = ClientHeight();
  painter->fillRect(0, 0, w, h, QColorOf(FColor));
  // Raised bevel: light on the top and left edges, shadow on the bottom and right.
  painter->fillRect(0, 0, w, 1, Qt::white);
  painter->fillRect(0, 0, 1, h, Qt::white);
  painter->fillRect(0, h - 1, w, 1, QColor(160, 160, 160));
  painter->fillRect(w - 1, 0, 1, h, QColor(160, 160, 160));
  painter->setPen(QColorOf(FFont.Color));
  // The painter works in device pixels, so the font is sized for a pixel ratio of 1.
  painter->setFont(QFontOf(FFont, 1.0));
  painter->drawText(QRect(0, 0, w, h), Qt::AlignCenter, QString::fromStdString(FCaption));
}

}  // namespace Vcl
