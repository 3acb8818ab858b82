/*
 * Edits a grid cell in place by laying a child control over it and reporting the resulting text to
 * the grid. BeginEdit fetches the cell's value, picks a control class from the cell flags, lets it
 * create the editor and loads the value into it. An alias window over the editor's handle turns
 * Tab, Return, Escape and loss of focus into calls back to the pane. Those calls store the
 * editor's content in the value, except for Escape, and then EndEdit tears the editor down and
 * calls OnCellEdited. Value, control class, editor and alias belong to the pane and are replaced
 * or dropped through deferred deletion while messages may still be running.
 */
#include "tableview/GridEditing.h"

#include <new>
#include <utility>

#include "platform/owl/Window.h"
#include "tableview/GridColumn.h"
#include "tableview/GridControl.h"
#include "tableview/GridPane.h"
#include "tableview/GridSelection.h"

namespace TVF_Grid {

// The value is borrowed: the pane owns it as editValue_ and must keep it alive as long as the
// editor can transfer.
GridEditCtrl::GridEditCtrl(OWL::TWindow* parent, CellData* value)
    : TEdit(parent, kItemControlId, L"", 0, 0, 0, 0, 0, false), value_(value) {}

// Direction 0 loads the value into the control; any other direction stores the control's text, cut
// to kEditBufferCharacters - 1 characters plus the terminator. A value that is not a
// CellStringData is left alone.
void GridEditCtrl::TransferValue(int direction) {
  auto* text = dynamic_cast<CellStringData*>(value_);
  if (!text) return;
  if (direction == 0) {
    MVN::String current;
    text->GetText(current);
    SetText(current.c_str());
    return;
  }
  wchar_t buffer[kEditBufferCharacters] = {};
  ::GetWindowTextW(GetHandle(), buffer, kEditBufferCharacters);
  text->SetValue(MVN::String(buffer));
}

StringComboBox::StringComboBox(OWL::TWindow* parent, CellData* value, const std::vector<MVN::String>& strings)
    : TComboBox(parent, kItemControlId, 0, 0, 0, 0, kComboStyle, kComboTextLimit), strings_(strings), value_(value) {
  Attr.Style = kComboStyle;
  Attr.ExStyle &= ~WS_EX_CLIENTEDGE;
}

void StringComboBox::SetupWindow() {
  TComboBox::SetupWindow();
  // Filled here because adding strings needs the window handle; BeginEdit selects by index only
  // after this has run.
  for (const MVN::String& text : strings_) AddString(text.c_str());
}

void StringComboBox::TransferValue(int direction) {
  auto* number = dynamic_cast<CellUint32Data*>(value_);
  if (!number) return;
  // The number is the list position. With nothing selected, GetSelIndex gives -1, stored as
  // 0xFFFFFFFF, which GridStringList::DrawValue shows as empty text.
  if (direction == 0)
    SetSelIndex(static_cast<int>(number->GetValue()));
  else
    number->SetValue(static_cast<uint32_t>(GetSelIndex()));
}

DEFINE_RESPONSE_TABLE1(ControlAlias, OWL::TWindow)
  EV_WM_KEYDOWN,
  EV_WM_CHAR,
  EV_WM_KILLFOCUS,
  EV_WM_LBUTTONDBLCLK,
END_RESPONSE_TABLE;

// Wraps a handle that already exists, so the editor must be created first.
ControlAlias::ControlAlias(HWND handle, GridPane& pane, int32_t column, int32_t row)
    : TWindow(handle), pane_(pane), column_(column), row_(row) {}

void ControlAlias::EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
  if (key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE) {
    pane_.ForwardKeyToEditor(key);
    return;
  }
  TWindow::EvKeyDown(key, repeatCount, flags);
}

void ControlAlias::EvChar(UINT key, UINT repeatCount, UINT flags) {
  // Tab's WM_CHAR follows its key-down; swallowing it keeps the editor from handling Tab as typed
  // text.
  if (key == L'\t') return;
  TWindow::EvChar(key, repeatCount, flags);
}

void ControlAlias::EvKillFocus(HWND getsFocus) {
  TWindow::EvKillFocus(getsFocus);
  // Store before ending, since EndEdit reports whatever the value holds by then. Both do nothing
  // once the pane has dropped the edit.
  pane_.StoreEditorValue();
  pane_.EndEdit();
}

// The position is stored column first but passed row first. EditCell ends the running edit and
// opens a new one on the same cell, so this alias is discarded while its own handler is still on
// the stack.
void ControlAlias::EvLButtonDblClk(UINT, const OWL::TPoint&) { pane_.EditCell(row_, column_); }

void GridControlClass::DrawValue(CellData& value, OWL::TDC& dc, const OWL::TRect& rect) {
  MVN::String text;
  value.GetText(text);
  dc.ExtTextOut(rect.left, rect.top, ETO_CLIPPED | ETO_OPAQUE, &rect, text.c_str(), -1);
}

void GridText::CreateControl(OWL::TWindow*& out, GridPane& pane, CellData* value) {
  out = new (std::nothrow) GridEditCtrl(&pane, value);
}

void GridStringList::DrawValue(CellData& value, OWL::TDC& dc, const OWL::TRect& rect) {
  auto* number = dynamic_cast<CellUint32Data*>(&value);
  // A value of another type gets an index no list reaches, so the cell's rectangle is still filled
  // but without text.
  const uint32_t index = number ? number->GetValue() : 0xFFFFFFFF;
  const wchar_t* text = index < choices_.size() ? choices_[index].c_str() : L"";
  dc.ExtTextOut(rect.left, rect.top, ETO_CLIPPED | ETO_OPAQUE, &rect, text, -1);
}

void GridStringList::CreateControl(OWL::TWindow*& out, GridPane& pane, CellData* value) {
  out = new (std::nothrow) StringComboBox(&pane, value, choices_);
}

// Maps a virtual key code to the character that starts an edit, or 0 if the key gives none.
// Letters come out in lower case whatever the Shift state; VK_NUMPAD7 gives '7'.
wchar_t StartKeyCharacter(UINT key) {
  if (key >= 'A' && key <= 'Z') return static_cast<wchar_t>(key - 'A' + 'a');
  if (key >= '0' && key <= '9') return static_cast<wchar_t>(key);
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return static_cast<wchar_t>(key - VK_NUMPAD0 + '0');
  switch (key) {
    case VK_SPACE:
      return L' ';
    case VK_SUBTRACT:
    case VK_OEM_MINUS:
      return L'-';
    case VK_OEM_COMMA:
      return L',';
    case VK_OEM_PERIOD:
    case VK_DECIMAL:
      return L'.';
    default:
      return 0;
  }
}

}  // namespace TVF_Grid

// The pane's editing -------------------------------------------------------------------------------

namespace TVF_Grid {

namespace {

constexpr ULONG kEditFlagText = 0x2;
constexpr ULONG kEditFlagChannel = 0x8;
constexpr ULONG kEditFlagPlaceholder = 0x80;
constexpr int kComboFieldInset = 4;   // the selection field is this much lower than the cell
constexpr int kComboListItems = 4;    // the dropped list has room for this many items below the cell

// Puts the new object in the slot before the old one is queued for deletion, so the slot never
// points at a dying object. Takes ownership of the new object.
template <class T>
void Replace(T*& slot, T* object) {
  OWL::DeleteAfterDispatch(std::exchange(slot, object));
}

}  // namespace

bool GridPane::IsEditing() const {
  return controlClass_ && dynamic_cast<GridItemControl*>(editor_) && editor_->GetHandle();
}

bool GridPane::BeginEdit(int32_t row, int32_t column, UINT startKey) {
  OWL::TRect rect;
  if (!GetCellRect(row, column, rect)) return false;
  const int32_t ro = grid_.RowOrigin(), co = grid_.ColumnOrigin();
  // Pane positions count from 0, addresses from the grid's origin: with origin 1, row 0 and column
  // 2 become 1 and 3.
  const CellAddress cell{{row + ro, ro}, {column + co, co}};
  std::unique_ptr<CellData> value;
  grid_.GetCellData(value, cell);
  Replace(editValue_, value.release());
  const ULONG flags = grid_.GetCellFlags(cell);
  // The template argument is spelled out because the slot's base type and the new object's derived
  // type would deduce differently.
  if (grid_.Options.TextEditorForAll || (flags & kEditFlagChannel)) Replace<GridControlClass>(controlClass_, new GridText);
  if (flags & kEditFlagPlaceholder)
    if (auto* text = dynamic_cast<CellStringData*>(editValue_)) text->SetValue(MVN::String());
  if (flags & kEditFlagChannel) {
    if (GridSelection* selection = grid_.Selection()) selection->ForgetCurrentCell();
    auto* list = new GridStringList;
    for (const auto& channel : grid_.ChannelTitles) list->Add(channel.second);  // ascending channel index
    Replace<GridControlClass>(controlClass_, list);
  }
  // Without a control class or a value there is nothing to edit; the half already stored must be
  // released too.
  if (!controlClass_ || !editValue_) {
    DiscardEdit();
    return false;
  }
  OWL::TWindow* editor = nullptr;
  controlClass_->CreateControl(editor, *this, editValue_);
  if (editor_ && editor_->GetHandle()) editor_->Destroy();
  Replace(editor_, editor);
  if (!editor_) return false;
  if (!editor_->GetHandle()) {
    editor_->Create();
    Replace(editorAlias_, new ControlAlias(editor_->GetHandle(), *this, column, row));
    editor_->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(grid_.CellFont())), FALSE);
  }
  editor_->SetFocus();
  editRow_ = row;
  editColumn_ = column;
  editor_->ShowWindow(SW_SHOW);
  // A combo box's window height includes its dropped list. For a cell 20 pixels high the field
  // gets 16, each item 20, and the window 100.
  if (auto* combo = dynamic_cast<StringComboBox*>(editor_)) {
    const int h = rect.Height();
    combo->SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), h - kComboFieldInset);
    combo->SendMessage(CB_SETITEMHEIGHT, 0, h);
    rect.bottom += kComboListItems * h;
  }
  editor_->MoveWindow(rect, true);
  dynamic_cast<GridItemControl*>(editor_)->TransferValue(0);
  if (auto* edit = dynamic_cast<GridEditCtrl*>(editor_)) {
    edit->SetSelection(0, edit->GetTextLen());
    // A starting key replaces the loaded text and puts the caret behind it, so typing continues:
    // key 'A' leaves "a". Without one, the whole text stays selected.
    if (const wchar_t character = StartKeyCharacter(startKey)) {
      const wchar_t text[2] = {character, L'\0'};
      edit->SetText(text);
      edit->SetSelection(1, 1);
    }
  }
  if (!grid_.IsColumnVisible({column + 1 + co, co})) grid_.ScrollToColumn({column + 1 + co, co});
  if (!grid_.IsRowVisible({row + 1 + ro, ro})) grid_.ScrollRowToBottom({row + 1 + ro, ro});
  return true;
}

void GridPane::EditCell(int32_t row, int32_t column) {
  if (IsEditing()) {
    StoreEditorValue();
    EndEdit();
  }
  // Checked after the old edit has ended, so a position outside the pane still commits that edit.
  if (row >= 0 && row < RowCount() && column >= 0 && column < ColumnCount()) BeginEdit(row, column, 0);
}

void GridPane::StoreEditorValue() {
  if (IsEditing()) dynamic_cast<GridItemControl*>(editor_)->TransferValue(1);
}

void GridPane::EndEdit() {
  // Hiding the editor takes its focus, and the alias then calls back in here; the flag stops that
  // nested call from ending the edit twice.
  if (endingEdit_) return;
  endingEdit_ = true;
  if (IsEditing()) {
    const int32_t ro = grid_.RowOrigin(), co = grid_.ColumnOrigin();
    const GridColumn* column = editColumn_ >= 0 ? Column(editColumn_) : nullptr;
    const CellAddress cell{{editRow_ + ro, ro}, {(column ? column->index : -1) + co, co}};
    MVN::String text;
    // Address and text are taken before the editor is hidden. Losing the focus stores the editor's
    // content once more, which after Escape must not reach the reported text, and DiscardEdit then
    // resets the position and gives up the value.
    editValue_->GetText(text);
    editor_->ShowWindow(SW_HIDE);
    editor_->CloseWindow();
    DiscardEdit();
    grid_.OnCellEdited(cell, text);
    if (GetHandle()) SetFocus();
  }
  endingEdit_ = false;
}

void GridPane::DiscardEdit() { DropEdit(true); }

void GridPane::DropEdit(bool deferred) {
  // Forgotten first: destroying the editor moves the focus, and its alias then finds no edit.
  OWL::TWindow* editor = std::exchange(editor_, nullptr);
  ControlAlias* alias = std::exchange(editorAlias_, nullptr);
  CellData* value = std::exchange(editValue_, nullptr);
  GridControlClass* controlClass = std::exchange(controlClass_, nullptr);
  editRow_ = editColumn_ = -1;
  if (editor && editor->GetHandle()) editor->Destroy();
  if (!deferred) {  // the pane is going, and with it its child windows' objects: now
    delete alias;
    delete editor;
    delete value;
    delete controlClass;
    return;
  }
  OWL::DeleteAfterDispatch(alias);
  OWL::DeleteAfterDispatch(editor);
  OWL::DeleteAfterDispatch(value);
  OWL::DeleteAfterDispatch(controlClass);
}

void GridPane::ForwardKeyToEditor(UINT key) {
  // Escape skips the store, yet EndEdit still calls OnCellEdited, with the text the value held
  // before.
  if (key != VK_ESCAPE) StoreEditorValue();
  EndEdit();
}

}  // namespace TVF_Grid
