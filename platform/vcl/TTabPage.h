// The pages of a tabbed notebook.
//
// Implements: a plain window filled with its Color, whose Caption is the text of its
// tab; the notebook places it and shows it only while it is the active page. A page of
// the button-face colour on a notebook drawn with a visual style shows the notebook's
// pane behind it instead, as a dialog's pages do.
// Leaves out: page indices of their own (a page's index is its place among the
// notebook's children) and help contexts.
#pragma once

#include "TWinControl.h"

namespace Vcl {

class TTabPage : public TWinControl {
 public:
  VCL_CLASS_NAME(TTabPage)
  using TWinControl::TWinControl;

 protected:
  // Passes a new caption on to the notebook's tab.
  void PropertiesChanged() override;

  // The system's side (vcl/qt/TTabbedNotebook.cpp, vcl/win32/TTabbedNotebook.cpp): the
  // notebook's themed pane as the page's background; on Qt the page is filled with its
  // Color, as ever.
  bool PaintStyledBackground(HDC dc) override;
};

}  // namespace Vcl
