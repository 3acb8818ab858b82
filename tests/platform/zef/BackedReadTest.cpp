// WFDB records whose signals are large enough for the reader to back their samples' pages on
// threads ahead of the decode (32 MiB of samples and more): one signal, decoded in runs, and
// two signals interleaved, each with a backing of its own; every sample reads as written.
// Run natively under ThreadSanitizer too, where the first race between the backing's threads
// and the decode fails the test.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/zef/recording/RecordingReader.h"
#include "tests/platform/zef/TestRecordings.h"
#include "tests/support/WfdbWriter.h"

namespace ZefStandIn::Rec {
namespace {

// Samples of a signal: 34 MB as floats, beyond the 32 MiB from which the backing has threads.
constexpr size_t kSamples = 8500000;
constexpr double kRate = 1000;  // Hz

// Whole values spread over the 16-bit range, a different sequence for each signal.
std::vector<float> Values(size_t signal) {
  std::vector<float> values(kSamples);
  for (size_t i = 0; i < kSamples; ++i)
    values[i] = static_cast<float>(static_cast<long>((i * 7919 + signal * 104729) % 65001) - 32500);
  return values;
}

TEST(WfdbReader, SignalsOfThirtyTwoMebibytesAndMoreReadWholeBehindTheirBackedPages) {
  TestRecordings::Scratch scratch("backed-read");
  for (size_t signals : {size_t{1}, size_t{2}}) {
    SCOPED_TRACE(std::to_string(signals) + " signal(s)");
    std::vector<Synthetic::WfdbChannel> channels;
    for (size_t s = 0; s < signals; ++s) channels.push_back({"S" + std::to_string(s + 1), Values(s)});
    const auto header = Synthetic::WriteWfdb(scratch.Path(), "large" + std::to_string(signals), kRate, 1.0, channels,
                                             "signals large enough for the backing's threads");
    const RecordingData data = ReadRecordingFile(header);
    ASSERT_EQ(data.records.size(), 1u);
    const Record& record = data.records[0];
    ASSERT_EQ(record.samples.size(), signals);
    for (size_t s = 0; s < signals; ++s) {
      ASSERT_EQ(record.samples[s].size(), kSamples) << "signal " << s + 1;
      size_t wrong = 0;
      for (size_t i = 0; i < kSamples; ++i)
        if (record.samples[s][i] != channels[s].samples[i] && wrong++ < 3)
          ADD_FAILURE() << "signal " << s + 1 << ", sample " << i << ": " << record.samples[s][i] << ", not "
                        << channels[s].samples[i];
      EXPECT_EQ(wrong, 0u) << "signal " << s + 1;
    }
  }
}

}  // namespace
}  // namespace ZefStandIn::Rec
