#pragma once
// The base of the system controls (buttons, statics, edits, combo boxes, scroll bars, up-down
// controls): a window of a system class that the layer subclasses once it exists. A control
// is either made by its object, or bound by id to an item of its parent dialog's template.
//
// Owner drawing: the owner-draw messages that a control sends its parent (WM_DRAWITEM,
// WM_MEASUREITEM, WM_COMPAREITEM, WM_DELETEITEM) are passed by the parent's window object to
// the control's object (see TWindow), where they reach the virtuals below.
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

  // Owner drawing. DrawItem calls the ODA handler of the drawing action; the ODA handlers
  // and MeasureItem do nothing here, CompareItem answers 0 (equal).
  virtual void DrawItem(const DRAWITEMSTRUCT& drawInfo);
  virtual void MeasureItem(MEASUREITEMSTRUCT& measureInfo);
  virtual int CompareItem(const COMPAREITEMSTRUCT& compareInfo);
  virtual void DeleteItem(const DELETEITEMSTRUCT& deleteInfo);
  virtual void ODADrawEntire(const DRAWITEMSTRUCT& drawInfo);
  virtual void ODAFocus(const DRAWITEMSTRUCT& drawInfo);   // ODADrawEntire
  virtual void ODASelect(const DRAWITEMSTRUCT& drawInfo);  // ODADrawEntire

  // The owner-draw messages passed on by the parent.
  void EvDrawItem(UINT, const DRAWITEMSTRUCT& drawInfo) { DrawItem(drawInfo); }
  void EvMeasureItem(UINT, MEASUREITEMSTRUCT& measureInfo) { MeasureItem(measureInfo); }
  int EvCompareItem(UINT, const COMPAREITEMSTRUCT& compareInfo) { return CompareItem(compareInfo); }
  void EvDeleteItem(UINT, const DELETEITEMSTRUCT& deleteInfo) { DeleteItem(deleteInfo); }

  DECLARE_RESPONSE_TABLE(TControl);
};

}  // namespace OWL
