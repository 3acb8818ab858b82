#pragma once
// Edit controls.
#include <windows.h>

#include "platform/owl/Static.h"

namespace OWL {

class TEdit : public TStatic {
 public:
  // textLimit as for TStatic: at most textLimit - 1 characters can be typed (0: no limit).
  TEdit(TWindow* parent, int id, const wchar_t* text, int x, int y, int width, int height, UINT textLimit = 0,
        bool multiline = false, TModule* module = nullptr);
  TEdit(TWindow* parent, int resourceId, UINT textLimit = 0, TModule* module = nullptr)
      : TStatic(parent, resourceId, textLimit, module) {}

  const wchar_t* GetClassName() override { return L"EDIT"; }
  void SetupWindow() override;  // applies the text limit

  // Whether the text is acceptable; with reportError the user is told why not. The base
  // accepts every text; validating edits decide here.
  virtual bool IsValid(bool reportError = false);
  // An edit agrees to close only with a valid text (the error is reported).
  bool CanClose() override;

  void LimitText(UINT maxCharacters) { SendMessage(EM_LIMITTEXT, maxCharacters); }
  void SetSelection(int start, int end) { SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end); }
  void GetSelection(int& start, int& end) const;
  bool IsModified() const { return SendMessage(EM_GETMODIFY) != 0; }
  void ClearModify() { SendMessage(EM_SETMODIFY, FALSE); }
  void SetReadOnly(bool readOnly) { SendMessage(EM_SETREADONLY, readOnly); }
};

}  // namespace OWL
