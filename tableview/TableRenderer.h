#pragma once
// The painter and text source of one grid of a table view: it builds the grid's columns from
// the table (titles, stored widths), paints their cells from the data manager with the cell
// flags deciding font, colour, indentation and special texts, gives the row labels, and
// restricts a printout to the selected rows.
#include <functional>
#include <memory>
#include <vector>

#include "foundation/ComObject.h"
#include "foundation/String.h"
#include "hostbinding/docview/ITableViewManager.h"
#include "hostbinding/framework/ComPtr.h"
#include "hostbinding/util/GuiFont.h"
#include "tableview/EventGridControl.h"
#include "tableview/GridRenderer.h"
#include "tableview/RecordPixMap.h"

namespace TVF {

// Cell flag bits the renderer reads.
enum RendererCellFlag : ULONG {
  kCellShowChannelTitle = 0x02,
  kCellChannel = 0x08,
  kCellHeaderStyle = 0x10,
  kCellPlaceholder = 0x80,
  kCellBlank = 0x100,
  kCellIndent = 0x1000,
  kCellColoured = 0x4000,
};

constexpr COLORREF kCellColour = RGB(230, 78, 28);
constexpr const wchar_t* kIndent = L"   ";
constexpr const wchar_t* kSelectChannel = L"<Select Channel>";
constexpr int32_t kDefaultColumnWidth = 100;  // pixels

// One cell as the renderer drew it, for whoever watches (tests of the flag rules).
struct DrawnCell {
  TVF_Grid::CellAddress cell;
  OWL::TRect rect;
  MVN::String text;
  bool boldFont;  // the header font; else the cell font (or, printing, the printout's)
  COLORREF textColour;
  COLORREF backgroundColour;
};

// The one-pixel raised edge of frame squares and row labels, inside (left, top)-(right, bottom)
// (callers pass a rectangle's right and bottom minus 1).
void DrawRaisedEdge(OWL::TDC& dc, int left, int top, int right, int bottom);

class TVF_Renderer : public TVF_Grid::GridRenderer, public MVN::CComObjectRoot {
 public:
  explicit TVF_Renderer(TVF_Grid::EventGridControl& grid);
  ~TVF_Renderer() override;

  bool PaintColumn(OWL::TDC& dc, const TVF_Grid::ColumnArea& area, TVF_Grid::RowPosCursor& rows,
                   const TVF_Grid::GridPosition& endRow, int32_t& widest, int32_t& lowest) override;
  void SetCellColours(OWL::TDC& dc, const TVF_Grid::CellAddress& cell, int32_t state, const COLORREF* colour) override;
  void PaintCell(OWL::TDC& dc, const TVF_Grid::CellAddress& cell, const OWL::TRect& rect, bool selected) override;
  void GetRowLabel(const TVF_Grid::GridPosition& row, MVN::OStringStream& out) override;
  void BeginPrint() override;
  void EndPrint() override;

  virtual ULONG AddRef();
  virtual ULONG Release();
  virtual void Reserved(ULONG, ULONG, ULONG, ULONG, ULONG) {}

  void Bind(ITableViewMgrInternal* columns, ITableDataManager* data, IUnknown* rowSource, ULONG gridFlag);
  // Drops the data: no data manager, no row map.
  void Unbind() {
    data_ = nullptr;
    rowMap_.Release();
  }
  void RebuildColumns();
  MVN::String GetColumnTitle(int32_t column) const;

  int32_t DataColumnCount() const { return dataColumnCount_; }
  int32_t RebuildColumnOrigin() const { return rebuildColumnOrigin_; }
  void SetDataColumnCount(int32_t count, int32_t origin) {
    dataColumnCount_ = count;
    rebuildColumnOrigin_ = origin;
  }
  void SetDefaultColumnWidth(int32_t width) { defaultColumnWidth_ = width; }
  int32_t DefaultColumnWidth() const { return defaultColumnWidth_; }
  ULONG GridFlag() const { return gridFlag_; }
  TVF_Grid::EventGridControl& Grid() const { return grid_; }

  // The data manager's text and flags of a cell of this grid (empty and 1 without one).
  MVN::String CellText(int32_t row, int32_t column) const;
  ULONG CellFlags(int32_t row, int32_t column) const;
  // The row source's row count of this grid, the header row included.
  int32_t RowSourceCount() const;
  ITableDataManager* Data() const { return data_; }

  // Called with every cell drawn, when set.
  std::function<void(const DrawnCell&)> CellDrawn;

 private:
  // One per grid column: a buffer and a cell-data source, both unused by this system.
  struct ColumnEntry {
    std::unique_ptr<uint8_t[]> buffer;
    MVN::COMPtr<IUnknown> source;
  };

  void AddColumns(int32_t count, int32_t origin);
  void SetRowCountFromSource();
  int32_t DrawCellText(const OWL::TRect& rect, OWL::TDC& dc, const MVN::String& text, ULONG flags,
                       const TVF_Grid::CellAddress& cell);

  ITableViewMgrInternal* columns_ = nullptr;
  ITableDataManager* data_ = nullptr;
  IUnknown* rowSource_ = nullptr;
  MVN::COMPtr<TVF_PixMap> rowMap_;
  std::unique_ptr<ScaledGuiFont> headerFont_;
  std::unique_ptr<OWL::TFont> headerFontObject_;
  TVF_Grid::EventGridControl& grid_;
  int32_t dataColumnCount_ = -1;
  int32_t rebuildColumnOrigin_ = -1;
  int32_t rowOrigin_;
  int32_t columnOrigin_;
  ULONG gridFlag_ = 0;
  std::vector<ColumnEntry> entries_;
  TVF_Grid::GridPosition savedRowCount_;
  int32_t defaultColumnWidth_ = kDefaultColumnWidth;
};

}  // namespace TVF
