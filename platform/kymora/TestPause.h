#pragma once
// The pause a test holds a batch run in, at a moment a test hook names (StagingFolder.h,
// DesktopProcess.h): the run says on standard error where it paused, then waits while the file
// KYMORA_BATCH_PAUSE_WHILE names is there. Kernel calls and the C library's standard error
// only: the batch's launcher pauses so too.
#include <functional>
#include <string>

namespace Kymora {

// The file a pause waits while; empty when none is named (a run then never pauses).
std::wstring PauseFile();

// Says "Kymora analyze: paused WHERE" on standard error, then waits while `file` is there and
// `goOn` says so, two minutes at most.
void PauseWhile(const std::wstring& file, const std::string& where, const std::function<bool()>& goOn = [] { return true; });

}  // namespace Kymora
