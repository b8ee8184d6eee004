// A render target that records the drawing commands it receives, for tests that
// check what a frame draws without a window or a device. The same on both systems: its
// base, RecordingTargetBase.h, gives it the rest of its system's render target
// interface.
#pragma once

#include <string>
#include <vector>

#include "D2D1.h"
#include "RecordingTargetBase.h"

class RecordingRenderTarget : public RecordingTargetBase {
 public:
  // The commands a frame and a resize issue.
  void STDMETHODCALLTYPE Clear(const D2D1_COLOR_F* color) override {
    commands.push_back({.name = "Clear", .color = color ? *color : D2D1_COLOR_F{}});
  }
  void STDMETHODCALLTYPE SetTransform(const D2D1_MATRIX_3X2_F* transform) override {
    transform_ = *transform;
    commands.push_back({.name = "SetTransform", .transform = *transform});
  }
  void STDMETHODCALLTYPE GetTransform(D2D1_MATRIX_3X2_F* transform) const override { *transform = transform_; }
  void STDMETHODCALLTYPE DrawBitmap(ID2D1Bitmap* bitmap, const D2D1_RECT_F* destination, FLOAT opacity,
                                    D2D1_BITMAP_INTERPOLATION_MODE interpolation, const D2D1_RECT_F* source) override {
    commands.push_back({.name = "DrawBitmap",
                        .bitmap = bitmap,
                        .hasDestination = destination != nullptr,
                        .hasSource = source != nullptr,
                        .opacity = opacity,
                        .interpolation = interpolation});
  }
  HRESULT STDMETHODCALLTYPE CreateBitmap(D2D1_SIZE_U, const void*, UINT32, const D2D1_BITMAP_PROPERTIES*,
                                         ID2D1Bitmap** bitmap) override {
    *bitmap = nullptr;
    return E_FAIL;
  }
  void STDMETHODCALLTYPE BeginDraw() override { commands.push_back({.name = "BeginDraw"}); }
  HRESULT STDMETHODCALLTYPE EndDraw(D2D1_TAG*, D2D1_TAG*) override {
    commands.push_back({.name = "EndDraw"});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Resize(const D2D1_SIZE_U* size) override {
    size_ = *size;
    commands.push_back({.name = "Resize", .size = *size});
    return S_OK;
  }
  // Direct2D also has these names for other arguments; they stay the base's.
  using ID2D1HwndRenderTarget::Resize;
  using ID2D1RenderTarget::Clear;
  using ID2D1RenderTarget::DrawBitmap;
  using ID2D1RenderTarget::SetTransform;

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& c : commands) names.push_back(c.name);
    return names;
  }

 private:
  D2D1_MATRIX_3X2_F transform_{1, 0, 0, 1, 0, 0};
};
