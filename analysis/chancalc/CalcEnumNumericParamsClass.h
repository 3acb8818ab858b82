#pragma once
// CalcEnums::CalcEnumNumericParamsClass<T>: the static class object of one formula function
// of the catalogue. It describes the function to the host (ICalcEnumClass2 and
// ICalcNumericParamsFuncClass) and makes its running function T, plain or aggregated.
// T is made from the class object and the host context: T(IZEFClassObject*, IUnknown*).
#include "analysis/chancalc/CalcEnumAgg.h"
#include "analysis/functions/FunctionCatalogue.h"
#include "foundation/ComEntry.h"
#include "foundation/String.h"
#include "hostbinding/calc/CalcClassBases.h"
#include "hostbinding/framework/ComPtr.h"

namespace CalcEnums {

// The parameter description shared by every function class.
class NumericParamsDescription : public ZEF::ICalcNumericParamsFuncClass {
 public:
  NumericParamsDescription(const Vasora::FunctionInfo& info, IUnknown& owner) : info_(info), owner_(owner) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override { return owner_.QueryInterface(iid, out); }
  ULONG STDMETHODCALLTYPE AddRef() override { return owner_.AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return owner_.Release(); }

  HRESULT STDMETHODCALLTYPE GetOtherNameCount(ULONG* count) override;
  HRESULT STDMETHODCALLTYPE GetOtherName(ULONG index, MVN::IMVNString** name) override;
  HRESULT STDMETHODCALLTYPE GetFunctionInfo(MVN::IMVNString** name, ULONG* id, ULONG* parameterCount,
                                            ULONG* sourceCount, ULONG* firstKind, ULONG* secondKind) override;
  HRESULT STDMETHODCALLTYPE GetParamInfo(ULONG index, double* upper, double* lower, ULONG* kind,
                                         MVN::IMVNString** name) override;
  HRESULT STDMETHODCALLTYPE AcceptsSourceKind(ULONG index, ULONG kinds) override;

  const Vasora::FunctionInfo& Info() const { return info_; }

 private:
  const Vasora::FunctionInfo& info_;
  IUnknown& owner_;
};

// The part of a function class that does not depend on T.
class NumericParamsClassBase : public CalcEnumClassBase2 {
 public:
  explicit NumericParamsClassBase(const Vasora::FunctionInfo& info)
      : CalcEnumClassBase2(info.descriptor), description_(info, static_cast<ZEF::ICalcEnumClass2&>(*this)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  HRESULT STDMETHODCALLTYPE GetFlags(ULONG* flags) override;
  HRESULT STDMETHODCALLTYPE Slot10(ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, IUnknown** out) override;
  ZEF::ICalcNumericParamsFuncClass* Description() { return &description_; }

 protected:
  // Makes a function with one reference; E_INVALIDARG without a host context.
  template <class Make>
  HRESULT Create(IUnknown* host, Make make) {
    if (!host) return E_INVALIDARG;
    return MVN::GuardedCall([&] { return make(); });
  }

 private:
  NumericParamsDescription description_;
};

template <class T>
class CalcEnumNumericParamsClass : public NumericParamsClassBase {
 public:
  using NumericParamsClassBase::NumericParamsClassBase;

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* host, ZEF::ICalcEnum** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return Create(host, [&] {
      MVN::COMPtr<T> made(new T(this, host));
      return made->QueryInterface(IID_ICalcEnum, reinterpret_cast<void**>(out));
    });
  }
  HRESULT STDMETHODCALLTYPE CreateAggregated(IUnknown* outer, IUnknown* host, IUnknown** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return Create(host, [&]() -> HRESULT {
      if (!outer) {
        MVN::COMPtr<T> made(new T(this, host));
        return made->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out));
      }
      auto* made = new CalcEnumAgg<T>(this, host, outer);
      *out = made->NonDelegating();
      (*out)->AddRef();
      return S_OK;
    });
  }
};

}  // namespace CalcEnums
