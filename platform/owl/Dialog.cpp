/*
 * Finds dialog templates by language and runs dialogs made from them, modally or modeless. Both
 * Create and Execute go through CreateFromTemplate, whose DialogProc binds the object to its
 * window at WM_INITDIALOG. Exceptions caught in DialogProc are held by SuspendThrow until
 * ResumeThrow is called outside the system's callback. In the modal case Destroy only records a
 * result and a flag, and Execute's loop sees the flag and tears the window down.
 */
#include "platform/owl/Dialog.h"

#include <exception>
#include <utility>
#include <vector>

#include "platform/owl/Application.h"
#include "platform/owl/Control.h"

namespace OWL {

namespace {

// Returning TRUE keeps the enumeration going, so the vector ends up with the languages in
// enumeration order.
BOOL CALLBACK CollectLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR languages) {
  reinterpret_cast<std::vector<LANGID>*>(languages)->push_back(language);
  return TRUE;
}

}  // namespace

TDialogRes::TDialogRes(HINSTANCE instance, TResId id, LANGID language) {
  std::vector<LANGID> languages;
  ::EnumResourceLanguagesW(instance, RT_DIALOG, id, CollectLanguage, reinterpret_cast<LONG_PTR>(&languages));
  if (languages.empty()) return;

  // Stores the first match in language_. Asked for 0x0409 with 0x0407 and 0x0809 present, the
  // exact pass fails and the primary-language pass takes 0x0809, since both have primary language
  // 0x09.
  auto pick = [&](auto matches) {
    for (LANGID candidate : languages)
      if (matches(candidate)) return language_ = candidate, true;
    return false;
  };
  HRSRC resource = nullptr;
  if (pick([&](LANGID l) { return l == language; }) ||
      pick([&](LANGID l) { return PRIMARYLANGID(l) == PRIMARYLANGID(language); }) ||
      pick([](LANGID l) { return PRIMARYLANGID(l) == LANG_NEUTRAL; })) {
    resource = ::FindResourceExW(instance, RT_DIALOG, id, language_);
  } else {
    // FindResource does not report which language it chose, so the loop recovers it by comparing
    // resource handles.
    resource = ::FindResourceW(instance, id, RT_DIALOG);
    language_ = 0;
    for (LANGID candidate : languages)
      if (::FindResourceExW(instance, RT_DIALOG, id, candidate) == resource) language_ = candidate;
  }
  if (!resource) return;
  HGLOBAL loaded = ::LoadResource(instance, resource);
  template_ = loaded ? static_cast<const DLGTEMPLATE*>(::LockResource(loaded)) : nullptr;
  size_ = template_ ? ::SizeofResource(instance, resource) : 0;
}

TDialog::TDialog(TWindow* parent, TResId resId, TModule* module) : TDialog(parent, nullptr, module) {
  // Set in the body because GetModule and GetApplication need the TWindow base to be constructed
  // first.
  template_ = TDialogRes(*GetModule(), resId, GetApplication()->GetLangId()).GetTemplate();
}

TDialog::TDialog(TWindow* parent, const DLGTEMPLATE* dialogTemplate, TModule* module)
    : TWindow(parent, nullptr, module), template_(dialogTemplate) {
  DisableAutoCreate();  // a dialog runs when its owner says so, not with its parent
}

DEFINE_RESPONSE_TABLE1(TDialog, TWindow)
  EV_COMMAND(IDOK, CmOk),
  EV_COMMAND(IDCANCEL, CmCancel),
  EV_WM_CLOSE,
END_RESPONSE_TABLE;

namespace {
// The dialog whose template CreateDialogIndirectParam is making: its controls are created
// (and owner-drawn ones measured) before WM_INITDIALOG binds the dialog to its window.
thread_local TDialog* dialogBeingCreated = nullptr;
}  // namespace

INT_PTR CALLBACK TDialog::DialogProc(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam) {
  // No object is bound to the window yet, so the message is routed through the dialog under
  // creation. Once that dialog has a handle, this branch no longer applies.
  if (msg == WM_MEASUREITEM && dialogBeingCreated && !dialogBeingCreated->GetHandle()) {
    try {
      LRESULT result = 0;
      if (!dialogBeingCreated->ForwardOwnerDraw(msg, wParam, lParam, result)) return FALSE;
      ::SetWindowLongPtrW(handle, DWLP_MSGRESULT, result);
      return TRUE;
    } catch (...) {
      SuspendThrow();
      return FALSE;
    }
  }
  if (msg != WM_INITDIALOG) return FALSE;  // everything else reaches the object through its subclass
  auto* dialog = reinterpret_cast<TDialog*>(lParam);
  try {
    dialog->AttachHandle(handle);
    dialog->PerformSetup();
  } catch (...) {
    SuspendThrow();
  }
  return TRUE;
}

HWND TDialog::CreateFromTemplate(HWND owner) {
  InitCommonControlClasses();  // templates may hold common controls
  // The previous value is put back afterwards, so a dialog created while another is being made
  // does not lose the outer one.
  TDialog* outerCreation = std::exchange(dialogBeingCreated, this);
  HWND handle = ::CreateDialogIndirectParamW(GetModule()->GetHandle(), template_, owner, DialogProc,
                                             reinterpret_cast<LPARAM>(this));
  dialogBeingCreated = outerCreation;
  return handle;
}

bool TDialog::Create() {
  if (GetHandle()) return true;
  if (!template_) return false;
  modal_ = false;
  TWindow* parent = GetParentO();
  CreateFromTemplate(parent ? parent->GetHandle() : nullptr);
  ResumeThrow();
  return GetHandle() != nullptr;
}

int TDialog::Execute() {
  if (!template_ || GetHandle()) return -1;
  TWindow* parent = GetParentO();
  // The parent may be a child window; disabling its top-level window blocks the whole frame.
  HWND owner = parent && parent->GetHandle() ? ::GetAncestor(parent->GetHandle(), GA_ROOT) : nullptr;

  // Undoes the modal state however the loop ends: the owner is enabled again before the
  // dialog goes, so that it gets the activation back.
  struct TModalState {
    TDialog& dialog;
    HWND owner;
    bool ownerDisabled = false;
    ~TModalState() {
      if (ownerDisabled) ::EnableWindow(owner, TRUE);
      dialog.modal_ = false;
      // The qualified call bypasses TDialog::Destroy and removes the window directly.
      if (dialog.GetHandle()) dialog.TWindow::Destroy();
    }
  } state{*this, owner};

  modal_ = true;
  ended_ = false;
  // Stands as the result if the window vanishes without Destroy being called.
  result_ = IDCANCEL;
  // A window can exist while the object has no handle, if binding threw in DialogProc; both count
  // as failure.
  if (!CreateFromTemplate(owner) || !GetHandle()) {
    ResumeThrow();
    return -1;
  }
  // EnableWindow returns zero if the window was enabled before. An owner already disabled, say by
  // an outer modal dialog, is left for whoever disabled it.
  if (owner && ::IsWindowEnabled(owner)) state.ownerDisabled = !::EnableWindow(owner, FALSE);
  if (!IsWindowVisible()) ShowWindow(SW_SHOWNORMAL);  // modal dialogs show themselves

  TApplication* application = GetApplication();
  long idleCount = 0;
  MSG msg;
  while (!ended_ && GetHandle()) {
    // A rethrown exception unwinds through state, which enables the owner again and destroys the
    // window.
    ResumeThrow();
    if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // The count rises with each idle pass and restarts at 0 after a message; the thread sleeps
      // only once IdleAction returns false.
      if (!application->IdleAction(idleCount++)) {
        idleCount = 0;
        ::WaitMessage();
      }
      continue;
    }
    idleCount = 0;
    if (msg.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      return IDCANCEL;
    }
    if (!application->ProcessAppMsg(msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  ResumeThrow();
  return result_;
}

void TDialog::Destroy(int retVal) {
  if (modal_) {
    result_ = retVal;
    ended_ = true;  // the modal loop destroys the window when it leaves
    return;
  }
  TWindow::Destroy(retVal);
}

void TDialog::CloseWindow(int retVal) { TWindow::CloseWindow(retVal); }

// IsDialogMessage dispatches what it handles, so true means the message must not be dispatched
// again.
bool TDialog::PreProcessMsg(MSG& msg) { return GetHandle() && ::IsDialogMessageW(GetHandle(), &msg); }

void TDialog::CmOk() { CloseWindow(IDOK); }

// Goes straight to Destroy rather than through CloseWindow as CmOk does, so cancelling does not
// depend on the dialog's contents being valid.
void TDialog::CmCancel() { Destroy(IDCANCEL); }

void TDialog::EvClose() { CmCancel(); }

}  // namespace OWL
