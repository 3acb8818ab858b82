#pragma once
// The table-view window: a main grid and an optional second grid of fixed height below it,
// each painted by a renderer over the module's data, with the option word turned into grid
// settings, the two grids' columns and scrolling kept together, host commands and
// notifications received through its event map, and keys and the mouse wheel passed to the
// main grid.
#include <map>
#include <ostream>
#include <string>

#include "controls/ChannelTitleMap.h"
#include "hostbinding/docview/ITableViewManager.h"
#include "hostbinding/docview/Printout.h"
#include "hostbinding/messages/EventHandlers.h"
#include "hostbinding/messages/ZEFSubject.h"
#include "platform/owl/Window.h"
#include "tableview/EventGridControl.h"
#include "tableview/TableRenderer.h"
#include "tableview/TableText.h"

namespace TVF {

// Bits of the option word.
enum TableViewOption : ULONG {
  kOptionTextEditorForAll = 0x001,
  kOptionSecondGrid = 0x002,
  kOptionRowSelect = 0x008,
  kOptionColumnMoves = 0x010,
  kOptionRowLabelsInTexts = 0x020,
  kOptionTitlesInTexts = 0x040,
  kOptionNoHorzScroll = 0x080,
  kOptionPrintAllRows = 0x100,
  kOptionToolbar = 0x200,
};

constexpr int32_t kSecondGridHeight = 100;      // pixels
constexpr int kRowNumberCharacters = 6;         // the main grid's row-number width, in average characters
constexpr int kWheelStep = WHEEL_DELTA;         // one row per notch
constexpr ULONG kPrintMode = 1;                 // the print service's mode of a print request

class TVF_TableView : public OWL::TWindow,
                      public ZEFSubject,
                      public ZEFCppEventHandler,
                      public MVN::CComObjectRoot {
 public:
  TVF_TableView(OWL::TWindow* parent, ITableViewMgrInternal* manager, IUnknown* hostObject,
                ZEF::IMessageHandler* messageHandler);
  ~TVF_TableView() override;

  // The subject part's IUnknown: the manager owns the window, so the count only counts.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override { return --references_; }

  bool PreProcessMsg(MSG& message) override;
  void Paint(OWL::TDC&, bool, OWL::TRect&) override {}
  const wchar_t* GetClassName() override { return L"TVF_TableView"; }
  void GetWindowClass(WNDCLASSEXW& windowClass) override;
  void SetupWindow() override;

  virtual TVF_Renderer* CreateMainRenderer();
  virtual TVF_Renderer* CreateSecondRenderer();

  // The bases' Attach (the subject's observer, the event handler's proxy) stay callable
  // beside the table's.
  using ZEFSubject::Attach;
  using ZEFCppEventHandler::Attach;
  HRESULT Attach(ULONG options, IUnknown* hostObject, ITableDataManager* data, ITableStoredRowInfo* rows,
                 ITableUserActionHandler* actions, ITableRowMenuProvider* rowMenu);
  void AttachData(ITableDataManager* data, ITableStoredRowInfo* rows, ITableUserActionHandler* actions,
                  ITableRowMenuProvider* rowMenu);
  void DetachData();
  void MoveTo(int x, int y, int width, int height, int rowNumberWidth, int secondGridHeight, int defaultColumnWidth);
  void LayoutGrids();
  void UpdateColumns(int32_t count);
  void SetOptions(ULONG options);
  HRESULT ShowRow(ULONG grid, int row);
  HRESULT SetSelection(ULONG grid, int firstRow, int endRow);
  HRESULT SelectCells(ULONG grid, const ColumnSpan& span);
  void ScrollToCell(int row, int viewColumn);

  TVF_Grid::EventGridControl& MainGrid() const { return *mainGrid_; }
  TVF_Grid::EventGridControl& SecondGrid() const { return *secondGrid_; }
  TVF_Renderer* MainRenderer() const { return mainRenderer_.get(); }
  TVF_Renderer* SecondRenderer() const { return secondRenderer_.get(); }
  bool SecondGridShown() const { return secondGridShown_; }
  ULONG Options() const { return options_; }
  const ChannelTitleMap& ChannelTitles() const { return channelTitles_; }

  // The event map's handlers.
  void OnSyncGrids(LONG column);
  void OnColumnResized(LONG column, LONG width);
  void OnColumnMoved(LONG from, LONG to);
  void OnClearSelection();
  void OnChannelsChanged();
  void OnHostEvent() {}
  // The commands: copy, print and preview answer handled.
  LONG CmCopy();
  LONG CmPrintB();
  LONG CmPrintC();
  // Builds the text of the selected rows (else every row) of the grids, fields joined by the
  // separator and an empty line between the grids, streaming it out as it comes. False when
  // the user cancelled.
  bool BuildSelectionText(const std::wstring& separator, std::wostream& out) const;
  // The selected rows to a CSV file; a null or empty path asks the user through the save dialog.
  HRESULT ExportToCsv(MVN::IMVNString* path);
  // The selected rows into the host's Tabulon: S_OK, or S_FALSE without a Tabulon or when the
  // rows did not fit.
  HRESULT AddToTabulon();
  // The host document's title (empty without one).
  std::wstring DocumentTitle() const;
  // A printout of one grid titled "document: table", with one reference.
  MVN::COMPtr<ZEFPrintout> CreatePrintout(TVF_Grid::EventGridControl& grid, ULONG gridFlag);

  void EvSize(UINT sizeType, const OWL::TSize& size);
  bool EvEraseBkgnd(HDC dc);
  bool EvMouseWheel(UINT modKeys, int zDelta, const OWL::TPoint& point);

 private:
  TVF_Grid::EventGridControl& GridOf(ULONG gridFlag) const {
    return (gridFlag & TVF_Grid::kSecondGridFlag) ? *secondGrid_ : *mainGrid_;
  }
  void ReadChannelTitles();
  void ShowColumnsOf(TVF_Grid::EventGridControl& grid, TVF_Renderer& renderer, bool keepScroll, int position);
  void AttachObserverTo(ZEF::ISubject* subject);
  // Attaches to the subject of every object of the host's chain, from the host object up.
  void AttachToHostChain();
  static constexpr int kMaxHostChainLength = 16;  // a chain that loops ends here
  MVN::COMPtr<IUnknown> HostDocumentObject() const;
  // Hands the grids' printouts to the host's print service (its preview when preview is set).
  void PrintGrids(bool preview);
  TextOptions TextOptionsOfView() const { return {rowLabelsInTexts_, titlesInTexts_}; }

  TVF_Grid::EventGridControl* mainGrid_;
  TVF_Grid::EventGridControl* secondGrid_;
  bool secondGridShown_ = true;
  bool columnsShrinking_ = false;
  bool rowLabelsInTexts_ = false;
  bool titlesInTexts_ = true;
  bool printIgnoresSelections_ = false;
  ULONG options_ = 0;
  int32_t secondGridHeight_ = kSecondGridHeight;
  ChannelTitleMap channelTitles_;
  MVN::COMPtr<TVF_Renderer> mainRenderer_;
  MVN::COMPtr<TVF_Renderer> secondRenderer_;
  ITableViewMgrInternal* manager_;
  IUnknown* hostObject_;
  ZEF::IMessageHandler* messageHandler_;
  ULONG references_ = 1;

  DECLARE_RESPONSE_TABLE(TVF_TableView);
  ZEF_DECLARE_EVENT_MAP(TVF_TableView, ZEFCppEventHandler)
};

}  // namespace TVF
