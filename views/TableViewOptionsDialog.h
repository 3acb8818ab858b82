#pragma once
// The Table View Options dialog (dialog 9): which measurement columns the Table View shows
// and whether it shows the summary grid, over a copy of the settings' 17 column flags that
// its opener sets before Execute and reads back after IDOK. Column box k (1 to 15) stands for
// Table View column k and for its flag ColumnFlagOf(k); its text is the column's header name
// for the pressure type, and for arterial pressure, which has no columns 12 to 15, those
// boxes are hidden. The summary box stands for flag 16; flag 15 has no box and passes
// through. The boxes are read into the flags in CmOk and again in CanClose, hidden ones too.
#include <cstdint>

#include "analysis/document/TableOptionsEditor.h"
#include "hostbinding/docview/DialogBase.h"
#include "platform/owl/Button.h"

namespace Vasora {

class TableViewOptionsDialog : public MVN::DialogBase, public TableOptionsEditor {
 public:
  static constexpr int kColumnBoxes = 15;

  explicit TableViewOptionsDialog(OWL::TWindow* parent);

  // Set by the opener; the document is not used by the dialog itself.
  Doc* document = nullptr;
  bool columnShown[kColumnFlags] = {};
  std::int32_t pressureType = kVentricularPressure;

  int Execute() override { return DialogBase::Execute(); }
  const ColumnFlags& ColumnShown() const override { return columnShown; }

  void SetupWindow() override;
  bool CanClose() override;
  void CmOk() override;

  // Box k (1 to 15) of column k, and the summary box.
  OWL::TCheckBox& ColumnBox(int k) const { return *columnBoxes_[k - 1]; }
  OWL::TCheckBox& SummaryBox() const { return *summaryBox_; }

 private:
  void ReadBoxes();

  OWL::TCheckBox* columnBoxes_[kColumnBoxes];  // children of the dialog
  OWL::TCheckBox* summaryBox_;

  DECLARE_RESPONSE_TABLE(TableViewOptionsDialog);
};

// Makes this dialog the one the document's Table View Options command opens.
void InstallTableViewOptionsDialog();

}  // namespace Vasora
