#pragma once
// The host application object: main window, language, help, the pre-release query and the
// option store.
// Its answers are the host program's settings; every query is loader-lock safe.
#include <string>

#include "platform/zef/CallLog.h"
#include "platform/zef/HostObject.h"
#include "platform/zef/HostPrintDocument.h"
#include "platform/zef/include/ZefFramework.h"

namespace ZefStandIn {

// The host's options: "mvn\\application\\visible" and nothing else.
class HostOptionStore : public HostObject<ZEF::IHostOptionStore> {
 public:
  HRESULT STDMETHODCALLTYPE QueryBoolOption(MVN::IMVNString* path, BYTE* answer) override;
  void SetApplicationVisible(bool visible) { visible_ = visible; }

 private:
  bool visible_ = true;
};

class HostApplication : public HostObject<ZEF::IHostApplication> {
 public:
  explicit HostApplication(CallLog& log);
  ~HostApplication() override;

  HRESULT STDMETHODCALLTYPE GetMainWindow(HWND* window) override;
  // The print service, or null and E_NOINTERFACE while the host gives none.
  HRESULT STDMETHODCALLTYPE GetPrintService(ZEF::IHostPrintDocument** out) override;
  HRESULT STDMETHODCALLTYPE ShowHelp(MVN::IMVNString* topic, MVN::IMVNString* helpFile) override;
  HRESULT STDMETHODCALLTYPE GetOptionStore(ZEF::IHostOptionStore** out) override;
  HRESULT STDMETHODCALLTYPE GetLanguage(LANGID* language) override;
  HRESULT STDMETHODCALLTYPE QueryPreReleaseNotice() override;

  void SetMainWindow(HWND window) { mainWindow_ = window; }
  // The host program's interactive mode: requests that a user answers (help) show their
  // window. Off by default: they are only recorded.
  void SetInteractive(bool interactive) { interactive_ = interactive; }
  bool Interactive() const { return interactive_; }
  HostPrintDocument& PrintService() { return *printService_; }
  // Whether op 20 gives the print service (default: yes).
  void SetPrintServiceAvailable(bool available) { printServiceAvailable_ = available; }
  void SetLanguage(LANGID language) { language_ = language; }
  // Whether modules may show their pre-release notice (the host program's default: no).
  void SetPreReleaseNoticeWanted(bool wanted) { noticeWanted_ = wanted; }
  // What the option "mvn\\application\\visible" answers (default: visible).
  void SetApplicationVisible(bool visible) { options_->SetApplicationVisible(visible); }

 private:
  CallLog& log_;
  HWND mainWindow_ = nullptr;
  LANGID language_ = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
  bool noticeWanted_ = false;
  bool printServiceAvailable_ = true;
  bool interactive_ = false;
  HostPrintDocument* printService_;  // counted
  // Lives as long as the application object (modules keep it without a reference).
  HostOptionStore* options_;
};

}  // namespace ZefStandIn
