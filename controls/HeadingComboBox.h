#pragma once
// HeadingComboBox: a combo box that draws the items of its list itself, in the owner-drawn
// combo boxes' font (CreateDefaultUiFont). Items can be headings, drawn bold and underlined
// and never highlighted; a heading without text is a separator line. CheckComboBox builds on
// it (CheckComboBox.h).
//
// The combo box has fixed-height owner-drawn items that keep their texts (CBS_OWNERDRAWFIXED
// and CBS_HASSTRINGS, never sorted); one bound to a dialog template's item needs those styles
// in the template, since they cannot be added to a window that exists.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/owl/ComboBox.h"
#include "platform/owl/DC.h"

namespace MVNControls {

class HeadingComboBox : public OWL::TComboBox {
 public:
  // A new combo box of the list kind in style (CBS_DROPDOWNLIST or CBS_DROPDOWN).
  HeadingComboBox(OWL::TWindow* parent, int id, int x, int y, int width, int height,
                  DWORD style = CBS_DROPDOWNLIST, OWL::TModule* module = nullptr);
  // Over an owner-drawn combo box of the parent dialog's template.
  HeadingComboBox(OWL::TWindow* parent, int resourceId, OWL::TModule* module = nullptr);

  // Each answers the index of the new item (CB_ERR when the list refused it).
  int AddItem(const wchar_t* text);
  int AddHeading(const wchar_t* text);  // empty text: a separator line
  bool IsHeading(int index) const;
  // Empties the list.
  void ClearItems();

  // Item height: the font's character height and external leading, plus 2. The first
  // measure also gives the selection field that height (once the window exists: the first
  // measure comes while the combo box is being created).
  void MeasureItem(MEASUREITEMSTRUCT& measureInfo) override;
  void SetupWindow() override;
  void DrawItem(const DRAWITEMSTRUCT& drawInfo) override { DrawHeadingItem(drawInfo); }
  // A deleted item takes its heading mark with it.
  void DeleteItem(const DELETEITEMSTRUCT& deleteInfo) override;

 protected:
  void DrawHeadingItem(const DRAWITEMSTRUCT& drawInfo);
  // The text of an item (empty for none).
  virtual std::wstring ItemText(int index) const { return index >= 0 ? GetString(index) : std::wstring(); }

  // The drawing steps the combo boxes share: the separator line across the middle of rect,
  // and an item's text on its background (the highlight colours when highlighted, else the
  // window's), with the focus rectangle when asked.
  static void DrawSeparatorLine(HDC dc, const RECT& rect);
  static void DrawItemText(OWL::TDC& dc, const RECT& rect, const std::wstring& text, bool highlighted, bool focus);

 private:
  std::vector<int> headings_;
  bool heightSet_ = false;
  int measuredHeight_ = 0;
};

}  // namespace MVNControls
