// Cycle comments generated through the host's engine: the settings preview's comment formula
// evaluated record by record where the document's comment coordinator asks for comments, as
// the host regenerates a comment channel. The comments land in the recording's own comment
// store, once per detected peak, and follow the data when samples are edited and records are
// inserted or removed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/functions/CommentCoordinator.h"
#include "tests/analysis/functions/EngineRun.h"
#include "tests/support/HostFixture.h"
#include "tests/support/SyntheticPressure.h"

namespace {

using Vasora::Comments::VSCoordinator;
using ZefStandIn::HostRecording;

constexpr double kRate = 1000.0;     // Hz
constexpr double kSeconds = 10.0;    // per record
constexpr LONG kPressure = 0;        // Ch1, the comments' output channel
constexpr LONG kComputed = 1;        // Ch2, the computed channel that generates them
constexpr COLORREF kGreen = 0x00FF00;
// The preview's text (computed channel 2, comments for channel 1), as the settings dialog
// writes it.
const std::wstring kCommentFormula = L"EventInterp(VSCom(peakcyc( Ch1 , 20), 2, 1 ),1)";
const std::wstring kPeakFormula = L"peakcyc( Ch1 , 20)";

ZefStandIn::Rec::Record ArterialRecord(const Synthetic::ArterialShape& shape, std::uint64_t seed) {
  ZefStandIn::Rec::Record record;
  record.sampleInterval = 1 / kRate;
  Synthetic::ArterialWaveform artery(shape);
  record.samples.push_back(Synthetic::Sample(artery, kRate, 0.0, kSeconds, {0.3, seed}, {0.03, 0.03, seed}));
  record.samples.push_back(std::vector<float>(record.samples[0].size(), 0.0f));
  return record;
}

class EngineComments : public ::testing::Test {
 protected:
  void SetUp() override {
    HostFixture::Host();
    ZefStandIn::Rec::RecordingData data;
    data.channels = {{"ABP", "mmHg"}, {"Cycles", "mmHg"}};
    for (std::uint64_t r = 0; r < 3; ++r) data.records.push_back(ArterialRecord(Synthetic::HumanArtery(), r + 1));
    data.comments.push_back({-1, 1, 500, "Drug given"});  // a comment of the file
    recording_ = EngineRun::NewRecording(std::move(data));
  }
  void TearDown() override { EngineRun::Release(recording_); }

  LONG Length(LONG record) const {
    LONG length = 0;
    recording_->GetRecordLength(kPressure, record, &length);
    return length;
  }
  // Whether the generator asks for comments over the record's cycles: from its start to its
  // last detected peak (a pass records what it commented; it knows nothing past the last
  // comment).
  bool Needed(LONG record) {
    std::vector<LONG> peaks = Peaks(record);
    LONG end = peaks.empty() ? Length(record) : peaks.back() + 1;
    return recording_->NeedsComments(kComputed, kPressure, record, 0, end);
  }
  // The host computes the comment channel when it is set up: every record to its end.
  void Compute() {
    for (LONG r = 0; r < recording_->RecordCount(); ++r) Evaluate(r);
  }
  // The host regenerates the comment channel: every record whose comments the generator asks
  // for is evaluated to its end. The records evaluated.
  std::vector<LONG> Regenerate() {
    std::vector<LONG> evaluated;
    for (LONG r = 0; r < recording_->RecordCount(); ++r) {
      if (!Needed(r)) continue;
      Evaluate(r);
      evaluated.push_back(r);
    }
    return evaluated;
  }
  void Evaluate(LONG record) {
    EXPECT_EQ(EngineRun::Values(*recording_, kCommentFormula, record).size(), static_cast<size_t>(Length(record)));
  }
  // The peaks the host's detector finds in a record: where its comments belong.
  std::vector<LONG> Peaks(LONG record) { return EngineRun::PeakSamples(*recording_, kPeakFormula, record); }
  // The generated comments of a record, by position, in the recording's own store.
  std::vector<LONG> Generated(LONG record) const {
    std::vector<LONG> samples;
    for (const HostRecording::StoredComment& c : recording_->Comments())
      if (c.tag == VSCoordinator::CommentTag() && c.record == record) samples.push_back(c.sample);
    std::sort(samples.begin(), samples.end());
    return samples;
  }
  size_t FileComments() const {
    return std::count_if(recording_->Comments().begin(), recording_->Comments().end(),
                         [](const HostRecording::StoredComment& c) { return c.tag == 0; });
  }
  void ExpectEveryPeakCommentedOnce() {
    for (LONG r = 0; r < recording_->RecordCount(); ++r) EXPECT_EQ(Generated(r), Peaks(r)) << "record " << r;
  }

  HostRecording* recording_ = nullptr;
};

TEST_F(EngineComments, EveryPeakOfEveryRecordGetsOneCommentOnTheComputedChannel) {
  Compute();
  const Synthetic::ArterialWaveform artery(Synthetic::HumanArtery());
  for (LONG r = 0; r < 3; ++r) {
    std::vector<LONG> peaks = Peaks(r);
    SCOPED_TRACE(testing::Message() << "record " << r);
    // One peak per beat: 70 beats a minute over the record, all but a beat cut at its end.
    EXPECT_NEAR(static_cast<double>(peaks.size()), kSeconds / artery.Period(), 1.0);
    // The last peak of the record too: the detector hands it out with its final batch.
    EXPECT_EQ(Generated(r), peaks);
    EXPECT_FALSE(Needed(r));
  }
  for (const HostRecording::StoredComment& c : recording_->Comments()) {
    if (c.tag == 0) continue;
    EXPECT_EQ(c.channel, kComputed);
    EXPECT_EQ(c.color, kGreen);
    EXPECT_EQ(c.text, L"");
  }
  EXPECT_EQ(FileComments(), 1u);
  // Evaluated again, from the start or from the middle of a record: nothing is added.
  size_t total = recording_->Comments().size();
  for (LONG r = 0; r < 3; ++r) Evaluate(r);
  EXPECT_EQ(recording_->Comments().size(), total);
  EXPECT_TRUE(Regenerate().empty());
}

TEST_F(EngineComments, ADataEditRegeneratesTheCommentsOfTheEditedRecordOnly) {
  Compute();
  std::vector<LONG> before0 = Generated(0), before2 = Generated(2);
  // Two seconds of record 1 flattened: the beats there are gone.
  recording_->EditSamples(1, kPressure, 3000, std::vector<float>(2000, 85.0f));
  EXPECT_TRUE(Generated(1).empty());
  EXPECT_EQ(Generated(0), before0);
  EXPECT_EQ(Generated(2), before2);
  EXPECT_EQ(FileComments(), 1u);
  EXPECT_EQ(Regenerate(), (std::vector<LONG>{1}));
  std::vector<LONG> edited = Generated(1);
  EXPECT_EQ(edited, Peaks(1));
  EXPECT_TRUE(std::none_of(edited.begin(), edited.end(), [](LONG p) { return p >= 3100 && p < 4900; }));
  // An edit of the computed channel itself leaves the comments where they are.
  recording_->EditSamples(0, kComputed, 0, std::vector<float>(100, 1.0f));
  EXPECT_EQ(Generated(0), before0);
  EXPECT_TRUE(Regenerate().empty());
  ExpectEveryPeakCommentedOnce();
}

TEST_F(EngineComments, InsertedAndRemovedRecordsKeepEveryOtherRecordsComments) {
  Compute();
  std::vector<LONG> before[3] = {Generated(0), Generated(1), Generated(2)};
  // A faster heart inserted as record 1: only it is to be commented.
  Synthetic::ArterialShape fast = Synthetic::HumanArtery();
  fast.heartRate = 100;
  recording_->InsertRecord(1, ArterialRecord(fast, 9));
  EXPECT_TRUE(Generated(1).empty());
  EXPECT_EQ(Generated(2), before[1]);
  EXPECT_EQ(Generated(3), before[2]);
  EXPECT_EQ(Regenerate(), (std::vector<LONG>{1}));
  ExpectEveryPeakCommentedOnce();
  EXPECT_GT(Generated(1).size(), before[1].size());
  // The first record removed: its comments go with it, the others move down a record.
  std::vector<LONG> inserted = Generated(1);
  recording_->RemoveRecord(0);
  EXPECT_EQ(Generated(0), inserted);
  EXPECT_EQ(Generated(1), before[1]);
  EXPECT_EQ(Generated(2), before[2]);
  EXPECT_TRUE(Regenerate().empty());
  // The file's comment moved with its record.
  ASSERT_EQ(FileComments(), 1u);
  EXPECT_EQ(std::find_if(recording_->Comments().begin(), recording_->Comments().end(),
                         [](const HostRecording::StoredComment& c) { return c.tag == 0; })
                ->record,
            1);
  // Evaluating every record again adds nothing anywhere.
  size_t total = recording_->Comments().size();
  for (LONG r = 0; r < recording_->RecordCount(); ++r) Evaluate(r);
  EXPECT_EQ(recording_->Comments().size(), total);
}

TEST_F(EngineComments, GivingUpTheOutputChannelRemovesEveryGeneratedComment) {
  Compute();
  ASSERT_GT(recording_->Comments().size(), 3u);
  recording_->ReleaseOutputChannel(kPressure);
  EXPECT_EQ(recording_->Comments().size(), FileComments());
  EXPECT_EQ(FileComments(), 1u);
  // The generator is off: no record asks for comments any more.
  EXPECT_TRUE(Regenerate().empty());
}

}  // namespace
