#include "platform/owl/Control.h"

#include <commctrl.h>

namespace OWL {

void InitCommonControlClasses() {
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
  DisableAutoCreate();
  SetFlag(wfPredefinedClass | wfFromResource);
}

DEFINE_RESPONSE_TABLE1(TControl, TWindow)
  EV_WM_PAINT,
END_RESPONSE_TABLE;

void TControl::EvPaint() { DefaultProcessing(); }

}  // namespace OWL
