/*
 * Wraps the system's BUTTON window class, where style bits decide which kind of button appears.
 * The check state is not stored in the object: the check box methods read and write it by message,
 * and radio buttons inherit them.
 */
#pragma once
// Buttons: push buttons, check boxes, radio buttons and group boxes.
#include <windows.h>

#include "platform/owl/Control.h"

namespace OWL {

class TButton : public TControl {
 public:
  TButton(TWindow* parent, int id, const wchar_t* text, int x, int y, int width, int height, bool isDefault = false,
          TModule* module = nullptr);
  // No style is set here, because the dialog template has already fixed the kind of button.
  TButton(TWindow* parent, int resourceId, TModule* module = nullptr) : TControl(parent, resourceId, module) {}

  const wchar_t* GetClassName() override { return L"BUTTON"; }
};

// An automatic check box: it toggles itself when clicked.
class TCheckBox : public TButton {
 public:
  TCheckBox(TWindow* parent, int id, const wchar_t* title, int x, int y, int width, int height,
            TModule* module = nullptr);
  TCheckBox(TWindow* parent, int resourceId, TModule* module = nullptr) : TButton(parent, resourceId, module) {}

  UINT GetCheck() const { return static_cast<UINT>(SendMessage(BM_GETCHECK)); }  // BST_UNCHECKED, ...
  // Marks just this window: on a radio button, unlike a click, it leaves the others of the group
  // as they are.
  void SetCheck(UINT state) { SendMessage(BM_SETCHECK, state); }
  void Check() { SetCheck(BST_CHECKED); }
  void Uncheck() { SetCheck(BST_UNCHECKED); }
  // An indeterminate box (2) counts as not checked, so it becomes checked (1).
  void Toggle() { SetCheck(GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED); }
};

// An automatic radio button: clicking it clears the others of its group.
class TRadioButton : public TCheckBox {
 public:
  TRadioButton(TWindow* parent, int id, const wchar_t* title, int x, int y, int width, int height,
               TModule* module = nullptr);
  TRadioButton(TWindow* parent, int resourceId, TModule* module = nullptr)
      : TCheckBox(parent, resourceId, module) {}
};

class TGroupBox : public TControl {
 public:
  TGroupBox(TWindow* parent, int id, const wchar_t* text, int x, int y, int width, int height,
            TModule* module = nullptr);
  TGroupBox(TWindow* parent, int resourceId, TModule* module = nullptr) : TControl(parent, resourceId, module) {}

  // Repeated because a group box derives from TControl, not from TButton, yet is a kind of BUTTON
  // too.
  const wchar_t* GetClassName() override { return L"BUTTON"; }
};

}  // namespace OWL
