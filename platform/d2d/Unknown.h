// Counted interfaces and the holder the program keeps them in.
//
// Implements: IUnknown (QueryInterface, AddRef, Release) and DelphiInterface<T>,
// a holder that keeps one reference and releases it when replaced or destroyed.
// Leaves out: aggregation, apartments and class factories.
#pragma once

#include <utility>

#include "WinTypes.h"

// The root of every counted interface. A new object starts with one reference,
// owned by whoever created it.
struct IUnknown {
  virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};

// Holds one counted reference to T. Taking a raw pointer adds a reference;
// `operator&` releases the held one and hands out the slot for an out-parameter
// that already carries its own reference (QueryInterface, CreateBitmap).
template <class T>
class DelphiInterface {
 public:
  DelphiInterface() = default;
  DelphiInterface(std::nullptr_t) {}
  DelphiInterface(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  DelphiInterface(const DelphiInterface& other) : DelphiInterface(other.p_) {}
  DelphiInterface(DelphiInterface&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ~DelphiInterface() { Reset(); }

  DelphiInterface& operator=(const DelphiInterface& other) {
    DelphiInterface(other).Swap(*this);
    return *this;
  }
  DelphiInterface& operator=(DelphiInterface&& other) noexcept {
    DelphiInterface(std::move(other)).Swap(*this);
    return *this;
  }
  DelphiInterface& operator=(T* p) {
    DelphiInterface(p).Swap(*this);
    return *this;
  }
  DelphiInterface& operator=(std::nullptr_t) {
    Reset();
    return *this;
  }

  // Takes over a reference the caller already owns, without adding one.
  static DelphiInterface Attach(T* p) {
    DelphiInterface result;
    result.p_ = p;
    return result;
  }

  T** operator&() {
    Reset();
    return &p_;
  }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  operator T*() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

  void Swap(DelphiInterface& other) noexcept { std::swap(p_, other.p_); }

 private:
  void Reset() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }

  T* p_ = nullptr;
};
