#pragma once
// The live source of a recording (ITraceLiveRecord::CreateLiveSource): an empty recording with
// the channels of the recording it was made from, which grows from the samples its data sink
// receives (ITraceDataSink with the stand-in's ISampledDataTarget: a RecordingFeed of that
// recording) and shows them as a record source. The panes registered with it hear the data
// as the feed tells its sinks, in PlayRecording's order. Each block is a record of its own,
// starting where the one before ended.
//
// Decisions:
// - It is also a host document of its own data (IHostDocument, IMessageHandler: those of one
//   HostDocument it holds, answered as its own), through which the preview message sets
//   calculations on it; its data know the calculation channels of the recording it was made
//   from under the same ids, without their calculations.
#include "platform/zef/ForwardedHostDocument.h"
#include "platform/zef/HostObject.h"
#include "platform/zef/HostPtr.h"
#include "platform/zef/HostRecording.h"
#include "platform/zef/trace/RecordingFeed.h"
#include "platform/zef/trace/SamplingSource.h"
#include "platform/zef/trace/TraceSource.h"

namespace ZefStandIn {

class LiveSource
    : public TraceSourceOf<ForwardedHostDocument<HostObject<ZEF::ITraceRecordSource, ZEF::ITraceDataSink,
                                                            ISampledDataTarget, ZEF::IHostDocument, ZEF::IMessageHandler>>> {
 public:
  // from: the recording whose channels it takes.
  explicit LiveSource(HostRecording& from);

  // IMessageHandler: its host document's (IHostDocument passes on through the base).
  LONG STDMETHODCALLTYPE HandleMessage(ZEF::IMessage* message) override;
  HRESULT STDMETHODCALLTYPE AddListener(ZEF::IMessageHandler* listener) override;
  HRESULT STDMETHODCALLTYPE RemoveListener(ZEF::IMessageHandler* listener) override;
  HRESULT STDMETHODCALLTYPE SetSource(ZEF::IMessageHandler* source) override;
  HRESULT STDMETHODCALLTYPE GetOwner(IUnknown** owner) override;
  BOOL STDMETHODCALLTYPE Accept(ZEF::IMessage* message) override;
  // ITraceDataSink and ISampledDataTarget: its feed's.
  HRESULT STDMETHODCALLTYPE SamplingStarted(ULONG flags) override { return feed_->SamplingStarted(flags); }
  HRESULT STDMETHODCALLTYPE DataArrived(ULONG count) override { return feed_->DataArrived(count); }
  HRESULT STDMETHODCALLTYPE SamplingStopped(VARIANT_BOOL aborted) override { return feed_->SamplingStopped(aborted); }
  HRESULT STDMETHODCALLTYPE BeginBlock(double sampleInterval) override { return feed_->BeginBlock(sampleInterval); }
  HRESULT STDMETHODCALLTYPE Append(ULONG channels, ULONG count, const float* samples) override {
    return feed_->Append(channels, count, samples);
  }
  HRESULT STDMETHODCALLTYPE EndBlock() override { return feed_->EndBlock(); }

  HostRecording& Recording() const { return *recording_.get(); }
  // TraceView: the live data.
  HostRecording* ShownRecording() const override { return recording_.get(); }
  LONG ShownRecords() const override { return recording_->ShownRecords(); }
  LONG ShownLength(LONG record) const override { return recording_->ShownLength(record); }
  LONG BlockBeingRecorded() const override { return recording_->BlockBeingRecorded(); }

 private:
  HostPtr<HostRecording> recording_;
  HostPtr<HostDocument> document_;  // of recording_
  HostPtr<RecordingFeed> feed_;      // into recording_, telling the observers
};

}  // namespace ZefStandIn
