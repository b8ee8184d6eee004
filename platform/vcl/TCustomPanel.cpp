#include "TCustomPanel.h"

#include "Windows.h"

namespace Vcl {

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  FCaptureMouse = true;
  FWidth = 185;
  FHeight = 41;
}

void TCustomPanel::WndProc(TMessage& Message) {
  TCustomControl::WndProc(Message);
  // A panel's look depends on its size all over, so any resize repaints all of it.
  if (Message.Msg == WM_SIZE) Invalidate();
}

}  // namespace Vcl
