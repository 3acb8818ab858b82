#pragma once
// Vasora::SettingsWarningDlg: the small modal message that the Settings dialog shows when the
// user presses OK while a number field is out of range. It shows the system's error icon and
// the marker picture of the fields, has only an OK button and changes nothing.
#include "controls/BitmapWindow.h"
#include "hostbinding/docview/DialogBase.h"
#include "platform/owl/Static.h"

namespace Vasora {

class SettingsWarningDlg : public MVN::DialogBase {
 public:
  explicit SettingsWarningDlg(OWL::TWindow* parent);

  void SetupWindow() override;

  // The controls, owned by the dialog (its children).
  OWL::TStatic* icon;
  MVNControls::BitmapWindow* marker;
};

}  // namespace Vasora
