#include "hostbinding/docview/HostMainWindow.h"

#include <memory>

#include "hostbinding/util/WindowUtils.h"
#include "platform/owl/Application.h"

OWL::TWindow* HostMainWindowParent() {
  // Made and replaced on the user-interface thread; never destroyed from a static
  // destructor (the module may be unloading under the loader lock by then).
  static OWL::TWindow* alias = nullptr;
  HWND main = GetHostMainWindow();
  if (alias && alias->GetHandle() == main) return alias;
  OWL::TApplication* application = OWL::GetApplicationObject();
  if (application && application->GetMainWindow() == alias) application->SetMainWindow(nullptr);
  delete alias;
  alias = main ? new OWL::TWindow(main) : nullptr;
  if (application && alias && !application->GetMainWindow()) application->SetMainWindow(alias);
  return alias;
}
