#pragma once
// Static texts (and pictures).
#include <windows.h>

#include <string>

#include "platform/owl/Control.h"

namespace OWL {

class TStatic : public TControl {
 public:
  // textLimit: the size of a text buffer for the control, terminator included (0: no limit).
  TStatic(TWindow* parent, int id, const wchar_t* title, int x, int y, int width, int height, UINT textLimit = 0,
          TModule* module = nullptr);
  TStatic(TWindow* parent, int resourceId, UINT textLimit = 0, TModule* module = nullptr)
      : TControl(parent, resourceId, module), textLimit_(textLimit) {}

  const wchar_t* GetClassName() override { return L"STATIC"; }

  std::wstring GetText() const { return GetWindowText(); }
  void SetText(const wchar_t* text) { SetWindowText(text); }
  void Clear() { SetText(L""); }
  int GetTextLen() const { return GetWindowTextLength(); }
  UINT GetTextLimit() const { return textLimit_; }

 private:
  UINT textLimit_;
};

}  // namespace OWL
