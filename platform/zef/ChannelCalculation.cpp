/*
 * Runs a calculation over a range of a recording's samples, finds the largest and smallest value
 * and passes the values on to an output channel. The feeder's setters store sources, formula and
 * calculation; Compute then walks the records, ComputeRecord reads each in batches, and Finish
 * reports the extremes. When the context given to SetCalculation is a ChannelCalcHost with a
 * recording, each batch also reaches that recording through StoreValues. The remaining classes
 * create the engine's formula calculations and carry the message about a channel's calculation,
 * and the last function registers the services with a framework.
 */
#include "platform/zef/ChannelCalculation.h"

#include <algorithm>
#include <cmath>

#include "foundation/ComEntry.h"
#include "platform/zef/Framework.h"
#include "platform/zef/HostPtr.h"
#include "platform/zef/HostRecording.h"
#include "platform/zef/HostString.h"
#include "platform/zef/engine/Calculation.h"

namespace ZefStandIn {

namespace {

// Values are read from a calculation in batches of this many.
constexpr ULONG kReadBatch = 256;

std::wstring PositionText(const ZEF::SamplePosition& position) {
  return std::to_wstring(position.record) + L":" + std::to_wstring(position.sample);
}

}  // namespace

HRESULT ChannelFeeder::Create(CallLog& log, IUnknown* outer, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // COM's aggregation rule: an outer object must ask for IUnknown, because that is the one
  // interface whose count stays separate from its own.
  if (outer && !IsEqualIID(iid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
  auto* feeder = new ChannelFeeder(log, outer);
  // This reference holds the feeder during the query. If the interface is refused, the Release
  // below is the last one and destroys the feeder; if granted, the caller's reference remains.
  feeder->inner_.AddRef();
  HRESULT result = feeder->inner_.QueryInterface(iid, out);
  feeder->inner_.Release();
  return result;
}

// Without an outer object the feeder's own inner IUnknown takes that role, so the interface
// methods can forward to outer_ without asking which case applies.
ChannelFeeder::ChannelFeeder(CallLog& log, IUnknown* outer) : log_(log), outer_(outer ? outer : &inner_) {
  log_.Add(L"feeder.create", outer ? L"aggregated" : L"alone");
}

ChannelFeeder::~ChannelFeeder() {
  if (calculation_) calculation_->Release();
  if (output_) output_->Release();
  log_.Add(L"feeder.destroy");
}

HRESULT STDMETHODCALLTYPE ChannelFeeder::Inner::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // IUnknown must be answered with the inner object itself. Forwarding it to the outer object
  // would leave an aggregating owner without a handle on the feeder's lifetime.
  if (IsEqualIID(iid, IID_IUnknown)) {
    *out = this;
    AddRef();
    return S_OK;
  }
  if (!IsEqualIID(iid, IID_IChannelFeeder)) return E_NOINTERFACE;
  *out = static_cast<ZEF::IChannelFeeder*>(&feeder_);
  feeder_.AddRef();  // on the controlling unknown
  return S_OK;
}

ULONG STDMETHODCALLTYPE ChannelFeeder::Inner::AddRef() { return count_.AddRef(); }

// Inner is a member of the feeder, so the count is given the whole feeder to delete, not this
// object.
ULONG STDMETHODCALLTYPE ChannelFeeder::Inner::Release() { return count_.Release(&feeder_); }

// Both SetFormula and SetCalculation call this, and it does nothing until a calculation and a
// non-empty formula are present. The two may therefore come in either order.
void ChannelFeeder::LoadFormula() {
  if (!calculation_ || formula_.empty()) return;
  HostString* text = new HostString(formula_);
  text->AddRef();
  ULONG kind = 0;
  calculation_->Load(text, &kind);
  text->Release();
}

HRESULT STDMETHODCALLTYPE ChannelFeeder::SetSources(ULONG count, const ZEF::CalcSourceInfo* sources, ULONG* out) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (count && !sources) return E_POINTER;
    std::wstring text = std::to_wstring(count);
    // One source with channel 2, range code 0 and kind 1 is logged as "1 2,0x00000000,0x00000001".
    for (ULONG i = 0; i < count; ++i)
      text += L" " + std::to_wstring(sources[i].channel) + L"," + HexText(sources[i].rangeCode) + L"," +
              HexText(sources[i].kind);
    log_.Add(L"feeder.sources", text);
    // A copy is kept because Compute uses the sources after this call has returned, and a later
    // SetCalculation passes them to its output target.
    sources_.assign(sources, sources + count);
    if (output_) output_->SourcesChanged(count, sources_.data());
    if (out) *out = 0;
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE ChannelFeeder::SetFormula(MVN::IMVNString* formula, ULONG* out) {
  return MVN::GuardedCall([&] {
    formula_ = TextOf(formula);
    log_.Add(L"feeder.formula", formula_);
    LoadFormula();
    if (out) *out = 0;
  });
}

HRESULT STDMETHODCALLTYPE ChannelFeeder::SetCalculation(IUnknown* classObject, ULONG value2, ULONG value3,
                                                        IUnknown* context, ZEF::ICalcEnum* calculation) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!calculation) return E_POINTER;
    // Counted before the old one is released, so setting the same calculation again cannot destroy
    // it in between.
    calculation->AddRef();
    if (calculation_) calculation_->Release();
    calculation_ = calculation;
    // A host context that fills a channel takes the values (a range computation's has none).
    IChannelOutputTarget* output = nullptr;
    if (context && FAILED(context->QueryInterface(IID_IChannelOutputTarget, reinterpret_cast<void**>(&output))))
      output = nullptr;
    // output_ takes over the reference from QueryInterface, so no AddRef is needed. A context
    // without the interface leaves null, and the values then serve the extremes alone.
    if (output_) output_->Release();
    output_ = output;
    // Sources set earlier are handed to the new target here; those set later reach it through
    // SetSources.
    if (output_ && !sources_.empty()) output_->SourcesChanged(static_cast<ULONG>(sources_.size()), sources_.data());
    // Extremes found with the previous calculation no longer count: Finish reports nothing until
    // the next Compute.
    computed_ = false;
    log_.Add(L"feeder.calculation", std::wstring(classObject ? L"class " : L"no class ") + std::to_wstring(value2) +
                                        L" " + std::to_wstring(value3));
    LoadFormula();
    return S_OK;
  });
}

// NaN and infinities are left out, as they would spoil the comparison. The first finite value
// replaces both extremes whatever they held before: 3, NaN, -1 gives largest 3 and smallest -1.
void ChannelFeeder::Take(float value) {
  if (!std::isfinite(value)) return;
  largest_ = computed_ ? std::max(largest_, value) : value;
  smallest_ = computed_ ? std::min(smallest_, value) : value;
  computed_ = true;
}

void ChannelFeeder::ComputeRecord(IUnknown* dataObject, LONG record, LONG first, LONG end) {
  auto channelData = HostPtr<ZEF::IHostChannelData>::Query(dataObject);
  auto data = HostPtr<ZEF::IHostDataObject>::Query(dataObject);
  LONG length = 0;
  double interval = 0;
  if (!channelData || !data || FAILED(channelData->GetRecordLength(static_cast<LONG>(ZEF::kWholeRecord), record, &length)) ||
      FAILED(data->GetSampleInterval(record, &interval)))
    return;
  // Clipping to the record makes any end beyond it mean "to the end": with length 1000, samples
  // 900 to 5000 become 900 to 1000. An empty range then returns before Setup, so there is nothing
  // to stop.
  end = std::min(end, length);
  if (first >= end) return;
  // One reader of the record per source channel.
  std::vector<HostPtr<IUnknown>> readers;
  std::vector<IUnknown*> sources;
  for (const ZEF::CalcSourceInfo& source : sources_) {
    HostPtr<IUnknown> reader;
    // The readers span the whole record even when a part is computed. The part is chosen by
    // Start(first) and by how many values are read.
    ZEF::SamplePosition from = {0, record}, to = {length, record};
    channelData->CreateSource(ZEF::kWholeRecord, source.channel, &from, &to, 0, reader.Out());
    sources.push_back(reader.get());
    readers.push_back(std::move(reader));
  }
  // Stopped whatever happens: a set-up holds readers of the record until then.
  const bool started =
      SUCCEEDED(calculation_->Setup(record, static_cast<ULONG>(sources.size()), sources.data(), nullptr, interval, 0)) &&
      SUCCEEDED(calculation_->Start(first));
  auto values = started ? HostPtr<ZEF::IEnumFloatEx>::Query(calculation_) : HostPtr<ZEF::IEnumFloatEx>();
  if (values) {
    float batch[kReadBatch];
    // 600 samples are read as 256, 256 and 88. The loop ends early on a failure or when a read
    // brings no values.
    ULONG left = static_cast<ULONG>(end - first);
    ULONG read = 0;
    LONG at = first;
    while (left > 0 && SUCCEEDED(values->Next(std::min(left, kReadBatch), batch, &read)) && read > 0) {
      // Limits the count to what was asked for, so that the loops below stay inside batch and left
      // cannot wrap below zero.
      read = std::min(read, std::min(left, kReadBatch));
      left -= read;
      for (ULONG i = 0; i < read; ++i) Take(batch[i]);
      // The target gets the batch unfiltered, NaN included, unlike the extremes. at is the record
      // position of the batch's first value, so it advances after the store.
      if (output_) output_->StoreValues(record, at, read, batch);
      at += static_cast<LONG>(read);
    }
  }
  calculation_->Stop();
}

HRESULT STDMETHODCALLTYPE ChannelFeeder::Compute(IUnknown* dataObject, const ZEF::SamplePosition* start,
                                                 const ZEF::SamplePosition* end) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!start || !end) return E_POINTER;
    log_.Add(L"feeder.compute", PositionText(*start) + L" " + PositionText(*end));
    // Cleared once per call and before the first failure return below: the extremes gather over
    // all records of the range, and after a failed Compute, Finish does not repeat old ones.
    computed_ = false;
    if (!calculation_) return E_FAIL;
    auto data = HostPtr<ZEF::IHostDataObject>::Query(dataObject);
    LONG records = 0;
    if (!data || FAILED(data->GetRecordCount(&records))) return E_FAIL;
    // The whole channel, or [start, end) across the records between them.
    bool whole = start->sample == ZEF::kNoPosition;
    // Records outside the recording are cut off at both ends. If nothing remains, the loop does
    // not run and the call still succeeds.
    LONG firstRecord = whole ? 0 : std::max<LONG>(start->record, 0);
    LONG lastRecord = whole ? records - 1 : std::min<LONG>(end->record, records - 1);
    for (LONG r = firstRecord; r <= lastRecord; ++r) {
      // Only the outer records are cut. For 1:200 to 3:50, record 1 runs from sample 200 to its
      // end, record 2 is whole and record 3 covers samples 0 to 49.
      LONG first = !whole && r == start->record ? std::max<LONG>(start->sample, 0) : 0;
      LONG last = !whole && r == end->record ? end->sample : ZEF::kNoPosition;
      // A record that cannot be read or set up is skipped without an error, so S_OK from Compute
      // does not mean that values were found; Finish tells that.
      ComputeRecord(dataObject, r, first, last);
    }
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE ChannelFeeder::Finish(float* top, float* bottom) {
  if (!top || !bottom) return E_POINTER;
  *top = computed_ ? largest_ : 0.0f;
  *bottom = computed_ ? smallest_ : 0.0f;
  log_.Add(L"feeder.finish", computed_ ? std::to_wstring(*top) + L" " + std::to_wstring(*bottom) : L"nothing");
  // S_FALSE passes a SUCCEEDED test, so a caller must compare with S_OK to tell real extremes from
  // the zeros written when no finite value came.
  return computed_ ? S_OK : S_FALSE;
}

FormulaCalculationClass::FormulaCalculationClass(Framework& framework) : framework_(framework) {}

HRESULT STDMETHODCALLTYPE FormulaCalculationClass::GetId(ULONG* id) {
  if (!id) return E_POINTER;
  return MVN::GuardedCall(
      [&] { *id = framework_.FrameworkId(ZEF::GUID_HostFormulaClass, ZEF::kHostFormulaCalculation); });
}

// The caller gets the address of a constant and must not free it.
HRESULT STDMETHODCALLTYPE FormulaCalculationClass::GetCategory(const GUID** category) {
  if (!category) return E_POINTER;
  *category = &ZEF::CATID_CalculationClasses;
  return S_OK;
}

// A string already in *name is freed, so the caller must pass null or a valid BSTR there.
HRESULT STDMETHODCALLTYPE FormulaCalculationClass::GetName(BSTR* name) {
  if (!name) return E_POINTER;
  return MVN::GuardedCall([&] { ReplaceBstr(name, L"Formula"); });
}

HRESULT STDMETHODCALLTYPE FormulaCalculationClass::IsCategory(const GUID* category) {
  return category && IsEqualGUID(*category, ZEF::CATID_CalculationClasses) ? S_OK : S_FALSE;
}

HRESULT CreateFormulaCalculation(Framework& framework, IUnknown* context, ZEF::ICalcEnum** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return MVN::GuardedCall([&]() -> HRESULT {
    auto* calculation =
        new Engine::Calculation(context, framework.ClassObjects(), &framework.Log(),
                                framework.FrameworkId(ZEF::GUID_HostFormulaClass, ZEF::kHostFormulaCalculation));
    // This reference becomes the caller's.
    calculation->AddRef();
    *out = calculation;
    framework.Log().Add(L"formula.create");
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE FormulaCalculationClass::CreateCalculation(IUnknown* context, ZEF::ICalcEnum** out) {
  return CreateFormulaCalculation(framework_, context, out);
}

HRESULT STDMETHODCALLTYPE PreviewCalculationService::CreateCalculation(IUnknown* hostDocument, ZEF::ICalcEnum** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return MVN::GuardedCall([&]() -> HRESULT {
    auto document = HostPtr<ZEF::IHostDocument>::Query(hostDocument);
    if (!document) return E_INVALIDARG;
    HostPtr<IUnknown> data;
    // The calculation's context is the document's data object, not the document itself.
    document->GetDataObject(data.Out());
    framework_.Log().Add(L"preview.calculation");
    return CreateFormulaCalculation(framework_, data.get(), out);
  });
}

HRESULT STDMETHODCALLTYPE CalculationContext::Prepare(ULONG a1, LONG record, ULONG hostValue) {
  return MVN::GuardedCall([&] {
    calls_.push_back(L"prepare " + std::to_wstring(a1) + L" " + std::to_wstring(record) + L" " +
                     std::to_wstring(hostValue));
  });
}

ChannelCalcHost::ChannelCalcHost(CallLog& log, HostRecording* recording, LONG channel)
    : log_(log), context_(new CalculationContext), recording_(recording), channel_(channel) {
  // The own context is made and held even when a recording is given, so GetContext still has an
  // answer after DetachRecording.
  context_->AddRef();
}

ChannelCalcHost::~ChannelCalcHost() {
  context_->Release();
  if (lastOutput_) lastOutput_->Release();
}

HRESULT STDMETHODCALLTYPE ChannelCalcHost::CreateOutputDescription(double scale, double offset, MVN::IMVNString* unit,
                                                                   ULONG, ULONG, IUnknown** out) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!out) return E_POINTER;
    auto* description = new OutputDescription(scale, offset, TextOf(unit));
    // Two references: one goes to the caller through *out, the other belongs to lastOutput_.
    description->AddRef();
    description->AddRef();
    // Drops just this host's reference; a module that still holds the earlier description can go
    // on using it.
    if (lastOutput_) lastOutput_->Release();
    lastOutput_ = description;
    *out = description;
    log_.Add(L"channelcalc.output", std::to_wstring(scale) + L" " + std::to_wstring(offset) + L" " + TextOf(unit));
    return S_OK;
  });
}

// Records the call and keeps no reference to the object.
HRESULT STDMETHODCALLTYPE ChannelCalcHost::Attach(ULONG value2, ULONG value3, ULONG kind, IUnknown* object) {
  return MVN::GuardedCall([&] {
    log_.Add(L"channelcalc.attach", std::to_wstring(value2) + L" " + std::to_wstring(value3) + L" " + HexText(kind) +
                                        (object ? L" output" : L" nothing"));
  });
}

HRESULT STDMETHODCALLTYPE ChannelCalcHost::GetContext(IUnknown** out) {
  if (!out) return E_POINTER;
  // With a recording, the reference comes from its QueryInterface; the other branch has to count
  // by hand.
  if (recording_) return recording_->QueryInterface(IID_ICalculationContext, reinterpret_cast<void**>(out));
  *out = context_;
  context_->AddRef();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ChannelCalcHost::SourcesChanged(ULONG count, const ZEF::CalcSourceInfo* sources) {
  if (count && !sources) return E_POINTER;
  return MVN::GuardedCall([&] { sources_.assign(sources, sources + count); });
}

HRESULT STDMETHODCALLTYPE ChannelCalcHost::StoreValues(LONG record, LONG first, ULONG count, const float* values) {
  if (count && !values) return E_POINTER;
  // After DetachRecording the values are dropped with S_FALSE, which is no failure, so a feeder
  // still running is not disturbed.
  if (!recording_) return S_FALSE;
  return MVN::GuardedCall([&] { recording_->StoreCalculatedValues(channel_, record, first, count, values); });
}

HRESULT STDMETHODCALLTYPE CalcSelection::GetRange(ZEF::SamplePosition* start, ZEF::SamplePosition* end) {
  if (!start || !end) return E_POINTER;
  *start = start_;
  *end = end_;
  return S_OK;
}

ChannelCalcMessage::~ChannelCalcMessage() {
  if (settings_) settings_->Release();
}

HRESULT STDMETHODCALLTYPE ChannelCalcMessage::Set(ULONG classId, LONG channel, ZEF::IPersistObject* settings) {
  // The new settings are counted before the old are released, which matters when both are the same
  // object. Null settings are allowed and are logged as "none".
  if (settings) settings->AddRef();
  if (settings_) settings_->Release();
  settings_ = settings;
  classId_ = classId;
  channel_ = channel;
  log_.Add(L"channelcalc.message", HexText(classId) + L" " + std::to_wstring(channel) +
                                       (settings ? L" settings" : L" none"));
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ChannelCalcMessage::GetId(ULONG* id) {
  if (!id) return E_POINTER;
  *id = messageId_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ChannelCalcMessage::GetFlags(ULONG* flags) {
  if (!flags) return E_POINTER;
  *flags = flags_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ChannelCalcMessage::GetPersistKind(ULONG* kind) {
  if (!kind) return E_POINTER;
  *kind = 1;
  return S_OK;
}

// The settings object is shared with the copy, not duplicated, so it needs a reference of its own.
// The sender is not carried over: IsSentBy answers false on the copy until SetSender is called.
HRESULT STDMETHODCALLTYPE ChannelCalcMessage::Clone(ZEF::IMessage** out) {
  if (!out) return E_POINTER;
  auto* copy = new ChannelCalcMessage(log_, messageId_);
  copy->classId_ = classId_;
  copy->channel_ = channel_;
  copy->settings_ = settings_;
  if (settings_) settings_->AddRef();
  copy->flags_ = flags_;
  *out = copy;
  (*out)->AddRef();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ChannelCalcMessage::SetFlags(ULONG flags) {
  flags_ = flags;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ChannelCalcMessage::GetParameters(const void** block) {
  // Static, so the address handed out stays valid after the message is gone.
  static const ULONG kNoParameters[1] = {0};
  if (!block) return E_POINTER;
  *block = kNoParameters;
  return S_OK;
}

// The pointer is stored without a reference and must not be called through, since the sender may
// be gone by then.
HRESULT STDMETHODCALLTYPE ChannelCalcMessage::SetSender(IUnknown* sender) {
  sender_ = sender;
  return S_OK;
}

// The answer is in *answer; the result is S_OK either way. Without a stored sender it is false,
// even for a null argument. Pointers are compared as given, so SetSender and this call must use
// the same interface pointer of an object.
HRESULT STDMETHODCALLTYPE ChannelCalcMessage::IsSentBy(IUnknown* sender, VARIANT_BOOL* answer) {
  if (!answer) return E_POINTER;
  *answer = sender_ && sender_ == sender ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// The returned pointer carries no reference, so the caller must keep the object alive while using
// it.
ChannelCalcMessage* ChannelCalcMessage::Of(IUnknown* object) {
  auto message = HostPtr<ZEF::IChannelCalcMessage>::Query(object);
  // Only the host makes these messages: the interface is always this class's.
  return message ? dynamic_cast<ChannelCalcMessage*>(message.get()) : nullptr;
}

// The functions registered here hold references to the framework or its log, not copies, so both
// must exist as long as these classes can be asked for objects.
void AddChannelCalculationServices(Framework& framework) {
  CallLog& log = framework.Log();
  framework.AddObjectClass(ZEF::GUID_HostServiceClass, ZEF::kHostServiceChannelCalcRefresh,
                           [&framework](IUnknown* outer, IUnknown*, REFIID iid, void** out) -> HRESULT {
                             // The message cannot be part of another object, while the feeder
                             // below accepts an outer one.
                             if (outer) return CLASS_E_NOAGGREGATION;
                             auto* message = new ChannelCalcMessage(
                                 framework.Log(), framework.FrameworkId(ZEF::GUID_HostServiceClass,
                                                                        ZEF::kHostServiceChannelCalcRefresh));
                             // As in ChannelFeeder::Create, the temporary reference makes the
                             // message vanish if the interface is refused.
                             message->AddRef();
                             HRESULT result = message->QueryInterface(iid, out);
                             message->Release();
                             return result;
                           });
  framework.AddObjectClass(ZEF::GUID_HostObjectClass, ZEF::kHostObjectChannelFeeder,
                           [&log](IUnknown* outer, IUnknown*, REFIID iid, void** out) {
                             return ChannelFeeder::Create(log, outer, iid, out);
                           });
  // The two services are single objects made here once, whereas the classes above make a new
  // object for each request.
  framework.AddService(ZEF::GUID_HostFormulaClass, ZEF::kHostFormulaCalculation,
                       static_cast<ZEF::IHostCalculationClass*>(new FormulaCalculationClass(framework)));
  framework.AddService(ZEF::GUID_HostPreviewServices, ZEF::kHostPreviewCalculationService,
                       static_cast<ZEF::IPreviewCalculationService*>(new PreviewCalculationService(framework)));
}

}  // namespace ZefStandIn
