// Tabbed notebooks: a row of tabs over a stack of pages, one page shown at a time.
//
// Implements: a plain window with a raised frame and a Qt tab bar (a child widget
// that is not a control) holding one tab per TTabPage child, in child order, with
// the page's Caption as its text and TabFont as its font; the pages placed inside
// the frame (4 pixels in from the left, right and bottom and 24 from the top, at
// 96 DPI, scaled by the window's pixel ratio); PageIndex choosing the one page
// shown; and a click on a tab making its page the active one. On Windows the
// notebook is the system's tab control, and the pages fill its display area.
// Leaves out: the page-name property ActivePage of the form resource, OnChange and
// OnClick, several rows of tabs, and tabs at other edges.
#pragma once

#include "TFont.h"
#include "TScaledSize.h"
#include "TWinControl.h"

namespace Vcl {

class TTabPage;

class TTabbedNotebook : public TWinControl {
 public:
  VCL_CLASS_NAME(TTabbedNotebook)

  explicit TTabbedNotebook(TComponent* AOwner);

  // The number of pages: the TTabPage children.
  int PageCount() const;
  // The page at `index` among the pages, in child order; null outside 0..PageCount-1.
  TTabPage* Pages(int index) const;

  // The index of the page shown; no page is shown while it names none.
  int PageIndex() const { return FPageIndex; }
  // Shows the page at `index`; an index naming no page is ignored, as the platform does.
  void SetPageIndex(int index);
  // The page shown, or null.
  TTabPage* ActivePage() const { return Pages(FPageIndex); }

  // The font of the tabs' text; Height is in device pixels, like Font's.
  TFont& TabFont() { return FTabFont; }

  void WndProc(TMessage& Message) override;
  void ChangeScale(int M, int D) override;
  void ReadProperty(const String& name, const TDfmValue& value, TReader& reader) override;

 protected:
  // Places every page on the page area, whatever its Align, and the tab bar above it.
  void AlignControls(TRect rect) override;

  // The system's side (vcl/qt/TTabbedNotebook.cpp, vcl/win32/TTabbedNotebook.cpp): the
  // tab control that is the window, its frame, the page area inside the frame (client
  // pixels), the tabs' font, and PlaceTabRow and UpdateNativeTabs below.
  HWND CreateWindowHandle(HWND parentWindow) override;
  void PaintWindow(const RECT& area) override;
  TRect AlignRect() override;
  void UpdateWindowLook() override;

 private:
  friend class TTabPage;

  // Brings the tabs in step with the pages and shows only the active page.
  void UpdateTabs();
  // The native side of the tabs: placing the row of tabs in the client area, and
  // giving it one tab per page with the page's caption, the active one selected.
  void PlaceTabRow();
  void UpdateNativeTabs(int count);

  int FPageIndex = 0;
  TFont FTabFont;
  TScaledSize FScaledTabFontHeight;
  bool FUpdatingTabs = false;  // showing and hiding pages calls back into UpdateTabs
};

}  // namespace Vcl
