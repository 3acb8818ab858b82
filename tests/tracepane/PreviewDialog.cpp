/*
 * Makes a popup window on a module shared by the whole process, and shows it without activation
 * once creation has succeeded.
 */
#include "tests/tracepane/PreviewDialog.h"

#include "tests/hostbinding/ChildProcess.h"

namespace PaneTest {

OWL::TModule& VasoraModule() {
  // Constructed on the first call; later calls get the same object.
  static OWL::TModule module(ChildProcess::BuildPath(VASORA_DLL).c_str(), true, true);
  return module;
}

PreviewDialog::PreviewDialog(const wchar_t* title) : TWindow(nullptr, title, &VasoraModule()) {
  Attr.Style = WS_POPUP | WS_CLIPCHILDREN;
  Attr.X = Attr.Y = 20;
  Attr.W = 640;
  Attr.H = 260;
}

bool PreviewDialog::Create() {
  if (!TWindow::Create()) return false;
  ShowWindow(SW_SHOWNA);
  return true;
}

}  // namespace PaneTest
