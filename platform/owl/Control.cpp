/*
 * Fills in the creation data of system controls and passes owner-draw messages on to virtual
 * handlers. DrawItem splits drawing by action, and by default focus and selection changes end in
 * ODADrawEntire, so a derived class can draw everything by overriding that one.
 */
#include "platform/owl/Control.h"

#include <commctrl.h>

namespace OWL {

void InitCommonControlClasses() {
  // The static's initializer runs at the first call only; later calls do nothing, even if that
  // registration failed.
  static const bool registered = [] {
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    return ::InitCommonControlsEx(&classes) != FALSE;
  }();
  (void)registered;
}

TControl::TControl(TWindow* parent, int id, const wchar_t* title, int x, int y, int width, int height,
                   TModule* module)
    : TWindow(parent, title, module) {
  Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  Attr.Id = id;
  Attr.X = x, Attr.Y = y, Attr.W = width, Attr.H = height;
  SetFlag(wfPredefinedClass);
}

TControl::TControl(TWindow* parent, int resourceId, TModule* module) : TWindow(parent, nullptr, module) {
  Attr.Id = resourceId;
  // The dialog makes this window from its template, so the object must not be created as a new
  // child as well.
  DisableAutoCreate();
  SetFlag(wfPredefinedClass | wfFromResource);
}

DEFINE_RESPONSE_TABLE1(TControl, TWindow)
  EV_WM_PAINT,
  EV_WM_DRAWITEM,
  EV_WM_MEASUREITEM,
  EV_WM_COMPAREITEM,
  EV_WM_DELETEITEM,
END_RESPONSE_TABLE;

// Leaves WM_PAINT to the default handling, so that the system control draws its own face.
void TControl::EvPaint() { DefaultProcessing(); }

void TControl::DrawItem(const DRAWITEMSTRUCT& drawInfo) {
  switch (drawInfo.itemAction) {
    case ODA_DRAWENTIRE:
      ODADrawEntire(drawInfo);
      break;
    case ODA_FOCUS:
      ODAFocus(drawInfo);
      break;
    case ODA_SELECT:
      ODASelect(drawInfo);
      break;
    default:
      break;
  }
}

void TControl::MeasureItem(MEASUREITEMSTRUCT&) {}
int TControl::CompareItem(const COMPAREITEMSTRUCT&) { return 0; }
void TControl::DeleteItem(const DELETEITEMSTRUCT&) {}
void TControl::ODADrawEntire(const DRAWITEMSTRUCT&) {}
void TControl::ODAFocus(const DRAWITEMSTRUCT& drawInfo) { ODADrawEntire(drawInfo); }
void TControl::ODASelect(const DRAWITEMSTRUCT& drawInfo) { ODADrawEntire(drawInfo); }

}  // namespace OWL
