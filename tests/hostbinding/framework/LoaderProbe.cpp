// A program that uses the module's framework access the way a module in a host without a
// registered framework does; the loader tests run copies of it in child processes. Each
// line it writes is one observation.
//   LoaderProbe.exe load          the fallback loads Zef.dll from this program's folder
//   LoaderProbe.exe initialised   OLE is already initialised on the thread when it runs
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/MessageBox.h"
#include "foundation/XMVN.h"
#include "hostbinding/framework/FrameworkAccess.h"
#include "hostbinding/framework/FrameworkLoader.h"

namespace {

constexpr GUID kProbeGuid = {0x6a1d9b53, 0x3f0e, 0x4c4b, {0x9d, 0x8e, 0x41, 0x7a, 0x0c, 0x55, 0x21, 0x90}};

int PrintMessageBox(HWND, const wchar_t* text, const wchar_t* caption, UINT) {
  std::printf("messagebox %ls|%ls\n", caption, text);
  std::fflush(stdout);
  return IDOK;
}

bool LibraryLoaded() { return GetModuleHandleW(L"Zef.dll") != nullptr; }

// Whether COM is still initialised on this thread (a new initialisation answers S_FALSE).
bool OleStillInitialised() {
  HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (SUCCEEDED(result)) CoUninitialize();
  return result == S_FALSE;
}

void ReportExit() {
  std::printf("exit library %s ole %s\n", LibraryLoaded() ? "loaded" : "freed",
              OleStillInitialised() ? "initialised" : "uninitialised");
}

int Load() {
  std::atexit(ReportExit);  // runs after the framework access's own exit work
  std::printf("path %ls\n", ZEFFrameWorkLoader::LibraryPath().c_str());
  std::fflush(stdout);
  ZEF::IGuidIdMap* registry = GetGuidIdMap();
  std::printf("registry %s library %s\n", registry ? "found" : "none", LibraryLoaded() ? "loaded" : "absent");
  USHORT id = 0;
  if (registry) registry->GetClassId(&kProbeGuid, &id);
  std::printf("classid %u same %s\n", id, GetGuidIdMap() == registry ? "yes" : "no");
  return 0;
}

int AlreadyInitialised() {
  if (OleInitialize(nullptr) != S_OK) return 3;
  for (int attempt = 1; attempt <= 2; ++attempt) {
    try {
      GetGuidIdMap();
      std::printf("attempt %d no exception\n", attempt);
    } catch (const XMVN& error) {
      std::printf("attempt %d failed 0x%08lX\n", attempt, static_cast<unsigned long>(error.Code()));
    }
  }
  OleUninitialize();
  std::printf("balanced %s library %s\n", OleStillInitialised() ? "no" : "yes", LibraryLoaded() ? "loaded" : "absent");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  MVN::SetMessageBoxHandler(PrintMessageBox);
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "load") return Load();
  if (mode == "initialised") return AlreadyInitialised();
  return 2;
}
