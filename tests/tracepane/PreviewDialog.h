#pragma once
// The dialog a preview trace window sits in for the window tests: a popup window of the built
// Vasora.dll, which is loaded once as the module whose images, menu and strings the preview's
// controls read (its window classes are registered in it, as they are in the host). The dialog
// is shown without activation (see OwlTest::TestFrame).
#include "platform/owl/Module.h"
#include "platform/owl/Window.h"

namespace PaneTest {

OWL::TModule& VasoraModule();

class PreviewDialog : public OWL::TWindow {
 public:
  // 640 x 260 pixels at (20, 20), with the title the test gives.
  explicit PreviewDialog(const wchar_t* title);
  bool Create() override;
};

}  // namespace PaneTest
