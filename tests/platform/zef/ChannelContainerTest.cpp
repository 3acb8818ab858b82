// The recording as its own channel container and channel information: channel count, titles
// and calculations, as the module's channel lists and channel calculations ask them, and the
// display a channel calculation declares for its channel.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/Bitset.h"
#include "platform/zef/CallLog.h"
#include "platform/zef/Framework.h"
#include "platform/zef/HostPtr.h"
#include "platform/zef/HostRecording.h"

namespace {

using ZefStandIn::HostPtr;
using ZefStandIn::HostRecording;

ZefStandIn::Rec::RecordingData TwoChannels() {
  ZefStandIn::Rec::RecordingData data;
  data.channels = {{"Pressure", "mmHg"}, {"ECG", "mV"}};
  for (int r = 0; r < 2; ++r) data.records.push_back({0.001, 0.0, {std::vector<float>(50, 1), std::vector<float>(50, 2)}});
  return data;
}

std::wstring Title(ZEF::IHostChannelInfo* info, LONG channel, HRESULT* result = nullptr) {
  HostPtr<MVN::IMVNString> title;
  HRESULT answer = info->GetChannelTitle(0xC0000000, channel, 0xC0000000, title.Out());
  if (result) *result = answer;
  return title ? ZefStandIn::TextOf(title.get()) : L"(none)";
}

TEST(ChannelContainer, TheChannelDataGiveTheRecordingAsContainerWithItsChannelsCountTitlesAndUnits) {
  auto* recording = new HostRecording(TwoChannels());
  recording->AddRef();
  HostPtr<IUnknown> object;
  ASSERT_EQ(static_cast<ZEF::IHostChannelData*>(recording)->GetChannelContainer(object.Out()), S_OK);
  auto container = HostPtr<ZEF::IHostChannelContainer>::Query(object.get());
  ASSERT_TRUE(container);
  LONG count = 0;
  EXPECT_EQ(container->GetChannelCount(0xC0000000, &count), S_OK);
  EXPECT_EQ(count, 2);

  auto info = HostPtr<ZEF::IHostChannelInfo>::Query(object.get());
  ASSERT_TRUE(info);
  EXPECT_EQ(Title(info.get(), 0), L"Pressure");
  EXPECT_EQ(Title(info.get(), 1), L"ECG");
  for (LONG missing : {2, -1, 0x7FFFFFFF}) {
    HRESULT result = S_OK;
    EXPECT_EQ(Title(info.get(), missing, &result), L"(none)") << missing;
    EXPECT_EQ(result, S_FALSE) << missing;
  }

  // A recorded channel has no calculation; nothing depends on it.
  HostPtr<IUnknown> calculation;
  EXPECT_EQ(container->GetCalculation(0xC0000000, 0, calculation.Out()), S_FALSE);
  EXPECT_FALSE(calculation);
  MVN::Bitset first, second;
  auto dependencies = HostPtr<ZEF::IChannelDependencies>::Query(object.get());
  ASSERT_TRUE(dependencies);
  EXPECT_EQ(dependencies->GetDependents(0, 0, 0xC0000000, VARIANT_TRUE, first.Interface(), second.Interface()), S_OK);
  EXPECT_FALSE(first.AnySet());

  // A channel added later counts, with its name and unit; its samples are missing.
  EXPECT_EQ(recording->AddChannel(L"Heart rate", L"BPM"), 2);
  container->GetChannelCount(0, &count);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(Title(info.get(), 2), L"Heart rate");
  BSTR unit = nullptr;
  EXPECT_EQ(recording->GetUnitText(0xC0002000, 1, 2, &unit), S_OK);
  EXPECT_STREQ(unit, L"BPM");
  SysFreeString(unit);
  ASSERT_NE(recording->Samples(1, 2), nullptr);
  EXPECT_EQ(recording->Samples(1, 2)->size(), 50u);
  EXPECT_TRUE(std::isnan(recording->Samples(1, 2)->front()));
  EXPECT_EQ(recording->Samples(1, 1)->front(), 2.0f);

  container = HostPtr<ZEF::IHostChannelContainer>();
  info = HostPtr<ZEF::IHostChannelInfo>();
  dependencies = HostPtr<ZEF::IChannelDependencies>();
  object = HostPtr<IUnknown>();
  EXPECT_EQ(static_cast<ZEF::IHostDataObject*>(recording)->Release(), 0u);
}

// The message a channel calculation sends its data interface when its settings were accepted:
// the channel's display from top to bottom, in its output's steps.
HostPtr<ZEF::IMessage> ChannelDisplay(ZefStandIn::Framework& framework, LONG channel, double top, double bottom) {
  ULONG data[7] = {6 * sizeof(ULONG), 817, static_cast<ULONG>(channel)};
  const double range[2] = {top, bottom};
  std::memcpy(data + 3, range, sizeof range);
  HostPtr<ZEF::IMessage> message;
  EXPECT_EQ(framework.CreateMessage(ZEF::kMessageChannelDisplay, 0, 0, 0, 0, data, message.Out()), S_OK);
  return message;
}

TEST(ChannelContainer, AChannelsDeclaredDisplayBecomesItsRangeThroughItsOutputsScaleWhenItIsARange) {
  // An output range from `from` to `to` as a channel calculation scales it: -32000 steps at
  // from, +32000 at to; a range that is empty or unbounded spans the largest float.
  struct Scaling {
    double scale, offset;
  };
  const auto scaling = [](double from, double to) {
    const double range = to != from ? to - from : FLT_MAX;
    return Scaling{range / 64000, 32000 + 64000 * from / range};
  };
  struct Case {
    const char* name;
    double stepTop, stepBottom;
    Scaling output;
    bool shown;
    double top, bottom;
  };
  const Case cases[] = {
      {"0 to 200", 32000, -32000, scaling(0, 200), true, 200, 0},
      {"from above to: 200 to 0", 32000, -32000, scaling(200, 0), true, 0, 200},
      {"an empty range: 50 to 50", 32000, -32000, scaling(50, 50), false, 0, 0},
      {"steps alike", 100, 100, scaling(0, 200), false, 0, 0},
  };
  HostPtr<ZefStandIn::Framework> framework(new ZefStandIn::Framework);
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    HostPtr<HostRecording> recording(new HostRecording(TwoChannels()));
    // Nothing declared: the description sets no range.
    recording->ShowDeclaredDisplay(1, row.output.scale, row.output.offset);
    double top = 0, bottom = 0;
    EXPECT_EQ(recording->GetDisplayRange(1, 0, &top, &bottom), S_FALSE);
    EXPECT_EQ(recording->HandleMessage(ChannelDisplay(*framework.get(), 1, row.stepTop, row.stepBottom).get()), 1);
    // Another channel's description leaves it waiting.
    recording->ShowDeclaredDisplay(0, row.output.scale, row.output.offset);
    EXPECT_EQ(recording->GetDisplayRange(0, 0, &top, &bottom), S_FALSE);
    recording->ShowDeclaredDisplay(1, row.output.scale, row.output.offset);
    EXPECT_EQ(recording->GetDisplayRange(1, 0, &top, &bottom), row.shown ? S_OK : S_FALSE);
    if (row.shown) {
      EXPECT_NEAR(top, row.top, 1e-9);
      EXPECT_NEAR(bottom, row.bottom, 1e-9);
    }
    // Shown once: a later description (the channel computed again) keeps the range as it is.
    recording->SetDisplayRange(1, 7, 3);
    recording->ShowDeclaredDisplay(1, row.output.scale, row.output.offset);
    EXPECT_EQ(recording->GetDisplayRange(1, 0, &top, &bottom), S_OK);
    EXPECT_EQ(top, 7);
    EXPECT_EQ(bottom, 3);
  }

  // The declaration of a channel that is removed before it was described goes with it.
  HostPtr<HostRecording> recording(new HostRecording(TwoChannels()));
  const LONG added = recording->AddChannel(L"Added", L"mmHg");
  EXPECT_EQ(recording->HandleMessage(ChannelDisplay(*framework.get(), added, 32000, -32000).get()), 1);
  ASSERT_TRUE(recording->RemoveLastChannel(added));
  ASSERT_EQ(recording->AddChannel(L"Again", L"mmHg"), added);
  const Scaling output = scaling(0, 200);
  recording->ShowDeclaredDisplay(added, output.scale, output.offset);
  double top = 0, bottom = 0;
  EXPECT_EQ(recording->GetDisplayRange(added, 0, &top, &bottom), S_FALSE);
}

// An added channel has a converter, as a recorded one has, over which the module's settings
// take its full range: the one a text column gets over its values (no offset, 32000 steps
// either side of zero that hold twice its largest magnitude), worked out again as its values
// change whichever way, or the output's of its calculation where that spans a range.
TEST(ChannelContainer, AnAddedChannelsConverterCoversItsValuesAsTheyChangeOrIsItsCalculationsOutput) {
  HostPtr<HostRecording> recording(new HostRecording(TwoChannels()));
  const LONG added = recording->AddChannel(L"SmoothSec(Ch1, 0.02)", L"mmHg");
  const auto store = [&](LONG record, std::vector<float> values) {
    recording->StoreCalculatedValues(added, record, 0, static_cast<ULONG>(values.size()), values.data());
  };
  const auto appendWhileSampling = [&](float value) {
    recording->BeginSampling(0.001, recording->EndTime());
    recording->AppendSamples({std::vector<float>(10, 1), std::vector<float>(10, 2), std::vector<float>(10, value)});
    recording->EndSampling();
  };
  // From 0 to 200 in the steps of a calculation's output: -32000 at 0, +32000 at 200; an
  // empty range it declares spans the largest float.
  const double outputScale = 200.0 / 64000, outputOffset = 32000;
  const double emptyScale = FLT_MAX / 64000, emptyOffset = 32000 + 64000 * 50 / FLT_MAX;
  struct Step {
    const char* name;
    std::function<void()> change;
    double scale, offset;
  };
  const Step steps[] = {
      {"added: no values, as a channel of 1", [] {}, 1e-4, 0},
      {"a pressure from -45 to 285 mmHg in the first record", [&] { store(0, {-45, 120, 285}); }, 0.02, 0},
      {"a larger value in the second record", [&] { store(1, {-400}); }, 0.05, 0},
      {"edited smaller in both", [&] {
         recording->EditSamples(0, added, 0, std::vector<float>(50, 3));
         recording->EditSamples(1, added, 0, std::vector<float>(50, 3));
       }, 2e-4, 0},
      {"sampled on beyond them", [&] { appendWhileSampling(2000); }, 0.2, 0},
      {"cleared", [&] { for (LONG r = 0; r < recording->RecordCount(); ++r) recording->ClearChannel(r, added); },
       1e-4, 0},
      {"its calculation's output", [&] { recording->TakeOutputConverter(added, outputScale, outputOffset); },
       outputScale, outputOffset},
      {"an output of an empty range: its values again", [&] {
         store(0, {80});
         recording->TakeOutputConverter(added, emptyScale, emptyOffset);
       }, 0.005, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    double scale = 0, offset = -1;
    EXPECT_EQ(recording->GetSampleScaling(0, 0, added, &scale, &offset), S_OK);
    EXPECT_EQ(scale, step.scale);
    EXPECT_EQ(offset, step.offset);
    EXPECT_TRUE(recording->HasAddedConverter(added));
  }
  // A recorded channel keeps the converter its data states: none here.
  double scale = 0, offset = 0;
  EXPECT_EQ(recording->GetSampleScaling(0, 0, 0, &scale, &offset), S_FALSE);
  EXPECT_FALSE(recording->HasAddedConverter(0));
  // Removed and added again: a new channel's converter, over its own values.
  ASSERT_TRUE(recording->RemoveLastChannel(added));
  ASSERT_EQ(recording->AddChannel(L"Again", L"mmHg"), added);
  EXPECT_EQ(recording->GetSampleScaling(0, 0, added, &scale, &offset), S_OK);
  EXPECT_EQ(scale, 1e-4);
  EXPECT_EQ(offset, 0);
}

}  // namespace
