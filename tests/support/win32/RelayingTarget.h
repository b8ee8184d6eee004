// A window render target that hands every frame command to a real one; a test derives
// from it and changes the one answer it needs to (a lost device, a smaller device).
#pragma once

#include <utility>

#include "D2D1.h"
#include "RecordingRenderTarget.h"

class RelayingTarget : public RecordingTargetBase {
 public:
  explicit RelayingTarget(_di_ID2D1HwndRenderTarget real) : real_(std::move(real)) {}

  void STDMETHODCALLTYPE Clear(const D2D1_COLOR_F* color) override { real_->Clear(color); }
  void STDMETHODCALLTYPE SetTransform(const D2D1_MATRIX_3X2_F* transform) override { real_->SetTransform(transform); }
  void STDMETHODCALLTYPE GetTransform(D2D1_MATRIX_3X2_F* transform) const override { real_->GetTransform(transform); }
  void STDMETHODCALLTYPE DrawBitmap(ID2D1Bitmap* bitmap, const D2D1_RECT_F* destination, FLOAT opacity,
                                    D2D1_BITMAP_INTERPOLATION_MODE interpolation, const D2D1_RECT_F* source) override {
    real_->DrawBitmap(bitmap, destination, opacity, interpolation, source);
  }
  HRESULT STDMETHODCALLTYPE CreateBitmap(D2D1_SIZE_U size, const void* data, UINT32 pitch,
                                         const D2D1_BITMAP_PROPERTIES* properties, ID2D1Bitmap** bitmap) override {
    return real_->CreateBitmap(size, data, pitch, properties, bitmap);
  }
  void STDMETHODCALLTYPE BeginDraw() override { real_->BeginDraw(); }
  HRESULT STDMETHODCALLTYPE EndDraw(D2D1_TAG* tag1, D2D1_TAG* tag2) override { return real_->EndDraw(tag1, tag2); }
  HRESULT STDMETHODCALLTYPE Resize(const D2D1_SIZE_U* size) override { return real_->Resize(size); }
  UINT32 STDMETHODCALLTYPE GetMaximumBitmapSize() const override { return real_->GetMaximumBitmapSize(); }

 protected:
  _di_ID2D1HwndRenderTarget real_;
};
