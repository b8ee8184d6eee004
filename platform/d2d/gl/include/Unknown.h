// Counted interfaces and the holder the program keeps them in.
//
// Implements: IUnknown (QueryInterface, AddRef, Release), and DelphiInterface<T>
// (DelphiInterface.h), the holder that keeps one reference and releases it.
// Leaves out: aggregation, apartments and class factories.
#pragma once

#include "DelphiInterface.h"
#include "WinTypes.h"

// The calling convention of interface methods; there is one convention here.
#define STDMETHODCALLTYPE

// The root of every counted interface. A new object starts with one reference,
// owned by whoever created it.
struct IUnknown {
  virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};
