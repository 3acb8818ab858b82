#pragma once
// In-place editing of one cell of a grid pane: the item controls (a one-line edit for text, a
// drop-down list for values that index a list of strings), the alias that ends an edit on
// Tab, Return, Escape and loss of focus, and the control classes that choose and make them.
// The pane owns the four objects of an edit (cell value, control class, editor, alias) and
// hands them to the window layer's deferred deletion, so none goes while its own handler runs.
#include <memory>
#include <vector>

#include "foundation/String.h"
#include "platform/owl/ComboBox.h"
#include "platform/owl/Edit.h"
#include "tableview/CellData.h"

namespace TVF_Grid {

class GridPane;

constexpr int kItemControlId = 100;
constexpr int kEditBufferCharacters = 512;  // the edit's text is stored cut to 511 characters
constexpr UINT kComboTextLimit = 32;
constexpr DWORD kComboStyle = 0x50230043;   // child, visible, vertical scroll, group, tab stop, auto-scroll, drop-down list

// Moves a value between the cell and the control: 0 loads the control, 1 stores its content.
class GridItemControl {
 public:
  virtual ~GridItemControl() = default;
  virtual void TransferValue(int direction) = 0;
};

class GridEditCtrl : public OWL::TEdit, public GridItemControl {
 public:
  GridEditCtrl(OWL::TWindow* parent, CellData* value);
  void TransferValue(int direction) override;

 private:
  CellData* value_;
};

class StringComboBox : public OWL::TComboBox, public GridItemControl {
 public:
  StringComboBox(OWL::TWindow* parent, CellData* value, const std::vector<MVN::String>& strings);
  void SetupWindow() override;
  void TransferValue(int direction) override;

 private:
  const std::vector<MVN::String>& strings_;
  CellData* value_;
};

// Chained in front of the item control's own object: it sees the keys, the focus loss and
// double clicks first.
class ControlAlias : public OWL::TWindow {
 public:
  ControlAlias(HWND handle, GridPane& pane, int32_t column, int32_t row);

  void EvKeyDown(UINT key, UINT repeatCount, UINT flags);
  void EvChar(UINT key, UINT repeatCount, UINT flags);
  void EvKillFocus(HWND getsFocus);
  void EvLButtonDblClk(UINT modKeys, const OWL::TPoint& point);

 private:
  GridPane& pane_;
  int32_t column_;
  int32_t row_;

  DECLARE_RESPONSE_TABLE(ControlAlias);
};

class GridControlClass {
 public:
  virtual ~GridControlClass() = default;
  virtual void DrawValue(CellData& value, OWL::TDC& dc, const OWL::TRect& rect);
  // The editor of the cell value (without its window yet), or null.
  virtual void CreateControl(OWL::TWindow*& out, GridPane& pane, CellData* value) = 0;
};

class GridStaticText : public GridControlClass {};

class GridText : public GridStaticText {
 public:
  void CreateControl(OWL::TWindow*& out, GridPane& pane, CellData* value) override;
};

class GridStringList : public GridControlClass {
 public:
  void Add(const MVN::String& choice) { choices_.push_back(choice); }
  const std::vector<MVN::String>& Choices() const { return choices_; }
  void DrawValue(CellData& value, OWL::TDC& dc, const OWL::TRect& rect) override;
  void CreateControl(OWL::TWindow*& out, GridPane& pane, CellData* value) override;

 private:
  std::vector<MVN::String> choices_;
};

// The character a start key puts into a fresh editor, or 0 when the key is none.
wchar_t StartKeyCharacter(UINT key);

}  // namespace TVF_Grid
