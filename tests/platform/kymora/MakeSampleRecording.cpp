// Writes the sample recording into the folder given as the only argument and prints the
// header's path.
#include <cstdio>
#include <exception>

#include "tests/platform/kymora/SampleRecording.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vasora_make_sample FOLDER\n");
    return 1;
  }
  try {
    std::printf("%s\n", SampleRecording::Write(argv[1]).string().c_str());
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 2;
  }
}
