#pragma once
// The grid control: one table in a window with a column title bar, a row-number pane, the
// cell pane, two scroll bars and (later) a one-button toolbar. It owns the fonts, the
// selection and the scrolling state; its children call it, and it paints its frame.
#include <cstdint>
#include <map>
#include <memory>

#include "foundation/String.h"
#include "hostbinding/docview/ITableViewManager.h"
#include "hostbinding/util/GuiFont.h"
#include "platform/owl/Window.h"
#include "tableview/CellData.h"
#include "tableview/GridRenderer.h"
#include "tableview/GridSelection.h"
#include "tableview/GridTypes.h"

namespace TVF_Grid {

class GridPane;
class GridTitleBar;
class RowNumbersPane;
class GridVScrollBar;
class GridHScrollBar;
class SnapGadgetWindowBase;

constexpr int kGridFontPoints = 10;
constexpr int32_t kTitleHeightPadding = 3;  // pixels added to the header font's height
// The cell action a context-menu choice is reported as (value: the entry's index).
constexpr ULONG kActionMenuEntry = 2;
constexpr ULONG kMainGridFlag = 8;
constexpr ULONG kSecondGridFlag = 16;

// Cell flag bits the grid tests.
constexpr ULONG kCellUint32 = 0x8;
constexpr ULONG kCellEditable = 0x2 | 0x4 | 0x8;
constexpr ULONG kCellTabMovesDown = 0x800;

// The cell state GetCellState answers: 1 skips the cell's own painting, 2 greys its text.
constexpr int32_t kCellStateGreyed = 2;
constexpr COLORREF kGreyedText = RGB(64, 64, 64);

struct GridOptions {
  bool HorzScrollShown = true;
  bool HorzScrollAllowed = true;
  bool VertScrollShown = true;
  bool RowLabelsFromRenderer = false;
  bool NoSelectionHighlight = false;
  bool RowSelectMode = false;
  bool TextEditorForAll = false;
  bool FitColumnWidths = false;
  bool PrintAllRows = false;
  bool ShowToolbar = false;
  bool AlwaysShowLatest = false;
  bool ColumnMovesAllowed = false;
  bool ColumnResizeAllowed = false;
};

class GridControl : public GridRenderer, public OWL::TWindow {
 public:
  explicit GridControl(OWL::TWindow* parent);
  ~GridControl() override;

  // GridRenderer: the grid paints no cells itself; it colours them and numbers the rows.
  void SetCellColours(OWL::TDC& dc, const CellAddress& cell, int32_t state, const COLORREF* colour) override;
  void PaintCell(OWL::TDC& dc, const CellAddress& cell, const OWL::TRect& rect, bool selected) override;
  void GetRowLabel(const GridPosition& row, MVN::OStringStream& out) override;
  // The label of a row of the data, also beyond the pane's rows: a printout of a selection
  // shrinks them to the rows it prints, and labels each with its own row.
  void GetDataRowLabel(const GridPosition& row, MVN::OStringStream& out);

  virtual int32_t GetCellState(const CellAddress& cell);                              // 10
  virtual void GetCellData(std::unique_ptr<CellData>& out, const CellAddress& cell);  // 11
  virtual void OnPaintColumn(const GridPosition& /*column*/) {}                      // 12
  virtual void OnLeftColumnChanged(const GridPosition& /*column*/) {}                // 13
  virtual void OnColumnResized(const GridPosition& /*column*/, int32_t /*width*/) {}  // 14
  virtual void OnColumnMoved(const GridPosition& /*from*/, const GridPosition& /*to*/) {}  // 15
  virtual void OnBackgroundClicked() = 0;                                             // 16
  virtual void OnCellEdited(const CellAddress& /*cell*/, const MVN::String& /*text*/) {}  // 17
  virtual HRESULT RequestCellAction(ULONG /*kind*/, const CellAddress& /*cell*/, ULONG /*value*/) { return S_FALSE; }  // 18
  virtual void ClearCell(ULONG /*edgeFlags*/, const CellAddress& /*cell*/) {}         // 19
  virtual bool OnKeyDown(UINT /*key*/, UINT /*repeatCount*/, UINT /*flags*/) { return false; }  // 20
  virtual bool OnKeyUp(UINT /*key*/) { return false; }                              // 21

  // OWL.
  void SetupWindow() override;
  void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;
  const wchar_t* GetClassName() override { return L"GridControl"; }

  // Binding to the table.
  void Attach(ITableDataManager* data, ITableStoredRowInfo* rows, ITableUserActionHandler* actions,
              ITableRowMenuProvider* rowMenu, ULONG gridFlag);
  void CreateSelection();
  GridSelection* Selection() const { return selection_.get(); }
  ITableDataManager* DataManager() const { return data_; }
  ITableStoredRowInfo* RowInfo() const { return rows_; }
  ITableUserActionHandler* ActionHandler() const { return actions_; }
  ITableRowMenuProvider* RowMenuProvider() const { return rowMenu_; }
  ULONG ActionIdFlags() const { return actionIdFlags_; }
  ULONG DataIdFlags() const { return dataIdFlags_; }

  // Cells.
  ULONG GetCellFlags(const CellAddress& cell) const;
  MVN::String GetCellText(const CellAddress& cell) const;

  // Origins and counts.
  int32_t RowOrigin() const { return rowOrigin_; }
  int32_t ColumnOrigin() const { return columnOrigin_; }
  const GridPosition& ColumnCountPosition() const { return columnCount_; }
  void SetColumnCount(const GridPosition& count) { columnCount_ = count; }
  bool HasDataColumns() const { return columnCount_.IsSet() && columnCount_.DataIndex() > 0; }
  int32_t LastRowIndex() const;     // absolute
  int32_t LastColumnIndex() const;  // absolute

  // Rows and columns on screen.
  void SetRowCount(const GridPosition& endRow);
  void ScrollToRow(const GridPosition& row);
  void ScrollRowToBottom(const GridPosition& row);
  void ScrollRows(int32_t delta);
  void ScrollToColumn(const GridPosition& column);
  void ScrollColumns(int32_t delta);
  void ScrollToPixel(int32_t x, bool snap);
  void ColumnWidthChanged(const GridPosition& column, int32_t width);
  void UpdateScrollBars(bool relayout);
  void UpdateVerticalScrollRange();
  void UpdateHorizontalScrollRange();
  void Layout();
  void InvalidateAll();
  bool IsRowVisible(const GridPosition& row) const;
  bool IsColumnVisible(const GridPosition& column) const;
  double GetHorizontalScrollFraction() const;
  int32_t GetMaxRowLabelLength();

  // The width the row-number column gets when its pane asks for none (a negative request).
  void SetRowNumberWidth(int32_t width) { givenRowNumberWidth_ = rowNumberWidth_ = width; }
  int32_t RowNumberWidth() const { return rowNumberWidth_; }
  // Widens the row-number column for a longer label, until the next resize.
  void SetShownRowNumberWidth(int32_t width) { rowNumberWidth_ = width; }
  int32_t TitleHeight() const { return titleHeight_; }

  // Children and fonts.
  GridPane& Pane() const { return *pane_; }
  GridTitleBar& TitleBar() const { return *titleBar_; }
  RowNumbersPane& RowNumbers() const { return *rowNumbers_; }
  GridVScrollBar& VScrollBar() const { return *vScroll_; }
  GridHScrollBar& HScrollBar() const { return *hScroll_; }
  SnapGadgetWindowBase* Toolbar() const { return toolbar_; }
  const OWL::TFont& CellFont() const { return *cellFontObject_; }
  const OWL::TFont& HeaderFont() const { return *headerFontObject_; }
  int32_t HeaderFontHeight() const { return headerFont_->Metrics().tmHeight; }

  GridOptions Options;
  // The table view's channel titles, by channel index.
  std::map<uint32_t, MVN::String> ChannelTitles;

  // The row-menu provider's entries for a cell as a popup menu at a screen point; a chosen
  // entry is reported as a menu-entry cell action. Nothing without an action handler and a
  // provider, or without entries.
  void ShowRowMenu(const CellAddress& cell, const POINT& screenPoint, HWND owner);
  static constexpr ULONG kMaxRowMenuEntries = 1000;  // a provider's count beyond this is cut

  void ToggleShowLatestRow();
  bool EvEraseBkgnd(HDC dc);
  void EvContextMenu(HWND window, int x, int y);
  void EvWindowPosChanged(const WINDOWPOS& windowPos);
  void EvLButtonDown(UINT modKeys, const OWL::TPoint& point);

 private:
  bool VerticalNeeded(int32_t hs) const;
  bool HorizontalNeeded(int32_t vs) const;
  int32_t ShownHScrollHeight() const { return Options.HorzScrollShown ? hScrollHeight_ : 0; }
  int32_t ShownVScrollWidth() const { return Options.VertScrollShown ? vScrollWidth_ : 0; }
  void SetScrollPage(OWL::TWindow& bar, int page);
  void SetFirstVisible(int32_t column);

  int32_t rowOrigin_ = 1;
  int32_t columnOrigin_ = 1;
  GridPosition columnCount_;
  ITableDataManager* data_ = nullptr;
  ITableStoredRowInfo* rows_ = nullptr;
  ITableUserActionHandler* actions_ = nullptr;
  ITableRowMenuProvider* rowMenu_ = nullptr;
  ULONG actionIdFlags_ = 0;
  ULONG dataIdFlags_ = 0;
  int32_t titleHeight_ = 0;
  GridPane* pane_;
  GridTitleBar* titleBar_;
  RowNumbersPane* rowNumbers_;
  GridVScrollBar* vScroll_;
  GridHScrollBar* hScroll_;
  std::unique_ptr<ScaledGuiFont> cellFont_;
  std::unique_ptr<ScaledGuiFont> headerFont_;
  std::unique_ptr<OWL::TFont> cellFontObject_;
  std::unique_ptr<OWL::TFont> headerFontObject_;
  int32_t vScrollWidth_;
  int32_t hScrollHeight_;
  int32_t rowNumberWidth_ = 0;       // the width of the last resize
  int32_t givenRowNumberWidth_ = 0;  // the width given directly
  int32_t dataWidth_ = 0;
  int32_t dataHeight_ = 0;
  int32_t windowWidth_ = 0;
  int32_t windowHeight_ = 0;
  std::unique_ptr<GridSelection> selection_;
  SnapGadgetWindowBase* toolbar_ = nullptr;  // a child window, made at set-up with ShowToolbar

  DECLARE_RESPONSE_TABLE(GridControl);
};

// The module object of the binary this code is linked into (the module's own TModule in
// the module, the program's in a test), else the parent's.
OWL::TModule* OwnModule(OWL::TWindow* parent);

}  // namespace TVF_Grid
