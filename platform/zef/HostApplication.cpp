#include "platform/zef/HostApplication.h"

#include "foundation/ComEntry.h"

namespace ZefStandIn {

HRESULT STDMETHODCALLTYPE HostOptionStore::QueryBoolOption(MVN::IMVNString* path, BYTE* answer) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!answer) return E_POINTER;
    if (TextOf(path) != L"mvn\\application\\visible") return S_FALSE;
    *answer = visible_ ? 1 : 0;
    return S_OK;
  });
}

HostApplication::HostApplication(CallLog& log)
    : log_(log), printService_(new HostPrintDocument), options_(new HostOptionStore) {
  options_->AddRef();
  printService_->AddRef();
}

HostApplication::~HostApplication() {
  options_->Release();
  printService_->Release();
}

HRESULT STDMETHODCALLTYPE HostApplication::GetPrintService(ZEF::IHostPrintDocument** out) {
  return GiveObject(printServiceAvailable_ ? printService_ : nullptr, out);
}

HRESULT STDMETHODCALLTYPE HostApplication::GetOptionStore(ZEF::IHostOptionStore** out) {
  if (!out) return E_POINTER;
  *out = options_;
  options_->AddRef();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostApplication::GetMainWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = mainWindow_;
  return mainWindow_ ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE HostApplication::ShowHelp(MVN::IMVNString* topic, MVN::IMVNString* helpFile) {
  return MVN::GuardedCall([&]() -> HRESULT {
    log_.Add(L"application.help", TextOf(helpFile) + L" " + TextOf(topic));
    // No help files are installed: the user is told which topic was asked for.
    if (interactive_) {
      std::wstring text = L"Help topic \"" + TextOf(topic) + L"\" in \"" + TextOf(helpFile) + L"\" is not installed.";
      ::MessageBoxW(mainWindow_, text.c_str(), L"Kymora Help", MB_OK | MB_ICONINFORMATION);
    }
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE HostApplication::GetLanguage(LANGID* language) {
  if (!language) return E_POINTER;
  *language = language_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostApplication::QueryPreReleaseNotice() {
  log_.Add(L"application.prerelease");
  return noticeWanted_ ? S_FALSE : S_OK;
}

}  // namespace ZefStandIn
