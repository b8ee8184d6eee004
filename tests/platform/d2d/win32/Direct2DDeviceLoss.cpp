// The device-loss test's Windows fixture (DeviceLoss.h), with the system's Direct2D on
// a real window and real mouse input: the loss comes from a render target installed by
// the test around the real one, which passes every command on and ends one frame with
// D2DERR_RECREATE_TARGET, as Direct2D does after a driver reset. And the losses only a
// Direct2D target has: at a resize, while a bitmap goes up, and a target that cannot be
// made again.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "DeviceLoss.h"
#include "MainFormShown.h"
#include "PictureOnScreen.h"
#include "RecordingRenderTarget.h"
#include "RelayingTarget.h"
#include "TApplication.h"
#include "TBitmap.h"
#include "TResourceStream.h"
#include "TestDesktop.h"
#include "Unit1.h"
#include "Win32Windows.h"

namespace {

// The real render target, with one frame's EndDraw reporting a lost device.
class LosingRenderTarget : public RelayingTarget {
 public:
  using RelayingTarget::RelayingTarget;
  int lossesLeft = 1;

  HRESULT STDMETHODCALLTYPE EndDraw(D2D1_TAG* tag1, D2D1_TAG* tag2) override {
    const HRESULT hr = real_->EndDraw(tag1, tag2);
    if (lossesLeft > 0) {
      --lossesLeft;
      return D2DERR_RECREATE_TARGET;
    }
    return hr;
  }
};

void MouseTo(HWND window, int x, int y) {
  POINT at{x, y};
  ClientToScreen(window, &at);
  SetCursorPos(at.x, at.y);
}

// Puts a losing target around the panel's real one, under a surface of its own; the
// caller's list keeps it alive.
LosingRenderTarget* InstallLosingTarget(TPanel& panel, std::vector<_di_ID2D1HwndRenderTarget>& keep) {
  _di_ID2D1HwndRenderTarget real;
  panel.FD2DCanvas->RenderTarget()->QueryInterface(IID_ID2D1HwndRenderTarget, reinterpret_cast<void**>(&real));
  if (!real) return nullptr;
  auto* losing = new LosingRenderTarget(real);
  _di_ID2D1HwndRenderTarget wrapper = static_cast<ID2D1HwndRenderTarget*>(losing);
  losing->Release();  // the wrapper reference holds it now
  keep.push_back(wrapper);
  panel.FD2DCanvas = std::make_unique<Vcl::TDirect2DCanvas>(panel.Handle(), wrapper);
  return losing;
}

void Button(DWORD flag) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flag;
  SendInput(1, &input, sizeof input);
}

class Direct2DDeviceLossDesktop final : public DeviceLossDesktop {
 public:
  TForm3* ShowMainForm() override { return ::ShowMainForm(); }
  int PictureDifferences(TPanel& panel, int offsetX, int offsetY, std::string* first) override {
    return ::PictureDifferences(panel.Handle(), picture_, offsetX, offsetY, first);
  }
  void MoveTo(TPanel& panel, int x, int y) override { MouseTo(panel.Handle(), x, y); }
  void Press() override { Button(MOUSEEVENTF_LEFTDOWN); }
  void Release() override { Button(MOUSEEVENTF_LEFTUP); }
  // The frames go through a losing target around the panel's real one from here; each
  // surface made after a loss is given one again.
  void LoseDevice(TPanel& panel) override {
    const LosingRenderTarget* losing = InstallLosingTarget(panel, losingTargets_);
    if (losing) {
      losing_.push_back(losing);
    } else {
      ADD_FAILURE() << "the panel has no render target to lose";
    }
  }
  // Direct2D puts a bitmap up whole.
  unsigned PendingTiles(const TPanel&) override { return 0; }
  void ExpectLossesReported(TPanel& panel, int losses) override {
    EXPECT_EQ(losing_.size(), static_cast<std::size_t>(losses));
    for (const LosingRenderTarget* losing : losing_) EXPECT_EQ(losing->lossesLeft, 0) << "a loss never reached a frame";
    // The surface made anew, before the one it replaces went, owns the window as that
    // one did: the forms library still leaves the panel's painting to it.
    EXPECT_TRUE(Native::SurfaceOwned(panel.Handle()));
  }

 private:
  const EmbeddedPicture picture_;
  std::vector<_di_ID2D1HwndRenderTarget> losingTargets_;  // keeps them alive
  std::vector<const LosingRenderTarget*> losing_;
};

// The real render target, whose device is lost once: at a Resize, or while a bitmap
// goes up.
class LostOnceTarget : public RelayingTarget {
 public:
  using RelayingTarget::RelayingTarget;
  bool loseAtResize = false;
  bool loseAtUpload = false;
  int lost = 0;

  HRESULT STDMETHODCALLTYPE Resize(const D2D1_SIZE_U* size) override {
    if (loseAtResize && lost == 0) {
      ++lost;
      return D2DERR_RECREATE_TARGET;
    }
    return real_->Resize(size);
  }
  HRESULT STDMETHODCALLTYPE CreateBitmap(D2D1_SIZE_U size, const void* data, UINT32 pitch,
                                         const D2D1_BITMAP_PROPERTIES* properties, ID2D1Bitmap** bitmap) override {
    if (loseAtUpload && lost == 0) {
      ++lost;
      *bitmap = nullptr;
      return D2DERR_RECREATE_TARGET;
    }
    return real_->CreateBitmap(size, data, pitch, properties, bitmap);
  }
};

// The main form shown with its picture, for the cases of a device lost outside a frame.
class LostOutsideAFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = ShowMainForm();
    panel_ = form_->Panel1;
    ASSERT_EQ(ShownAt(0, 0), 0) << first_;
  }
  void TearDown() override { delete form_; }

  int ShownAt(int ox, int oy) {
    int differences = -1;
    PumpUntil([&] {
      differences = PictureDifferences(panel_->Handle(), picture_, ox, oy, &first_);
      return differences == 0;
    });
    return differences;
  }

  // Puts a target that loses its device once around the panel's real one.
  LostOnceTarget* Install() {
    _di_ID2D1HwndRenderTarget real;
    panel_->FD2DCanvas->RenderTarget()->QueryInterface(IID_ID2D1HwndRenderTarget, reinterpret_cast<void**>(&real));
    if (!real) return nullptr;
    auto* target = new LostOnceTarget(real);
    wrapper_ = static_cast<ID2D1HwndRenderTarget*>(target);
    target->Release();
    panel_->FD2DCanvas = std::make_unique<Vcl::TDirect2DCanvas>(panel_->Handle(), wrapper_);
    return target;
  }

  TForm3* form_ = nullptr;
  TPanel* panel_ = nullptr;
  _di_ID2D1HwndRenderTarget wrapper_;
  EmbeddedPicture picture_;
  std::string first_;
};

// The target cannot take the panel's new size: it is made again at that size, with
// the picture, and the picture shows exact in the larger panel.
TEST_F(LostOutsideAFrame, AtAResizeTheTargetIsMadeAgainAtTheNewSize) {
  LostOnceTarget* target = Install();
  ASSERT_TRUE(target);
  target->loseAtResize = true;
  const int width = panel_->ClientWidth(), height = panel_->ClientHeight();
  RECT outer{};
  GetWindowRect(form_->Handle(), &outer);
  SetWindowPos(form_->Handle(), nullptr, 0, 0, outer.right - outer.left + 160, outer.bottom - outer.top + 90,
               SWP_NOMOVE | SWP_NOZORDER);
  ASSERT_EQ(target->lost, 1);
  EXPECT_EQ(panel_->ClientWidth(), width + 160);
  EXPECT_EQ(panel_->ClientHeight(), height + 90);
  EXPECT_EQ(ShownAt(0, 0), 0) << first_;
}

// The device is lost while the picture goes up: no bitmap, the target lost; the next
// frame makes the surface and the picture again, and the picture shows.
TEST_F(LostOutsideAFrame, WhileThePictureGoesUpItGoesUpAgainAtTheNextFrame) {
  ErrorBoxWatcher boxes;
  LostOnceTarget* target = Install();
  ASSERT_TRUE(target);
  target->loseAtUpload = true;
  Vcl::TResourceStream stream(HInstance, "PRYNIMG", RT_RCDATA);
  Vcl::TBitmap bitmap;
  bitmap.LoadFromStream(&stream);
  panel_->FBitmap = nullptr;
  panel_->FBitmap = panel_->FD2DCanvas->CreateBitmap(&bitmap);
  ASSERT_EQ(target->lost, 1);
  EXPECT_FALSE(panel_->FBitmap);
  EXPECT_TRUE(panel_->FD2DCanvas->RenderTargetLost());
  // A new frame, at another offset, shows the picture again.
  panel_->FOffset = D2D_POINT_2F{-30.0f, -20.0f};
  panel_->Invalidate();
  EXPECT_EQ(ShownAt(-30, -20), 0) << first_;
  EXPECT_TRUE(panel_->FBitmap);
  EXPECT_TRUE(boxes.texts.empty());
}

// After the device was lost no new render target can be made (here: the surface's
// window is gone): the user is told once, and the paints that follow, as the error box
// closes or the window is uncovered, tell no more.
TEST(DeviceLossFailure, ARenderTargetThatCannotBeMadeIsShownOnce) {
  ErrorBoxWatcher boxes;
  auto* form = ShowMainForm();
  TPanel* panel = form->Panel1;
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(form->Handle()) != FALSE; }));
  PumpFor(100);
  ASSERT_TRUE(boxes.texts.empty());

  _di_ID2D1HwndRenderTarget real;
  panel->FD2DCanvas->RenderTarget()->QueryInterface(IID_ID2D1HwndRenderTarget, reinterpret_cast<void**>(&real));
  ASSERT_TRUE(real);
  auto* losing = new LosingRenderTarget(real);
  _di_ID2D1HwndRenderTarget wrapper = static_cast<ID2D1HwndRenderTarget*>(losing);
  losing->Release();
  const HWND gone = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  DestroyWindow(gone);
  panel->FBitmap = nullptr;
  panel->FD2DCanvas = std::make_unique<Vcl::TDirect2DCanvas>(gone, wrapper);
  panel->OnDeviceLost = nullptr;  // the surface stays, and makes its target when next asked

  panel->Repaint();  // the device is lost at this frame's end
  PumpFor(100);
  for (int i = 0; i < 4; ++i) {
    panel->Repaint();
    PumpFor(50);
  }
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_NE(boxes.texts[0].find("render target"), std::string::npos) << boxes.texts[0];
  EXPECT_FALSE(panel->FD2DCanvas) << "the panel keeps a surface that cannot draw";
  delete form;
}

}  // namespace

std::unique_ptr<DeviceLossDesktop> MakeDeviceLossDesktop() { return std::make_unique<Direct2DDeviceLossDesktop>(); }

INSTANTIATE_TEST_SUITE_P(Losses, DeviceLossTest,
                         ::testing::Values(DeviceLossCase{"Once", false, 1}, DeviceLossCase{"TwiceInARow", false, 2},
                                           DeviceLossCase{"ThriceInARow", false, 3}),
                         DeviceLossCaseName);
