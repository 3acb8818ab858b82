/*
 * Writes the samples of a running acquisition into a recording and tells a list of online-data
 * sinks about each step. BeginBlock opens a record, Append fills it, DataArrived announces what
 * was appended, and EndBlock or SamplingStopped closes it. started_ spans all blocks of one run,
 * blockOpen_ a single block, and calls that need an open block are turned away without one.
 */
#include "platform/zef/trace/RecordingFeed.h"

#include <limits>
#include <utility>

#include "foundation/ComEntry.h"
#include "platform/zef/HostRecording.h"

namespace ZefStandIn {

RecordingFeed::RecordingFeed(HostRecording* recording, Sinks sinks)
    : recording_(recording), sinks_(std::move(sinks)) {}

HRESULT STDMETHODCALLTYPE RecordingFeed::SamplingStarted(ULONG) { return S_OK; }

HRESULT STDMETHODCALLTYPE RecordingFeed::BeginBlock(double sampleInterval) {
  // Written as a negation so that NaN is refused along with zero and negative intervals.
  if (!(sampleInterval > 0)) return E_INVALIDARG;
  return MVN::GuardedCall([&] {
    if (blockOpen_) CloseBlock();
    if (!started_) {
      started_ = true;
      for (ZEF::IOnlineDataSink* sink : sinks_()) sink->SamplingStarted(0);
    }
    // Read before the new record exists, so the block starts where the earlier data end.
    const double start = recording_->EndTime();
    recording_->BeginSampling(sampleInterval, start);
    blockOpen_ = true;
    const LONG block = recording_->RecordCount() - 1;
    for (ZEF::IOnlineDataSink* sink : sinks_())
      sink->BlockStarted(block, 0, start, 0, 0, 0, 0, 0, 0, 0, VARIANT_TRUE);
  });
}

HRESULT STDMETHODCALLTYPE RecordingFeed::Append(ULONG channels, ULONG count, const float* samples) {
  if (count && !samples) return E_POINTER;
  if (!blockOpen_) return E_UNEXPECTED;
  return MVN::GuardedCall([&] {
    std::vector<std::vector<float>> share(static_cast<size_t>(recording_->ChannelCount()));
    // With 2 channels of 3 samples, channel 1 takes samples[3] to samples[5]; channels beyond the
    // recording's own are dropped.
    for (size_t c = 0; c < share.size(); ++c)
      share[c] = c < channels ? std::vector<float>(samples + c * count, samples + (c + 1) * count)
                              : std::vector<float>(count, std::numeric_limits<float>::quiet_NaN());
    recording_->AppendSamples(share);
  });
}

HRESULT STDMETHODCALLTYPE RecordingFeed::DataArrived(ULONG count) {
  if (!blockOpen_) return E_UNEXPECTED;
  return MVN::GuardedCall([&] {
    for (ZEF::IOnlineDataSink* sink : sinks_()) sink->DataAppended(count);
  });
}

HRESULT STDMETHODCALLTYPE RecordingFeed::EndBlock() {
  if (!blockOpen_) return S_FALSE;
  return MVN::GuardedCall([&] { CloseBlock(); });
}

void RecordingFeed::CloseBlock() {
  // Cleared first, so a sink that calls back finds no open block to close again.
  blockOpen_ = false;
  for (ZEF::IOnlineDataSink* sink : sinks_()) sink->BlockEnded(0, 0);
  recording_->EndSampling();
}

HRESULT STDMETHODCALLTYPE RecordingFeed::SamplingStopped(VARIANT_BOOL) {
  if (!started_) return S_FALSE;
  return MVN::GuardedCall([&] {
    if (blockOpen_) CloseBlock();
    started_ = false;
    for (ZEF::IOnlineDataSink* sink : sinks_()) sink->SamplingStopped(0);
  });
}

}  // namespace ZefStandIn
