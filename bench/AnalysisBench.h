#pragma once
// One case of the analysis benchmark: a recording, analysed offline through the host's
// engine and the module's document (detection of every cycle, then every measurement of
// every group), then played back into a second document that analyses it online. Each phase
// is timed on the wall clock (one thread: its time is its core's time) and its heap use beyond
// the recording is taken from the heap meter.
#include <cstddef>
#include <string>

#include "platform/zef/recording/RecordingData.h"

namespace Bench {

enum class Pressure { kArterial, kVentricular };

struct Phase {
  double seconds = 0;         // the fastest of the repeats
  std::size_t heapBytes = 0;  // peak heap beyond the recording and its document, cycles kept included
};

struct CaseResult {
  std::size_t samples = 0;
  std::size_t peaks = 0;   // events of the host's detector
  std::size_t cycles = 0;  // cycles of the document's detection chain
  std::size_t groups = 0;
  std::size_t measured = 0;  // measurement events handed out, all outputs together
  int outputs = 0;
  Phase hostDetect;   // the host's PeakCyc formula alone
  Phase chainDetect;  // the document's Analyze: region, alignment and cycles over PeakCyc
  Phase measure;      // every output formula of the analysis over the detected cycles
  Phase online;       // the played-back recording, detection while it grows
  std::size_t blocks = 0;
  double blockMeanSeconds = 0, blockMaxSeconds = 0;
  bool onlineMatches = false;  // the online run found the offline run's cycles
};

struct CaseOptions {
  Pressure type = Pressure::kArterial;
  int channel = 0;  // 0-based
  int repeats = 1;
  long onlineBlock = 500;  // samples per DataAppended
  bool online = true;
};

// Registers the host's objects and the module's formula functions in this process.
void SetUpHost();
void TearDownHost();

CaseResult RunCase(const ZefStandIn::Rec::RecordingData& data, const CaseOptions& options);

}  // namespace Bench
