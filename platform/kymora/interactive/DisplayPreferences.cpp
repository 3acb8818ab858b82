/*
 * Carries the grid's switch, colour and style from a recording into a modal dialog and back. The
 * dialog edits a copy held in PreferencesDialog, which its procedure finds through the window's
 * DWLP_USER slot, and the copy reaches the caller only with OK. Values are written in two ways:
 * straight into a recording, or through the host, which also tells the documents and views.
 */
#include "platform/kymora/interactive/DisplayPreferences.h"

#include <commdlg.h>

#include <vector>

#include "platform/kymora/interactive/HostDialogIds.h"
#include "platform/zef/HostRecording.h"
#include "platform/zef/ZefHost.h"
#include "platform/zef/include/ZefIds.h"

namespace Kymora {

namespace {

// Both ways of writing take their id and value pairs from here, so they cover the same settings.
std::vector<ZefStandIn::ZefHost::DisplayPreference> ValuesOf(const DisplayPreferences& preferences) {
  return {{ZEF::kPrefShowGrid, preferences.showGrid ? 1 : 0},
          {ZEF::kPrefGridColour, static_cast<LONG>(preferences.gridColour)},
          {ZEF::kPrefGridStyle, preferences.gridStyle}};
}

// The dialog's state while it is open: the values chosen so far and the brush of the colour
// box.
struct PreferencesDialog {
  DisplayPreferences preferences;
  HBRUSH swatch = nullptr;

  // Replaces the brush and redraws the colour box, whose WM_CTLCOLORSTATIC then fetches the new
  // one. The old brush is deleted first, so the dialog owns one at a time; the last is deleted
  // after the dialog closes.
  void Paint(HWND dialog) {
    if (swatch) ::DeleteObject(swatch);
    swatch = ::CreateSolidBrush(preferences.gridColour);
    ::InvalidateRect(::GetDlgItem(dialog, IDC_HOST_GRID_SWATCH), nullptr, TRUE);
  }
  void ChooseColour(HWND dialog) {
    // Static, so the user's custom colours last from one opening to the next while the program
    // runs.
    static COLORREF custom[16] = {};
    CHOOSECOLORW choice = {};
    choice.lStructSize = sizeof choice;
    choice.hwndOwner = dialog;
    choice.rgbResult = preferences.gridColour;
    choice.lpCustColors = custom;
    choice.Flags = CC_RGBINIT | CC_FULLOPEN;
    // Cancel leaves the colour and the brush as they were.
    if (!::ChooseColorW(&choice)) return;
    preferences.gridColour = choice.rgbResult;
    Paint(dialog);
  }
  void Take(HWND dialog) {
    preferences.showGrid = ::IsDlgButtonChecked(dialog, IDC_HOST_SHOW_GRID) == BST_CHECKED;
    // A style other than the two the dialog offers stays as it was unless the user picks one.
    if (::IsDlgButtonChecked(dialog, IDC_HOST_GRID_LINES) == BST_CHECKED) preferences.gridStyle = 0;
    // From style 0, Dots gives 1. A style of 3 opens with Dots checked and stays 3 on OK; choosing
    // Lines makes it 0.
    if (::IsDlgButtonChecked(dialog, IDC_HOST_GRID_DOTS) == BST_CHECKED && preferences.gridStyle == 0)
      preferences.gridStyle = 1;
  }
};

INT_PTR CALLBACK PreferencesProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG has stored the pointer. Windows sends some messages before that one,
  // which is why the colour message below tests it.
  auto* state = reinterpret_cast<PreferencesDialog*>(::GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      state = reinterpret_cast<PreferencesDialog*>(lParam);
      ::CheckDlgButton(dialog, IDC_HOST_SHOW_GRID, state->preferences.showGrid ? BST_CHECKED : BST_UNCHECKED);
      ::CheckRadioButton(dialog, IDC_HOST_GRID_LINES, IDC_HOST_GRID_DOTS,
                         state->preferences.gridStyle == 0 ? IDC_HOST_GRID_LINES : IDC_HOST_GRID_DOTS);
      state->Paint(dialog);
      return TRUE;
    }
    case WM_CTLCOLORSTATIC:
      // For this message the dialog procedure returns the brush itself rather than TRUE. The brush
      // stays the dialog's to delete.
      if (state && reinterpret_cast<HWND>(lParam) == ::GetDlgItem(dialog, IDC_HOST_GRID_SWATCH))
        return reinterpret_cast<INT_PTR>(state->swatch);
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_HOST_GRID_COLOUR:
          state->ChooseColour(dialog);
          return TRUE;
        case IDOK:
          state->Take(dialog);
          ::EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          ::EndDialog(dialog, IDCANCEL);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

}  // namespace

DisplayPreferences DisplayPreferencesOf(ZefStandIn::HostRecording& recording) {
  // These values stand for a setting whose getter leaves its output untouched: grid shown, black,
  // style 0.
  LONG show = 1, colour = 0, style = 0;
  recording.GetSetting(ZEF::kPrefShowGrid, &show);
  recording.GetInteger(ZEF::kPrefGridColour, &colour);
  recording.GetValue(ZEF::kPrefGridStyle, &style);
  return {show != 0, static_cast<COLORREF>(colour), style};
}

void GiveDisplayPreferences(ZefStandIn::HostRecording& recording, const DisplayPreferences& preferences) {
  for (const auto& [id, value] : ValuesOf(preferences)) recording.SetDisplayPreference(id, value);
}

bool AskDisplayPreferences(HWND owner, DisplayPreferences& preferences) {
  PreferencesDialog state{preferences};
  INT_PTR answer = ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_HOST_DISPLAY_PREFERENCES), owner,
                                     PreferencesProc, reinterpret_cast<LPARAM>(&state));
  // Done on every way out, after the dialog has gone and no longer paints with the brush.
  if (state.swatch) ::DeleteObject(state.swatch);
  // A dialog that could not be created does not return IDOK either, so it counts as a cancel.
  if (answer != IDOK) return false;
  preferences = state.preferences;
  return true;
}

std::optional<DisplayPreferences> EditDisplayPreferences(HWND owner, ZefStandIn::ZefHost& host,
                                                         ZefStandIn::HostRecording& recording) {
  DisplayPreferences preferences = DisplayPreferencesOf(recording);
  if (!AskDisplayPreferences(owner, preferences)) return std::nullopt;
  // Runs on every OK, even when the user changed nothing.
  host.ChangeDisplayPreferences(recording, ValuesOf(preferences));
  return preferences;
}

}  // namespace Kymora
