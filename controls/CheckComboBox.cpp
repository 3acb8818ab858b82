/*
 * Gives the items of a combo box check boxes and shows the checked ones as a text in the selection
 * field. The check is kept in the item data, 1 for checked, and the display text is built from it
 * on demand and cached until a check or the set of plain items changes. Mouse clicks in the open
 * list, caught by OpenList, and the space key both go through ToggleItem, which updates the item,
 * the text and then the parent. SetCheck does the same from code, but without notifying.
 */
#include "controls/CheckComboBox.h"

#include <algorithm>
#include <utility>

#include "controls/DefaultUiFont.h"
#include "controls/UxThemeDLL.h"
#include "foundation/LocaleInfo.h"
#include "hostbinding/util/WindowUtils.h"

namespace MVNControls {

using MVNLinkingUtils::UxThemeDLL;

namespace {

// The visual styles' check box: part BP_CHECKBOX, states CBS_UNCHECKEDNORMAL and
// CBS_CHECKEDNORMAL.
constexpr int kCheckBoxPart = 3;
constexpr int kUncheckedNormal = 1;
constexpr int kCheckedNormal = 5;
constexpr UINT kClassicCheckBox = DFCS_BUTTONCHECK | DFCS_MONO | DFCS_FLAT | DFCS_HOT;

}  // namespace

// The drop-down list, followed while the combo box lives: a click on an item that has a
// check box toggles the check instead of choosing the item, so the list stays open. The check
// toggles when the button goes up over the item it went down on (the combo box also hands a
// press over to the list when the pointer is dragged into it from the selection field).
class CheckComboBox::OpenList : public OWL::TWindow {
 public:
  OpenList(HWND list, CheckComboBox& combo) : TWindow(list), combo_(combo) {}

  void EvLButtonDown(UINT, const OWL::TPoint& point) {
    const int index = ItemAt(point);
    // Plain items and points outside the items go to the list box, which chooses and closes as
    // usual. Headings are held back like checkable items, but ToggleItem refuses them, so a click
    // on one has no effect.
    if (index < 0 || combo_.IsPlainItem(index)) {
      pressed_ = -1;
      DefaultProcessing();
      return;
    }
    pressed_ = index;  // kept from the list, which would choose it
  }
  // The second press of a fast pair arrives as a double click. Treated as a press, it lets two
  // quick clicks toggle twice.
  void EvLButtonDblClk(UINT modKeys, const OWL::TPoint& point) { EvLButtonDown(modKeys, point); }
  void EvLButtonUp(UINT, const OWL::TPoint& point) {
    const int index = ItemAt(point);
    // Cleared on each release, so a stale press cannot match later. When a drag from the selection
    // field ends over a checkable item, pressed is -1 and nothing toggles.
    const int pressed = std::exchange(pressed_, -1);
    if (index < 0 || combo_.IsPlainItem(index)) {
      DefaultProcessing();
      return;
    }
    if (index == pressed) combo_.ToggleItem(index);
  }

  void RepaintItem(int index) const {
    RECT item{};
    if (SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) != LB_ERR)
      InvalidateRect(item, false);
  }
  int CurrentItem() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }

 private:
  // The item under a point of the client area, or -1.
  int ItemAt(const OWL::TPoint& point) const {
    // An open list holds the mouse capture and also gets points outside itself, for which
    // LB_ITEMFROMPOINT would name the nearest item.
    if (!GetClientRect().Contains(point)) return -1;
    const LRESULT hit = SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y));
    return HIWORD(hit) ? -1 : LOWORD(hit);
  }

  CheckComboBox& combo_;
  int pressed_ = -1;

  DECLARE_RESPONSE_TABLE(OpenList);
};

DEFINE_RESPONSE_TABLE1(CheckComboBox::OpenList, OWL::TWindow)
  EV_WM_LBUTTONDOWN,
  EV_WM_LBUTTONDBLCLK,
  EV_WM_LBUTTONUP,
END_RESPONSE_TABLE;

DEFINE_RESPONSE_TABLE1(CheckComboBox, HeadingComboBox)
  EV_WM_GETTEXT,
  EV_WM_GETTEXTLENGTH,
  EV_WM_THEMECHANGED,
  EV_WM_CHAR,
END_RESPONSE_TABLE;

CheckComboBox::CheckComboBox(OWL::TWindow* parent, int id, int x, int y, int width, int height, DWORD style,
                             OWL::TModule* module)
    : HeadingComboBox(parent, id, x, y, width, height, style, module) {}

CheckComboBox::CheckComboBox(OWL::TWindow* parent, int resourceId, OWL::TModule* module)
    : HeadingComboBox(parent, resourceId, module) {}

CheckComboBox::~CheckComboBox() { CloseTheme(); }

int CheckComboBox::AddItem(const wchar_t* text, bool checked) {
  const int index = HeadingComboBox::AddItem(text);
  // A negative index means that the item was not added, so there is no item data to set.
  if (index >= 0) SetItemChecked(index, checked);
  return index;
}

void CheckComboBox::SetCheck(int index, bool checked) {
  SetItemChecked(index, checked);
  if (list_) list_->RepaintItem(index);
  ShowDisplayText();
}

void CheckComboBox::SetPlainItems(int first, int second) {
  firstPlain_ = first;
  secondPlain_ = second;
  // Plain items are left out of the display text and of the count that decides on "all", so the
  // cached text is no longer valid.
  InvalidateDisplayText();
  Invalidate(false);
}

bool CheckComboBox::IsCheckable(int index) const {
  return index >= 0 && index < GetCount() && !IsHeading(index) && !IsPlainItem(index);
}

// Only the value 1 counts as checked; other item data reads as unchecked.
bool CheckComboBox::ItemChecked(int index) const { return index >= 0 && GetItemData(index) == 1; }

void CheckComboBox::SetItemChecked(int index, bool checked) {
  if (SetItemData(index, checked ? 1 : 0)) InvalidateDisplayText();
}

const MVN::String& CheckComboBox::DisplayText() {
  // Code that changes what the text depends on must call InvalidateDisplayText, or the old text
  // keeps being shown.
  if (!textValid_) {
    displayText_ = BuildDisplayText();
    textValid_ = true;
  }
  return displayText_;
}

MVN::String CheckComboBox::BuildDisplayText() {
  MVN::String separator(MVN::LocaleInfo::Instance().listSeparator);
  separator.AppendChar(L' ');
  MVN::String text;
  int checkable = 0;
  int checked = 0;
  for (int i = 0, count = GetCount(); i < count; ++i) {
    if (!IsCheckable(i)) continue;
    ++checkable;
    if (!ItemChecked(i)) continue;
    // With a comma as list separator and A and C checked out of A, B and C, the text is "A, C";
    // with all three checked it is the all keyword.
    if (checked++ > 0) text.Append(separator);
    text.Append(ItemText(i).c_str());
  }
  // Without the first test, a list with no checkable items would read as "all", since 0 equals 0.
  if (checked > 0 && checked == checkable) return MVN::String(AllKeyword().c_str());
  return text;
}

void CheckComboBox::ToggleItem(int index) {
  if (!IsCheckable(index)) return;
  SetItemChecked(index, !ItemChecked(index));
  if (list_) list_->RepaintItem(index);
  ShowDisplayText();
  // Sent last, so that the parent finds the new check and the new text when it asks for them.
  SendNotification(GetId(), kChecksChangedCode, GetHandle());
}

void CheckComboBox::ShowDisplayText() {
  HWND edit = GetEditHandle();
  // Without an edit field, the selection field is painted by DrawCheckItem, so a repaint is
  // enough.
  if (!edit) {
    Invalidate(false);
    return;
  }
  // The edit field reports the change while SetWindowTextW is still running, so the flag must be
  // set around the call for handlers to tell it from typing.
  showingDisplayText_ = true;
  ::SetWindowTextW(edit, DisplayText());
  showingDisplayText_ = false;
}

void CheckComboBox::SetupWindow() {
  HeadingComboBox::SetupWindow();
  OpenTheme();
  // Must follow the base class's setup and is undone first in CleanupWindow, because OpenList
  // refers to both the list window and this object.
  if (HWND list = GetListHandle()) list_ = std::make_unique<OpenList>(list, *this);
}

void CheckComboBox::CleanupWindow() {
  list_.reset();
  CloseTheme();
  HeadingComboBox::CleanupWindow();
}

void CheckComboBox::OpenTheme() {
  if (IsWinXPOrLater()) theme_ = UxThemeDLL::OpenThemeData(GetHandle(), L"Button");
}

void CheckComboBox::CloseTheme() {
  // The exchange makes repeated calls harmless, as when the destructor runs after CleanupWindow.
  if (theme_) UxThemeDLL::CloseThemeData(std::exchange(theme_, nullptr));
}

void CheckComboBox::EvThemeChanged() {
  CloseTheme();
  OpenTheme();
  DefaultProcessing();
}

LRESULT CheckComboBox::EvGetText(size_t bufferSize, wchar_t* buffer) {
  const MVN::String& text = DisplayText();
  if (!buffer || bufferSize == 0) return 0;
  // The characters copied, without the terminator: callers count on that many in their
  // buffer.
  const size_t copied = std::min(bufferSize - 1, static_cast<size_t>(text.Length()));
  std::copy_n(text.c_str(), copied, buffer);
  buffer[copied] = L'\0';
  return static_cast<LRESULT>(copied);
}

LRESULT CheckComboBox::EvGetTextLength() { return DisplayText().Length(); }

void CheckComboBox::EvChar(UINT key, UINT, UINT) {
  if (key != L' ') {
    DefaultProcessing();
    return;
  }
  // With the list open the highlighted item is toggled, otherwise the selected one. An index of -1
  // is refused by ToggleItem.
  ToggleItem(GetDroppedState() && list_ ? list_->CurrentItem() : GetSelIndex());
}

void CheckComboBox::DrawCheckItem(const DRAWITEMSTRUCT& drawInfo) {
  const int index = static_cast<int>(drawInfo.itemID);
  // With nothing selected, itemID is -1 after the cast. The selection field shows the display text
  // rather than the item it was asked to draw.
  const bool field = index < 0 || (drawInfo.itemState & ODS_COMBOBOXEDIT);
  if (!field && IsHeading(index)) {
    DrawHeadingItem(drawInfo);
    return;
  }
  const OWL::TFont font = CreateDefaultUiFont(drawInfo.hDC, false, false);
  OWL::TDC dc(drawInfo.hDC);
  dc.SelectObject(font);
  OWL::TRect textArea(drawInfo.rcItem);
  if (!field && !IsPlainItem(index)) {
    TEXTMETRICW metrics{};
    dc.GetTextMetrics(metrics);
    // The box column grows with the font: a height of 16 without external leading gives 22 pixels,
    // and the text starts there.
    const OWL::TRect box(0, textArea.top + 1, metrics.tmHeight + metrics.tmExternalLeading + 6, textArea.bottom - 1);
    DrawCheckBox(dc, box, ItemChecked(index));
    textArea.left = box.right;
  }
  std::wstring text = L" ";
  text += field ? DisplayText().c_str() : ItemText(index);
  const bool selected = (drawInfo.itemState & ODS_SELECTED) != 0;
  DrawItemText(dc, textArea, text, selected, selected && (drawInfo.itemState & ODS_FOCUS));
}

void CheckComboBox::DrawCheckBox(OWL::TDC& dc, const RECT& box, bool checked) const {
  // The classic box is drawn when there is no theme, when styles are off, or when the themed
  // drawing fails.
  if (theme_ && UxThemeDLL::IsAppThemed() &&
      SUCCEEDED(UxThemeDLL::DrawThemeBackground(theme_, dc, kCheckBoxPart,
                                                checked ? kCheckedNormal : kUncheckedNormal, &box)))
    return;
  dc.SetBkColor(::GetSysColor(COLOR_WINDOW));
  dc.SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
  dc.DrawFrameControl(box, DFC_BUTTON, kClassicCheckBox | (checked ? DFCS_CHECKED : 0));
}

}  // namespace MVNControls
