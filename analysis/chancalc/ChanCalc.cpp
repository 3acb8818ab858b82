/*
 * Sets up a channel that the host's feeder fills from a formula; no sample is calculated here.
 * Configure takes the chosen values, derives the unit, output range, sources and formula from them
 * and the document's analysis settings, and attaches the feeder to the host. Describe builds the
 * output description for one record, with the unit and scale that hold there. The document's
 * settings are fetched anew on each use, while current_ and unit_ keep the calculation's own state
 * between calls.
 */
#include "analysis/chancalc/ChanCalc.h"

#include <cstring>

#include "analysis/functions/FormulaText.h"
#include "analysis/document/HostQueries.h"
#include "analysis/module/ModuleStrings.h"
#include "analysis/functions/VSCoordinator.h"
#include "foundation/Bitset.h"
#include "foundation/ComEntry.h"
#include "foundation/FormatStream.h"
#include "hostbinding/framework/FrameworkIds.h"
#include "resources/StringIds.h"

namespace Vasora {
namespace {

// The range code of the sources' samples, and the code of unit objects and dependencies.
constexpr ULONG kSourceSamples = 0xC0001000;
constexpr ULONG kUnitCode = 0xC0002000;
constexpr ULONG kAnyChannelCode = 0xC0000000;
// The record being sampled.
constexpr LONG kSampledRecord = -2;
// What the host context attaches the feeder's output as.
constexpr ULONG kOutputKind = 0x40000000;
// The largest measurement index of each pressure type's list.
constexpr std::int32_t kLastVentricular = 14;
constexpr std::int32_t kLastArterial = 10;

bool IsArterial(const AnalysisSettings& settings) { return settings.pressureType == kArterialPressure; }

}  // namespace

ULONG HostFormulaClassId() { return MsgIdClass<&ZEF::GUID_HostFormulaClass, ZEF::kHostFormulaCalculation>::Id(); }

// The same index can mean different measurements in the two lists: 9 is in source units only for
// arterial pressure, 5 only for ventricular, and 0 to 3 for both.
bool IsSourceUnitMeasurement(std::int32_t index, bool arterial) {
  if (index >= 0 && index <= 3) return true;
  if (arterial) return index == 9 || index == 10;
  return index == 5 || index == 6 || index == 7 || index == 12 || index == 14;
}

// Asks for the dependents of b and looks for a among them, so the order of the arguments matters.
// Equal channels are answered before the interface is needed, and a negative a is kept away from
// the bit test.
bool ChannelDependsOn(LONG a, LONG b, IUnknown* dataInterface) {
  if (a == b) return true;
  auto dependencies = MVN::COMPtr<ZEF::IChannelDependencies>::Query(dataInterface);
  if (!dependencies) return false;
  MVN::Bitset dependents, second;
  // VARIANT_TRUE is the 16-bit 0xFFFF the host expects.
  dependencies->GetDependents(0, b, kAnyChannelCode, VARIANT_TRUE, dependents.Interface(), second.Interface());
  return a >= 0 && dependents.TestBit(static_cast<int>(a));
}

double ChannelUnitScale(IUnknown* dataObject, std::int32_t record, std::int32_t channel) {
  auto data = MVN::COMPtr<ZEF::IHostDataObject>::Query(dataObject);
  if (!data) return 1.0;
  MVN::COMPtr<ZEF::IUnitName> unit;
  if (FAILED(data->GetUnitObject(kUnitCode, record, channel, unit.Out())) || !unit)
    data->GetUnitObject(kUnitCode, kSampledRecord, channel, unit.Out());
  // The factor is set back to 1.0 on failure too, so whatever a failed call left in it is not
  // used.
  double factor = 1.0;
  if (!unit || FAILED(unit->GetConversionFactor(&factor))) factor = 1.0;
  return factor;
}

// The caller gets its own copy, so Describe can write a preview record and unit scale into it
// without changing the document's settings.
AnalysisSettings DocumentSettingsOf(IUnknown* dataObject) {
  AnalysisSettings settings;
  if (dataObject)
    if (MVN::COMPtr<VSEnums::VSCoordinator> coordinator = VSEnums::VSCoordinator::GetOrCreate(dataObject))
      settings = coordinator->Settings();
  return settings;
}

std::vector<CalcEnums::CCalcEnumSourceInfo> ChannelCalcSources(const AnalysisSettings& settings) {
  constexpr size_t kInitialCapacity = 8;
  std::vector<CalcEnums::CCalcEnumSourceInfo> sources;
  sources.reserve(kInitialCapacity);
  sources.push_back({settings.channel, kSourceSamples, ZEF::kKindSampleChannel});
  // The pressure channel stays first whether or not the ECG channel follows it. All three
  // conditions must hold, so arterial pressure gives a single source even with edpFromEcg set.
  if (settings.edpFromEcg && settings.ecgAvailable && settings.pressureType == kVentricularPressure)
    sources.push_back({settings.ecgChannel, kSourceSamples, ZEF::kKindSampleChannel});
  return sources;
}

// An index past the end falls back to the first measurement, not to the last one: 12 stays 12 for
// ventricular pressure but becomes 0 for arterial, whose list ends at 10.
std::int32_t ClampMeasurementIndex(std::int32_t index, bool arterial) {
  return index > (arterial ? kLastArterial : kLastVentricular) ? 0 : index;
}

HRESULT STDMETHODCALLTYPE ChanCalc::Describe(LONG record, ULONG, ULONG, IUnknown** output, ZEF::Timebase* timebase,
                                             ULONG hostValue, ULONG* out) {
  if (!output || !timebase || !out) return E_POINTER;
  *output = nullptr;
  return MVN::GuardedCall([&]() -> HRESULT {
    // Kept so that the unit factor below affects this one description only. With a scale of 2 and
    // a unit factor of 0.1, the description gets 0.2 and the scale then returns to 2; without the
    // restore, the next call would start from 0.2 and give 0.02.
    const double scale = Scale();
    if (IUnknown* data = ContextInterface()) {
      AnalysisSettings settings = DocumentSettingsOf(data);
      const bool arterial = IsArterial(settings);
      unit_ = MeasurementUnitText(data, settings.channel, record, current_.measurementIndex, arterial);
      settings.previewRecord = record;
      settings.unitScale = ChannelUnitScale(data, settings.previewRecord, settings.channel);
      if (IsSourceUnitMeasurement(current_.measurementIndex, arterial)) SetScale(scale * settings.unitScale);
    }
    // Drops the previous record's description before Out() receives the new one. If the host makes
    // none, the held interface stays empty and *output stays null, though the call still returns
    // S_OK.
    HeldInterface().Release();
    if (auto host = MVN::COMPtr<ZEF::IChannelCalcHost>::Query(HostContext()))
      host->CreateOutputDescription(Scale(), Offset(), unit_.Interface(), 0, 0, HeldInterface().Out());
    if (HeldInterface()) {
      *output = HeldInterface().get();
      (*output)->AddRef();
    }
    SetScale(scale);
    *timebase = {1, 1, 0.0};
    if (ZEF::ICalculationContext* context = CalculationContext()) context->Prepare(0, record, hostValue);
    *out = 0;
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE ChanCalc::Configure(ZEF::IPersistObject* settings, VARIANT_BOOL createCalculation) {
  ChanCalcSettings* own = ChanCalcSettings::Of(settings);
  if (!own) return E_INVALIDARG;
  return MVN::GuardedCall([&]() -> HRESULT {
    current_ = own->values;
    const AnalysisSettings document = DocumentSettingsOf(ContextInterface());
    const bool arterial = IsArterial(document);
    // Must come before the unit text and the formula, which both use the index. The document may
    // have changed pressure type since the settings were made, leaving an index its list does not
    // have.
    current_.measurementIndex = ClampMeasurementIndex(current_.measurementIndex, arterial);
    unit_ = MeasurementUnitText(ContextInterface(), document.channel, 0, current_.measurementIndex, arterial);
    if (createCalculation) CreateCalculation(HostFormulaClassId());
    // Only receives the values SetOutputRange hands back; they are not used further.
    double out[2] = {};
    SetOutputRange(static_cast<float>(current_.scaleTo), static_cast<float>(current_.scaleFrom),
                   static_cast<ULONG>(current_.decimalPlaces), out);
    ULONG ignored = 0;
    if (ZEF::IChannelFeeder* feeder = Feeder()) {
      const std::vector<CalcEnums::CCalcEnumSourceInfo> sources = ChannelCalcSources(document);
      feeder->SetSources(static_cast<ULONG>(sources.size()), sources.data(), &ignored);
      const MVN::String formula = BuildOutputFormula(document, current_.measurementIndex);
      feeder->SetFormula(formula.Interface(), &ignored);
    }
    // The feeder's channel-output interface is the feeder itself.
    auto host = MVN::COMPtr<ZEF::IChannelCalcHost>::Query(HostContext());
    // By now current_, unit_ and the feeder, if there is one, have been set, so E_FAIL here means
    // that the output was not attached, not that nothing changed.
    if (!host) return E_FAIL;
    return host->Attach(Value2(), Value3(), kOutputKind, Feeder());
  });
}

// Replaces the values only. The feeder keeps the sources and formula from the last Configure, and
// unit_ is worked out again by the next Describe that has a data object.
HRESULT STDMETHODCALLTYPE ChanCalc::ApplySettings(ULONG, ZEF::IPersistObject* settings) {
  ChanCalcSettings* own = ChanCalcSettings::Of(settings);
  if (!own) return E_INVALIDARG;
  current_ = own->values;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ChanCalc::GetSettings(ZEF::IPersistObject** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return MVN::GuardedCall([&] {
    // A new object each time, so edits to it do not reach current_. Detach passes its reference to
    // the caller, who must release it.
    MVN::COMPtr<ChanCalcSettings> copy(new ChanCalcSettings(current_));
    *out = copy.Detach();
  });
}

HRESULT STDMETHODCALLTYPE ChanCalc::GetFlags(ULONG* flags) {
  if (!flags) return E_POINTER;
  *flags = kFlags;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ChanCalc::Slot8(ULONG, IUnknown** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ChanCalc::GetOutputTitle(ULONG, MVN::IMVNString** title) {
  if (!title) return E_POINTER;
  *title = nullptr;
  return MVN::GuardedCall([&]() -> HRESULT {
    // Without a data object the pressure type is unknown, and with it the list the index belongs
    // to, so a question mark stands in for the name.
    const MVN::String measurement =
        ContextInterface() ? DocumentSettingsOf(ContextInterface()).MeasurementName(current_.measurementIndex)
                           : MVN::String(L"?");
    MVN::OFormatStringStream text(ModuleString(IDS_CHANCALC_TITLE));
    text.Arg() << measurement.c_str();
    text.EndArgument();
    return text.Str().CopyTo(title);
  });
}

}  // namespace Vasora
