#include "platform/kymora/interactive/OnlinePlayback.h"

#include <algorithm>
#include <utility>

#include "platform/zef/DocumentHost.h"
#include "platform/zef/HostRecording.h"

namespace Kymora {

std::wstring OnlinePlayback::Start(ZefStandIn::RecordingSite& site, int speed) {
  Stop();
  for (ZEF::IOnlineDataSink* sink : site.OnlineSinks()) {
    BSTR message = nullptr;
    VARIANT_BOOL allow = VARIANT_TRUE;
    sink->CheckBeforeStart(&message, &allow);
    std::wstring text = message ? message : L"";
    ::SysFreeString(message);
    if (!allow) return text.empty() ? L"A module refused the sampling." : text;
  }
  site_ = &site;
  speed_ = std::max(1, speed);
  records_ = 0;
  site.GetRecordCount(&records_);
  lengths_.assign(static_cast<size_t>(std::max<LONG>(records_, 0)), 0);
  startTimes_.assign(lengths_.size(), 0.0);
  const ZefStandIn::HostRecording* recording = site.ShownRecording();
  for (LONG r = 0; r < records_; ++r) {
    site.GetRecordLength(0, r, &lengths_[static_cast<size_t>(r)]);
    if (recording) startTimes_[static_cast<size_t>(r)] = recording->Data().records[static_cast<size_t>(r)].startTime;
  }
  record_ = 0;
  owed_ = 0;
  site.BeginSampling();
  for (ZEF::IOnlineDataSink* sink : site.OnlineSinks()) sink->SamplingStarted(0);
  if (records_ > 0) StartRecord();
  ::SetTimer(window_, timerId_, kTickMilliseconds, nullptr);
  return std::wstring();
}

void OnlinePlayback::StartRecord() {
  played_ = 0;
  site_->StartBlock(record_);
  for (ZEF::IOnlineDataSink* sink : site_->OnlineSinks())
    sink->BlockStarted(record_, 0, startTimes_[static_cast<size_t>(record_)], 0, 0, 0, 0, 0, 0, 0, VARIANT_TRUE);
}

void OnlinePlayback::Tick() {
  if (!site_) return;
  double interval = 0;
  site_->GetSampleInterval(record_, &interval);
  owed_ += interval > 0 ? speed_ * kTickMilliseconds / 1000.0 / interval : 0;
  while (site_ && record_ < records_) {
    const LONG length = lengths_[static_cast<size_t>(record_)];
    LONG share = std::min(static_cast<LONG>(owed_), length - played_);
    if (share > 0) {
      site_->Append(share);
      played_ += share;
      owed_ -= share;
      for (ZEF::IOnlineDataSink* sink : site_->OnlineSinks()) sink->DataAppended(static_cast<ULONG>(share));
    }
    if (played_ < length) return;
    // The record is complete: the next one starts in the same tick with what is still owed.
    for (ZEF::IOnlineDataSink* sink : site_->OnlineSinks()) sink->BlockEnded(0, 0);
    site_->EndBlock();
    if (++record_ < records_) StartRecord();
  }
  Stop();
}

void OnlinePlayback::Stop() {
  if (!site_) return;
  ::KillTimer(window_, timerId_);
  ZefStandIn::RecordingSite& site = *std::exchange(site_, nullptr);
  if (record_ < records_) {
    for (ZEF::IOnlineDataSink* sink : site.OnlineSinks()) sink->BlockEnded(0, 0);
    site.EndBlock();
  }
  for (ZEF::IOnlineDataSink* sink : site.OnlineSinks()) sink->SamplingStopped(0);
  site.EndSampling();
}

}  // namespace Kymora
