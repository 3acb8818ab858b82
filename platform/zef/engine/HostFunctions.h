#pragma once
// The host's own functions of the formula language: SmoothSec (a centred running mean over a
// width in seconds), PeakCyc (one event per pressure cycle, at its maximum) and EventInterp
// (a held step trace of events). Each is a calculation enumerator like the module's
// functions: set up with its sources, started at a record-relative position, pulled in
// batches through its output, with its state carried from batch to batch.
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

#include "foundation/ComEntry.h"
#include "platform/zef/HostObject.h"
#include "platform/zef/detect/PeakCycDetector.h"
#include "platform/zef/engine/CentredMean.h"
#include "platform/zef/include/Zef.h"

namespace ZefStandIn::Engine {

// Sources are read in batches of this many samples or events.
constexpr ULONG kSourceBatch = 8192;

// A source of sample values: a channel reader or a calculation with a value output.
class FloatSource {
 public:
  FloatSource() = default;
  FloatSource(const FloatSource&) = delete;
  FloatSource& operator=(const FloatSource&) = delete;
  ~FloatSource() { Release(); }

  // False when source offers no IEnumFloatEx.
  bool Attach(IUnknown* source);
  void Release();
  bool Attached() const { return values_ != nullptr; }
  // Moves to a position: a calculation is started there, a reader skipped.
  void MoveTo(LONG position);
  // Moves to a position unless the source stands there already; from behind it reads on.
  void KeepAt(LONG position);
  // Up to count values; ended tells that no more will ever come.
  ULONG Read(ULONG count, float* values, bool& ended);
  // A new reader of the same source at the same place (null when it cannot clone).
  ZEF::IEnumFloatEx* Clone() const;

 private:
  ZEF::IEnumFloatEx* values_ = nullptr;   // counted
  ZEF::ICalcEnum* calculation_ = nullptr;  // counted; null for a reader
};

// What the engine tells its own functions besides their sources.
class HostFunction {
 public:
  virtual ~HostFunction() = default;
  // Samples in the record being set up; -1 when the host does not know.
  virtual void SetRecordLength(LONG length) = 0;
};

// The ICalcEnum part every host function shares, and its clones through either interface.
template <class Output>
class HostFunctionBase : public HostObject<ZEF::ICalcEnum, Output>, public HostFunction {
 public:
  ~HostFunctionBase() override {
    if (unit_) unit_->Release();
  }
  HRESULT STDMETHODCALLTYPE GetClassId(ULONG* id) override {
    if (!id) return E_POINTER;
    *id = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetClassObject(IUnknown** classObject) override { return NoObject(classObject); }
  // The engine gives the numbers when it makes the function; the text is not read.
  HRESULT STDMETHODCALLTYPE Load(MVN::IMVNString*, ULONG* flags) override {
    if (flags) *flags = 0x40000000;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Save(MVN::IMVNString** text) override {
    if (!text) return E_POINTER;
    *text = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Setup(LONG record, ULONG count, IUnknown** sources, ZEF::IUnitName** units,
                                  double sampleInterval, ULONG) override {
    if (count < 1 || !sources) return E_INVALIDARG;
    if (unit_) unit_->Release();
    unit_ = units ? units[0] : nullptr;
    if (unit_) unit_->AddRef();
    interval_ = sampleInterval;
    record_ = record;
    return Bind(sources[0]);
  }
  HRESULT STDMETHODCALLTYPE QueryFlags(ULONG, ULONG, ULONG* flags) override {
    if (!flags) return E_POINTER;
    *flags = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Slot12() override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE Slot13() override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE GetDescription(double* sampleInterval, ZEF::IUnitName** unit) override {
    if (!sampleInterval || !unit) return E_POINTER;
    *sampleInterval = interval_;
    *unit = unit_;
    if (unit_) unit_->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetCapabilities(ULONG* flags) override {
    if (!flags) return E_POINTER;
    *flags = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetOutputKind(ULONG* kind) override {
    if (!kind) return E_POINTER;
    *kind = std::is_same_v<Output, ZEF::IEnumFloatEx> ? ZEF::kOutputValues : ZEF::kOutputEvents;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTimebase(ZEF::Timebase* timebase) override {
    if (!timebase) return E_POINTER;
    *timebase = {1, 1, 0.0};
    return S_OK;
  }
  void SetRecordLength(LONG length) override { recordLength_ = length; }
  // A copy of the function as it stands, through either of its interfaces.
  HRESULT STDMETHODCALLTYPE Clone(ZEF::ICalcEnum** out) override { return CloneAs(out); }
  HRESULT STDMETHODCALLTYPE Clone(Output** out) override { return CloneAs(out); }

 protected:
  // The copy Clone hands out (description and state; the copy's count at 0).
  virtual HostFunctionBase* Copy() const = 0;
  virtual HRESULT Bind(IUnknown* source) = 0;
  // The description a copy starts with.
  void CopyDescription(const HostFunctionBase& other) {
    interval_ = other.interval_;
    record_ = other.record_;
    recordLength_ = other.recordLength_;
    unit_ = other.unit_;
    if (unit_) unit_->AddRef();
  }
  double Interval() const { return interval_; }
  LONG RecordLength() const { return recordLength_; }

 private:
  template <class I>
  HRESULT CloneAs(I** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return MVN::GuardedCall([&]() -> HRESULT {
      HostFunctionBase* copy = Copy();
      if (!copy) return E_OUTOFMEMORY;
      copy->AddRef();
      *out = static_cast<I*>(copy);
      return S_OK;
    });
  }

  ZEF::IUnitName* unit_ = nullptr;  // counted
  double interval_ = 0;
  LONG record_ = -1;
  LONG recordLength_ = -1;
};

// SmoothSec(values, width in seconds): the centred mean of round(width / dt) samples (an odd
// window of 2 * half + 1, half = round(width / dt / 2)); no lag, gaps kept, shrinking at the
// record's edges.
class SmoothSecFunction : public HostFunctionBase<ZEF::IEnumFloatEx> {
 public:
  explicit SmoothSecFunction(double width) : width_(width), mean_(0) {}

  HRESULT STDMETHODCALLTYPE Start(LONG position) override;
  HRESULT STDMETHODCALLTYPE Stop() override;
  HRESULT STDMETHODCALLTYPE Skip(LONG count, LONG* skipped) override;
  HRESULT STDMETHODCALLTYPE Reset() override { return Start(0); }
  HRESULT STDMETHODCALLTYPE GetPosition(LONG* position) override;
  HRESULT STDMETHODCALLTYPE MoreAvailable(VARIANT_BOOL* more) override;
  HRESULT STDMETHODCALLTYPE Next(ULONG count, float* values, ULONG* written) override;

  int64_t Half() const { return mean_.Half(); }

 protected:
  HRESULT Bind(IUnknown* source) override;

 private:
  SmoothSecFunction* Copy() const override;
  void Restart(LONG position);
  // Writes up to count outputs (values may be null); reads the source as needed.
  ULONG Produce(ULONG count, float* values);

  double width_;
  CentredMean mean_;
  FloatSource source_;
  std::vector<float> batch_;
  bool sourceEnded_ = false;
};

// PeakCyc(values, minimum height[, minimum period in seconds]): events of 16 bytes {sample,
// fraction, value} from the detector. The record is scanned once from its start; the events
// found so far are kept (shared with clones), so every restart, seek or skip gives the same
// events, and a position is never reported past the detector's settled point.
class PeakCycFunction : public HostFunctionBase<ZEF::IEnumEventEx> {
 public:
  struct Record {
    LONG sample;
    float fraction;
    double value;
  };
  static_assert(sizeof(Record) == 16, "the peak event record");

  PeakCycFunction(double minHeight, double minPeriod) : minHeight_(minHeight), minPeriod_(minPeriod) {}

  HRESULT STDMETHODCALLTYPE Start(LONG position) override;
  HRESULT STDMETHODCALLTYPE Stop() override;
  HRESULT STDMETHODCALLTYPE Next(ULONG bufferBytes, LONG limit, void* buffer, ULONG* count, LONG* position) override;
  HRESULT STDMETHODCALLTYPE Seek(LONG backward, LONG position, LONG rangeStart, LONG rangeEnd) override;
  HRESULT STDMETHODCALLTYPE GetPosition(LONG* position) override;
  HRESULT STDMETHODCALLTYPE Skip(LONG count, LONG* skipped) override;
  HRESULT STDMETHODCALLTYPE GetRecordSize(ULONG* bytes) override;
  HRESULT STDMETHODCALLTYPE GetEventTypeId(ULONG* id) override;
  HRESULT STDMETHODCALLTYPE GetIndex(ULONG* index) override;

 protected:
  HRESULT Bind(IUnknown* source) override;

 private:
  // The record's scan: its source, detector and the events found so far.
  struct Scan {
    explicit Scan(const Detect::PeakCycParams& params) : detector(params) {}
    FloatSource source;
    Detect::PeakCycDetector detector;
    std::vector<Detect::PeakEvent> events;
    std::vector<float> batch;
    LONG scanned = 0;  // samples read from the record's start
    bool ended = false;
    // One more batch, read on from where the scan stopped wherever the source was moved
    // meanwhile; false when nothing more can be read now.
    bool More();
    // Scans until every event before position is known.
    void Past(LONG position);
  };
  PeakCycFunction* Copy() const override;
  // The next event's position, else how far the events are known.
  LONG NextPosition(LONG limit) const;
  size_t FirstAtOrAfter(LONG position) const;
  LONG SampleOf(size_t index) const { return static_cast<LONG>(scan_->events[index].index); }

  double minHeight_, minPeriod_;
  std::shared_ptr<Scan> scan_;
  size_t next_ = 0;
};

// EventInterp(events[, mode]): the value of the latest event at or before each sample of
// the record; NaN before the first event, and from a NaN event to the next event. Every mode
// holds the same way.
class EventInterpFunction : public HostFunctionBase<ZEF::IEnumFloatEx> {
 public:
  HRESULT STDMETHODCALLTYPE Start(LONG position) override;
  HRESULT STDMETHODCALLTYPE Stop() override;
  HRESULT STDMETHODCALLTYPE Skip(LONG count, LONG* skipped) override;
  HRESULT STDMETHODCALLTYPE Reset() override { return Start(0); }
  HRESULT STDMETHODCALLTYPE GetPosition(LONG* position) override;
  HRESULT STDMETHODCALLTYPE MoreAvailable(VARIANT_BOOL* more) override;
  HRESULT STDMETHODCALLTYPE Next(ULONG count, float* values, ULONG* written) override;
  ~EventInterpFunction() override;

 protected:
  HRESULT Bind(IUnknown* source) override;

 private:
  struct Event {
    LONG sample;
    float value;
  };
  EventInterpFunction* Copy() const override;
  void Restart(LONG position);
  // The next batch of events before limit; false when none came.
  bool Fetch(LONG limit);
  // Writes up to count values (values may be null); the number written.
  ULONG Produce(ULONG count, float* values);
  void ReleaseSource();

  ZEF::IEnumEventEx* events_ = nullptr;    // counted
  ZEF::ICalcEnum* calculation_ = nullptr;  // counted; the source's calculation, if it is one
  ULONG recordSize_ = 0;
  std::vector<BYTE> buffer_;
  std::vector<Event> pending_;
  size_t nextPending_ = 0;
  LONG complete_ = 0;  // every event before it has come
  bool ended_ = false;
  float current_ = std::numeric_limits<float>::quiet_NaN();
  LONG position_ = 0;
};

}  // namespace ZefStandIn::Engine
