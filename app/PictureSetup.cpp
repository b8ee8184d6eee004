#include "PictureSetup.h"

#include <memory>

#include "Resources.h"
#include "TBitmap.h"
#include "TDirect2DCanvas.h"
#include "TResourceStream.h"

void SetUpPictureSurface(TPanel& panel, const String& resourceName) {
  auto stream = std::make_unique<Vcl::TResourceStream>(HInstance, resourceName, RT_RCDATA);
  panel.FD2DCanvas = std::make_unique<Vcl::TDirect2DCanvas>(panel.Handle());
  auto bitmap = std::make_unique<Vcl::TBitmap>();
  bitmap->LoadFromStream(stream.get());
  panel.FBitmap = panel.FD2DCanvas->CreateBitmap(bitmap.get());
  // bitmap, then stream, are destroyed here, or on the way out of a failure.
}
