// The recording as its own channel container and channel information: channel count, titles
// and calculations, as the module's channel lists and channel calculations ask them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/Bitset.h"
#include "platform/zef/CallLog.h"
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

}  // namespace
