/*
 * Plays the shown recording of a site through a timed source and a feed hung on it as data sink.
 * Start stops what is running, asks each online sink for leave, builds the pair for a site it has
 * not met since the last Close, then starts the source. Stop keeps the pair, so a later Start on
 * the same site uses it again.
 */
#include "platform/kymora/interactive/OnlinePlayback.h"

#include "platform/zef/DocumentHost.h"
#include "platform/zef/HostRecording.h"
#include "platform/zef/trace/RecordingFeed.h"
#include "platform/zef/trace/SamplingSource.h"

namespace Kymora {

using ZefStandIn::TimedSamplingSource;

OnlinePlayback::OnlinePlayback() = default;

OnlinePlayback::~OnlinePlayback() { Close(); }

bool OnlinePlayback::Playing() const { return source_ && source_->Sampling(); }

std::wstring OnlinePlayback::Start(ZefStandIn::RecordingSite& site, int speed) {
  Stop();
  ZefStandIn::HostRecording* recording = site.ShownRecording();
  if (!recording) return L"The recording cannot be played.";
  for (ZEF::IOnlineDataSink* sink : site.OnlineSinks()) {
    BSTR message = nullptr;
    // Preset to true, so a sink that leaves it alone agrees. The first refusal ends the loop and
    // leaves an existing source stopped but still set up.
    VARIANT_BOOL allow = VARIANT_TRUE;
    sink->CheckBeforeStart(&message, &allow);
    std::wstring text = message ? message : L"";
    ::SysFreeString(message);
    if (!allow) return text.empty() ? L"A module refused the sampling." : text;
  }
  if (site_ != &site) {
    // A recording played for the first time: its records as they are now are what plays.
    Close();
    site_ = &site;
    source_ = ZefStandIn::HostPtr<TimedSamplingSource>(
        new TimedSamplingSource(recording, 0, TimedSamplingSource::Playing::RecordByRecord));
    feed_ = ZefStandIn::HostPtr<ZefStandIn::RecordingFeed>(
        new ZefStandIn::RecordingFeed(recording, [&site] { return site.OnlineSinks(); }));
    source_->AddDataSink(0, static_cast<ZEF::ITraceDataSink*>(feed_.get()));
  }
  source_->SetSpeed(speed);
  VARIANT_BOOL secondStep = VARIANT_FALSE;
  BSTR text = nullptr;
  const HRESULT result = source_->Start(0, &secondStep, &text);
  std::wstring failure = text ? text : L"";
  ::SysFreeString(text);
  if (SUCCEEDED(result)) return std::wstring();
  return failure.empty() ? L"The recording cannot be played: it holds no samples." : failure;
}

void OnlinePlayback::Stop() {
  if (Playing()) source_->Stop(0);
}

void OnlinePlayback::Close() {
  Stop();
  // The feed comes off the source before either pointer is let go. The null site_ then makes the
  // next Start build a new pair.
  if (source_) source_->RemoveDataSink(0, static_cast<ZEF::ITraceDataSink*>(feed_.get()));
  source_ = {};
  feed_ = {};
  site_ = nullptr;
}

}  // namespace Kymora
