// The recording's channel readers and the host's functions SmoothSec, PeakCyc and
// EventInterp, against hand-computed values and under every kind of repositioning.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/zef/ChannelReader.h"
#include "platform/zef/EventSource.h"
#include "platform/zef/HostRecording.h"
#include "platform/zef/engine/HostFunctions.h"

namespace {

using ZefStandIn::HostRecording;
using ZefStandIn::Rec::RecordingData;
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Laid out as 4 + 4 + 8 bytes with no padding, so records can be copied as raw 16-byte events and
// a buffer for n of them is n * 16 bytes.
struct PeakRecord {
  LONG sample;
  float fraction;
  double value;
};

// Each inner vector becomes one record of the single channel, so the outer index is the record
// number the tests use. The interval is in seconds per sample.
RecordingData Channels(std::vector<std::vector<float>> records, double interval = 0.001) {
  RecordingData data;
  data.channels.push_back({"Pressure", "mmHg"});
  for (auto& samples : records) data.records.push_back({interval, 0.0, {std::move(samples)}});
  return data;
}

// Owns COM objects for a test.
template <class I>
struct Held {
  // Takes over a reference that is already counted, such as one QueryInterface or Clone writes
  // through &p; nothing here adds one, and a null pointer is left alone.
  I* p = nullptr;
  ~Held() {
    if (p) p->Release();
  }
  I* operator->() const { return p; }
};

// The default end lies past any record here, so the reader runs to the record's own end.
// QueryInterface adds the reference that the result keeps, and the one from CreateSource is
// dropped. If creation fails, p stays null.
Held<ZEF::IEnumFloatEx> Source(HostRecording* recording, LONG record, LONG first = 0, LONG end = 0x7FFFFFFF) {
  Held<ZEF::IEnumFloatEx> source;
  IUnknown* made = nullptr;
  ZEF::SamplePosition from = {first, record}, to = {end, record};
  // EXPECT, not ASSERT: a fatal assertion returns without a value, which does not compile in a
  // function that returns one.
  EXPECT_EQ(recording->CreateSource(0, 0, &from, &to, 0, &made), S_OK);
  if (made) made->QueryInterface(IID_IEnumFloatEx, reinterpret_cast<void**>(&source.p));
  if (made) made->Release();
  return source;
}

// The result is cut to the count actually written, so a short read shows as a smaller vector and
// the HRESULT tells whether more may follow.
std::vector<float> Read(ZEF::IEnumFloatEx* values, ULONG count, HRESULT* result = nullptr) {
  std::vector<float> out(count);
  ULONG written = 0;
  HRESULT r = values->Next(count, out.data(), &written);
  if (result) *result = r;
  out.resize(written);
  return out;
}

// The fatal size check keeps the loop inside both vectors, but it leaves only this helper; the
// calling test runs on. NaN compares unequal to itself, hence its own branch.
void ExpectValues(const std::vector<float>& got, const std::vector<float>& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    if (std::isnan(want[i]))
      EXPECT_TRUE(std::isnan(got[i])) << what << " " << i;
    else
      EXPECT_NEAR(got[i], want[i], 1e-5) << what << " " << i;
  }
}

class Recording : public testing::Test {
 protected:
  // Call it once per test, before any reader is made: it overwrites the pointer, and TearDown
  // gives back the one reference taken here.
  void Use(RecordingData data) {
    recording_ = new HostRecording(std::move(data));
    static_cast<ZEF::IHostDataObject*>(recording_)->AddRef();
  }
  void TearDown() override {
    if (recording_) static_cast<ZEF::IHostDataObject*>(recording_)->Release();
  }
  HostRecording* recording_ = nullptr;
};

TEST_F(Recording, ReadersHaveRecordRelativePositionsAndSkipBothWays) {
  Use(Channels({{0, 1, 2, 3, 4}, {10, 11, kNaN, 13, 14, 15}}));
  auto reader = Source(recording_, 1, 2);
  LONG position = -1;
  reader->GetPosition(&position);
  EXPECT_EQ(position, 2);
  ExpectValues(Read(reader.p, 2), {kNaN, 13}, "a gap is NaN");
  LONG skipped = 0;
  // The read of two samples from 2 left the reader at 4, so this goes to 3. The next skip is cut
  // off at the reader's first sample, 2, and moves by -1 only.
  EXPECT_EQ(reader->Skip(-1, &skipped), S_OK);
  EXPECT_EQ(skipped, -1);
  EXPECT_EQ(reader->Skip(-5, &skipped), S_FALSE);  // not before its first sample
  EXPECT_EQ(skipped, -1);
  // From sample 2 to the end at 6 there are four samples, so a skip of ten moves by four.
  EXPECT_EQ(reader->Skip(10, &skipped), S_FALSE);
  EXPECT_EQ(skipped, 4);
  HRESULT result = S_OK;
  EXPECT_TRUE(Read(reader.p, 3, &result).empty());
  EXPECT_EQ(result, S_FALSE);  // the definitive end
  VARIANT_BOOL more = VARIANT_TRUE;
  reader->MoreAvailable(&more);
  EXPECT_EQ(more, VARIANT_FALSE);
  EXPECT_EQ(reader->Reset(), S_OK);
  ExpectValues(Read(reader.p, 10, &result), {kNaN, 13, 14, 15}, "after a reset");
  EXPECT_EQ(result, S_FALSE);
  // Bad records and channels give no reader.
  IUnknown* none = reinterpret_cast<IUnknown*>(1);
  // The recording has records 0 and 1 only, so record 2 is out of range.
  ZEF::SamplePosition from = {0, 2}, to = {1, 2};
  EXPECT_EQ(recording_->CreateSource(0, 0, &from, &to, 0, &none), E_INVALIDARG);
  // The pointer began as a non-null dummy, so this shows that the failing call clears it.
  EXPECT_EQ(none, nullptr);
  from = {0, 0};
  EXPECT_EQ(recording_->CreateSource(0, 3, &from, &to, 0, &none), E_INVALIDARG);
  from = {-5, -1};
  EXPECT_EQ(recording_->CreateSource(0, 0, &from, &to, 0, &none), E_INVALIDARG);
}

TEST_F(Recording, ClonesReadOnIndependently) {
  Use(Channels({{0, 1, 2, 3, 4, 5, 6, 7}}));
  auto reader = Source(recording_, 0);
  Read(reader.p, 3);
  Held<ZEF::IEnumFloatEx> clone;
  ASSERT_EQ(reader->Clone(&clone.p), S_OK);
  ExpectValues(Read(clone.p, 2), {3, 4}, "the clone from the same place");
  ExpectValues(Read(reader.p, 1), {3}, "the original stays");
  LONG skipped = 0;
  // Having read 3 and 4, the clone stands at 5; five back is sample 0, which lies before the point
  // where it was cloned.
  clone->Skip(-5, &skipped);
  ExpectValues(Read(clone.p, 1), {0}, "the clone moved back");
  ExpectValues(Read(reader.p, 1), {4}, "the original unmoved");
}

TEST_F(Recording, TheRecordBeingSampledGivesShortReadsUntilItCloses) {
  Use(Channels({{1, 2, 3}}));
  // Opens a new record after the closed one, so the record being sampled is number 1. While it is
  // open, running out of samples is S_OK with a short count; S_FALSE comes only after EndSampling.
  recording_->BeginSampling(0.001);
  auto reader = Source(recording_, 1);
  HRESULT result = E_FAIL;
  EXPECT_TRUE(Read(reader.p, 4, &result).empty());
  EXPECT_EQ(result, S_OK);  // nothing yet, more to come
  recording_->AppendSamples({{5, 6}});
  ExpectValues(Read(reader.p, 4, &result), {5, 6}, "what has come");
  EXPECT_EQ(result, S_OK);
  recording_->AppendSamples({{7}});
  recording_->EndSampling();
  ExpectValues(Read(reader.p, 4, &result), {7}, "the rest");
  EXPECT_EQ(result, S_FALSE);
  // The data object's reader from a host time: positions from its start, NaN past the end.
  ZEF::HostTime start = {4, 0};  // record 1, sample 1
  IUnknown* made = nullptr;
  ASSERT_EQ(recording_->CreateReader(0xC0001100, &start, &ZEF::kEndOfData, 0, 0, &made), S_OK);
  Held<ZEF::IHostDataReader> data;
  // Both pointers are interfaces of the one reader, each with its own reference, so the one in
  // `made` can go.
  made->QueryInterface(IID_IHostDataReader, reinterpret_cast<void**>(&data.p));
  Held<ZEF::IEnumFloatEx> values;
  made->QueryInterface(IID_IEnumFloatEx, reinterpret_cast<void**>(&values.p));
  made->Release();
  ASSERT_TRUE(data.p && values.p);
  LONG position = -1;
  values->GetPosition(&position);
  EXPECT_EQ(position, 0);
  std::vector<float> read(3);
  // Unlike Next, Read gives no count: it fills all three places, pads with NaN after 6 and 7, and
  // reports the shortage by S_FALSE.
  EXPECT_EQ(data->Read(3, read.data()), S_FALSE);
  ExpectValues(read, {6, 7, kNaN}, "the reader of the data object");
  // The record start converters.
  ZEF::HostTime time = {};
  EXPECT_EQ(recording_->GetRecordStartTime(1, &time), S_OK);
  EXPECT_EQ(time.low, 3u);
  LONG sample = -1;
  EXPECT_EQ(recording_->TimeToSample(ZEF::kRecordRelative, &time, &sample), S_OK);
  EXPECT_EQ(sample, 0);
  EXPECT_EQ(recording_->GetRecordStartTime(5, &time), E_INVALIDARG);
}

// A function over a reader of record 0, set up with the given interval.
template <class F>
void SetUpOver(F& function, IUnknown* source, double interval, LONG recordLength = -1) {
  // The length matters to a function whose source has no samples to tell where the record ends, as
  // with events; the others leave it at -1.
  function.SetRecordLength(recordLength);
  IUnknown* sources[] = {source};
  ASSERT_EQ(function.Setup(0, 1, sources, nullptr, interval, 0), S_OK);
  ASSERT_EQ(function.Start(0), S_OK);
}

TEST_F(Recording, SmoothSecIsACentredMeanThatKeepsGaps) {
  Use(Channels({{0, 3, 6, 0, 9, 3, kNaN, 3}}, 0.01));
  auto reader = Source(recording_, 0);
  auto* smooth = new ZefStandIn::Engine::SmoothSecFunction(0.02);  // 2 samples: a window of 3
  smooth->AddRef();
  SetUpOver(*smooth, reader.p, 0.01);
  EXPECT_EQ(smooth->Half(), 1);
  // Gaps are left out of the mean, and the window shrinks at the ends. Sample 0 is (0 + 3) / 2 =
  // 1.5, sample 3 is (6 + 0 + 9) / 3 = 5, sample 5 is (9 + 3) / 2 = 6 beside the gap, and the gap
  // itself stays NaN.
  const std::vector<float> want = {1.5f, 3, 3, 5, 4, 6, kNaN, 3};
  HRESULT result = S_OK;
  // The split falls inside a window: sample 3, first of the second batch, still needs sample 2
  // from the first.
  ExpectValues(Read(smooth, 3), {want.begin(), want.begin() + 3}, "first batch");
  ExpectValues(Read(smooth, 10, &result), {want.begin() + 3, want.end()}, "second batch");
  EXPECT_EQ(result, S_FALSE);
  LONG skipped = 0;
  // Back from the end at 8 to sample 2. The two reads that follow leave it at 4, where the clone
  // goes on.
  EXPECT_EQ(smooth->Skip(-6, &skipped), S_OK);
  ExpectValues(Read(smooth, 2), {3, 5}, "after a skip back");
  Held<ZEF::IEnumFloatEx> clone;
  ASSERT_EQ(smooth->Clone(&clone.p), S_OK);
  ExpectValues(Read(clone.p, 2), {4, 6}, "the clone");
  smooth->Start(1);
  ExpectValues(Read(smooth, 2), {3, 3}, "after a start");
  smooth->Release();
}

// 16-byte peak events at these samples with these values.
ZefStandIn::EventSource* NewEvents(const std::vector<std::pair<LONG, double>>& events) {
  // The caller gets the source with one reference and must release it.
  std::vector<BYTE> bytes;
  for (const auto& e : events) {
    PeakRecord record = {e.first, 0.0f, e.second};
    const BYTE* raw = reinterpret_cast<const BYTE*>(&record);
    bytes.insert(bytes.end(), raw, raw + sizeof record);
  }
  auto* source = new ZefStandIn::EventSource(16, bytes);
  source->AddRef();
  return source;
}

TEST(EventInterp, HoldsTheLatestEventAndIsNaNBeforeTheFirstAndAfterANaNEvent) {
  ZefStandIn::EventSource* events = NewEvents({{2, 5.0}, {4, 7.0}, {6, NAN}, {8, 1.0}});
  auto* interp = new ZefStandIn::Engine::EventInterpFunction;
  interp->AddRef();
  // The last event is at 8, so the end of the output at 10 can come only from the record length
  // given here.
  SetUpOver(*interp, static_cast<ZEF::IEnumEventEx*>(events), 0.001, 10);
  const std::vector<float> want = {kNaN, kNaN, 5, 5, 7, 7, kNaN, kNaN, 1, 1};
  HRESULT result = S_OK;
  ExpectValues(Read(interp, 3), {want.begin(), want.begin() + 3}, "first batch");
  ExpectValues(Read(interp, 20, &result), {want.begin() + 3, want.end()}, "to the record's end");
  EXPECT_EQ(result, S_FALSE);
  LONG skipped = 0;
  // From 10 back to 5, which has no event of its own: the value 7 must be found again from the
  // event at 4.
  EXPECT_EQ(interp->Skip(-5, &skipped), S_OK);
  ExpectValues(Read(interp, 3), {7, kNaN, kNaN}, "after a skip back");
  // Sample 3 lies between the events at 2 and 4, so the start has to look back to the one at 2 for
  // its value.
  EXPECT_EQ(interp->Start(3), S_OK);
  ExpectValues(Read(interp, 2), {5, 7}, "after a start inside a step");
  EXPECT_EQ(interp->Skip(4, &skipped), S_OK);
  ExpectValues(Read(interp, 1), {1}, "after a skip ahead");
  interp->Release();
  events->Release();
}

// A pressure-like test signal: a fast rise, a slow fall, noise; about 1.3 cycles per second.
std::vector<float> Pulses(size_t count, double rate) {
  std::vector<float> samples(count);
  // A fixed seed and wrapping 32-bit arithmetic give the same noise on every run. No sample
  // depends on `count`, so a shorter signal is exactly the beginning of a longer one; the
  // live-record test relies on that.
  uint32_t noise = 12345;
  for (size_t i = 0; i < count; ++i) {
    double t = i / rate;
    double phase = std::fmod(t * 1.3, 1.0);
    // A quarter sine rises to 1 at phase 0.15, where the exponential fall starts at 1, so the two
    // join without a jump. The noise adds less than about 1 either way to a pulse of 40.
    double wave = phase < 0.15 ? std::sin(phase / 0.15 * 1.5707963) : std::exp(-(phase - 0.15) * 4);
    noise = noise * 1664525u + 1013904223u;
    samples[i] = static_cast<float>(80 + 40 * wave + ((noise >> 8) % 1000) / 500.0 - 1.0);
  }
  return samples;
}

// Compares every way of moving through the events with reference_, the list from one plain scan of
// the whole record.
class PeakCyc : public Recording {
 protected:
  void SetUp() override {
    Use(Channels({Pulses(60000, 1000)}));
    auto reader = Source(recording_, 0);
    reader_ = reader.p;
    // The local holder releases its reference when SetUp returns; this one keeps the reader alive
    // until TearDown.
    reader_->AddRef();
    peaks_ = New();
    reference_ = All(peaks_);
    // Later tests index into this list, so a nearly empty one must stop the test here.
    ASSERT_GT(reference_.size(), 70u);
    peaks_->Start(0);
  }
  void TearDown() override {
    peaks_->Release();
    reader_->Release();
    Recording::TearDown();
  }
  // Each call makes an independent function over the shared reader, with one reference that the
  // caller must release.
  ZefStandIn::Engine::PeakCycFunction* New() {
    auto* peaks = new ZefStandIn::Engine::PeakCycFunction(20, 0.25);
    peaks->AddRef();
    IUnknown* sources[] = {reader_};
    EXPECT_EQ(peaks->Setup(0, 1, sources, nullptr, 0.001, 0), S_OK);
    EXPECT_EQ(peaks->Start(0), S_OK);
    return peaks;
  }
  // Every event from where it stands, n at a time; each position reported lies at or before
  // the events still to come.
  static std::vector<LONG> All(ZEF::IEnumEventEx* events, ULONG n = 4, LONG limitStep = 0) {
    std::vector<LONG> samples;
    std::vector<PeakRecord> batch(n);
    // A limitStep of 0 means no limit; otherwise the limit starts at one step and grows.
    LONG reported = 0, limit = limitStep ? limitStep : 0x7FFFFFFF;
    for (int guard = 0; guard < 1000000; ++guard) {
      ULONG count = 0;
      LONG position = -1;
      // The buffer size goes in as bytes, while the count comes back in events.
      HRESULT result = events->Next(n * 16, limit, batch.data(), &count, &position);
      for (ULONG i = 0; i < count; ++i) {
        EXPECT_GE(batch[i].sample, reported);
        EXPECT_LT(batch[i].sample, limit);
        samples.push_back(batch[i].sample);
      }
      EXPECT_LE(position, limit);
      reported = position;
      if (result != S_OK) break;
      // The limit moves only after an empty batch, so all events below it are drained first, even
      // when more were waiting than one batch holds.
      if (limitStep && count == 0) limit += limitStep;
    }
    return samples;
  }
  // The expected answer for a start at `position`: the events of the full scan at or after it.
  std::vector<LONG> From(LONG position) const {
    std::vector<LONG> tail;
    for (LONG s : reference_)
      if (s >= position) tail.push_back(s);
    return tail;
  }
  ZEF::IEnumFloatEx* reader_ = nullptr;
  ZefStandIn::Engine::PeakCycFunction* peaks_ = nullptr;
  std::vector<LONG> reference_;
};

TEST_F(PeakCyc, GivesOneEventPerCycleAtItsMaximum) {
  // 1.3 cycles per second over 60 s; each peak at the end of the rise, 0.15 / 1.3 s in.
  EXPECT_NEAR(static_cast<double>(reference_.size()), 78, 1);
  // 1000 / 1.3 is about 769 samples per cycle; the noise can shift the highest sample a little,
  // hence the tolerance.
  for (size_t i = 1; i < reference_.size(); ++i) EXPECT_NEAR(reference_[i] - reference_[i - 1], 769, 20) << i;
}

TEST_F(PeakCyc, RestartsAndSeeksGiveTheEventsOfAScanFromTheRecordStart) {
  // Covers both ends, places within the record, its last sample 59999, and 70000, past the end,
  // where no events are expected.
  for (LONG position : {0, 1, 5000, 31234, 59999, 70000}) {
    peaks_->Start(position);
    EXPECT_EQ(All(peaks_), From(position)) << "start " << position;
  }
  // Batches of one event, and limits that grow in small steps.
  peaks_->Start(0);
  EXPECT_EQ(All(peaks_, 1), reference_);
  peaks_->Start(0);
  EXPECT_EQ(All(peaks_, 3, 997), reference_);
  // Forward seeks within a range; backward seeks to the one before.
  EXPECT_EQ(peaks_->Seek(0, 20000, 0, 0x7FFFFFFF), S_OK);
  EXPECT_EQ(All(peaks_), From(20000));
  // The range end is exclusive: it is set on the very event the seek would find.
  EXPECT_EQ(peaks_->Seek(0, 20000, 0, From(20000)[0]), S_FALSE);  // none before the range end
  // A first argument of 1 seeks backward, to the last event before 20000. Reading on from there
  // gives that event and then those from 20000.
  EXPECT_EQ(peaks_->Seek(1, 20000, 0, 0x7FFFFFFF), S_OK);
  std::vector<LONG> back = All(peaks_);
  ASSERT_FALSE(back.empty());
  EXPECT_LT(back[0], 20000);
  EXPECT_EQ(std::vector<LONG>(back.begin() + 1, back.end()), From(20000));
  EXPECT_EQ(peaks_->Seek(1, reference_[0], 0, 0x7FFFFFFF), S_FALSE);
  // Skips back and forth by events.
  peaks_->Start(0);
  LONG skipped = 0;
  // Ten forward and three back leave it at event 7, counted from 0.
  EXPECT_EQ(peaks_->Skip(10, &skipped), S_OK);
  EXPECT_EQ(peaks_->Skip(-3, &skipped), S_OK);
  EXPECT_EQ(skipped, -3);
  ULONG index = 0;
  peaks_->GetIndex(&index);
  EXPECT_EQ(index, 7u);
  EXPECT_EQ(All(peaks_), std::vector<LONG>(reference_.begin() + 7, reference_.end()));
  // The scan above ran to the end, so the skip back stops at the first event and reports the whole
  // event count.
  EXPECT_EQ(peaks_->Skip(-1000, &skipped), S_FALSE);
  EXPECT_EQ(skipped, -static_cast<LONG>(reference_.size()));
  // A clone goes on from the same place on its own; a new function over the record finds
  // the same events.
  peaks_->Start(30000);
  Held<ZEF::IEnumEventEx> clone;
  ASSERT_EQ(peaks_->Clone(&clone.p), S_OK);
  // The clone is read to its end first; the original must still give the same events afterwards.
  EXPECT_EQ(All(clone.p), From(30000));
  EXPECT_EQ(All(peaks_), From(30000));
  // This one has not yet given any events, unlike peaks_, which has been over the whole record, so
  // the start at 12345 cannot rest on an earlier scan.
  ZefStandIn::Engine::PeakCycFunction* fresh = New();
  fresh->Start(12345);
  EXPECT_EQ(All(fresh), From(12345));
  fresh->Release();
}

TEST_F(PeakCyc, WaitsWhileTheRecordIsSampledAndEndsOnlyWhenItCloses) {
  // The first 20000 samples of the fixture's signal, so the events can be checked against
  // reference_.
  std::vector<float> samples = Pulses(20000, 1000);
  recording_->BeginSampling(0.001);
  auto live = Source(recording_, 1);
  auto* peaks = new ZefStandIn::Engine::PeakCycFunction(20, 0.25);
  peaks->AddRef();
  IUnknown* sources[] = {live.p};
  ASSERT_EQ(peaks->Setup(1, 1, sources, nullptr, 0.001, 0), S_OK);
  std::vector<LONG> seen;
  std::vector<PeakRecord> batch(8);
  for (size_t at = 0; at < samples.size(); at += 1500) {
    // The last batch is cut to the 500 samples that remain of 20000.
    recording_->AppendSamples({{samples.begin() + at, samples.begin() + std::min(at + 1500, samples.size())}});
    ULONG count = 0;
    LONG position = 0;
    // S_OK each time, though all samples so far are used up: the record is still open. A batch of
    // 1500 samples holds about two cycles, well under the room for eight events.
    EXPECT_EQ(peaks->Next(8 * 16, 0x7FFFFFFF, batch.data(), &count, &position), S_OK);
    for (ULONG i = 0; i < count; ++i) seen.push_back(batch[i].sample);
    // The reported position may not run ahead of the samples appended so far.
    EXPECT_LE(position, static_cast<LONG>(at + 1500));
  }
  recording_->EndSampling();
  HRESULT result = S_OK;
  // With the record closed, the remaining events come out until S_FALSE; the guard keeps a
  // function that never ends from hanging the test.
  for (int guard = 0; guard < 10 && result == S_OK; ++guard) {
    ULONG count = 0;
    LONG position = 0;
    result = peaks->Next(8 * 16, 0x7FFFFFFF, batch.data(), &count, &position);
    for (ULONG i = 0; i < count; ++i) seen.push_back(batch[i].sample);
  }
  EXPECT_EQ(result, S_FALSE);
  std::vector<LONG> offline;
  // Peaks in the last 300 samples are left out, since the longer record has samples after them
  // that the live one lacks. The live run may therefore give more events, and only the common
  // beginning is compared.
  for (LONG s : reference_)
    if (s < 20000 - 300) offline.push_back(s);
  ASSERT_GE(seen.size(), offline.size());
  EXPECT_EQ(std::vector<LONG>(seen.begin(), seen.begin() + offline.size()), offline);
  peaks->Release();
}

}  // namespace
