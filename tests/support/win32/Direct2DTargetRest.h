// Direct2D's part of the tests' window render target (RecordingTargetBase.h): the sizes,
// and every other method Direct2D has, a command among them recorded through
// Unexpected(name), as none belongs in a frame.
#pragma once

#include "D2D1.h"

// Stands in for a real window render target in tests: questions get fixed answers, creation calls
// report E_NOTIMPL, and drawing or state-changing calls are passed by name to Unexpected(), which
// a derived class supplies. The object itself keeps only its size, from which the size getters
// answer. Commands change nothing here, so a getter answers the same after the matching setter.
// The macro applies # directly to its argument, so a name that the Windows headers define as a
// macro, such as DrawText, is still reported as written.
#define PRYN_UNEXPECTED(what) Unexpected(#what)

// Remains abstract: besides Unexpected(), a derived class must supply the interface methods not
// overridden here, such as Clear, DrawBitmap, CreateBitmap and EndDraw, which are the ones
// RelayingTarget forwards.
class Direct2DTargetRest : public ID2D1HwndRenderTarget {
 public:
  // Everything else Direct2D has; none of it belongs in a frame.
  void STDMETHODCALLTYPE GetFactory(ID2D1Factory** factory) const override { *factory = nullptr; }
  // Like the other creation methods here, it fails without writing the out pointer and without
  // calling Unexpected(). A caller has to look at the HRESULT before using the pointer, and the
  // attempt leaves no trace in the record.
  HRESULT STDMETHODCALLTYPE CreateBitmapFromWicBitmap(IWICBitmapSource*, const D2D1_BITMAP_PROPERTIES*,
                                                      ID2D1Bitmap**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateSharedBitmap(REFIID, void*, const D2D1_BITMAP_PROPERTIES*, ID2D1Bitmap**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateBitmapBrush(ID2D1Bitmap*, const D2D1_BITMAP_BRUSH_PROPERTIES*,
                                              const D2D1_BRUSH_PROPERTIES*, ID2D1BitmapBrush**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateSolidColorBrush(const D2D1_COLOR_F*, const D2D1_BRUSH_PROPERTIES*,
                                                  ID2D1SolidColorBrush**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateGradientStopCollection(const D2D1_GRADIENT_STOP*, UINT, D2D1_GAMMA, D2D1_EXTEND_MODE,
                                                         ID2D1GradientStopCollection**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateLinearGradientBrush(const D2D1_LINEAR_GRADIENT_BRUSH_PROPERTIES*,
                                                      const D2D1_BRUSH_PROPERTIES*, ID2D1GradientStopCollection*,
                                                      ID2D1LinearGradientBrush**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateRadialGradientBrush(const D2D1_RADIAL_GRADIENT_BRUSH_PROPERTIES*,
                                                      const D2D1_BRUSH_PROPERTIES*, ID2D1GradientStopCollection*,
                                                      ID2D1RadialGradientBrush**) override {
    return E_NOTIMPL;
  }
  // An offscreen target is refused as well, so drawing cannot move to a second target whose
  // commands would escape this one.
  HRESULT STDMETHODCALLTYPE CreateCompatibleRenderTarget(const D2D1_SIZE_F*, const D2D1_SIZE_U*,
                                                         const D2D1_PIXEL_FORMAT*,
                                                         D2D1_COMPATIBLE_RENDER_TARGET_OPTIONS,
                                                         ID2D1BitmapRenderTarget**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreateLayer(const D2D1_SIZE_F*, ID2D1Layer**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateMesh(ID2D1Mesh**) override { return E_NOTIMPL; }
  // The drawing methods ignore their arguments, so null brushes or stroke styles are accepted, and
  // only the method's name reaches the derived class.
  void STDMETHODCALLTYPE DrawLine(D2D1_POINT_2F, D2D1_POINT_2F, ID2D1Brush*, FLOAT, ID2D1StrokeStyle*) override {
    PRYN_UNEXPECTED(DrawLine);
  }
  void STDMETHODCALLTYPE DrawRectangle(const D2D1_RECT_F*, ID2D1Brush*, FLOAT, ID2D1StrokeStyle*) override {
    PRYN_UNEXPECTED(DrawRectangle);
  }
  void STDMETHODCALLTYPE FillRectangle(const D2D1_RECT_F*, ID2D1Brush*) override { PRYN_UNEXPECTED(FillRectangle); }
  void STDMETHODCALLTYPE DrawRoundedRectangle(const D2D1_ROUNDED_RECT*, ID2D1Brush*, FLOAT,
                                              ID2D1StrokeStyle*) override {
    PRYN_UNEXPECTED(DrawRoundedRectangle);
  }
  void STDMETHODCALLTYPE FillRoundedRectangle(const D2D1_ROUNDED_RECT*, ID2D1Brush*) override {
    PRYN_UNEXPECTED(FillRoundedRectangle);
  }
  void STDMETHODCALLTYPE DrawEllipse(const D2D1_ELLIPSE*, ID2D1Brush*, FLOAT, ID2D1StrokeStyle*) override {
    PRYN_UNEXPECTED(DrawEllipse);
  }
  void STDMETHODCALLTYPE FillEllipse(const D2D1_ELLIPSE*, ID2D1Brush*) override { PRYN_UNEXPECTED(FillEllipse); }
  void STDMETHODCALLTYPE DrawGeometry(ID2D1Geometry*, ID2D1Brush*, FLOAT, ID2D1StrokeStyle*) override {
    PRYN_UNEXPECTED(DrawGeometry);
  }
  void STDMETHODCALLTYPE FillGeometry(ID2D1Geometry*, ID2D1Brush*, ID2D1Brush*) override {
    PRYN_UNEXPECTED(FillGeometry);
  }
  void STDMETHODCALLTYPE FillMesh(ID2D1Mesh*, ID2D1Brush*) override { PRYN_UNEXPECTED(FillMesh); }
  void STDMETHODCALLTYPE FillOpacityMask(ID2D1Bitmap*, ID2D1Brush*, D2D1_OPACITY_MASK_CONTENT, const D2D1_RECT_F*,
                                         const D2D1_RECT_F*) override {
    PRYN_UNEXPECTED(FillOpacityMask);
  }
  // With the Windows headers' DrawText macro in force, the method declared here takes the expanded
  // name, matching the interface declared under the same macro, while the reported name stays
  // "DrawText".
  void STDMETHODCALLTYPE DrawText(const WCHAR*, UINT, IDWriteTextFormat*, const D2D1_RECT_F*, ID2D1Brush*,
                                  D2D1_DRAW_TEXT_OPTIONS, DWRITE_MEASURING_MODE) override {
    PRYN_UNEXPECTED(DrawText);
  }
  void STDMETHODCALLTYPE DrawTextLayout(D2D1_POINT_2F, IDWriteTextLayout*, ID2D1Brush*,
                                        D2D1_DRAW_TEXT_OPTIONS) override {
    PRYN_UNEXPECTED(DrawTextLayout);
  }
  void STDMETHODCALLTYPE DrawGlyphRun(D2D1_POINT_2F, const DWRITE_GLYPH_RUN*, ID2D1Brush*,
                                      DWRITE_MEASURING_MODE) override {
    PRYN_UNEXPECTED(DrawGlyphRun);
  }
  void STDMETHODCALLTYPE SetAntialiasMode(D2D1_ANTIALIAS_MODE) override { PRYN_UNEXPECTED(SetAntialiasMode); }
  // Fixed answer: SetAntialiasMode reports its call but stores no mode, so this value does not
  // follow it.
  D2D1_ANTIALIAS_MODE STDMETHODCALLTYPE GetAntialiasMode() const override { return D2D1_ANTIALIAS_MODE_PER_PRIMITIVE; }
  void STDMETHODCALLTYPE SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE) override {
    PRYN_UNEXPECTED(SetTextAntialiasMode);
  }
  D2D1_TEXT_ANTIALIAS_MODE STDMETHODCALLTYPE GetTextAntialiasMode() const override {
    return D2D1_TEXT_ANTIALIAS_MODE_DEFAULT;
  }
  void STDMETHODCALLTYPE SetTextRenderingParams(IDWriteRenderingParams*) override {
    PRYN_UNEXPECTED(SetTextRenderingParams);
  }
  // Null means no custom parameters are set, and leaves the caller no reference to release.
  void STDMETHODCALLTYPE GetTextRenderingParams(IDWriteRenderingParams** params) const override { *params = nullptr; }
  void STDMETHODCALLTYPE SetTags(D2D1_TAG, D2D1_TAG) override { PRYN_UNEXPECTED(SetTags); }
  // Writes neither tag, so the caller's variables keep what they held. Being const, it could not
  // call Unexpected() anyway, as that is a non-const method.
  void STDMETHODCALLTYPE GetTags(D2D1_TAG*, D2D1_TAG*) const override {}
  // Layers and clips are reported when pushed and again when popped, but no stack of them is kept.
  void STDMETHODCALLTYPE PushLayer(const D2D1_LAYER_PARAMETERS*, ID2D1Layer*) override { PRYN_UNEXPECTED(PushLayer); }
  void STDMETHODCALLTYPE PopLayer() override { PRYN_UNEXPECTED(PopLayer); }
  // Returns success after reporting, so the code under test carries on as usual and the call shows
  // up through its name alone. The tag pointers are not written.
  HRESULT STDMETHODCALLTYPE Flush(D2D1_TAG*, D2D1_TAG*) override {
    PRYN_UNEXPECTED(Flush);
    return S_OK;
  }
  // Leaves the state block as it was and reports nothing, whereas RestoreDrawingState, which would
  // change the target, is reported.
  void STDMETHODCALLTYPE SaveDrawingState(ID2D1DrawingStateBlock*) const override {}
  void STDMETHODCALLTYPE RestoreDrawingState(ID2D1DrawingStateBlock*) override { PRYN_UNEXPECTED(RestoreDrawingState); }
  void STDMETHODCALLTYPE PushAxisAlignedClip(const D2D1_RECT_F*, D2D1_ANTIALIAS_MODE) override {
    PRYN_UNEXPECTED(PushAxisAlignedClip);
  }
  void STDMETHODCALLTYPE PopAxisAlignedClip() override { PRYN_UNEXPECTED(PopAxisAlignedClip); }
#ifndef WIDL_EXPLICIT_AGGREGATE_RETURNS
  // The same format that Direct2DBitmapRest gives, so the tests' target and bitmap agree with each
  // other.
  D2D1_PIXEL_FORMAT STDMETHODCALLTYPE GetPixelFormat() const override {
    return {DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE};
  }
  // Direct2D measures this in units of 1/96 inch. At the fixed 96 DPI from GetDpi one unit is one
  // pixel, so the pixel size needs only a cast: 500 by 300 pixels becomes 500.0 by 300.0. Another
  // DPI would need scaling here.
  D2D1_SIZE_F STDMETHODCALLTYPE GetSize() const override {
    return {static_cast<FLOAT>(size_.width), static_cast<FLOAT>(size_.height)};
  }
  D2D1_SIZE_U STDMETHODCALLTYPE GetPixelSize() const override { return size_; }
#else
  // In this form of the headers the caller passes the storage for a returned struct, and the
  // method hands the same pointer back. The values must stay equal to those of the by-value branch
  // above.
  D2D1_PIXEL_FORMAT* STDMETHODCALLTYPE GetPixelFormat(D2D1_PIXEL_FORMAT* format) const override {
    *format = {DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE};
    return format;
  }
  D2D1_SIZE_F* STDMETHODCALLTYPE GetSize(D2D1_SIZE_F* size) const override {
    *size = {static_cast<FLOAT>(size_.width), static_cast<FLOAT>(size_.height)};
    return size;
  }
  D2D1_SIZE_U* STDMETHODCALLTYPE GetPixelSize(D2D1_SIZE_U* size) const override {
    *size = size_;
    return size;
  }
  // The headers' by-value forms call the ones above; overriding must not hide them.
  using ID2D1RenderTarget::GetPixelFormat;
  using ID2D1RenderTarget::GetPixelSize;
  using ID2D1RenderTarget::GetSize;
#endif
  // Reported but not stored; GetDpi goes on answering 96, which GetSize relies on.
  void STDMETHODCALLTYPE SetDpi(FLOAT, FLOAT) override { PRYN_UNEXPECTED(SetDpi); }
  void STDMETHODCALLTYPE GetDpi(FLOAT* x, FLOAT* y) const override { *x = *y = 96.0f; }
  // A fixed limit in pixels for each side of a bitmap. RelayingTarget overrides it to pass on the
  // real target's limit.
  UINT32 STDMETHODCALLTYPE GetMaximumBitmapSize() const override { return 16384; }
  BOOL STDMETHODCALLTYPE IsSupported(const D2D1_RENDER_TARGET_PROPERTIES*) const override { return TRUE; }
  // NONE means the window is not reported as occluded, so code that skips frames for a hidden
  // window still draws.
  D2D1_WINDOW_STATE STDMETHODCALLTYPE CheckWindowState() override { return D2D1_WINDOW_STATE_NONE; }
  // No window is kept, even though the interface is the one for window targets; code that needs
  // the handle must get it elsewhere.
  HWND STDMETHODCALLTYPE GetHwnd() const override { return nullptr; }

 protected:
  // Every Direct2D object is a resource too.
  static bool AnswersAlsoFor(REFIID riid) { return riid == IID_ID2D1Resource; }
  // Receives a string literal made by the macro, so the pointer stays valid for the whole run and
  // may be kept without copying.
  virtual void Unexpected(const char* name) = 0;

  // In pixels, and 0 by 0 until a derived class sets it; nothing in this class writes to it. All
  // size getters read it, so one assignment changes both the float and the integer answer.
  D2D1_SIZE_U size_{};
};

#undef PRYN_UNEXPECTED
