#pragma once
// The host application object: main window, language, help, message boxes, the pre-release
// query, the option store, and the file a save dialog would ask for where the host program
// names it itself (its batch mode).
// Its answers are the host program's settings; every query is loader-lock safe.
#include <string>
#include <vector>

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

class HostApplication : public HostObject<ZEF::IHostApplication, ZEF::IHostSaveFileChoice> {
 public:
  explicit HostApplication(CallLog& log);
  ~HostApplication() override;

  HRESULT STDMETHODCALLTYPE GetMainWindow(HWND* window) override;
  // The print service, or null and E_NOINTERFACE while the host gives none.
  HRESULT STDMETHODCALLTYPE GetPrintService(ZEF::IHostPrintDocument** out) override;
  HRESULT STDMETHODCALLTYPE ShowHelp(MVN::IMVNString* topic, MVN::IMVNString* helpFile) override;
  // A real box (task-modal without an owner), unless a test set an answer.
  HRESULT STDMETHODCALLTYPE ShowMessageBox(HWND owner, MVN::IMVNString* text, MVN::IMVNString* caption, ULONG style,
                                           ULONG messageCode, LONG* button, ULONG, ULONG, HRESULT result) override;
  HRESULT STDMETHODCALLTYPE GetOptionStore(ZEF::IHostOptionStore** out) override;
  HRESULT STDMETHODCALLTYPE GetLanguage(LANGID* language) override;
  HRESULT STDMETHODCALLTYPE QueryPreReleaseNotice() override;
  // The answer set for the dialog's title, taken once; S_FALSE for any other title and
  // while none is set (the program's interactive mode never sets one).
  HRESULT STDMETHODCALLTYPE ChooseSaveFile(MVN::IMVNString* title, BSTR* file) override;

  void SetMainWindow(HWND window) { mainWindow_ = window; }
  // The host program's interactive mode: requests that a user answers (help) show their
  // window. Off by default: they are only recorded.
  void SetInteractive(bool interactive) { interactive_ = interactive; }
  bool Interactive() const { return interactive_; }
  HostPrintDocument& PrintService() { return *printService_; }
  // Whether op 20 gives the print service (default: yes).
  void SetPrintServiceAvailable(bool available) { printServiceAvailable_ = available; }
  void SetLanguage(LANGID language) { language_ = language; }
  // Tests: message boxes are recorded and answered at once with this button; 0 shows them
  // (the default).
  void SetMessageBoxAnswer(LONG button) { messageBoxAnswer_ = button; }
  struct MessageBoxCall {
    HWND owner;
    std::wstring text, caption;
    ULONG style, messageCode;
    HRESULT result;
  };
  // The message boxes asked for, in order.
  const std::vector<MessageBoxCall>& MessageBoxes() const { return messageBoxes_; }
  // Whether modules may show their pre-release notice (the host program's default: no).
  void SetPreReleaseNoticeWanted(bool wanted) { noticeWanted_ = wanted; }
  // The next save dialog titled `title` that a module would show is answered with `file`
  // instead, once; an empty title takes the answer back.
  void AnswerSaveFile(std::wstring title, std::wstring file) {
    saveTitle_ = std::move(title);
    saveFile_ = std::move(file);
  }
  // Whether the answer set last was taken.
  bool SaveFileAnswerTaken() const { return saveTitle_.empty(); }
  // What the option "mvn\\application\\visible" answers (default: visible).
  void SetApplicationVisible(bool visible) { options_->SetApplicationVisible(visible); }

 private:
  CallLog& log_;
  HWND mainWindow_ = nullptr;
  LANGID language_ = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
  bool noticeWanted_ = false;
  bool printServiceAvailable_ = true;
  LONG messageBoxAnswer_ = 0;
  std::vector<MessageBoxCall> messageBoxes_;
  bool interactive_ = false;
  std::wstring saveTitle_;  // empty: no answer
  std::wstring saveFile_;
  HostPrintDocument* printService_;  // counted
  // Lives as long as the application object (modules keep it without a reference).
  HostOptionStore* options_;
};

}  // namespace ZefStandIn
