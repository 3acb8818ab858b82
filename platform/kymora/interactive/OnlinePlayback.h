#pragma once
// Sampling > Start in the host program: the open recording played into itself as a live
// acquisition, through the host's timer-driven sampling source (record by record, its share
// per tick times the speed: real time, or 10 or 100 times faster) and a feed of the
// recording: the records it had when the first start came are played, each as a new record
// appended where the recording ends, which grows as it plays (the trace view and the modules
// see it grow). The online sinks of its data site (the module documents' "Analyze while
// sampling" and the panes over the site) are asked first, then hear the sampling start, each
// block's start, its data as it comes and its end, and the sampling stop, as PlayRecording
// tells them. Stop ends the sampling where it is; the next start goes on from there, the one
// after the last record from the first again.
#include <string>

#include "platform/zef/HostPtr.h"

namespace ZefStandIn {
class RecordingFeed;
class RecordingSite;
class TimedSamplingSource;
}  // namespace ZefStandIn

namespace Kymora {

class OnlinePlayback {
 public:
  OnlinePlayback();
  ~OnlinePlayback();
  OnlinePlayback(const OnlinePlayback&) = delete;
  OnlinePlayback& operator=(const OnlinePlayback&) = delete;

  // Starts playing site's recording at speed times real time; the refusal of a sink (its
  // message, or the source's failure), or empty when it plays.
  std::wstring Start(ZefStandIn::RecordingSite& site, int speed);
  // Ends the sampling where it is (the block being played ends there).
  void Stop();
  // The recording closes: the sampling ends and what played it goes.
  void Close();
  bool Playing() const;
  // What plays, while a recording has been played (tests drive its ticks).
  ZefStandIn::TimedSamplingSource* Source() const { return source_.get(); }

 private:
  ZefStandIn::RecordingSite* site_ = nullptr;  // whose recording the source plays (until Close)
  ZefStandIn::HostPtr<ZefStandIn::TimedSamplingSource> source_;
  ZefStandIn::HostPtr<ZefStandIn::RecordingFeed> feed_;
};

}  // namespace Kymora
