#pragma once
// The module's channel calculation: a channel filled with one per-cycle measurement of the
// document's analysis (or with the averaged waveform). Vasora::ChanCalc computes nothing
// itself: it picks the formula, the source channels, the output scaling, the unit and the
// title, and hands them to the host's feeder. CalcClass<Vasora::ChanCalc> is its static class
// object, with the class of its settings objects; editing the settings runs the dialog.
#include <cstdint>
#include <vector>

#include "analysis/settings/AnalysisSettings.h"
#include "analysis/chancalc/ChanCalcSettings.h"
#include "hostbinding/calc/CalcClassBases.h"
#include "hostbinding/calc/ChannelCalcBase.h"

namespace Vasora {

// Whether the measurement is in the source channel's units (and so scaled by its unit).
bool IsSourceUnitMeasurement(std::int32_t index, bool arterial);
// Whether channel a is channel b or depends on it, as the data interface's channel
// dependencies tell.
bool ChannelDependsOn(LONG a, LONG b, IUnknown* dataInterface);
// The calculation of a channel of the host's channel container (counted) when it is the
// module's channel calculation; false (and calculation empty) otherwise.
bool FindModuleChannelCalculation(IUnknown* container, LONG channel, MVN::COMPtr<IUnknown>& calculation);
// The conversion factor of the channel's unit in the record (the record being sampled when
// the record has none); 1.0 without a unit object.
double ChannelUnitScale(IUnknown* dataObject, std::int32_t record, std::int32_t channel);
// A copy of the document's settings record: the one of the data object's result cache (made
// when missing), or the defaults.
AnalysisSettings DocumentSettingsOf(IUnknown* dataObject);
// The sources of the calculation: the pressure channel, and the ECG channel when the end of
// diastole is taken from it (ventricular pressure only).
std::vector<CalcEnums::CCalcEnumSourceInfo> ChannelCalcSources(const AnalysisSettings& settings);
// A measurement index the pressure type lists (0 to 14 ventricular, 0 to 10 arterial), else 0.
std::int32_t ClampMeasurementIndex(std::int32_t index, bool arterial);
// The framework id of the host's formula-calculation class.
ULONG HostFormulaClassId();

class ChanCalc : public ChannelCalcBase {
 public:
  ChanCalc(IUnknown* hostContext, IUnknown* classObject, ULONG value2, ULONG value3)
      : ChannelCalcBase(hostContext, classObject, value2, value3) {}

  HRESULT STDMETHODCALLTYPE Describe(LONG record, ULONG, ULONG, IUnknown** output, ZEF::Timebase* timebase,
                                     ULONG hostValue, ULONG* out) override;
  // E_INVALIDARG for settings that are not the module's own.
  HRESULT STDMETHODCALLTYPE Configure(ZEF::IPersistObject* settings, VARIANT_BOOL createCalculation) override;
  // E_INVALIDARG for settings that are not the module's own.
  HRESULT STDMETHODCALLTYPE ApplySettings(ULONG, ZEF::IPersistObject* settings) override;
  HRESULT STDMETHODCALLTYPE GetSettings(ZEF::IPersistObject** out) override;
  HRESULT STDMETHODCALLTYPE GetFlags(ULONG* flags) override;
  HRESULT STDMETHODCALLTYPE Slot8(ULONG, IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE GetOutputTitle(ULONG, MVN::IMVNString** title) override;

  const ChanCalcValues& Current() const { return current_; }
  const MVN::String& UnitText() const { return unit_; }

  // IChannelCalc::GetFlags.
  static constexpr ULONG kFlags = 0x10000000;

 private:
  ChanCalcValues current_;
  MVN::String unit_;
};

}  // namespace Vasora

template <class Calculation>
class CalcClass;

// The class object of the channel calculation (a static), owning one reference to the class
// object of its settings, which it makes while it is built.
template <>
class CalcClass<Vasora::ChanCalc> : public CalcClassBase {
 public:
  class SettingsClass : public CalcSettingClassBase {
   public:
    using CalcSettingClassBase::CalcSettingClassBase;
    // New default settings; settings objects cannot be aggregated.
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
    // New settings read from the stream, handed out with the load's result (also E_FAIL).
    HRESULT STDMETHODCALLTYPE CreateFromStream(ULONG, MVN::IBinInStream* stream, ZEF::IPersistObject** out) override;
  };

  explicit CalcClass(ChannelCalcDescriptor& descriptor);
  ~CalcClass() override;

  HRESULT STDMETHODCALLTYPE GetFlags(ULONG* flags) override;
  // Runs the dialog on a new settings object; S_OK with it when accepted, S_FALSE when the
  // output channel cannot be used or the user cancelled.
  HRESULT STDMETHODCALLTYPE EditSettings(HWND parent, ZEF::IHostApplication* application, IUnknown* data,
                                         IUnknown* selection, LONG outputChannel, ULONG hostValue,
                                         ZEF::IPersistObject* current, ZEF::IPersistObject** out) override;
  // E_FAIL without a host context.
  HRESULT STDMETHODCALLTYPE CreateCalculation(ULONG value1, ULONG value2, IUnknown* context, IUnknown** out) override;

  SettingsClass* Settings() const { return settings_; }

 private:
  HRESULT Edit(HWND parent, IUnknown* data, IUnknown* selection, LONG outputChannel, ULONG hostValue,
               ZEF::IPersistObject* current, ZEF::IPersistObject** out);

  SettingsClass* settings_;  // counted
};
