/*
 * Evaluates formula texts over one record and collects what comes out. Values and Events both
 * register the functions, let a Run load, set up and start a calculation, and then pull its output
 * in batches until it ends. PeakSamples reads the bytes of Events as peak records. A refused
 * formula fails the test inside Run and leaves the caller with an empty result instead of a crash.
 */
#include "tests/analysis/functions/EngineRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "analysis/functions/PeakEvent.h"
#include "hostbinding/framework/ComPtr.h"
#include "platform/zef/ChannelCalculation.h"
#include "platform/zef/Framework.h"
#include "platform/zef/HostString.h"
#include "platform/zef/engine/Calculation.h"
#include "tests/analysis/functions/EngineFunctions.h"
#include "tests/support/HostFixture.h"

namespace EngineRun {

namespace {

constexpr size_t kValueBatch = 4096;  // values per pull
constexpr ULONG kEventBatch = 16;     // events per pull
constexpr int kPullLimit = 1000000;   // pulls before a run counts as endless

// A calculation of the formula set up over a record and started at its first sample, with
// one reader per channel; null (and a failed test) when the engine refuses it.
class Run {
 public:
  // Setup receives one source per entry of channels, in that order. The failures are expectations,
  // not assertions, so the constructor carries on to a defined state and started_ tells whether
  // there is anything to pull.
  Run(ZefStandIn::HostRecording& recording, const std::wstring& formula, LONG record,
      const std::vector<LONG>& channels) {
    ZEF::ICalcEnum* made = nullptr;
    EXPECT_EQ(ZefStandIn::CreateFormulaCalculation(HostFixture::Host().framework(),
                                                   static_cast<ZEF::IHostDataObject*>(&recording), &made),
              S_OK);
    calculation_ = MVN::COMPtr<ZEF::ICalcEnum>::Adopt(made);
    if (!calculation_) return;
    MVN::COMPtr<ZefStandIn::HostString> text(new ZefStandIn::HostString(formula));
    HRESULT loaded = calculation_->Load(text.get(), nullptr);
    EXPECT_EQ(loaded, S_OK) << static_cast<ZefStandIn::Engine::Calculation*>(calculation_.get())->Error();
    std::vector<IUnknown*> sources;
    for (LONG channel : channels) {
      // The end lies at the largest sample number of the same record, so the reader covers the
      // record without its length being known here.
      ZEF::SamplePosition from = {0, record}, to = {0x7FFFFFFF, record};
      MVN::COMPtr<IUnknown> source;
      EXPECT_EQ(recording.CreateSource(0xC0001100, channel, &from, &to, 0, source.Out()), S_OK);
      // readers_ keeps a reference to each source for as long as the run lives; sources holds bare
      // pointers for the Setup call.
      readers_.push_back(source);
      sources.push_back(source.get());
    }
    double interval = 0;
    recording.GetSampleInterval(record, &interval);
    // The order matters: a text that did not load is not set up, and a calculation that was not
    // set up is not started.
    started_ = loaded == S_OK &&
               calculation_->Setup(record, static_cast<ULONG>(sources.size()), sources.data(), nullptr, interval, 0) ==
                   S_OK &&
               calculation_->Start(0) == S_OK;
    EXPECT_TRUE(started_) << static_cast<ZefStandIn::Engine::Calculation*>(calculation_.get())->Error();
  }
  // Stop comes before the members are released, so the readers still exist while the calculation
  // ends.
  ~Run() {
    if (calculation_) calculation_->Stop();
  }
  template <class I>
  MVN::COMPtr<I> Output() {
    // Stays null when the run did not start or the calculation lacks the interface; both callers
    // then return an empty result.
    MVN::COMPtr<I> output;
    if (started_) calculation_->QueryInterface(__uuidof(I), output.OutVoid());
    return output;
  }

 private:
  MVN::COMPtr<ZEF::ICalcEnum> calculation_;
  std::vector<MVN::COMPtr<IUnknown>> readers_;
  bool started_ = false;
};

}  // namespace

std::vector<float> Values(ZefStandIn::HostRecording& recording, const std::wstring& formula, LONG record,
                          const std::vector<LONG>& channels) {
  EngineFunctions::Register();
  std::vector<float> values;
  LONG length = 0;
  recording.GetRecordLength(0, record, &length);
  // Declared before the output, so the output is released first and the calculation is stopped
  // after it.
  Run run(recording, formula, record, channels);
  auto output = run.Output<ZEF::IEnumFloatEx>();
  if (!output) return values;
  std::vector<float> buffer(kValueBatch);
  for (int pulls = 0; pulls < kPullLimit && values.size() < static_cast<size_t>(length); ++pulls) {
    ULONG written = 0;
    // The last pull asks for the remainder only: 10000 samples are fetched as 4096, 4096 and 1808.
    ULONG want = static_cast<ULONG>(std::min(buffer.size(), static_cast<size_t>(length) - values.size()));
    HRESULT result = output->Next(want, buffer.data(), &written);
    // Stored before the result is checked, because a pull that reports the end can still deliver
    // values.
    values.insert(values.end(), buffer.begin(), buffer.begin() + written);
    if (result != S_OK || written == 0) break;
  }
  return values;
}

std::vector<unsigned char> Events(ZefStandIn::HostRecording& recording, const std::wstring& formula, ULONG recordBytes,
                                  LONG record, const std::vector<LONG>& channels) {
  EngineFunctions::Register();
  std::vector<unsigned char> events;
  Run run(recording, formula, record, channels);
  auto output = run.Output<ZEF::IEnumEventEx>();
  if (!output) return events;
  std::vector<unsigned char> buffer(recordBytes * kEventBatch);
  for (int pulls = 0; pulls < kPullLimit; ++pulls) {
    // Next takes the buffer's size in bytes but counts whole event records, hence the
    // multiplication by recordBytes below.
    ULONG count = 0;
    LONG position = 0;
    HRESULT result = output->Next(static_cast<ULONG>(buffer.size()), 0x7FFFFFFF, buffer.data(), &count, &position);
    events.insert(events.end(), buffer.begin(), buffer.begin() + count * recordBytes);
    if (result != S_OK) break;
  }
  return events;
}

std::vector<LONG> PeakSamples(ZefStandIn::HostRecording& recording, const std::wstring& formula, LONG record) {
  std::vector<unsigned char> bytes = Events(recording, formula, sizeof(Vasora::PeakEvent), record);
  std::vector<LONG> samples;
  for (size_t at = 0; at + sizeof(Vasora::PeakEvent) <= bytes.size(); at += sizeof(Vasora::PeakEvent)) {
    Vasora::PeakEvent event;
    // Copied out because a byte buffer gives no guarantee of alignment for a PeakEvent.
    std::memcpy(&event, bytes.data() + at, sizeof event);
    samples.push_back(event.sample);
  }
  return samples;
}

ZefStandIn::HostRecording* NewRecording(ZefStandIn::Rec::RecordingData data) {
  auto* recording = new ZefStandIn::HostRecording(std::move(data));
  static_cast<ZEF::IHostDataObject*>(recording)->AddRef();
  return recording;
}

void Release(ZefStandIn::HostRecording* recording) {
  if (recording) static_cast<ZEF::IHostDataObject*>(recording)->Release();
}

}  // namespace EngineRun
