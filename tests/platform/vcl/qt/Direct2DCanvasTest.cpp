// The drawing surface on a real window of the window system, under the test's own
// Xvfb: the render target it makes, the device bitmap it makes from a decoded
// TBitmap, the frames it presents, and its failures.
#include <gtest/gtest.h>

#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "GLRenderTarget.h"
#include "NativeWindow.h"
#include "QtWindows.h"
#include "Screen.h"
#include "TBitmap.h"
#include "TDirect2DCanvas.h"
#include "TStream.h"
#include "TestApplication.h"
#include "TestPattern.h"
#include "Windows.h"

namespace {

constexpr D2D1_COLOR_F kClearWhite{1, 1, 1, 1};

// A 24-bit BMP file of the test pattern, rows bottom first, as the program's picture is.
std::vector<std::uint8_t> PatternFile(int width, int height) {
  const TestPattern pattern(width, height, 3, true);
  const auto pixelBytes = static_cast<std::uint32_t>(pattern.Pitch() * height);
  std::vector<std::uint8_t> file(54 + pixelBytes, 0);
  auto put = [&](std::size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put(2, 54 + pixelBytes, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<std::uint32_t>(width), 4);
  put(22, static_cast<std::uint32_t>(height), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, pixelBytes, 4);
  put(38, 2835, 4);
  put(42, 2835, 4);
  std::copy(pattern.Data(), pattern.Data() + pixelBytes, file.begin() + 54);
  return file;
}

// Decodes `file` as the program decodes its picture.
void Load(Vcl::TBitmap& bitmap, const std::vector<std::uint8_t>& file) {
  Vcl::TMemoryStream stream;
  stream.WriteBuffer(file.data(), static_cast<std::int64_t>(file.size()));
  stream.SetPosition(0);
  bitmap.LoadFromStream(&stream);
}

class Direct2DCanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    window_ = Native::CreatePlainWindow(nullptr, [](TMessage&) {});
    Native::SetBounds(window_, 30, 40, 400, 300);
  }

  void TearDown() override { Native::DestroyWindow(window_); }

  // Shows the window and waits until its GPU surface is on screen.
  bool Show() {
    Native::SetVisible(window_, true);
    QWindow* surface = Native::GpuSurfaceOf(window_);
    return ProcessEventsUntil([&] { return surface->isExposed(); });
  }

  std::vector<std::uint32_t> Grab(int w, int h) const {
    XScreen screen;
    const RootPoint origin = screen.ClientOrigin(Native::GpuSurfaceOf(window_)->winId());
    return screen.GrabRoot(origin.x, origin.y, w, h);
  }

  HWND window_ = nullptr;
};

// As the program does it: the surface is made while the window is still hidden, the
// picture is decoded and uploaded, and frames are drawn once the window shows.
TEST_F(Direct2DCanvasTest, DrawsADecodedBitmapPixelForPixelAtTheWindowsTopLeft) {
  Vcl::TDirect2DCanvas canvas(window_);
  const D2D1_SIZE_U size = canvas.RenderTarget()->GetPixelSize();
  RECT client{};
  GetClientRect(window_, &client);
  EXPECT_EQ(size.width, static_cast<UINT32>(client.right));
  EXPECT_EQ(size.height, static_cast<UINT32>(client.bottom));
  EXPECT_EQ(size.width, 400u);
  EXPECT_EQ(size.height, 300u);

  _di_ID2D1Bitmap bitmap;
  {
    Vcl::TBitmap decoded;
    Load(decoded, PatternFile(301, 203));
    bitmap = canvas.CreateBitmap(&decoded);
  }
  ASSERT_TRUE(bitmap) << canvas.LastBitmapError();
  EXPECT_EQ(canvas.LastBitmapResult(), S_OK);
  EXPECT_EQ(canvas.LastBitmapError(), "");
  EXPECT_EQ(bitmap->GetPixelSize().width, 301u);
  EXPECT_EQ(bitmap->GetPixelSize().height, 203u);

  ASSERT_TRUE(Show());
  for (const D2D1_POINT_2F offset : {D2D1_POINT_2F{0, 0}, D2D1_POINT_2F{30, -10}}) {
    canvas.BeginDraw();
    _di_ID2D1RenderTarget target = canvas.RenderTarget();
    target->Clear(&kClearWhite);
    target->SetTransform(D2D1_MATRIX_3X2_F{1, 0, 0, 1, offset.x, offset.y});
    target->DrawBitmap(bitmap);
    canvas.EndDraw();  // presented when it returns: grab at once
    const int dx = static_cast<int>(offset.x);
    const int dy = static_cast<int>(offset.y);
    EXPECT_EQ(ComparePixels(Grab(400, 300), 400, 300,
                            [&](int x, int y) {
                              const int px = x - dx;
                              const int py = y - dy;
                              const bool inside = px >= 0 && py >= 0 && px < 301 && py < 203;
                              return inside ? PatternColor(px, py) : 0xFFFFFFu;
                            }),
              "")
        << "offset " << dx << ", " << dy;
  }
  bitmap = nullptr;  // before the canvas, as the program's panel does
}

TEST_F(Direct2DCanvasTest, RefusesABitmapTheDeviceHasNoMemoryForAndSaysWhy) {
  Vcl::TDirect2DCanvas canvas(window_);
  _di_IGLHwndRenderTarget own;
  ASSERT_EQ(canvas.RenderTarget()->QueryInterface(IID_IGLHwndRenderTarget, reinterpret_cast<void**>(&own)), S_OK);
  own->LimitDevice(0, UINT64{64} * 64 * 4);

  Vcl::TBitmap decoded;
  Load(decoded, PatternFile(65, 64));
  EXPECT_FALSE(canvas.CreateBitmap(&decoded));
  EXPECT_EQ(canvas.LastBitmapResult(), E_OUTOFMEMORY);
  const String& message = canvas.LastBitmapError();
  EXPECT_NE(message.find("too little memory"), String::npos) << message;
  EXPECT_NE(message.find("65 x 64 pixels"), String::npos) << message;

  // The next picture that fits clears the reason.
  Vcl::TBitmap small;
  Load(small, PatternFile(5, 3));
  EXPECT_TRUE(canvas.CreateBitmap(&small));
  EXPECT_EQ(canvas.LastBitmapError(), "");
}

TEST_F(Direct2DCanvasTest, LostRenderTargetIsDroppedAtEndDrawAndMadeAnewWhenAskedFor) {
  ASSERT_TRUE(Show());
  Vcl::TDirect2DCanvas canvas(window_);
  // Held, so that the new target cannot be made at the address the dropped one had.
  const _di_ID2D1RenderTarget first = canvas.RenderTarget();
  // Losing the native surface is what a lost device looks like to the render target.
  Native::GpuSurfaceOf(window_)->destroy();
  canvas.BeginDraw();
  canvas.RenderTarget()->Clear(&kClearWhite);
  canvas.EndDraw();
  _di_ID2D1RenderTarget second = canvas.RenderTarget();
  ASSERT_TRUE(second);
  EXPECT_NE(static_cast<ID2D1RenderTarget*>(second), static_cast<ID2D1RenderTarget*>(first));
  EXPECT_EQ(second->GetPixelSize().width, 400u);
}

// A reset of the graphics device: the OpenGL context and the textures go with it.
TEST_F(Direct2DCanvasTest, DeviceResetIsReportedAsALostTargetUntilANewOneIsMade) {
  ASSERT_TRUE(Show());
  Vcl::TDirect2DCanvas canvas(window_);
  Vcl::TBitmap decoded;
  Load(decoded, PatternFile(301, 203));
  _di_ID2D1Bitmap bitmap = canvas.CreateBitmap(&decoded);
  ASSERT_TRUE(bitmap);
  EXPECT_FALSE(canvas.RenderTargetLost());

  _di_IGLHwndRenderTarget first;
  ASSERT_EQ(canvas.RenderTarget()->QueryInterface(IID_IGLHwndRenderTarget, reinterpret_cast<void**>(&first)), S_OK);
  first->LoseDevice();
  EXPECT_EQ(first->CreateBitmapFromRows(decoded.Rows(), nullptr), E_POINTER);
  _di_ID2D1Bitmap refused;
  EXPECT_EQ(first->CreateBitmapFromRows(decoded.Rows(), &refused), D2DERR_RECREATE_TARGET);
  canvas.BeginDraw();
  canvas.RenderTarget()->Clear(&kClearWhite);
  canvas.RenderTarget()->DrawBitmap(bitmap);
  canvas.EndDraw();
  EXPECT_TRUE(canvas.RenderTargetLost());

  // The next target is a new device; the bitmap is made again on it and drawn exactly.
  _di_ID2D1RenderTarget second = canvas.RenderTarget();
  EXPECT_NE(static_cast<ID2D1RenderTarget*>(second), static_cast<ID2D1RenderTarget*>(first));
  EXPECT_FALSE(canvas.RenderTargetLost());
  bitmap = canvas.CreateBitmap(&decoded);
  ASSERT_TRUE(bitmap) << canvas.LastBitmapError();
  canvas.BeginDraw();
  second->Clear(&kClearWhite);
  second->DrawBitmap(bitmap);
  canvas.EndDraw();
  EXPECT_FALSE(canvas.RenderTargetLost());
  EXPECT_EQ(ComparePixels(Grab(400, 300), 400, 300,
                          [&](int x, int y) { return x < 301 && y < 203 ? PatternColor(x, y) : 0xFFFFFFu; }),
            "");
}

TEST(Direct2DCanvas, NoWindowIsASystemErrorNamingTheCause) {
  TestApplication();
  HWND gone = Native::CreatePlainWindow(nullptr, [](TMessage&) {});
  Native::DestroyWindow(gone);
  try {
    Vcl::TDirect2DCanvas canvas(gone);
    FAIL() << "a canvas was made for a destroyed window";
  } catch (const Vcl::EOSError& e) {
    EXPECT_NE(e.Message.find("render target"), String::npos) << e.Message;
    EXPECT_NE(e.Message.find("drawing surface"), String::npos) << e.Message;
  }
}

}  // namespace
