#include "PictureSetup.h"

#include <cstdio>
#include <memory>

#include "Resources.h"
#include "TApplication.h"
#include "TBitmap.h"
#include "TDirect2DCanvas.h"
#include "TResourceStream.h"
#include "Windows.h"

namespace {

// The panel stays white when the device refuses the picture; the user hears why,
// once per run, however often the window is made again.
void TellPictureNotShown(const String& why) {
  static bool told = false;
  if (told) return;
  told = true;
  // The application's error box: one line on standard error, and the box, owned by the form.
  const Vcl::Exception error(why);
  Vcl::Application->ShowException(&error);
}

}  // namespace

void SetUpPictureSurface(TPanel& panel, const String& resourceName) {
  auto stream = std::make_unique<Vcl::TResourceStream>(HInstance, resourceName, RT_RCDATA);
  panel.FD2DCanvas = std::make_unique<Vcl::TDirect2DCanvas>(panel.Handle());
  auto bitmap = std::make_unique<Vcl::TBitmap>();
  bitmap->LoadFromStream(stream.get());
  panel.FBitmap = panel.FD2DCanvas->CreateBitmap(bitmap.get());
  // A device lost while the picture went up is no reason to tell the user: the panel's
  // next frame makes the surface and the picture again, as after any lost device.
  if (!panel.FBitmap && panel.FD2DCanvas->RenderTargetLost()) {
    panel.Invalidate();
  } else if (!panel.FBitmap) {
    TellPictureNotShown(panel.FD2DCanvas->LastBitmapError());
  }
  // bitmap, then stream, are destroyed here, or on the way out of a failure.
}
