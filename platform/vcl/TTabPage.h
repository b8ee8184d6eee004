// The pages of a tabbed notebook.
//
// Implements: a plain window filled with its Color, whose Caption is the text of its
// tab; the notebook places it and shows it only while it is the active page.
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
};

}  // namespace Vcl
