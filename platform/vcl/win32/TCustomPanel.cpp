#include "TCustomPanel.h"

#include "Win32Windows.h"
#include "Windows.h"

namespace Vcl {

void TCustomPanel::Paint() {
  HDC dc = Native::PaintDCOf(FHandle);
  if (!dc) return;
  RECT client{0, 0, ClientWidth(), ClientHeight()};
  HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(FColor)));
  FillRect(dc, &client, brush);
  DeleteObject(brush);
  // Raised bevel: light on the top and left edges, shadow on the bottom and right.
  RECT bevel = client;
  DrawEdge(dc, &bevel, BDR_RAISEDINNER, BF_RECT);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(FFont.Color)));
  HGDIOBJ oldFont = SelectObject(dc, Native::FontOf(FHandle));
  const std::wstring caption = Native::Wide(FCaption);
  DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, oldFont);
}

}  // namespace Vcl
