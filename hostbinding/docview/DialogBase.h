#pragma once
// The base of the module's dialogs: a dialog made from the module's dialog template of an
// id, in the language of the application (or one given), with the window layer's fallback
// to other languages of the template.
#include "platform/owl/Dialog.h"

namespace MVN {

class DialogBase : public OWL::TDialog {
 public:
  // The template comes from module, or else from the module object of the binary this code
  // is linked into, or else from the parent's (or the application's) module. The language is
  // the current language of the parent window's application.
  DialogBase(OWL::TWindow* parent, OWL::TResId resId, OWL::TModule* module = nullptr);
  DialogBase(OWL::TWindow* parent, OWL::TResId resId, OWL::TModule* module, LANGID language);

 private:
  static const DLGTEMPLATE* FindTemplate(OWL::TWindow* parent, OWL::TResId resId, OWL::TModule* module,
                                         LANGID language);
};

}  // namespace MVN
