#pragma once
// The base of the module's running formula functions: the ICalcEnum operations they share
// (flags, description, capabilities), the host context they were made with, the document's
// result cache found through it, and the unit object and time step of their last set-up.
#include "analysis/functions/VSCoordinator.h"
#include "hostbinding/calc/CalcEnumBase.h"
#include "hostbinding/framework/ComPtr.h"
#include "hostbinding/framework/HostUnits.h"

namespace VSEnums {

// The kind word the functions' Load reports.
constexpr ULONG kLoadedFlags = 0x40000000;
// What ICalcEnum op 15 writes.
constexpr ULONG kCapabilities = 0x20000000;
// Positions: no limit, and an exhausted source.
constexpr LONG kNoLimit = 0x7FFFFFFF;

template <class Output>
class FormulaFunction : public CalcEnums::CalcEnumOutputBase<Output> {
  using Base = CalcEnums::CalcEnumOutputBase<Output>;

 public:
  FormulaFunction(ZEF::IZEFClassObject* classObject, IUnknown* context)
      : Base(classObject), context_(context), coordinator_(VSCoordinator::GetOrCreate(context)) {}
  FormulaFunction(const FormulaFunction& other)
      : Base(other),
        context_(other.context_),
        coordinator_(other.coordinator_),
        sourceUnit_(other.sourceUnit_),
        timeStep_(other.timeStep_) {}

  HRESULT STDMETHODCALLTYPE QueryFlags(ULONG, ULONG b, ULONG* flags) override {
    if (!flags) return E_POINTER;
    *flags = b ? kLoadedFlags : 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Slot12() override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE Slot13() override { return S_FALSE; }
  // The time step of the set-up and the host's unit "?".
  HRESULT STDMETHODCALLTYPE GetDescription(double* sampleInterval, ZEF::IUnitName** unit) override {
    if (sampleInterval) *sampleInterval = timeStep_;
    if (!unit) return S_OK;
    *unit = nullptr;
    return MVN::GuardedCall([&] { LookupUnitName(MVN::UnitDescription{L"?"}, unit); });
  }
  HRESULT STDMETHODCALLTYPE GetCapabilities(ULONG* flags) override {
    if (!flags) return E_POINTER;
    *flags = kCapabilities;
    return S_OK;
  }

 protected:
  // The context the function was made with, and the document's cache (null without one: the
  // function then produces nothing).
  IUnknown* Context() const { return context_.get(); }
  VSCoordinator* Coordinator() const { return coordinator_.get(); }
  double TimeStep() const { return timeStep_; }
  // Keeps the unit object of source 0 and the time step of a set-up.
  void KeepSetup(ULONG count, ZEF::IUnitName** units, double timeStep) {
    sourceUnit_ = MVN::COMPtr<ZEF::IUnitName>(count && units ? units[0] : nullptr);
    timeStep_ = timeStep;
  }

 private:
  MVN::COMPtr<IUnknown> context_;
  MVN::COMPtr<VSCoordinator> coordinator_;
  MVN::COMPtr<ZEF::IUnitName> sourceUnit_;  // kept, not otherwise used
  double timeStep_ = 0.0;
};

// sources[i] when there are that many, else null.
inline IUnknown* SourceAt(ULONG count, IUnknown** sources, ULONG i) { return sources && i < count ? sources[i] : nullptr; }

}  // namespace VSEnums
