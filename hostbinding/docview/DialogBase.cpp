/*
 * Finds a dialog template by module, id and language before the window layer's dialog is built
 * from it. Both constructors end in the four-argument one, which runs TemplateModule for the
 * template and again for TDialog, so both get the same module.
 */
#include "hostbinding/docview/DialogBase.h"

#include "platform/owl/Application.h"

// The binary this code is linked into.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace MVN {

namespace {

OWL::TModule* TemplateModule(OWL::TWindow* parent, OWL::TModule* module) {
  if (module) return module;
  // On Windows the address of __ImageBase is the binary's own HINSTANCE.
  if (OWL::TModule* own = OWL::TModule::FindModule(reinterpret_cast<HINSTANCE>(&__ImageBase))) return own;
  return parent ? parent->GetModule() : OWL::GetApplicationObject();
}

LANGID ApplicationLanguage(OWL::TWindow* parent) {
  return (parent ? parent->GetApplication() : OWL::GetApplicationObject())->GetLangId();
}

}  // namespace

DialogBase::DialogBase(OWL::TWindow* parent, OWL::TResId resId, OWL::TModule* module)
    : DialogBase(parent, resId, module, ApplicationLanguage(parent)) {}

DialogBase::DialogBase(OWL::TWindow* parent, OWL::TResId resId, OWL::TModule* module, LANGID language)
    : TDialog(parent, FindTemplate(parent, resId, module, language), TemplateModule(parent, module)) {}

const DLGTEMPLATE* DialogBase::FindTemplate(OWL::TWindow* parent, OWL::TResId resId, OWL::TModule* module,
                                            LANGID language) {
  // The TDialogRes dies with this statement, so the returned pointer must not depend on its
  // lifetime.
  return OWL::TDialogRes(*TemplateModule(parent, module), resId, language).GetTemplate();
}

}  // namespace MVN
