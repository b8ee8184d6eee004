// Direct2D's part of the tests' device bitmap (TestBitmapBase.h): its size and pixel
// format, and the rest of Direct2D's bitmap interface, with copies refused.
#pragma once

#include "D2D1.h"

class Direct2DBitmapRest : public ID2D1Bitmap {
 public:
  void STDMETHODCALLTYPE GetFactory(ID2D1Factory** factory) const override { *factory = nullptr; }
#ifndef WIDL_EXPLICIT_AGGREGATE_RETURNS
  D2D1_SIZE_F STDMETHODCALLTYPE GetSize() const override { return {64, 32}; }
  D2D1_SIZE_U STDMETHODCALLTYPE GetPixelSize() const override { return {64, 32}; }
  D2D1_PIXEL_FORMAT STDMETHODCALLTYPE GetPixelFormat() const override {
    return {DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE};
  }
#else
  D2D1_SIZE_F* STDMETHODCALLTYPE GetSize(D2D1_SIZE_F* size) const override {
    *size = {64, 32};
    return size;
  }
  D2D1_SIZE_U* STDMETHODCALLTYPE GetPixelSize(D2D1_SIZE_U* size) const override {
    *size = {64, 32};
    return size;
  }
  D2D1_PIXEL_FORMAT* STDMETHODCALLTYPE GetPixelFormat(D2D1_PIXEL_FORMAT* format) const override {
    *format = {DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE};
    return format;
  }
  // The headers' by-value forms call the ones above; overriding must not hide them.
  using ID2D1Bitmap::GetPixelFormat;
  using ID2D1Bitmap::GetPixelSize;
  using ID2D1Bitmap::GetSize;
#endif
  void STDMETHODCALLTYPE GetDpi(FLOAT* x, FLOAT* y) const override { *x = *y = 96.0f; }
  HRESULT STDMETHODCALLTYPE CopyFromBitmap(const D2D1_POINT_2U*, ID2D1Bitmap*, const D2D1_RECT_U*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CopyFromRenderTarget(const D2D1_POINT_2U*, ID2D1RenderTarget*,
                                                 const D2D1_RECT_U*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CopyFromMemory(const D2D1_RECT_U*, const void*, UINT32) override { return E_NOTIMPL; }

 protected:
  // Every Direct2D object is a resource too.
  static bool AnswersAlsoFor(REFIID riid) { return riid == IID_ID2D1Resource; }
};
