/*
 * Draws a combo box list in which some items are headings: bold, underlined and never highlighted,
 * or a grey line when their text is empty. The list itself stores plain strings; headings_ holds
 * the indexes of the headings and has to follow each change of the list, which AddHeading,
 * DeleteItem and ClearItems see to. Measuring and drawing ask IsHeading and use the same font
 * function, so heights match the text drawn.
 */
#include "controls/HeadingComboBox.h"

#include <algorithm>

#include "controls/DefaultUiFont.h"

namespace MVNControls {

namespace {

constexpr DWORD kOwnerDrawn = CBS_OWNERDRAWFIXED | CBS_HASSTRINGS;
constexpr COLORREF kSeparatorColour = RGB(192, 192, 192);
constexpr UINT kItemTextFormat = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;

}  // namespace

// Sorting is removed because it would move items away from the indexes kept in headings_.
// CBS_HASSTRINGS makes the owner-drawn list keep the texts.
HeadingComboBox::HeadingComboBox(OWL::TWindow* parent, int id, int x, int y, int width, int height, DWORD style,
                                 OWL::TModule* module)
    : TComboBox(parent, id, x, y, width, height, (style & ~(CBS_SORT | CBS_OWNERDRAWVARIABLE)) | kOwnerDrawn, 0,
                module) {}

HeadingComboBox::HeadingComboBox(OWL::TWindow* parent, int resourceId, OWL::TModule* module)
    : TComboBox(parent, resourceId, 0, module) {}

int HeadingComboBox::AddItem(const wchar_t* text) { return AddString(text ? text : L""); }

int HeadingComboBox::AddHeading(const wchar_t* text) {
  const int index = AddString(text ? text : L"");
  // A refused item returns a negative index, which must not be recorded.
  if (index >= 0) headings_.push_back(index);
  return index;
}

bool HeadingComboBox::IsHeading(int index) const {
  return std::find(headings_.begin(), headings_.end(), index) != headings_.end();
}

void HeadingComboBox::ClearItems() {
  ClearList();
  headings_.clear();
}

// Later headings move up with their items: with headings 0, 3 and 5, deleting item 3 leaves 0 and
// 4.
void HeadingComboBox::DeleteItem(const DELETEITEMSTRUCT& deleteInfo) {
  const int deleted = static_cast<int>(deleteInfo.itemID);
  headings_.erase(std::remove(headings_.begin(), headings_.end(), deleted), headings_.end());
  for (int& heading : headings_)
    if (heading > deleted) --heading;
}

void HeadingComboBox::MeasureItem(MEASUREITEMSTRUCT& measureInfo) {
  const bool heading = IsHeading(static_cast<int>(measureInfo.itemID));
  // The first measure comes while the combo box is being created: then the screen stands in
  // for the control's own context.
  OWL::TClientDC client(GetHandle());
  const OWL::TFont font = CreateDefaultUiFont(client.GetHDC(), heading, heading);
  TEXTMETRICW metrics{};
  {
    OWL::TDC dc(client.GetHDC());
    dc.SelectObject(font);
    dc.GetTextMetrics(metrics);
  }
  measureInfo.itemHeight = static_cast<UINT>(metrics.tmHeight + metrics.tmExternalLeading + 2);
  // The selection field (index -1) has a height of its own and is set once, to the first measured
  // height. If there is no window yet, the height waits in measuredHeight_ for SetupWindow.
  if (!heightSet_) {
    measuredHeight_ = static_cast<int>(measureInfo.itemHeight);
    if (GetHandle()) {
      heightSet_ = true;
      SetItemHeight(-1, measuredHeight_);
    }
  }
}

void HeadingComboBox::SetupWindow() {
  TComboBox::SetupWindow();
  if (!heightSet_ && measuredHeight_ > 0) {
    heightSet_ = true;
    SetItemHeight(-1, measuredHeight_);
  }
}

void HeadingComboBox::DrawHeadingItem(const DRAWITEMSTRUCT& drawInfo) {
  const int index = static_cast<int>(drawInfo.itemID);
  const bool heading = IsHeading(index);
  // Declared before the context, which puts the old font back when it goes.
  const OWL::TFont font = CreateDefaultUiFont(drawInfo.hDC, heading, heading);
  OWL::TDC dc(drawInfo.hDC);
  dc.SelectObject(font);
  const std::wstring text = ItemText(index);
  // Headings pass false for highlight and focus even when the list reports them selected. Their
  // text is indented by one blank, that of ordinary items by two.
  if (heading && text.empty()) {
    DrawSeparatorLine(dc, drawInfo.rcItem);
  } else if (heading) {
    DrawItemText(dc, drawInfo.rcItem, L" " + text, false, false);
  } else {
    const bool selected = (drawInfo.itemState & ODS_SELECTED) != 0;
    DrawItemText(dc, drawInfo.rcItem, L"  " + text, selected, selected && (drawInfo.itemState & ODS_FOCUS));
  }
}

void HeadingComboBox::DrawSeparatorLine(HDC dc, const RECT& rect) {
  const OWL::TPen pen(kSeparatorColour);
  OWL::TDC lines(dc);
  lines.SelectObject(pen);
  // LineTo leaves out its end point, so in a rectangle from 0 to 100 the line covers pixels 2 to
  // 97, with two free at each side.
  const int middle = (rect.top + rect.bottom) / 2;
  lines.MoveTo(rect.left + 2, middle);
  lines.LineTo(rect.right - 2, middle);
}

void HeadingComboBox::DrawItemText(OWL::TDC& dc, const RECT& rect, const std::wstring& text, bool highlighted,
                                   bool focus) {
  dc.SetBkColor(::GetSysColor(highlighted ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  dc.SetTextColor(::GetSysColor(highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  OWL::TRect area(rect);
  // Empty text with ETO_OPAQUE fills the whole area with the background colour, wiping out what
  // was drawn before.
  dc.ExtTextOut(0, 0, ETO_OPAQUE, &area, L"", 0);
  dc.DrawText(text.c_str(), static_cast<int>(text.size()), area, kItemTextFormat);
  // The focus rectangle is drawn by inverting pixels, so it comes last, on a freshly filled area;
  // a second one on top would erase it.
  if (focus) dc.DrawFocusRect(area);
}

}  // namespace MVNControls
