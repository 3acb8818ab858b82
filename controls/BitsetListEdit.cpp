/*
 * Turns a typed list of item numbers into checks on the combo box items, and builds such a list
 * from the checks. An edit restarts a one-shot timer; its tick, or an earlier drop-down or loss of
 * focus, leads to ValidateText, which parses the edit field, sets the checks and notifies the
 * parent. timer_ tells whether a validation is due.
 */
#include "controls/BitsetListEdit.h"

#include <algorithm>
#include <string>

#include "controls/BitsetParser.h"
#include "foundation/LocaleInfo.h"

namespace MVNControls {

namespace {

constexpr int kTextBufferSize = 300;

}  // namespace

BitsetListEdit::BitsetListEdit(OWL::TWindow* parent, int id, int x, int y, int width, int height, int firstBitItem,
                               OWL::TModule* module)
    : CheckComboBox(parent, id, x, y, width, height, CBS_DROPDOWN | CBS_AUTOHSCROLL, module),
      firstBitItem_(std::max(firstBitItem, 0)) {}

BitsetListEdit::BitsetListEdit(OWL::TWindow* parent, int resourceId, int firstBitItem, OWL::TModule* module)
    : CheckComboBox(parent, resourceId, module), firstBitItem_(std::max(firstBitItem, 0)) {}

DEFINE_RESPONSE_TABLE1(BitsetListEdit, CheckComboBox)
  EV_NOTIFY_AT_CHILD(CBN_EDITCHANGE, RestartValidationTimer),
  EV_NOTIFY_AT_CHILD(CBN_DROPDOWN, ValidateIfPending),
  EV_NOTIFY_AT_CHILD(CBN_KILLFOCUS, ValidateIfPending),
  EV_WM_TIMER,
END_RESPONSE_TABLE;

void BitsetListEdit::RestartValidationTimer() {
  // Without this test, ticking a box in the list would count as typing and its text would be
  // parsed two seconds later.
  if (IsShowingDisplayText()) return;  // the control's own text, not an edit
  KillTimer(kValidationTimer);
  timer_ = static_cast<INT_PTR>(SetTimer(kValidationTimer, kValidationDelayMs));
  pending_ = true;
}

void BitsetListEdit::EvTimer(UINT timerId) {
  if (timerId != kValidationTimer) {
    DefaultProcessing();
    return;
  }
  // Cleared before validating, so that a following drop-down or focus loss does not read the same
  // text again.
  timer_ = -1;
  KillTimer(kValidationTimer);
  ValidateText();
}

void BitsetListEdit::ValidateIfPending() {
  if (timer_ == -1) return;
  const INT_PTR timer = timer_;
  timer_ = -1;
  if (timer != static_cast<INT_PTR>(kValidationTimer)) return;  // the timer never started
  KillTimer(kValidationTimer);
  ValidateText();
}

std::wstring BitsetListEdit::TypedText() const {
  wchar_t text[kTextBufferSize] = {};
  // The edit child is asked directly, because the combo box itself answers WM_GETTEXT with the
  // display text.
  if (HWND edit = GetEditHandle()) ::GetWindowTextW(edit, text, kTextBufferSize);
  return text;
}

void BitsetListEdit::ValidateText() {
  const int count = GetCount();
  // Bits beyond the numbered items are never read, so they are never set either.
  bits_ = ParseBitsetText(TypedText().c_str(), AllKeyword().c_str(), std::max(count - firstBitItem_, 0));
  InvalidateDisplayText();
  // SetItemChecked leaves the edit field alone, whereas SetCheck would overwrite what the user
  // typed.
  for (int i = firstBitItem_; i < count; ++i) SetItemChecked(i, bits_.TestBit(i - firstBitItem_));
  pending_ = false;
  Invalidate(true);
  SendNotification(GetId(), kChecksChangedCode, GetHandle());
}

MVN::String BitsetListEdit::BuildDisplayText() {
  const int count = GetCount();
  const wchar_t* separator = MVN::LocaleInfo::Instance().listSeparator;
  auto number = [this](int item) { return std::to_wstring(item - firstBitItem_ + 1); };
  MVN::String text;
  int checked = 0;
  for (int first = firstBitItem_; first < count;) {
    if (!ItemChecked(first)) {
      ++first;
      continue;
    }
    // Extends the run as far as it goes. With firstBitItem_ 0, a comma separator and items 0, 1,
    // 3, 4 and 5 checked of seven, the result is "1,2,4-6".
    int last = first;
    while (last + 1 < count && ItemChecked(last + 1)) ++last;
    if (!text.IsEmpty()) text.Append(separator);
    text.Append(number(first).c_str());
    if (last > first) {
      text.Append(last - first >= 2 ? L"-" : separator);
      text.Append(number(last).c_str());
    }
    checked += last - first + 1;
    first = last + 1;
  }
  // The test for checked > 0 keeps a list without numbered items from reading as "all".
  if (checked > 0 && checked == count - firstBitItem_) return MVN::String(AllKeyword().c_str());
  return text;
}

}  // namespace MVNControls
