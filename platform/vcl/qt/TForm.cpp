// Forms on Linux: Qt tells a window of a new density only once it has it, which the
// window procedure hears as WM_DPICHANGED; there is no other density message.
#include "TForm.h"

namespace Vcl {

bool TForm::WMDensityMessage(TMessage&) { return false; }

}  // namespace Vcl
