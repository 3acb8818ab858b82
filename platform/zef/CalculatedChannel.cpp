/*
 * Keeps one channel of a recording filled with the output of a module's calculation. Create ties
 * the calculation to a host context for the channel, and Compute configures it, then describes and
 * computes every record in order. The recording pointer is not counted, so Detach must cut it
 * before the recording goes away; after that Compute fails with E_UNEXPECTED.
 */
#include "platform/zef/CalculatedChannel.h"

#include "foundation/ComEntry.h"
#include "platform/zef/CallLog.h"
#include "platform/zef/ChannelCalculation.h"
#include "platform/zef/HostPtr.h"
#include "platform/zef/HostRecording.h"

namespace ZefStandIn {

namespace {

// Swaps a counted pointer; either side may be null. The new object is counted before the old one
// is released, so passing the object already held is harmless: a count of 1 goes to 2 and back to
// 1, where the reverse order would destroy it.
template <class I>
void Replace(I*& held, I* object) {
  if (object) object->AddRef();
  if (held) held->Release();
  held = object;
}

}  // namespace

CalculatedChannel::CalculatedChannel(HostRecording& recording, LONG channel, ZEF::ICalculationClass* calculationClass,
                                     ZEF::IPersistObject* settings)
    : recording_(&recording),
      channel_(channel),
      class_(calculationClass),
      host_(new ChannelCalcHost(recording.Log(), &recording, channel)) {
  // class_ is used unchecked here and later; Create has already refused a null one.
  class_->AddRef();
  host_->AddRef();
  Replace(settings_, settings);
}

// Detach comes first because it still uses host_, and because the calculation was given that host
// and should be let go before it.
CalculatedChannel::~CalculatedChannel() {
  Detach();
  Replace(settings_, static_cast<ZEF::IPersistObject*>(nullptr));
  host_->Release();
  class_->Release();
}

HRESULT CalculatedChannel::Create(HostRecording& recording, LONG channel, ZEF::ICalculationClass* calculationClass,
                                  ZEF::IPersistObject* settings, CalculatedChannel** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!calculationClass) return E_INVALIDARG;
  return MVN::GuardedCall([&]() -> HRESULT {
    auto* made = new CalculatedChannel(recording, channel, calculationClass, settings);
    made->AddRef();
    // The host's two creation values: the output channel and 0.
    HostPtr<IUnknown> calculation;
    HRESULT result = calculationClass->CreateCalculation(static_cast<ULONG>(channel), 0,
                                                         static_cast<ZEF::IChannelCalcHost*>(made->host_),
                                                         calculation.Out());
    auto channelCalc = HostPtr<ZEF::IChannelCalc>::Query(calculation.get());
    // Releasing made undoes the constructor's references as well. The class object's own failure
    // takes precedence; E_NOINTERFACE means it reported success but gave nothing that answers as a
    // channel calculation.
    if (FAILED(result) || !channelCalc) {
      made->Release();
      return FAILED(result) ? result : E_NOINTERFACE;
    }
    Replace(made->calculation_, channelCalc.get());
    *out = made;
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE CalculatedChannel::QueryInterface(REFIID iid, void** out) {
  // The pointer returned belongs to the module's object, not to this one, so queries made on it
  // are answered by the module. After Detach there is no calculation and the answer is
  // E_NOINTERFACE.
  if (out && IsEqualIID(iid, IID_IChannelCalc)) {
    *out = nullptr;
    return calculation_ ? calculation_->QueryInterface(iid, out) : E_NOINTERFACE;
  }
  return HostObject<ZEF::IHostCalculationType, ZEF::IHostChannelCalculation>::QueryInterface(iid, out);
}

// Runs again from the destructor when the recording has already called it, so it must stay
// repeatable. Class, settings and title are kept, and GetTypeId still answers.
void CalculatedChannel::Detach() {
  recording_ = nullptr;
  host_->DetachRecording();
  Replace(calculation_, static_cast<ZEF::IChannelCalc*>(nullptr));
}

void CalculatedChannel::SetSettings(ZEF::IPersistObject* settings) { Replace(settings_, settings); }

HRESULT STDMETHODCALLTYPE CalculatedChannel::GetTypeId(ULONG* id) {
  if (!id) return E_POINTER;
  *id = 0;
  return class_->GetId(id);
}

HRESULT STDMETHODCALLTYPE CalculatedChannel::Recalculate(LONG channel, VARIANT_BOOL) {
  if (channel != channel_) return E_INVALIDARG;
  return MVN::GuardedCall([&] { return Compute(); });
}

HRESULT CalculatedChannel::Compute() {
  if (!recording_ || !calculation_) return E_UNEXPECTED;
  HostRecording& recording = *recording_;
  recording.Log().Add(L"calculated.compute", std::to_wstring(channel_));
  // The flag is VARIANT_TRUE on this object's first Configure and VARIANT_FALSE on later ones.
  HRESULT result = calculation_->Configure(settings_, configured_ ? VARIANT_FALSE : VARIANT_TRUE);
  configured_ = true;
  if (FAILED(result)) return result;
  {
    HostPtr<MVN::IMVNString> title;
    // The title is optional: without one, the former title and channel name stay and computing
    // goes on.
    if (SUCCEEDED(calculation_->GetOutputTitle(0, title.Out())) && title) {
      title_ = TextOf(title.get());
      recording.SetChannelName(channel_, title_);
    }
  }
  auto feeder = HostPtr<ZEF::IChannelFeeder>::Query(calculation_);
  if (!feeder) return E_NOINTERFACE;
  // A failure stops the loop without undoing finished records. If computing record 1 of 3 fails,
  // record 0 holds new samples, record 1 has been cleared and record 2 is untouched.
  for (LONG record = 0; record < recording.RecordCount(); ++record) {
    HostPtr<IUnknown> output;
    ZEF::Timebase timebase = {};
    ULONG word = 0;
    result = calculation_->Describe(record, 0, 0, output.Out(), &timebase, 0, &word);
    if (FAILED(result)) return result;
    // Unit and scaling come from what the host context holds after Describe, not from the output
    // arguments above. They are applied before this record's samples are computed.
    if (const OutputDescription* description = host_->LastOutput()) {
      recording.SetChannelUnit(channel_, description->unit);
      recording.ShowDeclaredDisplay(channel_, description->scale, description->offset);
      recording.TakeOutputConverter(channel_, description->scale, description->offset);
    }
    recording.ClearChannel(record, channel_);
    LONG length = 0;
    recording.GetRecordLength(channel_, record, &length);
    // Positions are sample, then record: for record 2 with length 1000 the range runs from {0, 2}
    // to {1000, 2}.
    const ZEF::SamplePosition start = {0, record}, end = {length, record};
    result = feeder->Compute(static_cast<ZEF::IHostDataObject*>(&recording), &start, &end);
    if (FAILED(result)) return result;
  }
  return S_OK;
}

}  // namespace ZefStandIn
