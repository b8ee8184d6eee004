// The picture set-up in the test process, on real windows under the test's Xvfb: the
// embedded picture on screen pixel for pixel, running the set-up again, and its
// failures (missing resource, broken picture, a picture the device refuses).
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <string>
#include <vector>

#include "GLRenderTarget.h"
#include "NativeWindow.h"
#include "PictureSetup.h"
#include "ProgramHarness.h"
#include "Screen.h"
#include "TApplication.h"
#include "TestApplication.h"
#include "Unit1.h"

namespace {

// The texts of the message boxes shown while it lives; each box is answered at once.
class MessageBoxWatcher {
 public:
  MessageBoxWatcher() {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        texts.push_back(box->text().toStdString());
        box->accept();
      }
    });
    timer_.start();
  }
  std::vector<std::string> texts;

 private:
  QTimer timer_;
};

// Handles events until the panel's top-left w x h area on screen shows the picture at
// offset (0, 0) (or, with no picture, is white); returns the differing pixel count.
int ShownDifferences(TPanel* panel, const ReferencePicture* picture, int w, int h, std::string* first) {
  XScreen screen;
  const auto window = Native::WidgetOf(panel->Handle())->window()->winId();
  int differences = -1;
  ProcessEventsUntil([&] {
    const RootPoint origin = screen.ClientOrigin(window);
    const auto grab = screen.GrabRoot(origin.x, origin.y, w, h);
    if (picture) {
      differences = CountDifferences(grab, w, h, *picture, 0, 0, first);
    } else {
      differences = static_cast<int>(grab.size() - std::count(grab.begin(), grab.end(), 0xFFFFFFu));
    }
    return differences == 0;
  });
  return differences;
}

int References(IUnknown* object) {
  object->AddRef();
  return static_cast<int>(object->Release());
}

class PictureSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    form_ = new Vcl::TPanel(nullptr);
    form_->SetBounds(0, 0, 667, 552);
    panel_ = new TPanel(form_);
    panel_->SetParent(form_);
    panel_->SetAlign(Vcl::alClient);
    panel_->FScale = {1, 1};
    form_->HandleNeeded();
    Native::SetVisible(form_->Handle(), true);
    QWidget* top = Native::WidgetOf(form_->Handle());
    ASSERT_TRUE(ProcessEventsUntil([&] { return top->windowHandle() && top->windowHandle()->isExposed(); }));
  }
  void TearDown() override { delete form_; }

  Vcl::TPanel* form_ = nullptr;
  TPanel* panel_ = nullptr;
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
  EXPECT_EQ(ShownDifferences(panel_, &picture, 667, 552, &first), 0) << first;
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
  MessageBoxWatcher boxes;
  // A device with less memory than the picture needs, made by each set-up.
  LimitNewGLDevices(0, 16385 * 4 - 1);
  SetUpPictureSurface(*panel_, "WIDEIMG");
  SetUpPictureSurface(*panel_, "WIDEIMG");
  LimitNewGLDevices(0, 0);
  EXPECT_FALSE(panel_->FBitmap);
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_NE(boxes.texts[0].find("16385 x 1 pixels"), std::string::npos) << boxes.texts[0];
  EXPECT_NE(boxes.texts[0].find("too little memory"), std::string::npos) << boxes.texts[0];

  EXPECT_EQ(ShownDifferences(panel_, nullptr, 667, 552, nullptr), 0) << "the panel is white";
}

TEST(MainFormWindow, RecreatingTheFormsWindowBindsANewSurfaceAndUploadsAgain) {
  TestApplication();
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
