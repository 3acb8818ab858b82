/*
 * Turns range, position and buddy calls into messages to the control, which holds those values
 * itself. The buddy given at construction is kept only until SetupWindow attaches its window; a
 * later SetBuddy goes to the control and leaves buddy_ as it was.
 */
#pragma once
// Up-down controls (the arrows beside a number edit). Positions are 32-bit.
#include <windows.h>
#include <commctrl.h>

#include "platform/owl/Control.h"

namespace OWL {

class TUpDown : public TControl {
 public:
  TUpDown(TWindow* parent, int id, int x, int y, int width, int height, TWindow* buddy = nullptr,
          TModule* module = nullptr);
  TUpDown(TWindow* parent, int resourceId, TWindow* buddy = nullptr, TModule* module = nullptr)
      : TControl(parent, resourceId, module), buddy_(buddy) {}

  const wchar_t* GetClassName() override { return UPDOWN_CLASSW; }
  bool Register() override;     // the common-control classes
  void SetupWindow() override;  // the buddy given at construction

  void SetRange(int lower, int upper) { SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(lower), upper); }
  void GetRange(int& lower, int& upper) const;
  int GetPos() const { return static_cast<int>(SendMessage(UDM_GETPOS32)); }
  // Answers the position held before the change.
  int SetPos(int position) { return static_cast<int>(SendMessage(UDM_SETPOS32, 0, position)); }
  HWND SetBuddy(HWND buddy) {
    return reinterpret_cast<HWND>(SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy)));
  }
  HWND GetBuddy() const { return reinterpret_cast<HWND>(SendMessage(UDM_GETBUDDY)); }

 private:
  // Not owned; it may be null, but otherwise must still be alive when SetupWindow reads its
  // handle.
  TWindow* buddy_;
};

}  // namespace OWL
