/*
 * Builds the style bits of the button family on top of what the TControl constructor leaves in
 * Attr. Base constructors run first, so a derived one corrects the kind its base has chosen.
 */
#include "platform/owl/Button.h"

namespace OWL {

TButton::TButton(TWindow* parent, int id, const wchar_t* text, int x, int y, int width, int height, bool isDefault,
                 TModule* module)
    : TControl(parent, id, text, x, y, width, height, module) {
  Attr.Style |= isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

TCheckBox::TCheckBox(TWindow* parent, int id, const wchar_t* title, int x, int y, int width, int height,
                     TModule* module)
    : TButton(parent, id, title, x, y, width, height, false, module) {
  Attr.Style = (Attr.Style & ~BS_TYPEMASK) | BS_AUTOCHECKBOX;
}

TRadioButton::TRadioButton(TWindow* parent, int id, const wchar_t* title, int x, int y, int width, int height,
                           TModule* module)
    : TCheckBox(parent, id, title, x, y, width, height, module) {
  // The kind is a number, not a set of flags, so the inherited one is cleared first:
  // BS_AUTOCHECKBOX | BS_AUTORADIOBUTTON would be 3 | 9 = 11, which is BS_OWNERDRAW.
  Attr.Style = (Attr.Style & ~BS_TYPEMASK) | BS_AUTORADIOBUTTON;
}

TGroupBox::TGroupBox(TWindow* parent, int id, const wchar_t* text, int x, int y, int width, int height,
                     TModule* module)
    : TControl(parent, id, text, x, y, width, height, module) {
  Attr.Style = (Attr.Style & ~WS_TABSTOP) | BS_GROUPBOX;
}

}  // namespace OWL
