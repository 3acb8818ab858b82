#pragma once
// CheckComboBox: a HeadingComboBox with a check box in front of every ordinary item. Its
// selection field, WM_GETTEXT and WM_GETTEXTLENGTH show the control's own display text (by
// default the checked items' texts, joined by the user's list separator and a blank; the all
// keyword when every checkable item is checked; empty when none is) instead of an item. The
// check boxes are drawn with the visual styles' "Button" check box when the application is
// themed, else with the system's flat check-box frame.
//
// In the open list a click on an ordinary item toggles its check and keeps the list open; the
// space key toggles the selected item. Each such change repaints the control, shows the new
// display text in an edit field (when the combo box has one) and sends the parent WM_COMMAND
// with kChecksChangedCode. Up to two items can be plain ones, drawn with their text only and
// chosen as in any combo box.
#include <windows.h>
#include <uxtheme.h>

#include <memory>
#include <string>

#include "controls/HeadingComboBox.h"
#include "foundation/String.h"

namespace MVNControls {

// The notification of a change of the checks (the value of an edit control's EN_CHANGE).
constexpr int kChecksChangedCode = 0x300;

class CheckComboBox : public HeadingComboBox {
 public:
  // As HeadingComboBox's.
  CheckComboBox(OWL::TWindow* parent, int id, int x, int y, int width, int height, DWORD style = CBS_DROPDOWNLIST,
                OWL::TModule* module = nullptr);
  CheckComboBox(OWL::TWindow* parent, int resourceId, OWL::TModule* module = nullptr);
  ~CheckComboBox() override;

  // An ordinary item, checked or not; its index (CB_ERR when the list refused it).
  int AddItem(const wchar_t* text, bool checked = false);
  // Checks or unchecks an item and repaints.
  void SetCheck(int index, bool checked);
  bool GetCheck(int index) const { return ItemChecked(index); }
  // The items drawn with their text only (-1: none, the default).
  void SetPlainItems(int first, int second);
  bool IsPlainItem(int index) const { return index >= 0 && (index == firstPlain_ || index == secondPlain_); }
  // An item that carries a check box: an existing item that is neither a heading nor plain.
  bool IsCheckable(int index) const;

  // The display text, rebuilt first when it is not valid.
  const MVN::String& DisplayText();
  // The word that stands for every item.
  virtual std::wstring AllKeyword() const { return L"all"; }

  void SetupWindow() override;     // opens the theme, follows the open list
  void CleanupWindow() override;   // closes them
  void DrawItem(const DRAWITEMSTRUCT& drawInfo) override { DrawCheckItem(drawInfo); }

  LRESULT EvGetText(size_t bufferSize, wchar_t* buffer);
  LRESULT EvGetTextLength();
  void EvThemeChanged();
  void EvChar(UINT key, UINT repeatCount, UINT flags);

 protected:
  void DrawCheckItem(const DRAWITEMSTRUCT& drawInfo);

  // The check state of an item (kept in its item data).
  virtual bool ItemChecked(int index) const;
  // Sets it without repainting; the display text is rebuilt before its next use.
  virtual void SetItemChecked(int index, bool checked);
  // The display text for the current checks.
  virtual MVN::String BuildDisplayText();
  // The display text is rebuilt before its next use.
  void InvalidateDisplayText() { textValid_ = false; }
  // True while the display text is being written into the edit field (its change
  // notifications are the control's own, not the user's).
  bool IsShowingDisplayText() const { return showingDisplayText_; }

  // A check toggled by the user: see above.
  void ToggleItem(int index);

 private:
  class OpenList;

  void DrawCheckBox(OWL::TDC& dc, const RECT& box, bool checked) const;
  void OpenTheme();
  void CloseTheme();
  void ShowDisplayText();

  MVN::String displayText_;
  bool textValid_ = false;
  bool showingDisplayText_ = false;
  int firstPlain_ = -1;
  int secondPlain_ = -1;
  HTHEME theme_ = nullptr;
  std::unique_ptr<OpenList> list_;

  DECLARE_RESPONSE_TABLE(CheckComboBox);
};

}  // namespace MVNControls
