/*
 * Passes the base class's paint request on to Paint, dropping the area.
 */
#include "TCustomControl.h"

namespace Vcl {

void TCustomControl::PaintWindow(const RECT&) { Paint(); }

}  // namespace Vcl
