/*
 * Holds a pane on a throwaway parent window for a test's lifetime, and cuts one synthetic waveform
 * into records.
 */
#include "tests/tracepane/PaneTestSupport.h"

#include "tests/support/HostFixture.h"
#include "tests/support/SyntheticPressure.h"

namespace PaneTest {

Attached::Attached(KymoDraw::DataPane& pane) : pane_(pane) {
  HostFixture::Host();
  parent_ = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 400, 200, nullptr, nullptr, nullptr, nullptr);
  pane.AttachWindow(parent_, nullptr);
}

Attached::~Attached() {
  // The pane lets go of its window while the parent still exists.
  pane_.DetachWindow();
  ::DestroyWindow(parent_);
}

OpenedRecording::OpenedRecording(ZefStandIn::Rec::RecordingData data)
    : chain(log, new ZefStandIn::HostRecording(std::move(data))) {}

ZefStandIn::Rec::RecordingData SyntheticPressureRecords(const std::vector<int>& lengths, double rate) {
  const Synthetic::VentricularWaveform wave(Synthetic::HumanVentricle());
  int done = 0;
  std::vector<std::vector<float>> pieces;
  for (int length : lengths) {
    // Sampling resumes at the time already covered: lengths {1000, 500} at 1000 Hz start at 0 s
    // and 1 s.
    pieces.push_back(Synthetic::Sample(wave, rate, done / rate, length / rate));
    // Forces exactly length samples, whatever rounding of length / rate gave, so the lookup below
    // stays in range.
    pieces.back().resize(static_cast<size_t>(length));
    done += length;
  }
  return RecordsOf(lengths, rate, [&](int r, int i) { return pieces[size_t(r)][size_t(i)]; });
}

}  // namespace PaneTest
