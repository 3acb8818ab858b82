/*
 * Sets up a static text control: left-aligned, out of the tab order, with textLimit stored but not
 * applied here.
 */
#include "platform/owl/Static.h"

namespace OWL {

TStatic::TStatic(TWindow* parent, int id, const wchar_t* title, int x, int y, int width, int height, UINT textLimit,
                 TModule* module)
    : TControl(parent, id, title, x, y, width, height, module), textLimit_(textLimit) {
  Attr.Style = (Attr.Style & ~WS_TABSTOP) | SS_LEFT;
}

}  // namespace OWL
