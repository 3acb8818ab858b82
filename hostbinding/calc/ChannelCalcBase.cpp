/*
 * Joins a channel calculation to the framework's feeder by COM aggregation and works out the
 * linear scaling of its values. The constructor fetches the context and the feeder;
 * CreateCalculation later builds a calculation over that context and hands it to the feeder, so it
 * depends on what the constructor found. SetOutputRange changes only this object's scaling state.
 * ComputeOutputRange is static and uses none of that state: it sets up a separate channel
 * calculation, runs it once and returns what its feeder finishes with.
 */
#include "hostbinding/calc/ChannelCalcBase.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include "foundation/ComEntry.h"
#include "hostbinding/framework/FrameworkIds.h"

namespace {

using FeederClass = MsgIdClass<&ZEF::GUID_HostObjectClass, ZEF::kHostObjectChannelFeeder>;

// The whole channel, as the host reads a range without selection.
constexpr ZEF::SamplePosition kWholeChannelStart = {ZEF::kNoPosition, 0};
constexpr ZEF::SamplePosition kWholeChannelEnd = {0, 0};

// Comparisons with NaN are false, so NaN needs its own test or it would pass through unchanged.
// Infinities end at plus or minus 1e24, which keeps the difference of two clamped ends (at most
// 2e24) within a float.
float ClampEnd(float end) {
  if (std::isnan(end) || end > ChannelCalcBase::kLargestEnd) return ChannelCalcBase::kLargestEnd;
  if (end < -ChannelCalcBase::kLargestEnd) return -ChannelCalcBase::kLargestEnd;
  return end;
}

// A calculation of the host class of classId over context, with one reference.
MVN::COMPtr<ZEF::ICalcEnum> HostCalculation(ULONG classId, IUnknown* context) {
  MVN::COMPtr<ZEF::ICalcEnum> calculation;
  ZEF::IZEFFrameWork* framework = GetZEFFrameWork();
  if (!framework) return calculation;
  MVN::COMPtr<ZEF::IHostCalculationClass> calculationClass;
  // Neither call's result code is looked at; a pointer that is still null is what tells of a
  // failure, here and to the callers.
  framework->GetService(classId, IID_IHostCalculationClass, calculationClass.OutVoid());
  if (calculationClass) calculationClass->CreateCalculation(context, calculation.Out());
  return calculation;
}

}  // namespace

ChannelCalcBase::ChannelCalcBase(IUnknown* hostContext, IUnknown* classObject, ULONG value2, ULONG value3)
    : hostContext_(hostContext),
      classObject_(classObject),
      value2_(value2),
      value3_(value3),
      smallest_(std::numeric_limits<float>::infinity()),
      largest_(-std::numeric_limits<float>::infinity()) {
  // The creation reference; the aggregate's interfaces count on it while they are looked up.
  AddRef();
  if (auto host = MVN::COMPtr<ZEF::IChannelCalcHost>::Query(hostContext)) {
    host->GetContext(contextInterface_.Out());
    // The pointer looked up here is not counted, so contextInterface_ has to be held for as long
    // as it is used.
    LookUpInterface(contextInterface_.get(), calculationContext_);
  }
  if (ZEF::IZEFFrameWork* framework = GetZEFFrameWork()) {
    // The outer object is passed as the same IChannelCalc pointer that QueryInterface gives for
    // IUnknown, which keeps one COM identity. Aggregation requires asking for IID_IUnknown, the
    // inner object's own IUnknown.
    framework->CreateAggregatedObject(static_cast<ZEF::IChannelCalc*>(this), FeederClass::Id(), IID_IUnknown,
                                      feeder_.OutVoid());
    // An aggregated interface counts on the outer object, so a reference kept here would keep this
    // object alive for good; feeder_ holds the inner object instead.
    LookUpInterface(feeder_.get(), feederInterface_);
  }
}

ChannelCalcBase::~ChannelCalcBase() = default;

HRESULT STDMETHODCALLTYPE ChannelCalcBase::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IChannelCalc)) {
    *out = static_cast<ZEF::IChannelCalc*>(this);
    AddRef();
    return S_OK;
  }
  if (!feeder_) return E_NOINTERFACE;
  // This is the inner object's own IUnknown, which answers by itself; asking through
  // feederInterface_ would come back to this method and recurse.
  HRESULT result = feeder_->QueryInterface(iid, out);
  // A null pointer is reported as E_NOINTERFACE whatever code the feeder gave, so success comes
  // with an interface.
  return *out ? result : E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE ChannelCalcBase::GetOutputTitle(ULONG, MVN::IMVNString** title) {
  if (title) *title = nullptr;
  return E_NOTIMPL;
}

HRESULT ChannelCalcBase::CreateCalculation(ULONG calculationClassId) {
  // The id is stored before anything can fail, so CalculationClassId() gives the last class asked
  // for, even after E_FAIL.
  calculationClassId_ = calculationClassId;
  MVN::COMPtr<ZEF::ICalcEnum> calculation = HostCalculation(calculationClassId, contextInterface_.get());
  if (!calculation || !feederInterface_) return E_FAIL;
  return feederInterface_->SetCalculation(classObject_, value2_, value3_, hostContext_, calculation.get());
}

// For bottom 5 and top 10 the range is 5, scale_ is 5 / 64000 = 0.000078125 and offset_ is 32000 +
// 64000 * 5 / 5 = 96000. The value 5 then shows as 64000 - 96000 = -32000 and 10 as 128000 - 96000
// = 32000; out receives 12800 and -7.5, the negated middle of the range.
void ChannelCalcBase::SetOutputRange(float top, float bottom, ULONG outputMode, double out[2]) {
  held_.Release();
  top = ClampEnd(top);
  bottom = ClampEnd(bottom);
  float range = top - bottom;
  // An empty range (a flat measurement, or both ends not a number) is as unusable as an
  // unbounded one: either would make the scale 0 or infinite.
  if (!std::isfinite(range) || range == 0.0f) range = FLT_MAX;
  double scale = range / kOutputSteps;
  if (!std::isfinite(scale)) scale = FLT_MAX;
  scale_ = scale;
  offset_ = kOutputMiddle + kOutputSteps * static_cast<double>(bottom) / static_cast<double>(range);
  out[0] = 1.0 / scale_;
  out[1] = -(scale_ * offset_);
  // Infinities the wrong way round stand for nothing seen yet: any finite value is below the one
  // and above the other.
  smallest_ = std::numeric_limits<float>::infinity();
  largest_ = -std::numeric_limits<float>::infinity();
  rangeValid_ = 1;
  outputMode_ = outputMode;
  sixteenBit_ = 0;
}

HRESULT ChannelCalcBase::ComputeOutputRange(IUnknown* dataObject, IUnknown* selection,
                                            const std::vector<CalcEnums::CCalcEnumSourceInfo>& sources,
                                            ZEF::ICalculationClass* calculationClass, ULONG calculationClassId,
                                            ZEF::IPersistObject* settings, MVN::IMVNString* formula, float* first,
                                            float* second, ULONG value2, ULONG value3) {
  auto data = MVN::COMPtr<ZEF::IHostDataObject>::Query(dataObject);
  if (!data || !calculationClass) return E_FAIL;
  MVN::COMPtr<IUnknown> dataInterface;
  data->GetDataInterface(0, dataInterface.Out());

  ZEF::SamplePosition start = kWholeChannelStart, end = kWholeChannelEnd;
  // A null selection or one without ICalcSelection leaves the whole-channel defaults in place.
  if (auto range = MVN::COMPtr<ZEF::ICalcSelection>::Query(selection)) range->GetRange(&start, &end);

  MVN::COMPtr<IUnknown> contextObject;
  data->GetCalculationContext(contextObject.Out());
  auto context = MVN::COMPtr<ZEF::ICalculationContext>::Query(contextObject.get());

  MVN::COMPtr<IUnknown> channelCalculation;
  calculationClass->CreateCalculation(value2, value3, context.get(), channelCalculation.Out());
  auto feeder = MVN::COMPtr<ZEF::IChannelFeeder>::Query(channelCalculation.get());
  if (!feeder) return E_FAIL;
  // Settings are optional: a channel calculation without IChannelCalc is still computed, just
  // without them.
  if (auto calculation = MVN::COMPtr<ZEF::IChannelCalc>::Query(feeder.get())) calculation->ApplySettings(0, settings);

  MVN::COMPtr<ZEF::ICalcEnum> formulaCalculation = HostCalculation(calculationClassId, context.get());
  if (!formulaCalculation) return E_FAIL;
  // The feeder gets its calculation first, then the formula and the sources, and only then is
  // asked to compute.
  feeder->SetCalculation(calculationClass, value2, value3, context.get(), formulaCalculation.get());
  ULONG ignored = 0;
  feeder->SetFormula(formula, &ignored);
  feeder->SetSources(static_cast<ULONG>(sources.size()), sources.data(), &ignored);
  HRESULT computed = feeder->Compute(dataInterface.get(), &start, &end);
  // Finish is called even when Compute failed, but the Compute failure is the one returned. The
  // two values may therefore be written although the call fails.
  HRESULT finished = feeder->Finish(first, second);
  return FAILED(computed) ? computed : finished;
}
