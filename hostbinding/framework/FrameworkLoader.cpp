#include "hostbinding/framework/FrameworkLoader.h"

#include <cstdlib>

#include "foundation/MessageBox.h"
#include "hostbinding/framework/FrameworkAccess.h"

namespace {

constexpr wchar_t kLibraryName[] = L"Zef.dll";
constexpr size_t kMaxMessageLength = 511;  // characters of the load-failure text

// Two once-flags of one word: a bit is set before its step runs and cleared when the step
// fails, so that a later getter tries that step again.
constexpr unsigned kOleStarted = 1;
constexpr unsigned kFrameworkLoaded = 2;
unsigned startFlags = 0;
ZEFFrameWorkLoader* loader = nullptr;

// Exit work runs from the C run time's exit list: for a DLL that is inside DllMain. When the
// whole process is ending, the framework library and COM may already be gone, so the exit
// steps are skipped; when only the module is unloaded they run.
bool ProcessIsEnding() {
  using Query = BOOLEAN(WINAPI*)();
  static Query query = reinterpret_cast<Query>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlDllShutdownInProgress")));
  return query && query();
}

void UninitializeOleAtExit() {
  if (!ProcessIsEnding()) OleUninitialize();
}

void DestroyLoaderAtExit() {
  if (!ProcessIsEnding()) delete loader;
  loader = nullptr;
}

}  // namespace

std::wstring ZEFFrameWorkLoader::LibraryPath() {
  wchar_t exe[MAX_PATH] = {};
  DWORD length = GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring path(exe, length);
  size_t folderEnd = path.find_last_of(L"\\/");
  path = (folderEnd == std::wstring::npos ? std::wstring() : path.substr(0, folderEnd + 1)) + kLibraryName;
  wchar_t canonical[MAX_PATH] = {};
  DWORD canonicalLength = GetFullPathNameW(path.c_str(), MAX_PATH, canonical, nullptr);
  if (canonicalLength > 0 && canonicalLength < MAX_PATH) path.assign(canonical, canonicalLength);
  return path;
}

ZEFFrameWorkLoader::ZEFFrameWorkLoader() {
  std::wstring path = LibraryPath();
  library_ = std::make_unique<LibraryHolder>(LoadLibraryW(path.c_str()));
  using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
  GetClassObject getClassObject = nullptr;
  if (library_->handle)
    getClassObject = reinterpret_cast<GetClassObject>(
        reinterpret_cast<void*>(GetProcAddress(library_->handle, "DllGetClassObject")));
  if (!getClassObject) {
    std::wstring text = (L"Kymo failed to load " + path).substr(0, kMaxMessageLength);
    MVN::ShowMessageBox(nullptr, text.c_str(), L"Kymo load failed", MB_OK);
    ExitProcess(static_cast<UINT>(-1));
  }
  IUnknown* classObject = nullptr;
  HRESULT result = getClassObject(ZEF::CLSID_ZEFFrameWork, IID_IUnknown, reinterpret_cast<void**>(&classObject));
  if (FAILED(result)) throw XHResult(result);
  result = CoRegisterClassObject(ZEF::CLSID_ZEFFrameWork, classObject, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                 &cookie_);
  classObject->Release();  // the registration holds its own reference
  if (FAILED(result)) {
    cookie_ = 0;
    throw XHResult(result);
  }
}

ZEFFrameWorkLoader::~ZEFFrameWorkLoader() {
  if (cookie_) CoRevokeClassObject(cookie_);
  library_.reset();
}

void StartZEFFrameWork() {
  IUnknown* probe = nullptr;
  if (SUCCEEDED(CoGetClassObject(ZEF::CLSID_ZEFFrameWork, kFrameworkClassContext, nullptr, IID_IUnknown,
                                 reinterpret_cast<void**>(&probe)))) {
    if (probe) probe->Release();
    return;
  }
  if (!(startFlags & kOleStarted)) {
    startFlags |= kOleStarted;
    HRESULT result = OleInitialize(nullptr);
    if (result != S_OK) {
      // S_FALSE (this thread had OLE already) raised the count too: give it back.
      if (SUCCEEDED(result)) OleUninitialize();
      startFlags &= ~kOleStarted;
      throw XMVN(result);
    }
    std::atexit(UninitializeOleAtExit);
  }
  if (!(startFlags & kFrameworkLoaded)) {
    startFlags |= kFrameworkLoaded;
    try {
      loader = new ZEFFrameWorkLoader;
    } catch (...) {
      startFlags &= ~kFrameworkLoaded;
      throw;
    }
    // Registered after OleUninitialize, so it runs before it.
    std::atexit(DestroyLoaderAtExit);
  }
}
