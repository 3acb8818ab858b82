// libFuzzer target: WFDB signal decoding. The input is a header, a NUL byte and the bytes
// every signal file of the header reads; the record is built at both rates.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/zef/recording/WfdbRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ZefStandIn::Rec;
  const auto* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  if (!nul) return 0;
  const uint8_t* bytes = nul + 1;
  const size_t count = size - static_cast<size_t>(bytes - data);
  try {
    const WfdbHeader header = ParseWfdbHeader(std::string_view(reinterpret_cast<const char*>(data), nul - data), "fuzz.hea");
    WfdbDigital digital(header.signals.size());
    for (const WfdbFileGroup& group : WfdbFileGroups(header, "fuzz.hea")) {
      const int64_t frames = WfdbFramesIn(header, group, count, "fuzz.dat");
      DecodeWfdbGroup(header, group, bytes, count, frames, "fuzz.dat", digital);
    }
    for (FrameRate rate : {FrameRate::kFrame, FrameRate::kHighest}) {
      ReadOptions options;
      options.frameRate = rate;
      options.verifyChecksums = false;  // else almost every mutation stops at the checksum
      WfdbRecording(header, digital, options, "fuzz.hea");
      options.verifyChecksums = true;
      WfdbRecording(header, digital, options, "fuzz.hea");
    }
  } catch (const RecordingFileError&) {
  }
  return 0;
}
