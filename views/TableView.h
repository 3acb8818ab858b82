#pragma once
// The Table View: the measurements of every cycle group of the document, one row per group,
// with the summary rows below, in the table-view framework's window over the document's
// table model; along the bottom edge the buttons Export..., Options... and Add to Tabulon.
//
// It relays what the user does in the grids: selecting one row of the main grid makes that
// group the document's current cycle (and shows its marker in the host's trace view), a
// selection in one grid clears the other's, double-clicking a measurement column's header
// opens the column format dialog, and the grid's always-show-latest toggle is stored in the
// settings. It follows the document: it refreshes on the document's update notification,
// selects the current cycle's row when the group changes elsewhere, and asks for the newest
// row while the host samples. The host's Copy, Print and Print Preview messages go on to the
// framework's window, which copies and prints the grids as text; Select All selects every
// data row of both grids first.
#include <cstdint>

#include "analysis/document/TableViewData.h"
#include "platform/owl/Button.h"
#include "views/VSViewBase.h"

namespace Vasora {

class VSTableViewEx : public VSViewBase {
 public:
  // The buttons' ids.
  static constexpr int kOptionsButton = 1000;
  static constexpr int kExportButton = 1001;
  static constexpr int kTabulonButton = 1003;
  // The strip below the table that holds the buttons, and the buttons' place in it.
  static constexpr int kButtonStrip = 39;
  static constexpr int kButtonTop = 31;  // above the bottom of the client area
  static constexpr int kButtonHeight = 23;

  VSTableViewEx(OWL::TWindow* parent, ZEF::IDocViewClass* viewClass, ZEF::IDocView2* wrapper, IUnknown* frame,
                OWL::TModule* module);
  ~VSTableViewEx() override;

  static const MVN::String& GetViewName();

  // What the document calls.
  void Refresh() override;
  // Selects the group's row of the main grid without telling the document back.
  void SelectCycleInTable(std::uint32_t group) override;
  // The framework's request for the last row of the main grid.
  void ScrollTableToLastRow() override;

  // The grids copy and print themselves: there is no picture of the view.
  void DrawTo(OWL::TDC&, OWL::TDC*, const OWL::TRect&) override {}
  void GetCopyLabel(MVN::String& label) override;
  void GetPrintLabel(MVN::String& label) override;

  const wchar_t* GetClassName() override { return L"Vasora Table View"; }
  void GetWindowClass(WNDCLASSEXW& windowClass) override;
  void SetupWindow() override;
  void CleanupWindow() override;
  void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;

  // The buttons.
  void CmOptions();
  void CmExport();
  void CmAddToTabulon();
  // Writes the table to the file: the framework's CSV when the path's extension is exactly
  // "csv", the model's tab-separated text otherwise.
  void ExportTo(const MVN::String& path);
  // Selects every data row of both grids.
  void SelectAll();

  // What the framework reports the user's actions to (it lives as long as the view).
  ITableUserActionHandler* ActionHandler() { return &actions_; }
  OWL::TButton& ExportButton() const { return *exportButton_; }
  OWL::TButton& OptionsButton() const { return *optionsButton_; }
  OWL::TButton& TabulonButton() const { return *tabulonButton_; }
  // The buttons' font, one for every Table View of the process.
  static HFONT ButtonFont();

 protected:
  // Makes the framework's window over the document's table model.
  void DocumentFound() override;
  void EvSize(UINT sizeType, const OWL::TSize& size);
  bool EvEraseBkgnd(HDC) { return true; }
  // The host messages the framework's window handles: not consumed here.
  LONG PassOn() { return 1; }
  LONG OnSelectAll();
  void CeAlwaysEnabled(ZEFCommandEnabler& enabler) { enabler.Enable(true); }
  void CeSelectAll(ZEFCommandEnabler& enabler);

 private:
  // The framework's reports, embedded: its count only counts, the view owns it.
  class Actions : public ITableUserActionHandler {
   public:
    explicit Actions(VSTableViewEx& view) : view_(view) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(InterlockedDecrement(&references_)); }
    HRESULT STDMETHODCALLTYPE SelectionChanged(ULONG grid, const ColumnSpan* spans, ULONG count) override;
    HRESULT STDMETHODCALLTYPE HeaderDoubleClick(ULONG flags, int row, int column) override;
    HRESULT STDMETHODCALLTYPE CellEdited(ULONG, int, int, MVN::IMVNString*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CellAction(ULONG, ULONG, int, int, ULONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ShowLatestToggled(ULONG grid, VARIANT_BOOL on) override;

   private:
    VSTableViewEx& view_;
    LONG references_ = 0;
  };

  // Sets a guard for a scope, and leaves it as it was.
  class Guard {
   public:
    explicit Guard(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() { flag_ = before_; }

   private:
    bool& flag_;
    bool before_;
  };

  // The document's table-view manager and table model; null without them.
  ITableViewManager* Manager() const;
  VSTableViewData* Model() const;
  // The rows of a grid (header included) as the model counts them; 0 without a model.
  ULONG RowCount(ULONG grid) const;
  // Opens the column format dialog for a column id, and applies what the user chose.
  void FormatColumn(std::int32_t columnId);
  void SelectionChanged(ULONG grid, const ColumnSpan& first, ULONG count);

  OWL::TButton* exportButton_;  // children of the view
  OWL::TButton* optionsButton_;
  OWL::TButton* tabulonButton_;
  Actions actions_{*this};
  // Set while the view selects the document's current cycle, so that the report of that
  // selection does not go back to the document.
  bool documentSelection_ = false;
  // Set while the view selects rows itself (Select All, clearing the other grid), so that
  // the reports of those selections clear no grid.
  bool ownSelection_ = false;

  DECLARE_RESPONSE_TABLE(VSTableViewEx);
  ZEF_DECLARE_EVENT_MAP(VSTableViewEx, VSViewBase)
};

}  // namespace Vasora
