/*
 * Builds a message dialog from its template and adds two pictures, one from the module's resources
 * and one from the system.
 */
#include "views/SettingsWarningDlg.h"

#include "analysis/module/ModuleStrings.h"
#include "resources/DialogIds.h"
#include "resources/ImageIds.h"

namespace Vasora {

SettingsWarningDlg::SettingsWarningDlg(OWL::TWindow* parent)
    : DialogBase(parent, IDD_SETTINGS_WARNING),
      icon(new OWL::TStatic(this, IDC_SETTINGS_WARNING_ICON)),
      marker(new MVNControls::BitmapWindow(
          this, new OWL::TBitmap(::LoadBitmapW(ModuleInstance(), MAKEINTRESOURCEW(IDB_INVALID_SETTINGS_WARNING)),
                                 OWL::AutoDelete))) {}

void SettingsWarningDlg::SetupWindow() {
  // The icon control has no window until the base class has set up the dialog, so the message has
  // to follow.
  DialogBase::SetupWindow();
  // The system's shared icon: nobody destroys it.
  icon->SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(::LoadIconW(nullptr, IDI_HAND)));
}

}  // namespace Vasora
