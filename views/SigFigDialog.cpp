/*
 * Moves the significant figures and the apply-to-all choice between the dialog's public fields and
 * its controls: SetupWindow writes them out once the base has set up the window, and CmOk reads
 * them back before handing over to the base class.
 */
#include "views/SigFigDialog.h"

#include <cstdlib>
#include <string>

#include "resources/DialogIds.h"

namespace ExtLib {

namespace {
// The characters of the edit's text that are read as the number.
constexpr std::size_t kNumberCharacters = 29;
}  // namespace

DEFINE_RESPONSE_TABLE1(SigFigDialog, MVN::DialogBase)
  EV_COMMAND(IDOK, CmOk),
END_RESPONSE_TABLE;

SigFigDialog::SigFigDialog(OWL::TWindow* parent)
    : DialogBase(parent, IDD_SIGNIFICANT_FIGURES),
      figures(new IntEdit(this, IDC_SIGFIG_FIGURES, kMaxFigures)),
      applyToAllBox(new OWL::TCheckBox(this, IDC_SIGFIG_APPLY_TO_ALL)),
      spin(new OWL::TUpDown(this, IDC_SIGFIG_SPIN)) {}

void SigFigDialog::SetupWindow() {
  DialogBase::SetupWindow();
  spin->SetRange(kMinFigures, kMaxFigures);
  figures->SetWindowText(std::to_wstring(significantFigures).c_str());
  applyToAllBox->SetCheck(applyToAll ? BST_CHECKED : BST_UNCHECKED);
}

void SigFigDialog::CmOk() {
  const std::wstring text = figures->GetWindowText().substr(0, kNumberCharacters);
  // _wtoi gives 0 for an empty edit, so the field can lie outside 1 to 10 when the base CmOk runs.
  significantFigures = static_cast<std::int32_t>(_wtoi(text.c_str()));
  applyToAll = applyToAllBox->GetCheck() == BST_CHECKED;
  DialogBase::CmOk();
}

}  // namespace ExtLib
