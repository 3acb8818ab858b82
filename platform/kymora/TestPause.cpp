#include "platform/kymora/TestPause.h"

#include <windows.h>

#include <cstdio>

#include "platform/kymora/SystemPaths.h"

namespace Kymora {
namespace {

// How often a pause looks for its file, and for how long at most.
constexpr DWORD kPauseLookMs = 20;
constexpr DWORD kLongestPauseMs = 120000;

}  // namespace

std::wstring PauseFile() { return EnvironmentValue(L"KYMORA_BATCH_PAUSE_WHILE"); }

void PauseWhile(const std::wstring& file, const std::string& where, const std::function<bool()>& goOn) {
  std::fprintf(stderr, "Kymora analyze: paused %s\n", where.c_str());
  std::fflush(stderr);
  const DWORD start = ::GetTickCount();
  while (::GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES && goOn() &&
         ::GetTickCount() - start < kLongestPauseMs)
    ::Sleep(kPauseLookMs);
}

}  // namespace Kymora
