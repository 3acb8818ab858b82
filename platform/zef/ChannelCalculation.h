#pragma once
// The host side of channel calculations: the framework's channel feeder (aggregated into a
// module's channel calculation), the class of the host's formula calculation, the host
// context a channel calculation is created with, its calculation context, and a channel
// calculation's selection.
#include <string>
#include <vector>

#include "foundation/ComRefCount.h"
#include "platform/zef/CallLog.h"
#include "platform/zef/HostObject.h"
#include "platform/zef/include/Zef.h"

namespace ZefStandIn {

class Framework;
class HostRecording;

// What a feeder fills a calculated channel through: the host context of a channel
// calculation that has an output channel (the stand-in's own interface, never a module's).
struct IChannelOutputTarget : IUnknown {
  // The source channels the calculation reads (the feeder's op 3).
  virtual HRESULT STDMETHODCALLTYPE SourcesChanged(ULONG count, const ZEF::CalcSourceInfo* sources) = 0;
  // Computed values of samples [first, first + count) of a record.
  virtual HRESULT STDMETHODCALLTYPE StoreValues(LONG record, LONG first, ULONG count, const float* values) = 0;
};

}  // namespace ZefStandIn

MVN_DECLARE_IID(ZefStandIn::IChannelOutputTarget, IID_IChannelOutputTarget, 0x6f2b8c41, 0x9d3e, 0x4a57, 0x8b, 0x1c,
                0x2e, 0x94, 0x7a, 0x05, 0xd3, 0x68)

namespace ZefStandIn {

// The feeder: it takes the calculation, its formula and sources, runs the calculation over a
// range of data and gives the largest and smallest values. Aggregated, its interface counts
// on the outer object; its own count is its inner IUnknown's.
class ChannelFeeder final : public ZEF::IChannelFeeder {
 public:
  // The framework's object class of feeders (outer may be null).
  static HRESULT Create(CallLog& log, IUnknown* outer, REFIID iid, void** out);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override { return outer_->QueryInterface(iid, out); }
  ULONG STDMETHODCALLTYPE AddRef() override { return outer_->AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return outer_->Release(); }

  HRESULT STDMETHODCALLTYPE SetSources(ULONG count, const ZEF::CalcSourceInfo* sources, ULONG* out) override;
  HRESULT STDMETHODCALLTYPE SetFormula(MVN::IMVNString* formula, ULONG* out) override;
  HRESULT STDMETHODCALLTYPE SetCalculation(IUnknown* classObject, ULONG value2, ULONG value3, IUnknown* context,
                                           ZEF::ICalcEnum* calculation) override;
  HRESULT STDMETHODCALLTYPE Compute(IUnknown* dataObject, const ZEF::SamplePosition* start,
                                    const ZEF::SamplePosition* end) override;
  HRESULT STDMETHODCALLTYPE Finish(float* top, float* bottom) override;

 private:
  // The feeder's own IUnknown.
  class Inner : public IUnknown {
   public:
    explicit Inner(ChannelFeeder& feeder) : feeder_(feeder) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

   private:
    ChannelFeeder& feeder_;
    ComRefCount count_;
  };
  friend class ::ComRefCount;  // deletes the feeder on the inner unknown's last release

  ChannelFeeder(CallLog& log, IUnknown* outer);
  ~ChannelFeeder();
  void LoadFormula();
  // Runs the calculation over samples [first, end) of a record (end past it: to its end); its
  // values go to the output target when there is one.
  void ComputeRecord(IUnknown* dataObject, LONG record, LONG first, LONG end);
  void Take(float value);

  CallLog& log_;
  Inner inner_{*this};
  IUnknown* outer_;  // the controlling unknown (not counted)
  ZEF::ICalcEnum* calculation_ = nullptr;  // counted
  IChannelOutputTarget* output_ = nullptr;  // counted; the host context's, when it fills a channel
  std::wstring formula_;
  std::vector<ZEF::CalcSourceInfo> sources_;
  bool computed_ = false;
  float largest_ = 0;
  float smallest_ = 0;
};

// The settings preview's calculation service: a calculation over a host document's data.
class PreviewCalculationService : public HostObject<ZEF::IPreviewCalculationService> {
 public:
  explicit PreviewCalculationService(Framework& framework) : framework_(framework) {}
  HRESULT STDMETHODCALLTYPE CreateCalculation(IUnknown* hostDocument, ZEF::ICalcEnum** out) override;

 private:
  Framework& framework_;
};

// A new calculation of the engine over a context (the data object), for a framework.
HRESULT CreateFormulaCalculation(Framework& framework, IUnknown* context, ZEF::ICalcEnum** out);

// The class object of the host's formula calculation (service GUID_HostFormulaClass 0): it
// makes the engine's calculations over a data object, with the functions of the class
// objects registered with the framework.
class FormulaCalculationClass : public HostObject<ZEF::IHostCalculationClass> {
 public:
  FormulaCalculationClass(Framework& framework);
  HRESULT STDMETHODCALLTYPE GetId(ULONG* id) override;
  HRESULT STDMETHODCALLTYPE GetCategory(const GUID** category) override;
  HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override;
  HRESULT STDMETHODCALLTYPE IsCategory(const GUID* category) override;
  HRESULT STDMETHODCALLTYPE CreateCalculation(IUnknown* context, ZEF::ICalcEnum** out) override;

 private:
  Framework& framework_;
};

// The calculation context of a recording: it records what it was prepared for.
class CalculationContext : public HostObject<ZEF::ICalculationContext> {
 public:
  HRESULT STDMETHODCALLTYPE Prepare(ULONG a1, LONG record, ULONG hostValue) override;
  const std::vector<std::wstring>& Calls() const { return calls_; }

 private:
  std::vector<std::wstring> calls_;
};

// What the host context makes for a channel's output.
class OutputDescription : public HostObject<IUnknown> {
 public:
  OutputDescription(double scale, double offset, std::wstring unit)
      : scale(scale), offset(offset), unit(std::move(unit)) {}
  const double scale;
  const double offset;
  const std::wstring unit;
};

// The host context a channel calculation is created with. Without a recording its context
// is a calculation context of its own; with one, the context is the recording (its data
// object, which answers ICalculationContext too) and the feeder's values fill the output
// channel of the recording.
class ChannelCalcHost : public HostObject<ZEF::IChannelCalcHost, IChannelOutputTarget> {
 public:
  explicit ChannelCalcHost(CallLog& log, HostRecording* recording = nullptr, LONG channel = -1);
  ~ChannelCalcHost() override;
  HRESULT STDMETHODCALLTYPE CreateOutputDescription(double scale, double offset, MVN::IMVNString* unit, ULONG a4,
                                                    ULONG a5, IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE Attach(ULONG value2, ULONG value3, ULONG kind, IUnknown* object) override;
  // The context, answering ICalculationContext.
  HRESULT STDMETHODCALLTYPE GetContext(IUnknown** out) override;
  // IChannelOutputTarget
  HRESULT STDMETHODCALLTYPE SourcesChanged(ULONG count, const ZEF::CalcSourceInfo* sources) override;
  HRESULT STDMETHODCALLTYPE StoreValues(LONG record, LONG first, ULONG count, const float* values) override;

  CalculationContext& Context() { return *context_; }
  // The output description made last (null before the first).
  const OutputDescription* LastOutput() const { return lastOutput_; }
  const std::vector<ZEF::CalcSourceInfo>& Sources() const { return sources_; }
  // The recording lets its channel go: nothing more is stored.
  void DetachRecording() { recording_ = nullptr; }

 private:
  CallLog& log_;
  CalculationContext* context_;           // counted
  HostRecording* recording_;              // not counted: the recording owns the channel's calculation
  LONG channel_;
  OutputDescription* lastOutput_ = nullptr;  // counted
  std::vector<ZEF::CalcSourceInfo> sources_;
};

// The host's channel-calculation message (GUID_HostServiceClass 11): what a module sets in
// it, to turn a channel's calculation off or to have it applied again. It is also a framework
// message (of that framework id, without parameters), so a module can send it; the
// recording acts on it when it is routed to it or stored with it.
class ChannelCalcMessage : public HostObject<ZEF::IChannelCalcMessage, ZEF::IMessage> {
 public:
  ChannelCalcMessage(CallLog& log, ULONG messageId) : log_(log), messageId_(messageId) {}
  ~ChannelCalcMessage() override;
  HRESULT STDMETHODCALLTYPE Set(ULONG classId, LONG channel, ZEF::IPersistObject* settings) override;
  // IMessage
  HRESULT STDMETHODCALLTYPE Load(MVN::IBinInStream*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Save(MVN::IBinOutStream*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeId(ULONG* id) override { return GetId(id); }
  HRESULT STDMETHODCALLTYPE GetId(ULONG* id) override;
  HRESULT STDMETHODCALLTYPE GetFlags(ULONG* flags) override;
  HRESULT STDMETHODCALLTYPE GetPersistKind(ULONG* kind) override;
  // A message with the same class, channel, settings and flags.
  HRESULT STDMETHODCALLTYPE Clone(ZEF::IMessage** out) override;
  HRESULT STDMETHODCALLTYPE SetFlags(ULONG flags) override;
  LONG STDMETHODCALLTYPE TestFlags(ULONG value) override { return flags_ == value ? -1 : 0; }
  HRESULT STDMETHODCALLTYPE GetParameters(const void** block) override;
  HRESULT STDMETHODCALLTYPE SetSender(IUnknown* sender) override;
  HRESULT STDMETHODCALLTYPE IsSentBy(IUnknown* sender, VARIANT_BOOL* answer) override;

  ULONG ClassId() const { return classId_; }
  LONG Channel() const { return channel_; }
  ZEF::IPersistObject* Settings() const { return settings_; }
  // The host's message behind an object, or null.
  static ChannelCalcMessage* Of(IUnknown* object);

 private:
  CallLog& log_;
  ULONG messageId_;
  ULONG classId_ = 0;
  LONG channel_ = -1;
  ZEF::IPersistObject* settings_ = nullptr;  // counted
  IUnknown* sender_ = nullptr;                // compared only
  ULONG flags_ = 0;
};

// A selection of a recording for a channel calculation.
class CalcSelection : public HostObject<ZEF::ICalcSelection> {
 public:
  CalcSelection(ZEF::SamplePosition start, ZEF::SamplePosition end) : start_(start), end_(end) {}
  HRESULT STDMETHODCALLTYPE GetRange(ZEF::SamplePosition* start, ZEF::SamplePosition* end) override;

 private:
  ZEF::SamplePosition start_;
  ZEF::SamplePosition end_;
};

// Adds the feeder class and the formula calculation class to a framework.
void AddChannelCalculationServices(Framework& framework);

}  // namespace ZefStandIn
