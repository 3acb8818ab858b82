#pragma once
// The base of the system controls (buttons, statics, edits, combo boxes, scroll bars, up-down
// controls): a window of a system class that the layer subclasses once it exists. A control
// is either made by its object, or bound by id to an item of its parent dialog's template.
#include <windows.h>

#include "platform/owl/Window.h"

namespace OWL {

// Makes sure the common-control classes (up-down and the others) are registered.
void InitCommonControlClasses();

class TControl : public TWindow {
 public:
  // A new control at the position (in the parent's client coordinates) with the child id.
  TControl(TWindow* parent, int id, const wchar_t* title, int x, int y, int width, int height,
           TModule* module = nullptr);
  // The item of the parent dialog's template with this id, bound when the dialog sets up.
  TControl(TWindow* parent, int resourceId, TModule* module = nullptr);

  // The control paints itself. (A control class that paints through Paint binds WM_PAINT to
  // TWindow::EvPaint in its own table.)
  void EvPaint();

  DECLARE_RESPONSE_TABLE(TControl);
};

}  // namespace OWL
