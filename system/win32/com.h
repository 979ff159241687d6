#pragma once

#include <windows.h>

#include <objbase.h>
#include <unknwn.h>

// COM, done one way in every program: an apartment for as long as a scope runs, and a
// pointer that owns one reference.
namespace folvane {

enum class ComThreading { SingleThreaded, MultiThreaded };

// Enters COM for the calling thread on construction and leaves it on destruction, only
// when the entry counted (S_OK, or S_FALSE for a thread already in the same apartment):
// a thread that another caller put into the other apartment model answers
// RPC_E_CHANGED_MODE, keeps that apartment, and must not be uninitialised by us.
// Declare it before every ComPtr of the scope, so that it outlives them.
class ComApartment {
 public:
  explicit ComApartment(ComThreading threading)
      : result_(CoInitializeEx(
            nullptr, threading == ComThreading::SingleThreaded ? COINIT_APARTMENTTHREADED : COINIT_MULTITHREADED)) {}
  ~ComApartment() {
    if (Entered()) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

  HRESULT Result() const { return result_; }
  // This scope holds an entry of its own into the apartment asked for.
  bool Entered() const { return SUCCEEDED(result_); }
  // The thread was already in the other model; COM still works there, in that apartment.
  bool InOtherModel() const { return result_ == RPC_E_CHANGED_MODE; }
  // COM can be used on this thread while the scope lasts, in one apartment or the other.
  bool Usable() const { return Entered() || InOtherModel(); }

 private:
  HRESULT result_;
};

// Owns one reference to a COM interface and releases it when it goes. Filled through
// out() by the call that creates or queries the object.
template <typename Interface>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() { Reset(); }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ComPtr(ComPtr&& other) noexcept : pointer_(other.pointer_) { other.pointer_ = nullptr; }
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      Reset();
      pointer_ = other.pointer_;
      other.pointer_ = nullptr;
    }
    return *this;
  }

  Interface* operator->() const { return pointer_; }
  Interface* get() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

  // The place for an out parameter. What was held is released first, so that filling a
  // pointer again leaks nothing.
  Interface** out() {
    Reset();
    return &pointer_;
  }
  void** outVoid() { return reinterpret_cast<void**>(out()); }

  void Reset() {
    Interface* held = pointer_;
    pointer_ = nullptr;
    if (held != nullptr) held->Release();
  }

  // An in-process object of the class, asked for through this pointer's interface.
  HRESULT CreateInstance(REFCLSID type, REFIID interfaceId) {
    return CoCreateInstance(type, nullptr, CLSCTX_INPROC_SERVER, interfaceId, outVoid());
  }

  // Another interface of the same object, with a reference of its own.
  template <typename Other>
  HRESULT QueryInterface(REFIID interfaceId, ComPtr<Other>& into) const {
    if (pointer_ == nullptr) {
      into.Reset();
      return E_POINTER;
    }
    return pointer_->QueryInterface(interfaceId, into.outVoid());
  }

 private:
  Interface* pointer_ = nullptr;
};

}  // namespace folvane
