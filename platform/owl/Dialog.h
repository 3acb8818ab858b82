#pragma once
// Dialogs from dialog templates. Execute runs a dialog modally in the layer's own loop (the
// owner is disabled meanwhile, every message passes through ProcessAppMsg, and the idle work
// runs when the queue is empty), so dialogs work inside any host and without one. Controls
// constructed over the template's items by id are bound to them when the dialog sets up.
#include <windows.h>

#include "platform/owl/ResId.h"
#include "platform/owl/Window.h"

namespace OWL {

// The dialog template of an id in a language. When the module has no template in that
// language, the lookup falls back to another sublanguage of the same language, then to the
// neutral language, then to whatever FindResource picks (the user's language, English, the
// first one).
class TDialogRes {
 public:
  TDialogRes(HINSTANCE instance, TResId id, LANGID language);
  TDialogRes(const TModule& module, TResId id, LANGID language) : TDialogRes(module.GetHandle(), id, language) {}

  bool IsOK() const { return template_ != nullptr; }
  const DLGTEMPLATE* GetTemplate() const { return template_; }
  DWORD GetSize() const { return size_; }
  // The language of the template that was found.
  LANGID GetLanguage() const { return language_; }

 private:
  const DLGTEMPLATE* template_ = nullptr;
  DWORD size_ = 0;
  LANGID language_ = 0;
};

class TDialog : public TWindow {
 public:
  // The template of the id in the module's resources (the module given, else the parent's,
  // else the application's), in the application's language.
  TDialog(TWindow* parent, TResId resId, TModule* module = nullptr);
  // A template found elsewhere; it must outlive the dialog (a resource does).
  TDialog(TWindow* parent, const DLGTEMPLATE* dialogTemplate, TModule* module = nullptr);
  TDialog(TWindow* parent, const TDialogRes& resource, TModule* module = nullptr)
      : TDialog(parent, resource.GetTemplate(), module) {}

  // Runs the dialog modally; the value it ended with (IDOK, IDCANCEL, what Destroy was
  // given), or -1 when it could not be made. A WM_QUIT ends it with IDCANCEL and is posted
  // again for the outer loop.
  virtual int Execute();
  // Makes the dialog modeless.
  bool Create() override;
  // Ends the dialog with the value: a modal one leaves its loop, a modeless one is destroyed.
  void Destroy(int retVal = IDCANCEL) override;
  void CloseWindow(int retVal = IDCANCEL) override;
  // The dialog keys (Tab, the default button, mnemonics): IsDialogMessage.
  bool PreProcessMsg(MSG& msg) override;
  const wchar_t* GetClassName() override { return WC_DIALOG; }

  bool IsModal() const { return modal_; }
  const DLGTEMPLATE* GetTemplate() const { return template_; }

  // OK: closes with IDOK when CanClose agrees. Cancel: closes with IDCANCEL.
  virtual void CmOk();
  virtual void CmCancel();
  void EvClose();

 private:
  static INT_PTR CALLBACK DialogProc(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam);
  HWND CreateFromTemplate(HWND owner);

  const DLGTEMPLATE* template_;
  bool modal_ = false;
  bool ended_ = false;
  int result_ = IDCANCEL;

  DECLARE_RESPONSE_TABLE(TDialog);
};

}  // namespace OWL
