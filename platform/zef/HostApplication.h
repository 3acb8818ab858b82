#pragma once
// The host application object: main window, language, help and the pre-release query.
// Its answers are the host program's settings; every query is loader-lock safe.
#include <string>

#include "platform/zef/CallLog.h"
#include "platform/zef/HostObject.h"
#include "platform/zef/include/ZefFramework.h"

namespace ZefStandIn {

class HostApplication : public HostObject<ZEF::IHostApplication> {
 public:
  explicit HostApplication(CallLog& log) : log_(log) {}

  HRESULT STDMETHODCALLTYPE GetMainWindow(HWND* window) override;
  HRESULT STDMETHODCALLTYPE ShowHelp(MVN::IMVNString* topic, MVN::IMVNString* helpFile) override;
  HRESULT STDMETHODCALLTYPE GetLanguage(LANGID* language) override;
  HRESULT STDMETHODCALLTYPE QueryPreReleaseNotice() override;

  void SetMainWindow(HWND window) { mainWindow_ = window; }
  void SetLanguage(LANGID language) { language_ = language; }
  // Whether modules may show their pre-release notice (the host program's default: no).
  void SetPreReleaseNoticeWanted(bool wanted) { noticeWanted_ = wanted; }

 private:
  CallLog& log_;
  HWND mainWindow_ = nullptr;
  LANGID language_ = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
  bool noticeWanted_ = false;
};

}  // namespace ZefStandIn
