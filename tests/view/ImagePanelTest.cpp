// The program's image panel on a real window: which messages it takes over, what a
// frame draws, when it repaints, and the order it lets go of its bitmap and surface.
// Frames go to a recording render target, so the commands themselves are checked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImagePanel.h"
#include "NativeWindow.h"
#include "RecordingRenderTarget.h"
#include "TestBitmapBase.h"
#include "TestDesktop.h"
#include "ViewRules.h"
#include "Windows.h"

namespace {

std::vector<std::string> g_released;

// A device bitmap that notes when its last reference goes.
class NotingBitmap final : public TestBitmapBase {
 public:
  ~NotingBitmap() override { g_released.push_back("bitmap"); }
};

// A recording render target that notes when its last reference goes.
class NotingTarget final : public RecordingRenderTarget {
 public:
  ~NotingTarget() override { g_released.push_back("render target"); }
};

class ImagePanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureTestDesktop();
    form_ = new Vcl::TPanel(nullptr);
    form_->SetBounds(0, 0, 400, 300);
    panel_ = new TPanel(form_);
    panel_->SetParent(form_);
    panel_->SetBounds(0, 0, 300, 200);
    panel_->FScale = {1, 1};
    panel_->OnMouseMove = [this](Vcl::TObject*, Vcl::TShiftState, int, int) {
      commandsAtMoveEvent_.push_back(target_ ? static_cast<int>(target_->commands.size()) : -1);
    };
    form_->HandleNeeded();
    ASSERT_TRUE(ShowAndWaitOnScreen(form_->Handle()));
  }

  void TearDown() override { delete form_; }

  // Gives the panel a surface over a recording render target and a bitmap.
  void AttachRecordingSurface() {
    target_ = new NotingTarget;
    panel_->FD2DCanvas =
        std::make_unique<Vcl::TDirect2DCanvas>(panel_->Handle(), _di_ID2D1HwndRenderTarget::Attach(target_));
    bitmap_ = new NotingBitmap;
    panel_->FBitmap = _di_ID2D1Bitmap::Attach(bitmap_);
    PumpFor(0);
    target_->commands.clear();
  }

  static const std::vector<std::string>& Frame() {
    static const std::vector<std::string> frame = {"BeginDraw", "Clear", "SetTransform", "DrawBitmap", "EndDraw"};
    return frame;
  }

  Vcl::TPanel* form_ = nullptr;
  TPanel* panel_ = nullptr;
  NotingTarget* target_ = nullptr;
  NotingBitmap* bitmap_ = nullptr;
  std::vector<int> commandsAtMoveEvent_;
};

TEST_F(ImagePanelTest, EraseBackgroundReturnsOneAndGoesNoFurther) {
  TMessage erase{WM_ERASEBKGND, 0, 0, 0};
  EXPECT_FALSE(Native::SendMessageReachesDefault(panel_->Handle(), erase));
  EXPECT_EQ(erase.Result, 1);

  // The library's own panel does pass it on where the system paints after it, so the
  // check above can tell.
  TMessage plain{WM_ERASEBKGND, 0, 0, 0};
  EXPECT_EQ(Native::SendMessageReachesDefault(form_->Handle(), plain), kPlainWindowsPaintInDefault);
}

TEST_F(ImagePanelTest, SizeWithoutSurfaceOnlyPassesOn) {
  TMessage size{WM_SIZE, 0, MAKELPARAM(300, 200), 0};
  EXPECT_TRUE(Native::SendMessageReachesDefault(panel_->Handle(), size));
  TMessage paint{WM_PAINT, 0, 0, 0};
  EXPECT_EQ(Native::SendMessageReachesDefault(panel_->Handle(), paint), kPlainWindowsPaintInDefault)
      << "no surface: the panel's own look";
}

TEST_F(ImagePanelTest, SizeResizesTheRenderTargetToTheClientArea) {
  AttachRecordingSurface();
  form_->SetBounds(0, 0, 500, 300);
  panel_->SetAlign(Vcl::alClient);
  ASSERT_TRUE(PumpUntil([&] { return target_->GetPixelSize().width == 500; }));
  EXPECT_EQ(target_->GetPixelSize().height, 300u);
  EXPECT_EQ(panel_->ClientWidth(), 500);
}

TEST_F(ImagePanelTest, PaintDrawsOneFrameAtTheViewsTransform) {
  AttachRecordingSurface();
  panel_->FOffset = {30, -10};
  TMessage paint{WM_PAINT, 0, 0, 0};
  Native::SendMessageReachesDefault(panel_->Handle(), paint);
  ASSERT_EQ(target_->Names(), Frame());
  const D2D1_MATRIX_3X2_F m = target_->commands[2].transform;
  EXPECT_EQ(m._31, 30.0f);
  EXPECT_EQ(m._32, -10.0f);
  EXPECT_EQ(target_->commands[3].bitmap, bitmap_);
  EXPECT_EQ(target_->commands[3].interpolation, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR);
}

TEST_F(ImagePanelTest, IdleMoveRepaintsNothingButStillRaisesTheEvent) {
  AttachRecordingSurface();
  SendToWindow(panel_->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(50, 60));
  EXPECT_TRUE(target_->commands.empty());
  EXPECT_EQ(commandsAtMoveEvent_, std::vector<int>{0});
  EXPECT_EQ(panel_->FOffset.x, 0.0f);
}

TEST_F(ImagePanelTest, MoveWhileDraggingRepaintsBeforeTheEventIsRaised) {
  AttachRecordingSurface();
  ViewRules::DragBegin(*panel_, 100, 100);
  SendToWindow(panel_->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(130, 90));
  ASSERT_EQ(target_->Names(), Frame()) << "one synchronous frame";
  EXPECT_EQ(target_->commands[2].transform._31, 30.0f);
  EXPECT_EQ(target_->commands[2].transform._32, -10.0f);
  EXPECT_EQ(commandsAtMoveEvent_, std::vector<int>{5}) << "OnMouseMove comes after the frame";
}

TEST_F(ImagePanelTest, DestroyingReleasesTheBitmapBeforeTheSurface) {
  AttachRecordingSurface();
  g_released.clear();
  delete panel_;
  EXPECT_EQ(g_released, (std::vector<std::string>{"bitmap", "render target"}));
}

}  // namespace
