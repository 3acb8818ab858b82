#pragma once
// Combo boxes (drop-down lists by default).
#include <windows.h>

#include <string>

#include "platform/owl/Control.h"

namespace OWL {

class TComboBox : public TControl {
 public:
  // textLimit as for TStatic (for combo boxes with an edit part).
  TComboBox(TWindow* parent, int id, int x, int y, int width, int height, DWORD style = CBS_DROPDOWNLIST,
            UINT textLimit = 0, TModule* module = nullptr);
  TComboBox(TWindow* parent, int resourceId, UINT textLimit = 0, TModule* module = nullptr)
      : TControl(parent, resourceId, module), textLimit_(textLimit) {}

  const wchar_t* GetClassName() override { return L"COMBOBOX"; }
  void SetupWindow() override;  // applies the text limit

  // Indexes count from 0; CB_ERR (-1) stands for none or a failure.
  int AddString(const wchar_t* text) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, Text(text))); }
  int InsertString(const wchar_t* text, int index);
  int DeleteString(int index) { return static_cast<int>(SendMessage(CB_DELETESTRING, static_cast<WPARAM>(index))); }
  void ClearList() { SendMessage(CB_RESETCONTENT); }
  int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
  int GetSelIndex() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
  int SetSelIndex(int index) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index))); }
  std::wstring GetString(int index) const;
  // The first entry after startIndex that begins with the text (FindString) or equals it
  // (FindExactString), ignoring case.
  int FindString(const wchar_t* text, int startIndex = -1) const { return FindText(CB_FINDSTRING, text, startIndex); }
  int FindExactString(const wchar_t* text, int startIndex = -1) const {
    return FindText(CB_FINDSTRINGEXACT, text, startIndex);
  }
  bool SetItemData(int index, LPARAM data);
  LPARAM GetItemData(int index) const { return SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(index)); }
  std::wstring GetText() const { return GetWindowText(); }
  void SetText(const wchar_t* text) { SetWindowText(text); }

  // The height of the list items of an owner-drawn combo box, or (index -1) of its
  // selection field.
  int SetItemHeight(int index, int height) {
    return static_cast<int>(SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(index), height));
  }
  int GetItemHeight(int index) const {
    return static_cast<int>(SendMessage(CB_GETITEMHEIGHT, static_cast<WPARAM>(index)));
  }
  bool GetDroppedState() const { return SendMessage(CB_GETDROPPEDSTATE) != FALSE; }
  void ShowList(bool show = true) { SendMessage(CB_SHOWDROPDOWN, show); }
  // The windows the combo box is made of: its drop-down list and its edit field (null for a
  // drop-down list without one, or before the window exists).
  HWND GetListHandle() const { return Parts().hwndList; }
  HWND GetEditHandle() const { return Parts().hwndItem; }

 private:
  static LPARAM Text(const wchar_t* text) { return reinterpret_cast<LPARAM>(text); }
  COMBOBOXINFO Parts() const;
  int FindText(UINT msg, const wchar_t* text, int startIndex) const {
    return static_cast<int>(SendMessage(msg, static_cast<WPARAM>(startIndex), Text(text)));
  }

  UINT textLimit_;
};

}  // namespace OWL
