// A render target that records the drawing commands it receives, for tests that
// check what a frame draws without a window or a device.
#pragma once

#include <string>
#include <vector>

#include "D2D1.h"
#include "InterfacedObject.h"

struct RecordedCommand {
  std::string name;  // "Clear", "SetTransform", "DrawBitmap", "Resize", "BeginDraw", "EndDraw"
  D2D1_COLOR_F color{};
  D2D1_MATRIX_3X2_F transform{};
  ID2D1Bitmap* bitmap = nullptr;
  bool hasDestination = false;
  bool hasSource = false;
  FLOAT opacity = 0.0f;
  D2D1_BITMAP_INTERPOLATION_MODE interpolation = D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR;
  D2D1_SIZE_U size{};
};

class RecordingRenderTarget : public TInterfacedObject<ID2D1HwndRenderTarget> {
 public:
  std::vector<RecordedCommand> commands;

  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IUnknown || riid == IID_ID2D1RenderTarget || riid == IID_ID2D1HwndRenderTarget)
      return Answer(object, static_cast<ID2D1HwndRenderTarget*>(this));
    *object = nullptr;
    return E_NOINTERFACE;
  }
  void Clear(const D2D1_COLOR_F* color) override {
    commands.push_back({.name = "Clear", .color = color ? *color : D2D1_COLOR_F{}});
  }
  void SetTransform(const D2D1_MATRIX_3X2_F* transform) override {
    transform_ = *transform;
    commands.push_back({.name = "SetTransform", .transform = *transform});
  }
  void GetTransform(D2D1_MATRIX_3X2_F* transform) const override { *transform = transform_; }
  void DrawBitmap(ID2D1Bitmap* bitmap, const D2D1_RECT_F* destination, FLOAT opacity,
                  D2D1_BITMAP_INTERPOLATION_MODE interpolation,
                  const D2D1_RECT_F* source) override {
    commands.push_back({.name = "DrawBitmap",
                        .bitmap = bitmap,
                        .hasDestination = destination != nullptr,
                        .hasSource = source != nullptr,
                        .opacity = opacity,
                        .interpolation = interpolation});
  }
  HRESULT CreateBitmap(D2D1_SIZE_U, const void*, UINT32, const D2D1_BITMAP_PROPERTIES*,
                       ID2D1Bitmap** bitmap) override {
    *bitmap = nullptr;
    return E_FAIL;
  }
  void BeginDraw() override { commands.push_back({.name = "BeginDraw"}); }
  HRESULT EndDraw(D2D1_TAG*, D2D1_TAG*) override {
    commands.push_back({.name = "EndDraw"});
    return S_OK;
  }
  D2D1_SIZE_U GetPixelSize() const override { return size_; }
  HRESULT Resize(const D2D1_SIZE_U* size) override {
    size_ = *size;
    commands.push_back({.name = "Resize", .size = *size});
    return S_OK;
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& c : commands) names.push_back(c.name);
    return names;
  }

 private:
  D2D1_MATRIX_3X2_F transform_{1, 0, 0, 1, 0, 0};
  D2D1_SIZE_U size_{};
};
