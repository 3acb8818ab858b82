#pragma once
// Sampling > Start in the host program: the open recording played into the host as a live
// acquisition, a share of samples at each tick of a window timer (real time, or 10 or 100
// times faster), through the recording's data site as the host's synchronous driver plays
// it: the online sinks (the module documents' "Analyze while sampling") are asked first,
// then hear the sampling start, each record's block start, its data as it comes and its
// end, and the sampling stop. While it plays, the site holds the records played so far and
// the samples of the one being played.
#include <windows.h>

#include <string>
#include <vector>

namespace ZefStandIn {
class RecordingSite;
}

namespace Kymora {

class OnlinePlayback {
 public:
  static constexpr UINT kTickMilliseconds = 50;

  // Ticks come to window as WM_TIMER with timerId, which its procedure hands to Tick.
  OnlinePlayback(HWND window, UINT_PTR timerId) : window_(window), timerId_(timerId) {}
  ~OnlinePlayback() { Stop(); }
  OnlinePlayback(const OnlinePlayback&) = delete;
  OnlinePlayback& operator=(const OnlinePlayback&) = delete;

  // Starts playing site's recording at speed times real time; the refusal of a sink (its
  // message), or empty when it plays.
  std::wstring Start(ZefStandIn::RecordingSite& site, int speed);
  // The next share; at the recording's end the sampling stops.
  void Tick();
  // Ends the sampling where it is (the block being played ends there).
  void Stop();
  bool Playing() const { return site_ != nullptr; }

 private:
  void StartRecord();

  HWND window_;
  UINT_PTR timerId_;
  ZefStandIn::RecordingSite* site_ = nullptr;  // while playing
  double speed_ = 1;
  // The records' lengths and start times (seconds), as they were before the sampling.
  std::vector<LONG> lengths_;
  std::vector<double> startTimes_;
  LONG records_ = 0;
  LONG record_ = 0;    // the record being played
  LONG played_ = 0;    // its samples played so far
  double owed_ = 0;    // samples due but not yet played (the tick's fraction)
};

}  // namespace Kymora
