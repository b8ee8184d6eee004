// Reference counting for the stand-in's own implementations of counted interfaces.
//
// Implements: TInterfacedObject<I>, which gives I its AddRef and Release (the
// object deletes itself when the last reference goes). QueryInterface stays
// with the implementation, which knows its interface identifiers.
#pragma once

#include <atomic>

#include "Unknown.h"

template <class I>
class TInterfacedObject : public I {
 public:
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  // Answers QueryInterface for one identifier this object implements as `asType`.
  template <class As>
  HRESULT Answer(void** object, As* asType) {
    *object = asType;
    AddRef();
    return S_OK;
  }

 private:
  std::atomic<ULONG> refs_{1};
};
