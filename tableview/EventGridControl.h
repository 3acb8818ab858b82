#pragma once
// The grid the table view creates: it sends the column and scroll events through its own
// subject, passes edits and menu choices to the action handler, and moves the selection
// with the keyboard.
#include "hostbinding/messages/ZEFSubject.h"
#include "tableview/GridControl.h"

namespace TVF_Grid {

// Edge flags of a cleared cell in a range: one cell, the first, the last, any other.
enum ClearEdge : ULONG {
  kClearSingle = 1,
  kClearInner = 8,
  kClearFirst = 8 | 2,
  kClearLast = 8 | 4,
};

constexpr ULONG kActionClearCell = 1;

class EventGridControl : public GridControl, public ZEFSubject {
 public:
  explicit EventGridControl(OWL::TWindow* parent) : GridControl(parent) {}
  ~EventGridControl() override = default;

  using GridControl::Attach;  // the table's interfaces
  using ZEFSubject::Attach;   // an observer of the subject

  void OnLeftColumnChanged(const GridPosition& column) override;
  void OnColumnResized(const GridPosition& column, int32_t width) override;
  void OnColumnMoved(const GridPosition& from, const GridPosition& to) override;
  void OnBackgroundClicked() override;
  void OnCellEdited(const CellAddress& cell, const MVN::String& text) override;
  HRESULT RequestCellAction(ULONG kind, const CellAddress& cell, ULONG value) override;
  void ClearCell(ULONG edgeFlags, const CellAddress& cell) override;
  bool OnKeyDown(UINT key, UINT repeatCount, UINT flags) override;
  bool OnKeyUp(UINT key) override;

  // A key message from the table view's pre-processing: WM_KEYDOWN and WM_KEYUP go to the
  // handlers above, and what they leave goes to dialog navigation in the parent.
  bool PreTranslateKey(MSG& message);

  // IUnknown of the subject: the grid lives as long as its window, so the count only counts.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override { return --references_; }

 private:
  bool MoveByKey(UINT key, bool shift);
  void ClearRange(const CellRange& range);

  GridPosition leftColumnSent_;
  ULONG references_ = 1;
};

}  // namespace TVF_Grid
