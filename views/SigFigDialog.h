#pragma once
// The Table View's column format dialog "Format Column" (dialog 1004): the significant figures
// of a column (a whole number from 1 to 10, in an integer edit with its up-down control), and
// whether they go to every column. The opener sets both fields before Execute and reads them
// back after IDOK; OK reads them from the controls, then closes only when the edit's value is
// in range (the edit tells the user otherwise).
#include <cstdint>

#include "controls/NumberEdits.h"
#include "hostbinding/docview/DialogBase.h"
#include "platform/owl/Button.h"
#include "platform/owl/UpDown.h"

namespace ExtLib {

class SigFigDialog : public MVN::DialogBase {
 public:
  static constexpr int kMinFigures = 1;
  static constexpr int kMaxFigures = 10;

  explicit SigFigDialog(OWL::TWindow* parent);

  std::int32_t significantFigures = 4;
  bool applyToAll = false;

  void SetupWindow() override;
  void CmOk() override;

  // The controls, children of the dialog.
  IntEdit* const figures;
  OWL::TCheckBox* const applyToAllBox;
  OWL::TUpDown* const spin;

  DECLARE_RESPONSE_TABLE(SigFigDialog);
};

}  // namespace ExtLib
