/*
 * Shows a copy of the column flags as check boxes and reads the boxes back into that copy, so the
 * settings change only when the opener copies the flags out. The box texts come from a table of
 * names for each of two pressure types. InstallTableViewOptionsDialog registers MakeDialog, which
 * builds the same dialog, already filled in, for callers that know it only as a
 * TableOptionsEditor.
 */
#include "views/TableViewOptionsDialog.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>

#include "analysis/document/TableViewData.h"
#include "resources/DialogIds.h"

namespace Vasora {

namespace {

// The header names of columns 1 to 15 for a pressure type (empty where it has no column),
// made once per process.
const MVN::String* ColumnNames(std::int32_t pressureType) {
  auto names = [](std::int32_t type) {
    AnalysisSettings settings;
    settings.pressureType = type;
    std::array<MVN::String, TableViewOptionsDialog::kColumnBoxes> made;
    for (int k = 1; k <= TableViewOptionsDialog::kColumnBoxes; ++k) made[k - 1] = DescribeColumnName(k, settings).name;
    return made;
  };
  static const auto ventricular = names(kVentricularPressure);
  static const auto arterial = names(kArterialPressure);
  // Any type other than arterial gets the ventricular names. Both arrays are static, so the
  // returned pointer stays valid after the call.
  return (pressureType == kArterialPressure ? arterial : ventricular).data();
}

std::unique_ptr<TableOptionsEditor> MakeDialog(OWL::TWindow* parent, Doc& doc, const ColumnFlags& columnShown,
                                               std::int32_t pressureType) {
  auto dialog = std::make_unique<TableViewOptionsDialog>(parent);
  dialog->document = &doc;
  std::copy(std::begin(columnShown), std::end(columnShown), dialog->columnShown);
  dialog->pressureType = pressureType;
  return dialog;
}

}  // namespace

DEFINE_RESPONSE_TABLE1(TableViewOptionsDialog, MVN::DialogBase)
  EV_COMMAND(IDOK, CmOk),
END_RESPONSE_TABLE;

TableViewOptionsDialog::TableViewOptionsDialog(OWL::TWindow* parent)
    : DialogBase(parent, IDD_TABLE_VIEW_OPTIONS), summaryBox_(new OWL::TCheckBox(this, IDC_TABLE_SHOW_SUMMARY)) {
  // The box ids must be consecutive: box 1 has IDC_TABLE_COLUMN_BOX itself and box 15 that id plus
  // 14.
  for (int k = 1; k <= kColumnBoxes; ++k) columnBoxes_[k - 1] = new OWL::TCheckBox(this, IDC_TABLE_COLUMN_BOX + k - 1);
}

void TableViewOptionsDialog::SetupWindow() {
  DialogBase::SetupWindow();
  const MVN::String* names = ColumnNames(pressureType);
  for (int k = 1; k <= kColumnBoxes; ++k) {
    OWL::TCheckBox& box = ColumnBox(k);
    // A hidden box still gets its check mark below, so ReadBoxes hands its flag back unchanged.
    if (names[k - 1].IsEmpty())
      box.ShowWindow(SW_HIDE);
    else
      box.SetWindowText(names[k - 1].c_str());
    box.SetCheck(columnShown[ColumnFlagOf(k)] ? BST_CHECKED : BST_UNCHECKED);
  }
  SummaryBox().SetCheck(columnShown[kShowSummaryRows] ? BST_CHECKED : BST_UNCHECKED);
}

void TableViewOptionsDialog::ReadBoxes() {
  for (int k = 1; k <= kColumnBoxes; ++k) columnShown[ColumnFlagOf(k)] = ColumnBox(k).GetCheck() == BST_CHECKED;
  columnShown[kShowSummaryRows] = SummaryBox().GetCheck() == BST_CHECKED;
}

bool TableViewOptionsDialog::CanClose() {
  ReadBoxes();
  return DialogBase::CanClose();
}

void TableViewOptionsDialog::CmOk() {
  ReadBoxes();
  DialogBase::CmOk();
}

void InstallTableViewOptionsDialog() { TableOptionsEditors::Install(MakeDialog); }

}  // namespace Vasora
