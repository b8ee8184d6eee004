#include "ImagePanel.h"

#include "ViewRules.h"
#include "Windows.h"

TPanel::~TPanel() {
  FBitmap = nullptr;
  FD2DCanvas.reset();
}

TPanel::TPanel(Vcl::TComponent* AOwner) : Vcl::TPanel(AOwner) {}

void TPanel::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SIZE: {
      const D2D_SIZE_U size{static_cast<UINT32>(ClientWidth()), static_cast<UINT32>(ClientHeight())};
      if (FD2DCanvas) {
        _di_ID2D1HwndRenderTarget target;
        if (SUCCEEDED(FD2DCanvas->RenderTarget()->QueryInterface(IID_ID2D1HwndRenderTarget,
                                                                 reinterpret_cast<void**>(&target))) &&
            FAILED(target->Resize(size))) {
          // A target that cannot take the new size (its device was lost, say) is made
          // again at it, with the picture, as after a lost device.
          FBitmap = nullptr;
          if (OnDeviceLost) OnDeviceLost(this);
          Invalidate();
        }
      }
      break;
    }
    case WM_PAINT: {
      // Without a surface there is nothing of ours to draw; the panel's own look shows.
      if (!FD2DCanvas) break;
      PAINTSTRUCT paint;
      BeginPaint(Handle(), &paint);
      bool lost = false;
      try {
        // The device was lost outside a frame (while the picture went up): the surface
        // and the picture are made again first.
        if (FD2DCanvas->RenderTargetLost() && OnDeviceLost) {
          FBitmap = nullptr;
          OnDeviceLost(this);
        }
        FD2DCanvas->BeginDraw();
        PaintImage();
        FD2DCanvas->EndDraw();
        // The lost device took the picture's bitmap with it: it is made again.
        lost = FD2DCanvas->RenderTargetLost();
        if (lost) {
          FBitmap = nullptr;
          if (OnDeviceLost) OnDeviceLost(this);
        }
      } catch (...) {
        // No surface can be made now. The user hears of it once: the panel lets go of
        // the surface and shows its own look, rather than failing again at every paint.
        FBitmap = nullptr;
        FD2DCanvas.reset();
        EndPaint(Handle(), &paint);  // the paint session ends on every path
        throw;
      }
      EndPaint(Handle(), &paint);
      Vcl::TPanel::WndProc(Message);
      // The next frame is asked for after the painting is over, so that it is not
      // validated away.
      if (lost) Invalidate();
      return;
    }
    case WM_ERASEBKGND:
      Message.Result = 1;
      return;
    case WM_MOUSEMOVE:
      if (ViewRules::DragMove(*this, Message.LParam)) Repaint();
      break;
    default:
      break;
  }
  Vcl::TPanel::WndProc(Message);
}

void TPanel::PaintImage() {
  _di_ID2D1RenderTarget target = FD2DCanvas->RenderTarget();
  ViewRules::DrawFrame(*target, ViewRules::FrameTransform(*this, ClientWidth(), ClientHeight()), FBitmap);
}
