#pragma once
// A recording fed as a live acquisition writes it, the sink a sampling source hands its
// samples to (ITraceDataSink with the stand-in's ISampledDataTarget): each block is a new
// record of the recording in its sampling mode, placed where the recording ends, which grows
// with every share; the online-data sinks it is given hear the data in PlayRecording's order:
// SamplingStarted(0) before the first block, BlockStarted(record, 0, start time, ...,
// VARIANT_TRUE) as each block begins, DataAppended(count) for each share, BlockEnded(0, 0)
// as it ends (then its record is closed), SamplingStopped(0) when the sampling stops.
//
// Decisions:
// - A block begun while another is open ends that one first.
// - Channels of the recording that a share lacks get NaN (a gap) for it.
#include <functional>
#include <vector>

#include "platform/zef/HostObject.h"
#include "platform/zef/HostPtr.h"
#include "platform/zef/include/Zef.h"
#include "platform/zef/trace/SamplingSource.h"

namespace ZefStandIn {

class HostRecording;

class RecordingFeed : public HostObject<ZEF::ITraceDataSink, ISampledDataTarget> {
 public:
  // The sinks told, asked for each call (they may come and go while it samples).
  using Sinks = std::function<std::vector<ZEF::IOnlineDataSink*>()>;
  RecordingFeed(HostRecording* recording, Sinks sinks);

  // ITraceDataSink
  HRESULT STDMETHODCALLTYPE SamplingStarted(ULONG) override;
  HRESULT STDMETHODCALLTYPE DataArrived(ULONG count) override;
  HRESULT STDMETHODCALLTYPE SamplingStopped(VARIANT_BOOL aborted) override;
  // ISampledDataTarget
  HRESULT STDMETHODCALLTYPE BeginBlock(double sampleInterval) override;
  HRESULT STDMETHODCALLTYPE Append(ULONG channels, ULONG count, const float* samples) override;
  HRESULT STDMETHODCALLTYPE EndBlock() override;

  bool BlockOpen() const { return blockOpen_; }

 private:
  void CloseBlock();

  HostPtr<HostRecording> recording_;
  Sinks sinks_;
  bool started_ = false;  // the sinks heard SamplingStarted
  bool blockOpen_ = false;
};

}  // namespace ZefStandIn
