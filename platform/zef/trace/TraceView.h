#pragma once
// What the trace-data objects read of a host recording: its records as one host object shows
// them. The recording itself shows every record whole; the site a module's document is given,
// while it plays the recording, shows the records played so far and only the samples played
// of the one being played. The block being recorded is the last one shown while the host
// samples.
#include <windows.h>

namespace ZefStandIn {

class HostRecording;

class TraceView {
 public:
  // The recording whose samples, channels and timing are shown; null: nothing is.
  virtual HostRecording* ShownRecording() const = 0;
  virtual LONG ShownRecords() const = 0;
  virtual LONG ShownLength(LONG record) const = 0;
  // -1 when the host does not sample.
  virtual LONG BlockBeingRecorded() const = 0;

 protected:
  ~TraceView() = default;
};

}  // namespace ZefStandIn
