/*
 * Keeps the visible page and the native tabs in step with FPageIndex. Selecting a page, aligning,
 * and a page's property changes all end in UpdateTabs. Pages are found by scanning the children,
 * so an index depends on child order.
 */
#include "TTabbedNotebook.h"

#include <algorithm>

#include "NativeWindow.h"
#include "TReader.h"
#include "TTabPage.h"
#include "Windows.h"

namespace Vcl {

TTabbedNotebook::TTabbedNotebook(TComponent* AOwner) : TWinControl(AOwner) {
  FWidth = 300;
  FHeight = 250;
  FTabFont.Color = clBtnText;
  TabStop = true;
}

int TTabbedNotebook::PageCount() const {
  return static_cast<int>(std::count_if(FControls.begin(), FControls.end(),
                                        [](TControl* c) { return dynamic_cast<TTabPage*>(c) != nullptr; }));
}

TTabPage* TTabbedNotebook::Pages(int index) const {
  int seen = 0;
  for (TControl* child : FControls) {
    if (auto* page = dynamic_cast<TTabPage*>(child)) {
      // Only pages advance the count: with children label, page A, page B, index 1 gives page B.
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

void TTabbedNotebook::AlignControls(TRect rect) {
  PlaceTabRow();
  for (TControl* child : FControls) {
    if (dynamic_cast<TTabPage*>(child)) {
      child->SetBounds(rect.Left, rect.Top, std::max(0, rect.Width()), std::max(0, rect.Height()));
    }
  }
  UpdateTabs();
}

void TTabbedNotebook::UpdateTabs() {
  // Changing a page's visibility can lead back here; the flag makes the nested call return at
  // once.
  if (FUpdatingTabs) return;
  FUpdatingTabs = true;
  const int count = PageCount();
  for (int i = 0; i < count; ++i) {
    TTabPage* page = Pages(i);
    const bool shown = i == FPageIndex;
    if (page->Visible() != shown) page->SetVisible(shown);
    // The window is set even when the page's own flag already matched.
    if (page->HandleAllocated()) Native::SetVisible(page->Handle(), shown);
  }
  if (FHandle) UpdateNativeTabs(count);
  FUpdatingTabs = false;
}

void TTabbedNotebook::WndProc(TMessage& Message) {
  TWinControl::WndProc(Message);
  // The frame runs along every edge, so a resize repaints all of it.
  if (Message.Msg == WM_SIZE) Invalidate();
}

void TTabbedNotebook::ChangeScale(int M, int D) {
  TWinControl::ChangeScale(M, D);
  FTabFont.Height = FScaledTabFontHeight.Rescale(FTabFont.Height, M, D);
}

void TTabbedNotebook::ReadProperty(const String& name, const TDfmValue& value, TReader& reader) {
  if (name == "PageIndex") {
    // Stored without the range check SetPageIndex makes, and without updating the tabs.
    FPageIndex = reader.AsInteger(value);
  } else if (name.rfind("TabFont.", 0) == 0) {
    // Drops the 8 characters of the prefix, so "TabFont.Height" reaches the font as "Height".
    FTabFont.ReadProperty(name.substr(8), value, reader);
  } else {
    TWinControl::ReadProperty(name, value, reader);
  }
}

}  // namespace Vcl
