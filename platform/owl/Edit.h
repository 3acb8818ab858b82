#pragma once
// Edit controls.
#include <windows.h>

#include "platform/owl/Static.h"
#include "platform/owl/Validate.h"

namespace OWL {

// The notification an edit posts itself when the user leaves an invalid text for another
// control of its window: the edit reports the error and takes the focus back.
constexpr UINT WM_CHILDINVALID = 0x7FFE;

class TEdit : public TStatic {
 public:
  // textLimit as for TStatic: at most textLimit - 1 characters can be typed (0: no limit).
  TEdit(TWindow* parent, int id, const wchar_t* text, int x, int y, int width, int height, UINT textLimit = 0,
        bool multiline = false, TModule* module = nullptr);
  TEdit(TWindow* parent, int resourceId, UINT textLimit = 0, TModule* module = nullptr)
      : TStatic(parent, resourceId, textLimit, module) {}
  ~TEdit() override;

  const wchar_t* GetClassName() override { return L"EDIT"; }
  void SetupWindow() override;  // applies the text limit

  // Whether the text is acceptable; with reportError the user is told why not (by the
  // validator's Error). Without a validator every text is.
  virtual bool IsValid(bool reportError = false);
  // The edit owns its validator (and deletes the one it had).
  void SetValidator(TValidator* validator);
  TValidator* GetValidator() const { return validator_; }
  // An edit agrees to close only with a valid text (the error is reported).
  bool CanClose() override;

  void LimitText(UINT maxCharacters) { SendMessage(EM_LIMITTEXT, maxCharacters); }
  void SetSelection(int start, int end) { SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end); }
  void GetSelection(int& start, int& end) const;
  bool IsModified() const { return SendMessage(EM_GETMODIFY) != 0; }
  void ClearModify() { SendMessage(EM_SETMODIFY, FALSE); }
  void SetReadOnly(bool readOnly) { SendMessage(EM_SETREADONLY, readOnly); }

 protected:
  // Typed characters that the validator would not accept are dropped.
  void EvChar(UINT key, UINT repeatCount, UINT flags);
  // Leaving for Cancel, for another window or while an edit reports its own error is free.
  void EvKillFocus(HWND getsFocus);
  LRESULT EvChildInvalid(WPARAM, LPARAM);

 private:
  TValidator* validator_ = nullptr;

  DECLARE_RESPONSE_TABLE(TEdit);
};

}  // namespace OWL
