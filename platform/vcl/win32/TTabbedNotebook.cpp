#include "TTabbedNotebook.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>

#include "NativeWindow.h"
#include "TReader.h"
#include "TTabPage.h"

namespace Vcl {

TTabbedNotebook::TTabbedNotebook(TComponent* AOwner) : TWinControl(AOwner) {
  FWidth = 300;
  FHeight = 250;
  FTabFont.Color = clBtnText;
}

int TTabbedNotebook::PageCount() const {
  return static_cast<int>(std::count_if(FControls.begin(), FControls.end(),
                                        [](TControl* c) { return dynamic_cast<TTabPage*>(c) != nullptr; }));
}

TTabPage* TTabbedNotebook::Pages(int index) const {
  int seen = 0;
  for (TControl* child : FControls) {
    if (auto* page = dynamic_cast<TTabPage*>(child)) {
      if (seen++ == index) return page;
    }
  }
  return nullptr;
}

void TTabbedNotebook::SetPageIndex(int index) {
  if (index < 0 || index >= PageCount()) return;
  FPageIndex = index;
  UpdateTabs();
}

HWND TTabbedNotebook::CreateWindowHandle(HWND parentWindow) {
  // The notebook is the system's tab control; its pages are windows on top of it.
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

void TTabbedNotebook::AlignControls(TRect rect) {
  for (TControl* child : FControls) {
    if (dynamic_cast<TTabPage*>(child)) {
      child->SetBounds(rect.Left, rect.Top, std::max(0, rect.Width()), std::max(0, rect.Height()));
    }
  }
  UpdateTabs();
}

void TTabbedNotebook::UpdateTabs() {
  if (FUpdatingTabs) return;
  FUpdatingTabs = true;
  const int count = PageCount();
  for (int i = 0; i < count; ++i) {
    TTabPage* page = Pages(i);
    const bool shown = i == FPageIndex;
    if (page->Visible() != shown) page->SetVisible(shown);
    if (page->HandleAllocated()) Native::SetVisible(page->Handle(), shown);
  }
  if (FHandle) {
    while (TabCtrl_GetItemCount(FHandle) > count) TabCtrl_DeleteItem(FHandle, TabCtrl_GetItemCount(FHandle) - 1);
    for (int i = 0; i < count; ++i) {
      std::wstring caption = Native::Wide(Pages(i)->Caption());
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = caption.data();
      if (i < TabCtrl_GetItemCount(FHandle)) {
        SendMessageW(FHandle, TCM_SETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      } else {
        SendMessageW(FHandle, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      }
    }
    if (FPageIndex >= 0 && FPageIndex < count) TabCtrl_SetCurSel(FHandle, FPageIndex);
  }
  FUpdatingTabs = false;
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

void TTabbedNotebook::WndProc(TMessage& Message) {
  TWinControl::WndProc(Message);
  // The frame runs along every edge, so a resize repaints all of it.
  if (Message.Msg == WM_SIZE) Invalidate();
}

void TTabbedNotebook::PaintWindow(const RECT&) {}

void TTabbedNotebook::ChangeScale(int M, int D) {
  TWinControl::ChangeScale(M, D);
  FTabFont.Height = static_cast<int>((static_cast<long long>(FTabFont.Height) * M) / D);
}

void TTabbedNotebook::ReadProperty(const String& name, const TDfmValue& value, TReader& reader) {
  if (name == "PageIndex") {
    FPageIndex = reader.AsInteger(value);
  } else if (name.rfind("TabFont.", 0) == 0) {
    FTabFont.ReadProperty(name.substr(8), value, reader);
  } else {
    TWinControl::ReadProperty(name, value, reader);
  }
}

}  // namespace Vcl
