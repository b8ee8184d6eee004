// The window render target the tests' own targets derive from (RecordingRenderTarget.h,
// win32/RelayingTarget.h, a test's own), one for both systems: the commands it recorded,
// its reference count, and the interfaces it answers for. Neither it nor a system's part
// includes a backend's own header, so the view's tests link the public API only.
//
// A window render target has more than the commands a frame issues, and how much more
// is the system's: its part is this class's base, and defines
//   - the pixel size from size_ (and on Windows the size and the pixel format);
//   - every other method of the system's interface, a command that no frame issues
//     recorded through Unexpected(name) as "Unexpected <name>", so that a test
//     comparing the names sees it;
//   - AnswersAlsoFor(riid): the system's interface identifiers the target answers for
//     besides IUnknown and the render targets'.
// Linux: gl/GLTargetRest.h (the stand-in has nothing more). Windows: win32/Direct2DTargetRest.h.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "D2D1.h"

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

#ifdef _WIN32
#include "Direct2DTargetRest.h"
using SystemTargetRest = Direct2DTargetRest;
#else
#include "GLTargetRest.h"
using SystemTargetRest = GLTargetRest;
#endif

class RecordingTargetBase : public SystemTargetRest {
 public:
  std::vector<RecordedCommand> commands;

  virtual ~RecordingTargetBase() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IUnknown || riid == IID_ID2D1RenderTarget || riid == IID_ID2D1HwndRenderTarget ||
        AnswersAlsoFor(riid)) {
      *object = static_cast<ID2D1HwndRenderTarget*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  void Unexpected(const char* name) override { commands.push_back({.name = std::string("Unexpected ") + name}); }

 private:
  std::atomic<ULONG> refs_{1};
};
