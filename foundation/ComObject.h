#pragma once
// The maker's small COM object templates: reference counting and QueryInterface over a fixed
// list of interfaces. They count with the module's one count (ComRefCount): it starts at 0,
// the creator takes the first reference, and the last release deletes the object once.
#include <windows.h>

#include <type_traits>

#include "foundation/ComRefCount.h"
#include "foundation/ModuleLock.h"

namespace MVN {

// The COM object root of objects that get their IUnknown elsewhere (window objects with a
// framework part): a virtual destructor and the object's reference count, in the 32-bit word
// of the maker's root. Objects that count (printouts, view classes, renderers) count there
// and are deleted through the root; statics whose AddRef and Release only answer leave it 0.
class CComObjectRoot {
 public:
  CComObjectRoot() = default;
  CComObjectRoot(const CComObjectRoot&) = delete;
  CComObjectRoot& operator=(const CComObjectRoot&) = delete;
  virtual ~CComObjectRoot() = default;

 protected:
  ComRefCount& References() { return references_; }

 private:
  ComRefCount references_;
};

namespace detail {

template <class First, class... Rest>
struct FirstOf { using type = First; };

// LockModule = 1: the object holds the module lock count (through foundation/ModuleLock.h)
// while it lives, so the binary is not unloaded under it.
template <int LockModule, class... Interfaces>
class SimpleUnknownImpl : public Interfaces... {
  using Primary = typename FirstOf<Interfaces...>::type;

 public:
  SimpleUnknownImpl() {
    if (LockModule) AddModuleLock();
  }
  SimpleUnknownImpl(const SimpleUnknownImpl&) = delete;
  SimpleUnknownImpl& operator=(const SimpleUnknownImpl&) = delete;
  virtual ~SimpleUnknownImpl() {
    if (LockModule) RemoveModuleLock();
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (IsEqualIID(iid, IID_IUnknown)) {
      *out = static_cast<IUnknown*>(static_cast<Primary*>(this));
    } else {
      // The first interface whose identifier matches answers.
      ((*out == nullptr && IsEqualIID(iid, __uuidof(Interfaces))
            ? (*out = static_cast<Interfaces*>(this), 0)
            : 0),
       ...);
    }
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return references_.AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return references_.Release(this); }

 protected:
  LONG RefCount() const { return references_.Count(); }

 private:
  ComRefCount references_;
};

}  // namespace detail

// Each interface used with these templates has its identifier bound with MVN_DECLARE_IID
// (foundation/InterfaceId.h) or, for the system's interfaces, by the system headers.

template <class I, int LockModule = 0>
class SimpleUnknownImp1 : public detail::SimpleUnknownImpl<LockModule, I> {};

template <class I1, class I2, int LockModule = 0>
class SimpleUnknownImp2 : public detail::SimpleUnknownImpl<LockModule, I1, I2> {};

template <class I1, class I2, class I3, int LockModule = 0>
class SimpleUnknownImp3 : public detail::SimpleUnknownImpl<LockModule, I1, I2, I3> {};

template <class I1, class I2, class I3, class I4, int LockModule = 0>
class SimpleUnknownImp4 : public detail::SimpleUnknownImpl<LockModule, I1, I2, I3, I4> {};

}  // namespace MVN
