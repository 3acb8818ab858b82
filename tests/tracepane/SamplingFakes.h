#pragma once
// Scripted host sampling for the preview pane's tests: a sampling source that writes down each
// call and answers a start as told, and record sources that forward to a real host recording,
// one of them able to make live sources (each over a recording of its own) as the host's
// live-record interface does; the three together over recordings opened as the host opens them.
#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/ComObject.h"
#include "foundation/ComPtr.h"
#include "platform/zef/include/Zef.h"
#include "tests/tracepane/PaneTestSupport.h"

namespace PaneTest {

class ScriptedSamplingSource : public MVN::SimpleUnknownImp1<ZEF::ISamplingSource> {
 public:
  explicit ScriptedSamplingSource(std::vector<std::string>& log) : log_(log) {}

  HRESULT STDMETHODCALLTYPE IsSampling(ULONG, VARIANT_BOOL* out) override {
    *out = sampling ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetReady(ULONG reserved, ULONG flags, ULONG count) override {
    log_.push_back("ready " + std::to_string(reserved) + " " + std::to_string(flags) + " " + std::to_string(count));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Start(ULONG, VARIANT_BOOL* secondStep, BSTR* text) override {
    log_.push_back("start");
    *secondStep = asksSecondStep ? VARIANT_TRUE : VARIANT_FALSE;
    if (!refusal.empty()) *text = ::SysAllocString(refusal.c_str());
    sampling = startResult == S_OK && !asksSecondStep;
    return startResult;
  }
  HRESULT STDMETHODCALLTYPE ContinueStart(ULONG, double value, BSTR*) override {
    log_.push_back("second step " + std::to_string(value));
    sampling = secondResult == S_OK;
    return secondResult;
  }
  HRESULT STDMETHODCALLTYPE Stop(ULONG) override {
    log_.push_back("stop");
    sampling = false;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AddDataSink(ULONG, IUnknown* sink) override {
    log_.push_back("add sink");
    sinks.push_back(sink);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RemoveDataSink(ULONG, IUnknown* sink) override {
    log_.push_back("remove sink");
    for (auto i = sinks.begin(); i != sinks.end(); ++i)
      if (*i == sink) {
        sinks.erase(i);
        break;
      }
    return S_OK;
  }

  bool sampling = false;
  HRESULT startResult = S_OK;
  bool asksSecondStep = false;
  HRESULT secondResult = S_OK;
  std::wstring refusal;  // the text of a refused start
  std::vector<IUnknown*> sinks;

 private:
  std::vector<std::string>& log_;
};

// Forwards the record source to a host recording's; with makesLive it also answers the
// live-record interface, whose live sources forward to the recordings of liveTargets in turn
// and answer the data sink.
class ForwardingSource
    : public MVN::SimpleUnknownImp3<ZEF::ITraceRecordSource, ZEF::ITraceLiveRecord, ZEF::ITraceDataSink> {
 public:
  ForwardingSource(IUnknown* target, std::vector<std::string>& log)
      : target_(MVN::COMPtr<ZEF::ITraceRecordSource>::Query(target)), log_(log) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!makesLive && IsEqualIID(iid, __uuidof(ZEF::ITraceLiveRecord))) return *out = nullptr, E_NOINTERFACE;
    if (!isLive && IsEqualIID(iid, __uuidof(ZEF::ITraceDataSink))) return *out = nullptr, E_NOINTERFACE;
    return SimpleUnknownImp3::QueryInterface(iid, out);
  }
  // ---- ITraceRecordSource.
  HRESULT STDMETHODCALLTYPE RegisterObserver(ULONG flags, IUnknown* observer) override {
    return target_->RegisterObserver(flags, observer);
  }
  HRESULT STDMETHODCALLTYPE GetRecordMap(ZEF::IRecordDataPixMap** out) override { return target_->GetRecordMap(out); }
  HRESULT STDMETHODCALLTYPE FindFirstBlock(ZEF::IRecordDataPixMap* map, LONGLONG position, LONG* block,
                                           LONGLONG* end) override {
    return target_->FindFirstBlock(map, position, block, end);
  }
  HRESULT STDMETHODCALLTYPE FindNextBlock(ZEF::IRecordDataPixMap* map, LONG* block, LONGLONG* end) override {
    return target_->FindNextBlock(map, block, end);
  }
  HRESULT STDMETHODCALLTYPE GetRecordingBlock(LONG* block) override { return target_->GetRecordingBlock(block); }
  HRESULT STDMETHODCALLTYPE DescribeBlock(LONG block, ZEF::BlockDescription* description,
                                          ZEF::BlockTimeDescription* time) override {
    return target_->DescribeBlock(block, description, time);
  }
  HRESULT STDMETHODCALLTYPE PositionsToSamples(ZEF::IRecordDataPixMap* map, LONGLONG first, LONGLONG last,
                                               LONGLONG* firstSample, LONGLONG* lastSample) override {
    return target_->PositionsToSamples(map, first, last, firstSample, lastSample);
  }
  // ---- ITraceLiveRecord.
  HRESULT STDMETHODCALLTYPE CreateLiveSource(ULONG, ZEF::ITraceRecordSource** out) override {
    log_.push_back("create live source");
    auto live = MVN::COMPtr<ForwardingSource>(new ForwardingSource(liveTarget, log_));
    live->isLive = true;
    *out = live.Detach();
    return S_OK;
  }
  // ---- ITraceDataSink.
  HRESULT STDMETHODCALLTYPE SamplingStarted(ULONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DataArrived(ULONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SamplingStopped(VARIANT_BOOL) override { return S_OK; }

  bool makesLive = false;
  bool isLive = false;
  IUnknown* liveTarget = nullptr;  // the recording the live sources show

 private:
  MVN::COMPtr<ZEF::ITraceRecordSource> target_;
  std::vector<std::string>& log_;
};

// A host recording whose record source makes live sources over a second recording, with a
// scripted sampling source; the host calls of all of them in one log.
struct SamplingRecording {
  SamplingRecording(ZefStandIn::Rec::RecordingData shown, ZefStandIn::Rec::RecordingData live)
      : recording(std::move(shown)),
        liveData(std::move(live)),
        source(new ForwardingSource(recording.Source(), log)),
        sampling(new ScriptedSamplingSource(log)) {
    source->makesLive = true;
    source->liveTarget = liveData.Source();
  }
  // The record source the preview is given.
  IUnknown* Source() const { return static_cast<ZEF::ITraceRecordSource*>(source.get()); }

  std::vector<std::string> log;
  OpenedRecording recording;
  OpenedRecording liveData;
  MVN::COMPtr<ForwardingSource> source;
  MVN::COMPtr<ScriptedSamplingSource> sampling;
};

}  // namespace PaneTest
