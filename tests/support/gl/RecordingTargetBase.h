// The rest of the OpenGL stand-in's window render target for RecordingRenderTarget.h:
// its counted interface and its pixel size.
#pragma once

#include <vector>

#include "D2D1.h"
#include "InterfacedObject.h"

class RecordingTargetBase : public TInterfacedObject<ID2D1HwndRenderTarget> {
 public:
  std::vector<RecordedCommand> commands;

  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IUnknown || riid == IID_ID2D1RenderTarget || riid == IID_ID2D1HwndRenderTarget)
      return Answer(object, static_cast<ID2D1HwndRenderTarget*>(this));
    *object = nullptr;
    return E_NOINTERFACE;
  }
  D2D1_SIZE_U GetPixelSize() const override { return size_; }

 protected:
  D2D1_SIZE_U size_{};
};
