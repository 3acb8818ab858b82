// libFuzzer target: the WFDB header parse and the grouping of its signals by file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/zef/recording/WfdbRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ZefStandIn::Rec;
  try {
    const WfdbHeader header = ParseWfdbHeader(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.hea");
    for (const WfdbFileGroup& group : WfdbFileGroups(header, "fuzz.hea")) WfdbFramesIn(header, group, size, "fuzz.dat");
  } catch (const RecordingFileError&) {
  }
  return 0;
}
