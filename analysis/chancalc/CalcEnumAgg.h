#pragma once
// CalcEnums::CalcEnumAgg<T>: a formula function aggregated in an object of the host's. Its
// interfaces forward their IUnknown operations to the controlling (outer) unknown; its
// non-delegating unknown counts the function's own references. A clone of an aggregated
// function is a plain function: the host aggregates it again if it wants to.
#include "foundation/ComObject.h"
#include "platform/zef/include/Zef.h"

namespace CalcEnums {

template <class T>
class CalcEnumAgg : public T {
 public:
  CalcEnumAgg(ZEF::IZEFClassObject* classObject, IUnknown* context, IUnknown* outer)
      : T(classObject, context), inner_(*this), outer_(outer ? outer : &inner_) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override { return outer_->QueryInterface(iid, out); }
  ULONG STDMETHODCALLTYPE AddRef() override { return outer_->AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return outer_->Release(); }

  // The unknown the outer object holds: one reference, the creator's, when made.
  IUnknown* NonDelegating() { return &inner_; }

 private:
  class Inner : public IUnknown {
   public:
    explicit Inner(CalcEnumAgg& owner) : owner_(owner) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
      if (!out) return E_POINTER;
      if (IsEqualIID(iid, IID_IUnknown)) {
        *out = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
      }
      return owner_.T::QueryInterface(iid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return owner_.T::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return owner_.T::Release(); }

   private:
    CalcEnumAgg& owner_;
  };

  Inner inner_;
  IUnknown* outer_;  // not counted: the outer object holds the aggregate
};

}  // namespace CalcEnums
