// A device bitmap of 64 x 32 pixels that holds no pixels, for tests that only pass a
// bitmap around, one for both systems: its reference count and the interfaces it answers
// for. Its system's part is its base and defines its size and pixel format, every other
// method of the system's bitmap interface (copies refused), and AnswersAlsoFor(riid),
// the system's interface identifiers it answers for besides IUnknown and the bitmap's.
// Linux: gl/GLBitmapRest.h. Windows: win32/Direct2DBitmapRest.h.
#pragma once

#include <atomic>

#include "D2D1.h"

#ifdef _WIN32
#include "Direct2DBitmapRest.h"
using SystemBitmapRest = Direct2DBitmapRest;
#else
#include "GLBitmapRest.h"
using SystemBitmapRest = GLBitmapRest;
#endif

class TestBitmapBase : public SystemBitmapRest {
 public:
  virtual ~TestBitmapBase() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IUnknown || riid == IID_ID2D1Bitmap || AnswersAlsoFor(riid)) {
      *object = static_cast<ID2D1Bitmap*>(this);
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

 private:
  std::atomic<ULONG> refs_{1};
};
