/*
 * Turns a named menu resource into a menu handle before the TMenu base is constructed, so a failed
 * load throws and leaves no half-made menu.
 */
#include "tracepane/MenuBase.h"

#include <string>

namespace MVN {

namespace {

HMENU LoadMenuResource(const wchar_t* name, const OWL::TModule& module, LANGID language) {
  HRSRC found = module.FindResourceEx(name, RT_MENU, language);
  if (!found) found = module.FindResource(name, RT_MENU);
  // A failure at each stage passes on a null, which the one check below catches.
  const void* menuTemplate = found ? ::LockResource(module.LoadResource(found)) : nullptr;
  HMENU menu = menuTemplate ? ::LoadMenuIndirectW(menuTemplate) : nullptr;
  if (!menu) {
    const std::wstring wide(name);
    throw OWL::TXOwl("menu resource " + std::string(wide.begin(), wide.end()) + " cannot be loaded");
  }
  return menu;
}

}  // namespace

MenuBase::MenuBase(const wchar_t* name, const OWL::TModule& module, LANGID language)
    : TMenu(LoadMenuResource(name, module, language), true) {}

}  // namespace MVN
