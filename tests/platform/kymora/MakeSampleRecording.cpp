// Writes the sample recording into the folder given as the first argument and prints the
// header's path; a second argument makes it that many seconds long, named "vasora-long".
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "tests/platform/kymora/SampleRecording.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: vasora_make_sample FOLDER [SECONDS]\n");
    return 1;
  }
  try {
    const std::filesystem::path header = argc == 3 ? SampleRecording::Write(argv[1], "vasora-long", std::atof(argv[2]))
                                                   : SampleRecording::Write(argv[1]);
    std::printf("%s\n", header.string().c_str());
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 2;
  }
}
