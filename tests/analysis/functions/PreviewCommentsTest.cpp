// The settings preview's cycle marks through the host's calculation channels: the comment
// formula set on a calculation channel with the preview message, evaluated by the host where
// the document's comment coordinator wants comments, its comments shown on the pressure
// channel; a new minimum height replaces them; giving the channels back leaves the recording
// with its own comments only.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "analysis/functions/CommentCoordinator.h"
#include "foundation/String.h"
#include "hostbinding/framework/ComPtr.h"
#include "platform/zef/Framework.h"
#include "platform/zef/HostString.h"
#include "tests/analysis/functions/EngineRun.h"
#include "tests/support/HostFixture.h"
#include "tests/support/SyntheticPressure.h"

namespace {

using MVN::COMPtr;
using Vasora::Comments::VSCoordinator;
using ZefStandIn::HostRecording;

constexpr double kRate = 1000.0;
constexpr double kSeconds = 10.0;
constexpr LONG kPressure = 0;

ZefStandIn::Rec::RecordingData Arterial() {
  ZefStandIn::Rec::RecordingData data;
  data.channels = {{"ABP", "mmHg"}};
  for (std::uint64_t r = 0; r < 2; ++r) {
    ZefStandIn::Rec::Record record;
    record.sampleInterval = 1 / kRate;
    Synthetic::ArterialWaveform artery(Synthetic::HumanArtery());
    record.samples.push_back(Synthetic::Sample(artery, kRate, 0.0, kSeconds, {0.3, r + 1}, {0.03, 0.03, r + 1}));
    data.records.push_back(std::move(record));
  }
  data.comments.push_back({-1, 1, 500, "Drug given"});
  return data;
}

class PreviewComments : public testing::Test {
 protected:
  PreviewComments()
      : framework(HostFixture::Host().framework()),
        recording(EngineRun::NewRecording(Arterial())),
        view(new ZefStandIn::HostView),
        document(new ZefStandIn::HostDocument(recording, view.get(), &framework)) {
    EngineRun::Values(*recording, L"Ch1", 0);  // registers the module's formula functions
    channels = COMPtr<ZEF::IHostCalculationChannels>::Query(static_cast<ZEF::IHostDataObject*>(recording));
  }
  ~PreviewComments() override {
    document = COMPtr<ZefStandIn::HostDocument>();
    EngineRun::Release(recording);
  }
  ZEF::TraceChannel NewChannel() {
    ZEF::TraceChannel id = {0, 0};
    EXPECT_EQ(channels->CreateCalculationChannel(0, VARIANT_FALSE, 0, nullptr, &id.index, &id.selector), S_OK);
    return id;
  }
  // SetChannelFormula as the module does it: a calculation of the preview service with the
  // formula, sent through the host document in the preview message.
  void Define(const ZEF::TraceChannel& channel, const std::wstring& formula) {
    COMPtr<ZEF::IPreviewCalculationService> service;
    ASSERT_EQ(framework.GetService(framework.FrameworkId(ZEF::GUID_HostPreviewServices, 1),
                                   IID_IPreviewCalculationService, service.OutVoid()),
              S_OK);
    COMPtr<ZEF::ICalcEnum> calculation;
    ASSERT_EQ(service->CreateCalculation(static_cast<ZEF::IHostDocument*>(document.get()), calculation.Out()), S_OK);
    COMPtr<ZefStandIn::HostString> text(new ZefStandIn::HostString(formula));
    ASSERT_EQ(calculation->Load(text.get(), nullptr), S_OK);
    MVN::String unit(L"mmHg");
    const ZEF::PreviewMessageData data = {calculation.get(), unit.Interface(), channel.index, channel.selector};
    ULONG words[1 + sizeof data / sizeof(ULONG)] = {sizeof data};
    std::memcpy(words + 1, &data, sizeof data);
    COMPtr<ZEF::IMessage> message;
    ASSERT_EQ(framework.CreateMessage(framework.FrameworkId(ZEF::GUID_HostPreviewServices, 0), 0, 0, 0, 0, words,
                                      message.Out()),
              S_OK);
    EXPECT_EQ(document->HandleMessage(message.get()), 1);
  }
  static std::wstring CommentFormula(double height, const ZEF::TraceChannel& comments) {
    return L"EventInterp(VSCom(peakcyc( Ch1 , " + std::to_wstring(static_cast<int>(height)) + L"), " +
           std::to_wstring(comments.index + 1) + L", 1 ),1)";
  }
  // The cycle marks shown on the pressure channel over a record, as a comment drawer asks.
  std::vector<LONG> Marks(LONG record) {
    LONG length = 0;
    recording->GetRecordLength(0, record, &length);
    std::vector<LONG> samples;
    for (const HostRecording::ShownComment& shown :
         recording->CommentsShownOn(kPressure, record, 0, length - 1, VSCoordinator::CommentTag())) {
      EXPECT_EQ(shown.channel, kPressure);
      samples.push_back(shown.comment.sample);
    }
    return samples;
  }
  std::vector<LONG> Peaks(LONG record) { return EngineRun::PeakSamples(*recording, L"peakcyc( Ch1 , 20)", record); }

  ZefStandIn::Framework& framework;
  HostRecording* recording;
  COMPtr<ZefStandIn::HostView> view;
  COMPtr<ZefStandIn::HostDocument> document;
  COMPtr<ZEF::IHostCalculationChannels> channels;
};

TEST_F(PreviewComments, TheCommentChannelsCyclesShowOnThePressureChannelUntilItIsGivenBack) {
  const std::vector<HostRecording::StoredComment> own = recording->Comments();
  const ZEF::TraceChannel source = NewChannel(), comments = NewChannel();
  Define(source, L"Ch1");
  Define(comments, CommentFormula(20, comments));
  for (LONG r = 0; r < 2; ++r) {
    SCOPED_TRACE(testing::Message() << "record " << r);
    const std::vector<LONG> peaks = Peaks(r);
    EXPECT_GT(peaks.size(), 5u);
    EXPECT_EQ(Marks(r), peaks);
    EXPECT_EQ(Marks(r), peaks);  // asked again: nothing added
  }
  // A minimum height above the pulse pressure: the marks go.
  Define(comments, CommentFormula(500, comments));
  EXPECT_TRUE(Marks(0).empty());
  // Back to the first height: the marks come again.
  Define(comments, CommentFormula(20, comments));
  EXPECT_EQ(Marks(1), Peaks(1));
  // Given back, the recording keeps its own comments only.
  EXPECT_EQ(channels->ReleaseCalculationChannel(comments.index, comments.selector), S_OK);
  EXPECT_EQ(channels->ReleaseCalculationChannel(source.index, source.selector), S_OK);
  ASSERT_EQ(recording->Comments().size(), own.size());
  for (size_t i = 0; i < own.size(); ++i) {
    EXPECT_EQ(recording->Comments()[i].sample, own[i].sample);
    EXPECT_EQ(recording->Comments()[i].record, own[i].record);
  }
  EXPECT_TRUE(Marks(0).empty());
}

}  // namespace
