// The picture set-up in the test process, on real windows: the embedded picture on
// screen pixel for pixel, running the set-up again, and its failures (missing
// resource, broken picture, a picture the device refuses).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PanelOnAForm.h"
#include "PictureSetup.h"
#include "ReferencePicture.h"
#include "TApplication.h"
#include "TestDesktop.h"
#include "Unit1.h"

#ifdef _WIN32
#include "Windows.h"
namespace {
// The system's device holds bitmaps of at most 16384 pixels a side: it refuses a
// picture one pixel wider as it is. Direct2D says the picture is too large; Wine's
// says only that the argument is invalid, so the reason checked is what both name.
void RefuseWidePictures() {}
void AcceptPicturesAgain() {}
constexpr const char* kRefusalReason = "graphics device";
// The panel is shown before the set-up, and a new render target does not paint the
// window by itself (the program sets the surface up before its window shows).
void PaintAfterSetUp(TPanel* panel) { InvalidateRect(panel->Handle(), nullptr, FALSE); }
}  // namespace
#else
#include "GLRenderTarget.h"
namespace {
// A device with less memory than the picture needs, made by each set-up.
void RefuseWidePictures() { LimitNewGLDevices(0, 16385 * 4 - 1); }
void AcceptPicturesAgain() { LimitNewGLDevices(0, 0); }
constexpr const char* kRefusalReason = "too little memory";
// A new surface is exposed, and so painted, by itself.
void PaintAfterSetUp(TPanel*) {}
}  // namespace
#endif

namespace {

int References(IUnknown* object) {
  object->AddRef();
  return static_cast<int>(object->Release());
}

class PictureSetupTest : public PanelOnAForm {
 protected:
  // Pixels of the panel that differ from the picture (or, with none, from white) once
  // the new surface has painted.
  int ShownDifferences(const ReferencePicture* picture, std::string* first) {
    PaintAfterSetUp(panel_);
    return PixelsOffThePicture(picture, first);
  }
};

TEST_F(PictureSetupTest, ShowsTheEmbeddedPicturePixelForPixel) {
  SetUpPictureSurface(*panel_);
  ASSERT_TRUE(panel_->FD2DCanvas);
  ASSERT_TRUE(panel_->FBitmap);
  const D2D1_SIZE_U size = panel_->FBitmap->GetPixelSize();
  EXPECT_EQ(size.width, 5435u);
  EXPECT_EQ(size.height, 3624u);
  const D2D1_PIXEL_FORMAT format = panel_->FBitmap->GetPixelFormat();
  EXPECT_EQ(format.format, DXGI_FORMAT_B8G8R8A8_UNORM);
  EXPECT_EQ(format.alphaMode, D2D1_ALPHA_MODE_IGNORE);
  EXPECT_EQ(References(panel_->FBitmap), 1) << "the panel holds the only reference";

  const ReferencePicture picture(PRYN_PICTURE);
  std::string first;
  EXPECT_EQ(ShownDifferences(&picture, &first), 0) << first;
}

TEST_F(PictureSetupTest, RunningAgainReplacesTheSurfaceAndTheBitmap) {
  SetUpPictureSurface(*panel_);
  _di_ID2D1Bitmap first = panel_->FBitmap;
  const Vcl::TDirect2DCanvas* firstCanvas = panel_->FD2DCanvas.get();
  ASSERT_EQ(References(first), 2);

  SetUpPictureSurface(*panel_);
  EXPECT_NE(panel_->FD2DCanvas.get(), firstCanvas);
  EXPECT_NE(static_cast<ID2D1Bitmap*>(panel_->FBitmap), static_cast<ID2D1Bitmap*>(first));
  EXPECT_EQ(References(first), 1) << "the panel let go of the first bitmap";
  EXPECT_EQ(References(panel_->FBitmap), 1);
}

TEST_F(PictureSetupTest, BrokenPictureKeepsTheNewSurfaceAndThePreviousBitmap) {
  SetUpPictureSurface(*panel_);
  _di_ID2D1Bitmap previous = panel_->FBitmap;
  const Vcl::TDirect2DCanvas* previousCanvas = panel_->FD2DCanvas.get();
  try {
    SetUpPictureSurface(*panel_, "TRUNCATEDIMG");
    FAIL() << "a truncated picture must not load";
  } catch (const Vcl::EInvalidGraphic& e) {
    EXPECT_EQ(e.Message, "Bitmap image is not valid");
  }
  EXPECT_NE(panel_->FD2DCanvas.get(), previousCanvas);
  EXPECT_EQ(static_cast<ID2D1Bitmap*>(panel_->FBitmap), static_cast<ID2D1Bitmap*>(previous));
}

TEST_F(PictureSetupTest, MissingPictureChangesNothing) {
  try {
    SetUpPictureSurface(*panel_, "NOSUCHIMG");
    FAIL() << "a missing resource must raise";
  } catch (const Vcl::EResNotFound& e) {
    EXPECT_EQ(e.Message, "Resource NOSUCHIMG not found");
  }
  EXPECT_FALSE(panel_->FD2DCanvas);
  EXPECT_FALSE(panel_->FBitmap);
}

TEST_F(PictureSetupTest, PictureTheDeviceRefusesLeavesThePanelWhiteAndTellsTheUserOnce) {
  ErrorBoxWatcher boxes;
  RefuseWidePictures();
  SetUpPictureSurface(*panel_, "WIDEIMG");
  SetUpPictureSurface(*panel_, "WIDEIMG");
  AcceptPicturesAgain();
  EXPECT_FALSE(panel_->FBitmap);
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_NE(boxes.texts[0].find("16385 x 1 pixels"), std::string::npos) << boxes.texts[0];
  EXPECT_NE(boxes.texts[0].find(kRefusalReason), std::string::npos) << boxes.texts[0];

  EXPECT_EQ(ShownDifferences(nullptr, nullptr), 0) << "the panel is white";
}

TEST(MainFormWindow, RecreatingTheFormsWindowBindsANewSurfaceAndUploadsAgain) {
  EnsureTestDesktop();
  Vcl::Application->Initialize();
  auto* form = new TForm3(nullptr);
  form->AfterConstruction();
  form->HandleNeeded();
  TPanel* panel = form->Panel1;
  const HWND firstWindow = panel->Handle();
  _di_ID2D1Bitmap first = panel->FBitmap;
  ASSERT_TRUE(first);

  form->RecreateWnd();
  EXPECT_NE(panel->Handle(), firstWindow);
  ASSERT_TRUE(panel->FBitmap);
  EXPECT_EQ(References(first), 1) << "only this test still holds the first bitmap";
  EXPECT_EQ(References(panel->FBitmap), 1);
  first = nullptr;  // released after its surface is gone: must be harmless
  delete form;
}

}  // namespace
