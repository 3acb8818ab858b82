#pragma once
// The bases of the module's running formula functions: an ICalcEnum paired with its output
// interface (IEnumEventEx for events, IEnumEventObjectEx for event objects), reference
// counted through one IUnknown and holding the module lock while it lives. They supply the
// ICalcEnum operations every function shares: the class id and class object, the output
// kind and the time base {1, 1, 0.0} (which the output interface's time base is too).
#include <type_traits>

#include "foundation/ComEntry.h"
#include "foundation/ComObject.h"
#include "platform/atl/ComModule.h"  // the module lock count they hold, installed when made
#include "platform/zef/include/Zef.h"

namespace CalcEnums {

template <class Output>
class CalcEnumOutputBase : public MVN::SimpleUnknownImp2<ZEF::ICalcEnum, Output, 1> {
 public:
  // classObject: the class object that made the function (counted).
  explicit CalcEnumOutputBase(ZEF::IZEFClassObject* classObject) : classObject_(classObject) {
    if (classObject_) classObject_->AddRef();
  }
  // A copy made by the function's Clone: a new object of the same class object.
  CalcEnumOutputBase(const CalcEnumOutputBase& other) : CalcEnumOutputBase(other.classObject_) {}
  CalcEnumOutputBase& operator=(const CalcEnumOutputBase&) = delete;
  ~CalcEnumOutputBase() override {
    if (classObject_) classObject_->Release();
  }

  // The class object's id (0 when it gives none); S_OK whatever it answers.
  HRESULT STDMETHODCALLTYPE GetClassId(ULONG* id) override {
    if (!id) return E_POINTER;
    *id = 0;
    MVN::GuardedCall([&] {
      if (classObject_) classObject_->GetId(id);
    });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetClassObject(IUnknown** classObject) override {
    if (!classObject) return E_POINTER;
    *classObject = classObject_;
    if (classObject_) classObject_->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetOutputKind(ULONG* kind) override {
    if (!kind) return E_POINTER;
    *kind = std::is_same_v<Output, ZEF::IEnumFloatEx> ? ZEF::kOutputValues : ZEF::kOutputEvents;
    return S_OK;
  }
  // ICalcEnum op 17, and the output interface's last operation.
  HRESULT STDMETHODCALLTYPE GetTimebase(ZEF::Timebase* timebase) override {
    if (!timebase) return E_POINTER;
    *timebase = {1, 1, 0.0};
    return S_OK;
  }

  ZEF::IZEFClassObject* ClassObject() const { return classObject_; }

 private:
  ZEF::IZEFClassObject* classObject_;
};

using CalcEnumEventBase = CalcEnumOutputBase<ZEF::IEnumEventEx>;
using CalcEnumEventObjectBase = CalcEnumOutputBase<ZEF::IEnumEventObjectEx>;

}  // namespace CalcEnums
