#pragma once
// BitsetListEdit: an editable CheckComboBox whose edit field takes a list of item numbers
// ("1,3,5-7", see BitsetParser.h). 2000 ms after the last edit, or when the list drops down
// or the control loses the focus, the typed list is read into a bit set and the items from the
// first bit item on are checked as its bits say (item first + b for bit b); then the parent
// gets WM_COMMAND with kChecksChangedCode. Checks changed in the list show as the list of the
// checked numbers in the edit field ("all" when every numbered item is checked).
#include <windows.h>

#include "controls/CheckComboBox.h"
#include "foundation/Bitset.h"

namespace MVNControls {

class BitsetListEdit : public CheckComboBox {
 public:
  // The validation timer's id and period.
  static constexpr UINT_PTR kValidationTimer = 1;
  static constexpr UINT kValidationDelayMs = 2000;

  // A new one (a combo box with an edit field).
  BitsetListEdit(OWL::TWindow* parent, int id, int x, int y, int width, int height, int firstBitItem = 0,
                 OWL::TModule* module = nullptr);
  // Over an owner-drawn CBS_DROPDOWN combo box of the parent dialog's template.
  BitsetListEdit(OWL::TWindow* parent, int resourceId, int firstBitItem = 0, OWL::TModule* module = nullptr);

  // The set read last.
  const MVN::Bitset& Bits() const { return bits_; }
  // Between an edit and the next validation.
  bool IsPending() const { return pending_; }

  // Reads the edit field's list, checks the items and notifies the parent.
  void ValidateText();

 protected:
  // The numbers of the checked items in the list grammar, runs of three or more as ranges.
  MVN::String BuildDisplayText() override;

  void RestartValidationTimer();
  void ValidateIfPending();
  void EvTimer(UINT timerId);

 private:
  // The text typed into the edit field (at most 299 characters).
  std::wstring TypedText() const;

  int firstBitItem_;
  MVN::Bitset bits_;
  INT_PTR timer_ = -1;  // what SetTimer answered; -1 while no validation is due
  bool pending_ = false;

  DECLARE_RESPONSE_TABLE(BitsetListEdit);
};

}  // namespace MVNControls
