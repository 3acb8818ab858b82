// libFuzzer target: the delimited-text parse, with and without a given sample interval.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/zef/recording/DelimitedText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ZefStandIn::Rec;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (double interval : {0.0, 0.001}) {
    ReadOptions options;
    options.sampleInterval = interval;
    try {
      ParseDelimitedText(text, options, "fuzz.csv");
    } catch (const RecordingFileError&) {
    }
  }
  return 0;
}
