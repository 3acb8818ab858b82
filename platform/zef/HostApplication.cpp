/*
 * Answers a module's questions to the host application: option store, print service, main window,
 * language, help, message boxes and save-file choice. Answers come from settings held in the
 * object, and a real dialog appears only where no preset answer exists or the host is interactive.
 * Help, message boxes, save-file requests and the pre-release query are logged, so a run can be
 * followed afterwards.
 */
#include "platform/zef/HostApplication.h"

#include "foundation/ComEntry.h"

namespace ZefStandIn {

HRESULT STDMETHODCALLTYPE HostOptionStore::QueryBoolOption(MVN::IMVNString* path, BYTE* answer) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!answer) return E_POINTER;
    // This is the only option known here. For another path S_FALSE is returned and the caller's
    // answer stays untouched.
    if (TextOf(path) != L"mvn\\application\\visible") return S_FALSE;
    *answer = visible_ ? 1 : 0;
    return S_OK;
  });
}

// The application keeps one reference to each helper object until its destructor, whatever
// references callers take and drop meanwhile.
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
  // Switching the service off only hides it from callers; the object itself stays alive.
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

HRESULT STDMETHODCALLTYPE HostApplication::ShowMessageBox(HWND owner, MVN::IMVNString* text, MVN::IMVNString* caption,
                                                          ULONG style, ULONG messageCode, LONG* button, ULONG, ULONG,
                                                          HRESULT result) {
  return MVN::GuardedCall([&]() -> HRESULT {
    MessageBoxCall call = {owner, TextOf(text), TextOf(caption), style, messageCode, result};
    // Recorded and logged before the box is shown, because MessageBoxW blocks until the user
    // answers.
    messageBoxes_.push_back(call);
    log_.Add(L"application.messagebox", HexText(style) + L" " + HexText(messageCode) + L" " +
                                            HexText(static_cast<ULONG>(result)) + L" " + call.caption + L": " + call.text);
    // Without an owner no window would be disabled, so the box is made task modal to block the
    // thread's top-level windows.
    const UINT modality = owner ? 0 : MB_TASKMODAL;
    const LONG chosen = messageBoxAnswer_ ? messageBoxAnswer_
                                          : ::MessageBoxW(owner, call.text.c_str(), call.caption.c_str(), style | modality);
    if (button) *button = chosen;
    // MessageBoxW returns 0 only when it fails, and a preset answer is nonzero, so the last error
    // is read just for a real failure.
    return chosen ? S_OK : HRESULT_FROM_WIN32(GetLastError());
  });
}

HRESULT STDMETHODCALLTYPE HostApplication::GetLanguage(LANGID* language) {
  if (!language) return E_POINTER;
  *language = language_;
  return S_OK;
}

// Gives the prepared file name once, and only for the exact title it was prepared for. Other
// requests get S_FALSE and a null file, and leave the prepared answer in place.
HRESULT STDMETHODCALLTYPE HostApplication::ChooseSaveFile(MVN::IMVNString* title, BSTR* file) {
  if (!file) return E_POINTER;
  *file = nullptr;
  return MVN::GuardedCall([&]() -> HRESULT {
    const std::wstring asked = TextOf(title);
    log_.Add(L"application.savefile", asked);
    if (saveTitle_.empty() || saveFile_.empty() || asked != saveTitle_) return S_FALSE;
    ReplaceBstr(file, saveFile_);
    if (!*file) return E_OUTOFMEMORY;
    // Cleared only after the copy succeeded, so a failed allocation does not use up the answer.
    saveTitle_.clear();
    saveFile_.clear();
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE HostApplication::QueryPreReleaseNotice() {
  log_.Add(L"application.prerelease");
  // S_FALSE means that the notice is wanted, S_OK that it is not.
  return noticeWanted_ ? S_FALSE : S_OK;
}

}  // namespace ZefStandIn
