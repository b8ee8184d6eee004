// The picture set-up in the test process, on real windows under the test's Xvfb: the
// embedded picture on screen pixel for pixel, running the set-up again, and its
// failures (missing resource, broken picture, a picture the device refuses); and the
// main form getting its picture back by itself after the graphics device is lost in the
// middle of a drag.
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
#include "XInput.h"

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

// The program tells of a refused picture once per run; set once a test of this process saw it.
bool gRefusalTold = false;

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
  gRefusalTold = true;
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

// The main form on screen, dragged with real mouse input while its graphics device is
// lost as a reset would lose it: the OpenGL context and every texture go, and the
// frame then drawing ends with D2DERR_RECREATE_TARGET.
struct DeviceLossCase {
  const char* name;
  bool tilesPending;  // lost while tiles of the picture are still going up
  int lossesInRow;    // each new device is lost again before its first frame
};

class DeviceLossTest : public ::testing::TestWithParam<DeviceLossCase> {};

void LoseDevice(TPanel& panel) {
  _di_IGLHwndRenderTarget target;
  ASSERT_EQ(panel.FD2DCanvas->RenderTarget()->QueryInterface(IID_IGLHwndRenderTarget,
                                                              reinterpret_cast<void**>(&target)),
            S_OK);
  target->LoseDevice();
}

UINT32 PendingTiles(const TPanel& panel) {
  if (!panel.FBitmap) return 0;
  _di_IGLBitmap bitmap;
  panel.FBitmap->QueryInterface(IID_IGLBitmap, reinterpret_cast<void**>(&bitmap));
  return bitmap ? bitmap->GetPendingTileCount() : 0;
}

TEST_P(DeviceLossTest, ThePictureComesBackAtTheSameOffsetAndTheDragGoesOn) {
  const DeviceLossCase& c = GetParam();
  TestApplication();
  MessageBoxWatcher boxes;
  Vcl::Application->Initialize();
  auto* form = new TForm3(nullptr);
  form->AfterConstruction();
  form->Show();
  TPanel* panel = form->Panel1;
  QWindow* surface = Native::GpuSurfaceOf(panel->Handle());
  ASSERT_TRUE(surface);
  ASSERT_TRUE(ProcessEventsUntil([&] { return surface->isExposed(); }));
  const int w = panel->ClientWidth();
  const int h = panel->ClientHeight();
  const ReferencePicture picture(PRYN_PICTURE);
  XScreen screen;
  XInput input;
  std::string first;
  const auto shownAt = [&](int offsetX, int offsetY) {
    int differences = -1;
    ProcessEventsUntil([&] {
      const RootPoint origin = screen.ClientOrigin(surface->winId());
      differences = CountDifferences(screen.GrabRoot(origin.x, origin.y, w, h), w, h, picture, offsetX, offsetY,
                                     &first);
      return differences == 0;
    });
    return differences;
  };
  ASSERT_EQ(shownAt(0, 0), 0) << first;
  if (!c.tilesPending) {
    // Every tile up: the picture's pages went back to the system and must be read again.
    ASSERT_TRUE(ProcessEventsUntil([&] { return PendingTiles(*panel) == 0; }));
  }

  // Each set-up after a loss is followed by another loss, until the last one.
  int lossesLeft = c.lossesInRow - 1;
  int setUps = 0;
  Vcl::TNotifyEvent remake = panel->OnDeviceLost;
  ASSERT_TRUE(remake) << "the form has the panel make its picture again";
  panel->OnDeviceLost = [&](Vcl::TObject* sender) {
    remake(sender);
    ++setUps;
    if (lossesLeft-- > 0) LoseDevice(*panel);
  };

  const RootPoint origin = screen.ClientOrigin(surface->winId());
  const auto moveTo = [&](int x, int y) { input.MoveTo(origin.x + x, origin.y + y); };
  moveTo(400, 300);
  input.Press(1);
  ASSERT_TRUE(ProcessEventsUntil([&] { return panel->FDragging; }));
  moveTo(350, 260);
  ASSERT_EQ(shownAt(-50, -40), 0) << first;

  const _di_ID2D1Bitmap before = panel->FBitmap;
  if (c.tilesPending) {
    ASSERT_GT(PendingTiles(*panel), 0u) << "the picture must still be going up";
  }
  LoseDevice(*panel);
  moveTo(330, 230);  // the next frame finds the device lost
  EXPECT_EQ(shownAt(-70, -70), 0) << first;
  EXPECT_EQ(setUps, c.lossesInRow);
  EXPECT_TRUE(panel->FBitmap);
  EXPECT_NE(static_cast<ID2D1Bitmap*>(panel->FBitmap), static_cast<ID2D1Bitmap*>(before));

  // The drag goes on: the picture still follows the cursor exactly.
  moveTo(420, 330);
  EXPECT_EQ(shownAt(20, 30), 0) << first;
  input.Release(1);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !panel->FDragging; }));
  EXPECT_EQ(panel->FOffset.x, 20.0f);
  EXPECT_EQ(panel->FOffset.y, 30.0f);
  EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
  delete form;
}

// The device made after the loss has too little memory for the picture: as at start-up
// the panel stays white and the user is told once, however often the device is lost
// (unless an earlier test of this process was told already: ctest runs each test alone).
TEST(MainFormDeviceLoss, APictureTheNewDeviceRefusesLeavesThePanelWhiteAndTellsTheUserOnce) {
  TestApplication();
  MessageBoxWatcher boxes;
  Vcl::Application->Initialize();
  auto* form = new TForm3(nullptr);
  form->AfterConstruction();
  form->Show();
  TPanel* panel = form->Panel1;
  QWindow* surface = Native::GpuSurfaceOf(panel->Handle());
  ASSERT_TRUE(ProcessEventsUntil([&] { return surface->isExposed(); }));
  ASSERT_TRUE(panel->FBitmap);
  const int w = panel->ClientWidth();
  const int h = panel->ClientHeight();
  XScreen screen;
  const auto whitePixels = [&] {
    const RootPoint origin = screen.ClientOrigin(surface->winId());
    const auto grab = screen.GrabRoot(origin.x, origin.y, w, h);
    return static_cast<int>(std::count(grab.begin(), grab.end(), 0xFFFFFFu));
  };

  LimitNewGLDevices(0, 1024 * 1024);
  for (int loss = 0; loss < 2; ++loss) {
    LoseDevice(*panel);
    panel->Repaint();
    EXPECT_TRUE(ProcessEventsUntil([&] { return whitePixels() == w * h; })) << "loss " << loss;
    EXPECT_FALSE(panel->FBitmap);
    EXPECT_FALSE(panel->FD2DCanvas->RenderTargetLost()) << "the new device itself is not lost";
  }
  LimitNewGLDevices(0, 0);
  ASSERT_EQ(boxes.texts.size(), gRefusalTold ? 0u : 1u);
  if (!boxes.texts.empty()) {
    EXPECT_NE(boxes.texts[0].find("too little memory"), std::string::npos) << boxes.texts[0];
    EXPECT_NE(boxes.texts[0].find("5435 x 3624 pixels"), std::string::npos) << boxes.texts[0];
  }
  delete form;
}

INSTANTIATE_TEST_SUITE_P(
    Losses, DeviceLossTest,
    ::testing::Values(DeviceLossCase{"Once", false, 1}, DeviceLossCase{"WhileTilesArePending", true, 1},
                      DeviceLossCase{"TwiceInARow", false, 2}, DeviceLossCase{"ThriceInARowWhileTilesArePending", true, 3}),
    [](const ::testing::TestParamInfo<DeviceLossCase>& info) { return std::string(info.param.name); });

}  // namespace
