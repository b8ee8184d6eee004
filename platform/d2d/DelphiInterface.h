// The holder the program keeps counted interfaces in; shared by both backends.
//
// Implements: DelphiInterface<T>, which keeps one reference to any T with AddRef and
// Release (the drawing API's interfaces) and releases it when replaced or destroyed.
// Leaves out: QueryInterface-based conversion between holders of different types.
#pragma once

#include <cstddef>
#include <utility>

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
