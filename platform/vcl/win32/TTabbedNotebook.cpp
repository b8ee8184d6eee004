// The notebook on Windows: the system's tab control, with the pages as windows on
// top of its display area. The control draws its own frame and tabs.
#include "TTabbedNotebook.h"

#include <windows.h>

// commctrl.h needs windows.h before it.
#include <commctrl.h>

#include <algorithm>

#include "TTabPage.h"
#include "Win32Windows.h"

namespace Vcl {

bool TTabPage::PaintStyledBackground(HDC dc) {
  // The pane of a tab control drawn with a visual style is white on Windows 10 and 11.
  return FColor == clBtnFace && Native::DrawThemedTabPane(FHandle, dc);
}

HWND TTabbedNotebook::CreateWindowHandle(HWND parentWindow) {
  const HWND window = Native::CreateControlWindow(WC_TABCONTROLW, WS_CLIPCHILDREN, 0, parentWindow,
                                                  [this](TMessage& m) { WndProc(m); });
  Native::SetNotifyProc(window, [this](NMHDR* header, LRESULT&) {
    if (header->code != TCN_SELCHANGE) return false;
    SetPageIndex(TabCtrl_GetCurSel(FHandle));
    return true;
  });
  return window;
}

TRect TTabbedNotebook::AlignRect() {
  // The display area the tab control leaves below its tabs and inside its frame.
  RECT area{0, 0, ClientWidth(), ClientHeight()};
  if (FHandle) TabCtrl_AdjustRect(FHandle, FALSE, &area);
  return TRect{area.left, area.top, area.right, area.bottom};
}

void TTabbedNotebook::PlaceTabRow() {}  // the tab control places its own tabs

void TTabbedNotebook::UpdateNativeTabs(int count) {
  while (TabCtrl_GetItemCount(FHandle) > count) TabCtrl_DeleteItem(FHandle, TabCtrl_GetItemCount(FHandle) - 1);
  for (int i = 0; i < count; ++i) {
    std::wstring caption = Native::Wide(Pages(i)->Caption());
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption.data();
    const UINT message = i < TabCtrl_GetItemCount(FHandle) ? TCM_SETITEMW : TCM_INSERTITEMW;
    SendMessageW(FHandle, message, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
  if (FPageIndex >= 0 && FPageIndex < count) TabCtrl_SetCurSel(FHandle, FPageIndex);
}

void TTabbedNotebook::UpdateWindowLook() {
  TWinControl::UpdateWindowLook();
  if (!FHandle) return;
  const auto has = [this](TFontStyle style) {
    return std::find(FTabFont.Style.begin(), FTabFont.Style.end(), style) != FTabFont.Style.end();
  };
  // The control draws its tabs' text in its own font: the tab font.
  Native::SetFont(FHandle, FTabFont.Height, FTabFont.Name, has(fsBold), has(fsItalic), has(fsUnderline),
                  has(fsStrikeOut));
  UpdateTabs();
}

void TTabbedNotebook::PaintWindow(const RECT&) {}

}  // namespace Vcl
