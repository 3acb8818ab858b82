#include "platform/zef/HostApplication.h"

namespace ZefStandIn {

HRESULT STDMETHODCALLTYPE HostApplication::GetMainWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = mainWindow_;
  return mainWindow_ ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE HostApplication::ShowHelp(MVN::IMVNString* topic, MVN::IMVNString* helpFile) {
  log_.Add(L"application.help", TextOf(helpFile) + L" " + TextOf(topic));
  return S_OK;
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
