// The forms library's panel class, which programs derive their own panels from.
#pragma once

#include "TCustomPanel.h"

namespace Vcl {

class TPanel : public TCustomPanel {
 public:
  VCL_CLASS_NAME(TPanel)
  using TCustomPanel::TCustomPanel;
};

}  // namespace Vcl
