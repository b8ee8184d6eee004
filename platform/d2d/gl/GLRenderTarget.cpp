#include "GLRenderTarget.h"

#include <QPainter>
#include <QSurfaceFormat>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "GLBitmap.h"
#include "GLContextLoader.h"
#include "GLDevice.h"
#include "GLDeviceFaults.h"
#include "InterfacedObject.h"
#include "ProcessorFrame.h"
#include "QtWindows.h"
#include "StartupPhases.h"
#include "Windows.h"

namespace {

constexpr D2D1_MATRIX_3X2_F kIdentity{1, 0, 0, 1, 0, 0};

bool WholeRatio(HWND window) {
  const double ratio = Native::PixelRatio(window);
  return ratio == std::floor(ratio);
}

bool IsWhole(FLOAT v) { return v == std::floor(v); }

bool SameRect(const D2D1_RECT_F& a, const D2D1_RECT_F& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool SameColor(const D2D1_COLOR_F& a, const D2D1_COLOR_F& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// One frame of the kind that can be shown by moving the last: a clear, then one
// bitmap drawn opaquely, all of whose tiles are up, texel for pixel at a whole-pixel
// offset. Such a frame moved by whole pixels is the same frame with the offset moved.
struct TMovableFrame {
  unsigned long long bitmap = 0;  // GLBitmap::Serial
  D2D1_RECT_F to{};
  D2D1_RECT_F from{};
  D2D1_MATRIX_3X2_F transform{};
  D2D1_BITMAP_INTERPOLATION_MODE interpolation{};
  D2D1_COLOR_F clear{};
  D2D1_SIZE_U size{};

  // Whether `next` is this frame moved by whole pixels, and by how much.
  bool MovedTo(const TMovableFrame& next, int* dx, int* dy) const {
    if (next.bitmap != bitmap || !SameRect(next.to, to) || !SameRect(next.from, from) ||
        next.interpolation != interpolation || !SameColor(next.clear, clear) || next.size.width != size.width ||
        next.size.height != size.height)
      return false;
    *dx = static_cast<int>(next.transform._31 - transform._31);
    *dy = static_cast<int>(next.transform._32 - transform._32);
    return *dx != 0 || *dy != 0;
  }
};

// Whether a frame of a clear and `bitmap` drawn so is one TMovableFrame describes.
bool Movable(const GLBitmap& bitmap, const D2D1_RECT_F& to, const D2D1_RECT_F& from, const D2D1_MATRIX_3X2_F& m,
             FLOAT opacity) {
  const D2D1_SIZE_U pixels = bitmap.GetPixelSize();
  const D2D1_SIZE_F units = bitmap.GetSize();
  return opacity == 1.0f && bitmap.GetPendingTileCount() == 0 && bitmap.Whole() &&
         units.width == static_cast<FLOAT>(pixels.width) && units.height == static_cast<FLOAT>(pixels.height) &&
         m._11 == 1 && m._22 == 1 && m._12 == 0 && m._21 == 0 && IsWhole(m._31) && IsWhole(m._32) && IsWhole(to.left) &&
         IsWhole(to.top) && IsWhole(from.left) && IsWhole(from.top) && to.right - to.left == from.right - from.left &&
         to.bottom - to.top == from.bottom - from.top && IsWhole(to.right) && IsWhole(to.bottom) &&
         IsWhole(from.right) && IsWhole(from.bottom);
}

// Every command works in the target's device pixels; the transform maps the program's
// world units onto them. Commands outside BeginDraw/EndDraw do nothing and make the
// next EndDraw fail, as do bitmaps of another target; a lost context makes EndDraw
// ask for a new target.
//
// While the device is not yet showing frames in its window (GLDevice::CreateForWindow),
// a frame drawn in the window's paint session is drawn on the processor
// (ProcessorFrame.h) and painted in that session; one the processor cannot draw
// exactly, or drawn outside a paint session, makes the device take over.
class GLRenderTarget final : public TInterfacedObject<IGLHwndRenderTarget> {
 public:
  GLRenderTarget(std::shared_ptr<GLDevice> device, D2D1_SIZE_U size) : device_(std::move(device)), size_(size) {}

  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_ID2D1RenderTarget || riid == IID_ID2D1HwndRenderTarget ||
        riid == IID_IGLHwndRenderTarget)
      return Answer(object, static_cast<IGLHwndRenderTarget*>(this));
    *object = nullptr;
    return E_NOINTERFACE;
  }

  void BeginDraw() override {
    if (drawing_) {
      Fail(D2DERR_WRONG_STATE);
      return;
    }
    drawing_ = true;
    onProcessor_ = !device_->OnSurface() && !device_->Lost() && Native::PainterOf(device_->Window()) != nullptr;
    if (onProcessor_) {
      processor_.Begin(size_);
      // Moved to a screen of another scale, unless the frames have a surface at it.
      if (!WholeRatio(device_->Window()) && !Native::ProcessorFramesOnOwnSurface(device_->Window()))
        processor_.MakeInexact();
      return;
    }
    processor_.Release();
    frameCleared_ = false;
    frameDraws_ = 0;
    frameMovable_ = true;
    if (!device_->BeginFrame(size_)) Fail(D2DERR_RECREATE_TARGET);
  }

  HRESULT EndDraw(D2D1_TAG* tag1, D2D1_TAG* tag2) override {
    if (tag1) *tag1 = 0;
    if (tag2) *tag2 = 0;
    const bool wasDrawing = std::exchange(drawing_, false);
    if (!wasDrawing) Fail(D2DERR_WRONG_STATE);
    HRESULT result = std::exchange(error_, S_OK);
    const bool movable = std::exchange(frameMovable_, false) && frameDraws_ == 1 && frameCleared_;
    if (wasDrawing && !onProcessor_ && device_->FrameMoved()) SettleMove();
    frameBitmap_ = nullptr;
    frameBitmapHeld_ = nullptr;
    shownValid_ = false;
    if (wasDrawing && std::exchange(onProcessor_, false)) {
      PresentFromProcessor();
      return result;
    }
    // A frame is shown even when one of its commands failed, as far as it was drawn.
    if (wasDrawing && !device_->Present()) result = D2DERR_RECREATE_TARGET;
    if (wasDrawing && SUCCEEDED(result)) Native::DeviceFramePresented(device_->Window());
    if (wasDrawing && SUCCEEDED(result) && movable) {
      shown_ = frame_;
      shownValid_ = true;
    }
    return result;
  }

  void Clear(const D2D1_COLOR_F* color) override {
    if (!Drawable()) return;
    const D2D1_COLOR_F fill = color ? *color : D2D1_COLOR_F{0, 0, 0, 0};
    if (onProcessor_) {
      processor_.Clear(fill);
      return;
    }
    if (frameDraws_ > 0) {
      MakeFrameWhole();
      frameMovable_ = false;
    }
    frameCleared_ = true;
    frame_.clear = fill;
    device_->Clear(fill);
  }

  void SetTransform(const D2D1_MATRIX_3X2_F* transform) override { transform_ = transform ? *transform : kIdentity; }

  void GetTransform(D2D1_MATRIX_3X2_F* transform) const override { *transform = transform_; }

  void DrawBitmap(ID2D1Bitmap* bitmap, const D2D1_RECT_F* destination, FLOAT opacity,
                  D2D1_BITMAP_INTERPOLATION_MODE interpolation, const D2D1_RECT_F* source) override {
    if (!Drawable() || !bitmap) return;
    auto* own = dynamic_cast<GLBitmap*>(bitmap);
    if (!own || own->Device() != device_) {
      Fail(D2DERR_WRONG_RESOURCE_DOMAIN);
      return;
    }
    // Without rectangles the whole bitmap is drawn at its own size (device-independent
    // units, which are target pixels here), top-left at the world origin.
    const D2D1_SIZE_F size = own->GetSize();
    const D2D1_RECT_F whole{0, 0, size.width, size.height};
    const D2D1_RECT_F to = destination ? *destination : whole;
    const D2D1_RECT_F from = source ? *source : whole;
    if (to.right <= to.left || to.bottom <= to.top || from.right <= from.left || from.bottom <= from.top)
      return;  // an empty or inside-out rectangle draws nothing
    opacity = std::clamp(opacity, 0.0f, 1.0f);
    if (opacity == 0.0f) return;
    if (onProcessor_) {
      const TPixelRect shown = processor_.Draw(own->Rows(), size, to, from, transform_, opacity);
      if (shown.right > shown.left) own->DrawnWithoutDevice(shown);
      return;
    }
    if (!device_->Drawing()) {
      frameMovable_ = false;
      return;
    }
    if (++frameDraws_ > 1) {
      MakeFrameWhole();
      frameMovable_ = false;
    } else {
      frameMovable_ = frameMovable_ && frameCleared_ && Movable(*own, to, from, transform_, opacity);
      frame_.bitmap = own->Serial();
      frame_.to = to;
      frame_.from = from;
      frame_.transform = transform_;
      frame_.interpolation = interpolation;
      frame_.size = size_;
      frameBitmap_ = own;
      frameBitmapHeld_ = bitmap;
      int dx = 0, dy = 0;
      if (frameMovable_ && shownValid_ && shown_.MovedTo(frame_, &dx, &dy)) device_->MoveFrame(dx, dy);
    }
    DrawOnDevice(own, to, from, transform_, interpolation, opacity);
  }

  HRESULT CreateBitmap(D2D1_SIZE_U size, const void* srcData, UINT32 pitch, const D2D1_BITMAP_PROPERTIES* properties,
                       ID2D1Bitmap** bitmap) override {
    if (!bitmap) return E_POINTER;
    *bitmap = nullptr;
    D2D1_BITMAP_PROPERTIES p{{DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE}, 0, 0};
    if (properties) p = *properties;
    // Only opaque blue-green-red-x pixels: the target ignores alpha, so a bitmap that
    // relies on it would come out wrong rather than fail.
    const bool formatOk =
        p.pixelFormat.format == DXGI_FORMAT_B8G8R8A8_UNORM || p.pixelFormat.format == DXGI_FORMAT_UNKNOWN;
    const bool alphaOk =
        p.pixelFormat.alphaMode == D2D1_ALPHA_MODE_IGNORE || p.pixelFormat.alphaMode == D2D1_ALPHA_MODE_UNKNOWN;
    if (!formatOk || !alphaOk) return D2DERR_UNSUPPORTED_PIXEL_FORMAT;
    TBitmapRows rows;
    rows.topRow = static_cast<const BYTE*>(srcData);
    rows.stride = static_cast<std::ptrdiff_t>(pitch);
    rows.width = static_cast<int>(size.width);
    rows.height = static_cast<int>(size.height);
    rows.bytesPerPixel = 4;
    return GLBitmap::Create(device_, rows, p.dpiX, p.dpiY, bitmap);
  }

  HRESULT CreateBitmapFromRows(const TBitmapRows& rows, ID2D1Bitmap** bitmap) override {
    return GLBitmap::Create(device_, rows, 0, 0, bitmap);
  }

  UINT32 GetMaximumBitmapSize() const override { return static_cast<UINT32>(device_->MaxTextureSize()); }

  void GetLastFrameStatistics(UINT32* clears, UINT32* draws, UINT32* nearestDraws) const override {
    const GLDevice::FrameStatistics& last = device_->LastFrame();
    if (clears) *clears = last.clears;
    if (draws) *draws = last.draws;
    if (nearestDraws) *nearestDraws = last.nearestDraws;
  }

  void GetPresentationCounts(UINT32* moved, UINT32* whole) const override {
    if (moved) *moved = device_->MovedFrames();
    if (whole) *whole = device_->WholeFrames();
  }

  void UseShortcuts(BOOL use) override { device_->SetShortcuts(use != 0); }

  void RefuseContext(UINT32 times) override { GLDeviceFaults::RefuseMakeCurrent(*device_, static_cast<int>(times)); }

  void LimitDevice(UINT32 maxBitmapSize, UINT64 memoryBytes) override {
    GLDeviceFaults::Limit(*device_, GLDeviceFaults::TextureSizeLimit(maxBitmapSize), memoryBytes);
  }

  void LoseDevice() override { GLDeviceFaults::Lose(*device_); }

  D2D1_SIZE_U GetPixelSize() const override { return size_; }

  HRESULT Resize(const D2D1_SIZE_U* pixelSize) override {
    if (!pixelSize) return E_POINTER;
    if (drawing_ && !onProcessor_) {
      MakeFrameWhole();
      frameMovable_ = false;
    }
    size_ = *pixelSize;
    if (drawing_ && onProcessor_) processor_.MakeInexact();  // left to the device
    if (drawing_ && !onProcessor_ && !device_->BeginFrame(size_)) Fail(D2DERR_RECREATE_TARGET);
    return S_OK;
  }

 private:
  void DrawOnDevice(GLBitmap* bitmap, const D2D1_RECT_F& to, const D2D1_RECT_F& from,
                    const D2D1_MATRIX_3X2_F& transform, D2D1_BITMAP_INTERPOLATION_MODE interpolation, FLOAT opacity) {
    // The picture is opaque: drawn whole over every pixel, it leaves nothing of a clear.
    if (device_->Shortcuts() && opacity == 1.0f && bitmap->Whole() && Covers(to, transform)) device_->DropClear();
    bitmap->Draw(*device_, to, from, transform, size_, interpolation, opacity);
  }

  // Turns a frame begun as the last one moved into a whole one, as the frame does
  // more than that frame did: what it drew so far (a clear and one bitmap, the only
  // frame that is moved) is drawn again over the whole target.
  void MakeFrameWhole() {
    if (!device_->FrameMoved()) return;
    device_->MakeFrameWhole();
    device_->Clear(frame_.clear);
    if (frameBitmap_) DrawOnDevice(frameBitmap_, frame_.to, frame_.from, frame_.transform, frame_.interpolation, 1.0f);
  }

  // Waits for the window system to have moved what is on screen for a moved frame,
  // and draws the frame again where the move left more to draw: the pixels it could
  // not fill, or the whole target when the window was exposed meanwhile.
  void SettleMove() {
    if (device_->SettleMove() == GLDevice::TMoveSettled::Done) return;
    device_->Clear(frame_.clear);
    if (frameBitmap_) DrawOnDevice(frameBitmap_, frame_.to, frame_.from, frame_.transform, frame_.interpolation, 1.0f);
  }

  // Whether `destination` (world units) covers every pixel of the target under the
  // transform; only axis-aligned transforms are looked at.
  bool Covers(const D2D1_RECT_F& destination, const D2D1_MATRIX_3X2_F& m) const {
    if (m._12 != 0 || m._21 != 0) return false;
    const FLOAT x0 = destination.left * m._11 + m._31, x1 = destination.right * m._11 + m._31;
    const FLOAT y0 = destination.top * m._22 + m._32, y1 = destination.bottom * m._22 + m._32;
    return std::min(x0, x1) <= 0 && std::min(y0, y1) <= 0 && std::max(x0, x1) >= static_cast<FLOAT>(size_.width) &&
           std::max(y0, y1) >= static_cast<FLOAT>(size_.height);
  }

  bool Drawable() {
    if (!drawing_) Fail(D2DERR_WRONG_STATE);
    return drawing_ && SUCCEEDED(error_);
  }

  // Keeps the first failure of the frame for EndDraw.
  void Fail(HRESULT error) {
    if (SUCCEEDED(error_)) error_ = error;
  }

  // Paints a frame drawn on the processor in the window's paint session. A frame the
  // processor could not draw exactly is painted white, and the device takes over from
  // the event loop (not in the middle of a paint): its surface then shows the frame as
  // the device draws it.
  void PresentFromProcessor() {
    QPainter* painter = Native::PainterOf(device_->Window());
    QWidget* widget = Native::WidgetOf(device_->Window());
    if (!painter || !widget) return;
    if (!processor_.Exact()) {
      processor_.Begin(size_);
      processor_.Clear(D2D1_COLOR_F{1, 1, 1, 1});
      Show(*painter, *widget);
      QTimer::singleShot(0, widget, [device = std::weak_ptr<GLDevice>(device_), hwnd = device_->Window()] {
        if (auto d = device.lock(); d && !d->OnSurface()) d->MoveToSurface();
        InvalidateRect(hwnd, nullptr, FALSE);
      });
      return;
    }
    Show(*painter, *widget);
    device_->NoteFrameOnProcessor(processor_.Statistics());
    Startup::Reached(Startup::TPhase::Frame);
  }

  // Shows the processor's frame: on its own surface at a fractional scale, where the
  // window has one, or painted in the paint session (the surface covers the widget then,
  // which is left unpainted).
  void Show(QPainter& painter, QWidget& widget) {
    if (!processor_.PresentOnOwnSurface(device_->Window())) processor_.PaintWith(painter, widget.devicePixelRatioF());
  }

  std::shared_ptr<GLDevice> device_;
  D2D1_SIZE_U size_;
  D2D1_MATRIX_3X2_F transform_ = kIdentity;
  bool drawing_ = false;
  bool onProcessor_ = false;  // the frame under way is drawn on the processor
  TProcessorFrame processor_;
  HRESULT error_ = S_OK;
  // The device's frame under way, while it may be one that moves the last (frame_
  // says what it drew so far), and the last frame presented, if it was of that kind.
  bool frameMovable_ = false;
  bool frameCleared_ = false;
  int frameDraws_ = 0;
  GLBitmap* frameBitmap_ = nullptr;  // the bitmap the frame drew, held until EndDraw
  _di_ID2D1Bitmap frameBitmapHeld_;
  TMovableFrame frame_;
  TMovableFrame shown_;
  bool shownValid_ = false;
};

}  // namespace

void LimitNewGLDevices(UINT32 maxBitmapSize, UINT64 memoryBytes) {
  GLDeviceFaults::LimitNewDevices(maxBitmapSize, memoryBytes);
}

HRESULT CreateGLHwndRenderTarget(QWindow* window, D2D1_SIZE_U pixelSize, ID2D1HwndRenderTarget** target,
                                 std::string* cause) {
  std::string ignored;
  std::string& why = cause ? *cause : ignored;
  if (!target) return E_POINTER;
  *target = nullptr;
  if (!window) {
    why = "there is no window to draw into";
    return E_POINTER;
  }
  // The window system's GL set-up is not made on two threads at once: the first
  // context's thread finishes first (its context is then the device's, GLDevice::Create).
  GLContextLoader::Finish();
  if (!window->handle()) {
    window->setSurfaceType(QSurface::OpenGLSurface);
    // EndDraw presents at once; it must not wait for the display's refresh.
    QSurfaceFormat format = window->requestedFormat();
    format.setSwapInterval(0);
    window->setFormat(format);
    window->create();
  }
  if (window->surfaceType() != QSurface::OpenGLSurface) {
    why = "the window's surface is not an OpenGL surface";
    return E_INVALIDARG;
  }
  if (!window->handle()) {
    why = "the window system made no native window to draw into";
    return E_FAIL;
  }
  std::shared_ptr<GLDevice> device = GLDevice::Create(window, &why);
  if (!device) return E_FAIL;
  GLDeviceFaults::ApplyNewDeviceLimits(*device);
  *target = new GLRenderTarget(std::move(device), pixelSize);
  return S_OK;
}

HRESULT CreateGLWindowRenderTarget(HWND window, D2D1_SIZE_U pixelSize, ID2D1HwndRenderTarget** target,
                                   std::string* cause) {
  std::string ignored;
  std::string& why = cause ? *cause : ignored;
  if (!target) return E_POINTER;
  *target = nullptr;
  if (!Native::WidgetOf(window)) {
    why = "the window has no drawing surface";
    return E_INVALIDARG;
  }
  // While the first context is still being made, the target starts without it, where
  // frames drawn on the processor can cover the pixels the surface will: at a
  // fractional pixel ratio a widget's edges may fall inside a device pixel.
  // On Wayland at a fractional scale they can too, where they have a surface of their
  // own at that scale: the window's client size is then that surface's.
  const bool ownSurface = GLContextLoader::Waiting() && Native::ProcessorFramesOnOwnSurface(window);
  if (!GLContextLoader::Waiting() || (!WholeRatio(window) && !ownSurface))
    return CreateGLHwndRenderTarget(Native::GpuSurfaceOf(window), pixelSize, target, cause);
  if (ownSurface) {
    int width = 0, height = 0;
    Native::ClientSizeOf(window, &width, &height);
    pixelSize = D2D1_SIZE_U{static_cast<UINT32>(width), static_cast<UINT32>(height)};
  }
  std::shared_ptr<GLDevice> device = GLDevice::CreateForWindow(window);
  GLDeviceFaults::ApplyNewDeviceLimits(*device);
  *target = new GLRenderTarget(std::move(device), pixelSize);
  return S_OK;
}
