#pragma once
// The recordings folder (VASORA_DATA_DIR) for the tests of plain C++ parts that run both
// natively and under Wine, and a scratch folder for files a test writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>

#ifdef _WIN32
#include "tests/support/TestSupport.h"
#endif

namespace TestRecordings {

// Empty when the folder is absent.
inline std::filesystem::path Folder() {
#ifdef _WIN32
  return std::filesystem::path(TestSupport::RecordingsFolder());
#else
  const char* folder = std::getenv("VASORA_DATA_DIR");
  std::error_code error;
  if (!folder || !std::filesystem::is_directory(folder, error)) return {};
  return folder;
#endif
}

// A fresh folder for files the test writes, removed with it.
class Scratch {
 public:
  explicit Scratch(const std::string& name) {
    std::random_device random;  // distinct folders for test programs running at the same time
    folder_ = std::filesystem::temp_directory_path() / ("vasora-" + name + "-" + std::to_string(random()) + "-" + std::to_string(random()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  ~Scratch() {
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  std::filesystem::path Write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path file = folder_ / name;
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
  }
  const std::filesystem::path& Path() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

inline std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace TestRecordings

#define SKIP_WITHOUT_RECORDING_DATA()                                                        \
  do {                                                                                        \
    if (::TestRecordings::Folder().empty())                                                   \
      GTEST_SKIP() << "recordings folder (VASORA_DATA_DIR, ../shared/data) is absent; skipped"; \
  } while (0)
