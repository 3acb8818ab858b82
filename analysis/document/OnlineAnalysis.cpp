// Online analysis while the host samples: the detector follows each analysed block as its
// samples arrive.
#include "analysis/document/Doc.h"
#include "analysis/module/ModuleStrings.h"
#include "foundation/ComEntry.h"
#include "resources/StringIds.h"

namespace Vasora {
namespace {

constexpr ULONG kChannelEnd = 0x80000000;
constexpr ULONG kRecordSamples = 0xC0001100;
constexpr LONG kRecordBeingSampled = -2;
// The open end of the analysed range while sampling.
constexpr SamplePosition kOpenEnd = {-1, -1};
// A source's end past every sample of its record: it reads the record as it grows.
constexpr LONG kGrowingRecordEnd = 0x7FFFFFFF;
// The least time between two refreshes of the Table View while sampling, seconds.
constexpr double kTableRefreshSeconds = 1.0;
// What the sink answers to the host's interval query (op 13) and writes at op 14.
constexpr ULONG kSinkInterval = 200;
constexpr ULONG kSinkFlags = 0x80000000;

SamplePosition ChannelEnd(ZEF::IHostChannelData* data) {
  ZEF::SamplePosition end = {ZEF::kNoPosition, ZEF::kNoPosition};
  if (data) data->GetChannelEnd(kChannelEnd, &end);
  return {end.sample, end.record};
}

}  // namespace

// Every calculation over a record shares the record's results in the data object's cache, and
// the end of a calculation's source counts there as the end of the record. A source that
// stopped at the length seen when it was made would mark the record being sampled complete,
// and the online detector would find no cycle after it.
LONG Doc::ReadableLength(LONG record) {
  if (blockOpen_ && record == blockRecord_) return kGrowingRecordEnd;
  LONG length = 0;
  if (ZEF::IHostChannelData* data = ChannelData()) data->GetRecordLength(0, record, &length);
  return length;
}

HRESULT STDMETHODCALLTYPE Doc::CheckBeforeStart(BSTR* message, VARIANT_BOOL* allow) {
  return MVN::GuardedCall([&] {
    if (message) *message = nullptr;
    if (allow) *allow = VARIANT_TRUE;
    if (!Settings().analyzeWhileSampling || !Settings().analysisPresent) return S_OK;
    if (!(ChannelEnd(ChannelData()) == Settings().rangeEnd)) {
      if (allow) *allow = VARIANT_FALSE;
      if (message) *message = SysAllocString(ModuleString(IDS_ONLINE_GAP).c_str());
    }
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE Doc::SamplingStarted(ULONG) {
  return MVN::GuardedCall([&] {
    sampling_ = true;
    if (!Settings().analyzeWhileSampling) return S_OK;
    if (!Settings().analysisPresent) Settings().rangeStart = Settings().rangeEnd = ChannelEnd(ChannelData());
    Settings().rangeEnd = kOpenEnd;
    UpdateViews(false);
    std::size_t groups = detector_->GroupCount();
    currentGroup_ = groups ? static_cast<std::uint32_t>(groups - 1) : 0;
    if (RegisteredView* view = View(kAnalysisSlot)) view->Refresh();
    return S_OK;
  });
}

// The block's start comes from the data object, which knows the record being sampled.
HRESULT STDMETHODCALLTYPE Doc::BlockStarted(LONG, ULONG, double, ULONG w1, ULONG w2, ULONG w3, ULONG w4, ULONG w5,
                                            ULONG w6, ULONG w7, VARIANT_BOOL analysed) {
  return MVN::GuardedCall([&]() -> HRESULT {
    blockInfo_ = {w1, w2, w3, w4, w5, w6, w7};
    blockAnalysed_ = analysed ? -1 : 0;
    samplesSinceCallback_ = 0;
    blockSamples_ = 0;
    blockOpen_ = true;
    ZEF::IHostDataObject* data = DataObject();
    if (!data || FAILED(data->GetBlockStart(&blockStart_)) || FAILED(data->GetBlockRecord(&blockRecord_))) {
      blockAnalysed_ = 0;
      return E_FAIL;
    }
    if (!blockAnalysed_ || !Settings().analyzeWhileSampling) return S_OK;
    if (!Settings().analysisPresent) {
      Settings().rangeStart = {0, blockRecord_};
      Settings().analysisPresent = true;
    }
    double interval = 0;
    data->GetSampleInterval(kRecordBeingSampled, &interval);
    ZEF::HostTime start = {blockStart_, 0};
    MVN::COMPtr<IUnknown> source;
    data->CreateReader(kRecordSamples, &start, &ZEF::kEndOfData, Settings().channel, 0, source.Out());
    StartCycleDetector(blockRecord_, source.get(), interval);
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE Doc::DataAppended(ULONG samples) {
  return MVN::GuardedCall([&] {
    blockSamples_ += samples;
    samplesSinceCallback_ += samples;
    if (!blockOpen_ || !Settings().analyzeWhileSampling || !blockAnalysed_) return S_OK;
    std::size_t cycles = detector_->CycleCount();
    std::size_t groups = detector_->GroupCount();
    moreEvents_ = detector_->ProcessBlock(static_cast<std::int32_t>(blockSamples_));
    if (detector_->CycleCount() != cycles) {
      FitClassifierLimits();
      if (RegisteredView* view = View(kClassifierSlot)) view->Refresh();
    }
    if (detector_->GroupCount() == groups) return S_OK;
    if (RegisteredView* analysis = View(kAnalysisSlot)) {
      if (groups == currentGroup_ + 1u || groups == 0) {
        currentGroup_ = static_cast<std::uint32_t>(detector_->GroupCount() - 1);
        analysis->Refresh();
      } else if (!analysis->IsTracking()) {
        analysis->UpdateScrollBar();
      }
    }
    if (RegisteredView* table = View(kTableSlot)) {
      ClockCalibration now{};
      CalibrateClockOffset(&now);
      if (now.localSeconds - lastTableRefresh_.localSeconds > kTableRefreshSeconds) {
        table->Refresh();
        table->ScrollTableToLastRow();
        lastTableRefresh_ = now;
      }
    }
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE Doc::BlockEnded(ULONG, ULONG) {
  return MVN::GuardedCall([&] {
    DataAppended(0);
    onlineCallback_.Release();
    blockOpen_ = false;
    if (Settings().analyzeWhileSampling && blockAnalysed_) detector_->Finish();
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE Doc::SamplingStopped(ULONG) {
  return MVN::GuardedCall([&] {
    sampling_ = false;
    if (Settings().analysisPresent && Settings().analyzeWhileSampling) {
      Settings().rangeEnd = ChannelEnd(ChannelData());
      UpdateViews(false);
    }
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE Doc::SetCallback(IUnknown* callback) {
  samplesSinceCallback_ = 0;
  onlineCallback_ = MVN::COMPtr<IUnknown>(callback);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE Doc::GetInterval(ULONG* value) {
  if (!value) return E_POINTER;
  *value = kSinkInterval;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE Doc::Slot14(ULONG, ULONG, ULONG, ULONG* out) {
  if (out) *out = kSinkFlags;
  return S_OK;
}

}  // namespace Vasora
