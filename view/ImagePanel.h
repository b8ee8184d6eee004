// The program's image panel: the window the picture is shown and dragged in.
//
// It is the forms library's panel with four window messages taken over: size
// (the render target follows the panel), paint (one GPU frame), background erase
// (never: nothing flashes between frames) and mouse move (pan while dragging).
// Mouse buttons stay with the library, which raises OnMouseDown / OnMouseUp; the
// main form turns those into drag begin and drag end. A frame that finds the device
// lost has the form make the picture again (OnDeviceLost).
#pragma once

#include <memory>

#include "D2D1.h"
#include "SystemTypes.h"
#include "TDirect2DCanvas.h"
#include "TPanel.h"

class TPanel : public Vcl::TPanel {
 public:
  VCL_CLASS_NAME(TPanel)

  // Releases the bitmap, then destroys the surface whose render target made it.
  ~TPanel() override;
  explicit TPanel(Vcl::TComponent* AOwner);

  void WndProc(TMessage& Message) override;

  // Draws one frame on the surface's render target: clear, transform, picture.
  // Called only between the surface's BeginDraw and EndDraw.
  void PaintImage();

  // Raised after a frame found the graphics device lost, once the panel has let go
  // of the picture's bitmap that went with it: the handler makes the surface and the
  // bitmap again. The view (offset, scale, a drag under way) stays as it was, and the
  // next frame is asked for at once, so the picture comes back by itself.
  Vcl::TNotifyEvent OnDeviceLost;

  // The drawing surface bound to this panel's window; owned, replaced whole.
  std::unique_ptr<Vcl::TDirect2DCanvas> FD2DCanvas;
  // Horizontal and vertical scale of the picture.
  D2D_SIZE_F FScale{};
  // Translation of the picture, in picture units (before scaling).
  D2D_POINT_2F FOffset{};
  // The picture on the graphics device; null until the form uploads it.
  _di_ID2D1Bitmap FBitmap;
  // A drag is in progress.
  bool FDragging = false;
  // Last mouse position the drag saw, in client pixels.
  TPoint FLastPos;
};
