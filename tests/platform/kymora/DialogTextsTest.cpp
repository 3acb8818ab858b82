// Every text of every dialog the program shows, the module's and the host program's own, as
// the running program lays it out: each label, button and group box text measured in the font
// its control draws with against the room the control gives it. A text wider than its room,
// or wrapped onto more lines than its height holds, is cut. Each dialog is opened as the user
// opens it, in each state that changes its texts, and every dialog template of the module and
// of the host is one of them.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/kymora/interactive/HostDialogIds.h"
#include "resources/DialogIds.h"
#include "tests/platform/kymora/ProgramFixture.h"
#include "tests/support/ModalScript.h"

namespace {

using namespace InteractiveTests;

// How this platform's controls (Wine's user32) place their texts, in pixels at 96 dpi: a
// check box or radio button draws its box, then half a digit's width and a pixel of space
// before its text; a group box keeps its text this far from each side; a push button within
// its frame.
constexpr int kCheckBoxPixels = 14;
constexpr int kGroupBoxInsetPixels = 7;
constexpr int kPushButtonInsetPixels = 2;

// A context of the screen with a control's font selected (the system font when it has none).
class ControlFont {
 public:
  explicit ControlFont(HWND control) : control_(control), dc_(::GetDC(control)) {
    if (auto font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)))
      previous_ = ::SelectObject(dc_, font);
  }
  ~ControlFont() {
    if (previous_) ::SelectObject(dc_, previous_);
    ::ReleaseDC(control_, dc_);
  }
  ControlFont(const ControlFont&) = delete;
  ControlFont& operator=(const ControlFont&) = delete;

  // The size text takes drawn with the format in a box width wide.
  SIZE Extent(const std::wstring& text, int width, UINT format) const {
    RECT box{0, 0, width, 0};
    ::DrawTextW(dc_, text.c_str(), -1, &box, format | DT_CALCRECT);
    return {box.right - box.left, box.bottom - box.top};
  }
  int HalfDigit() const {
    INT digit = 0;
    ::GetCharWidthW(dc_, L'0', L'0', &digit);
    return digit / 2;
  }

 private:
  HWND control_;
  HDC dc_;
  HGDIOBJ previous_ = nullptr;
};

// The room a control gives its text and the layout it draws it with (DrawText's format);
// none for a control that draws no text of its own (a picture, an edit, an owner-drawn one).
struct TextRoom {
  bool drawsText = false;
  SIZE size{};
  UINT format = 0;
};

TextRoom RoomOf(HWND control, const ControlFont& font) {
  RECT client{};
  ::GetClientRect(control, &client);
  const LONG style = ::GetWindowLongW(control, GWL_STYLE);
  const std::wstring kind = ClassOf(control);
  TextRoom room{true, {client.right, client.bottom}, 0};
  if (_wcsicmp(kind.c_str(), L"Static") == 0) {
    switch (style & SS_TYPEMASK) {
      case SS_LEFT:
      case SS_CENTER:
      case SS_RIGHT:
        room.format = DT_WORDBREAK | DT_EXPANDTABS;
        break;
      case SS_LEFTNOWORDWRAP:
        room.format = DT_EXPANDTABS;
        break;
      case SS_SIMPLE:
        room.format = DT_SINGLELINE;
        break;
      default:
        return {};
    }
    if (style & SS_NOPREFIX) room.format |= DT_NOPREFIX;
    return room;
  }
  if (_wcsicmp(kind.c_str(), L"Button") != 0 || (style & (BS_BITMAP | BS_ICON))) return {};
  switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
    case BS_3STATE:
    case BS_AUTO3STATE:
      room.size.cx -= kCheckBoxPixels + font.HalfDigit();
      break;
    case BS_GROUPBOX:
      room.size.cx -= 2 * kGroupBoxInsetPixels;
      break;
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
      room.size.cx -= 2 * kPushButtonInsetPixels;
      room.size.cy -= 2 * kPushButtonInsetPixels;
      break;
    default:
      return {};
  }
  room.format = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
  return room;
}

std::wstring FullTextOf(HWND window) {
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Each text of the dialog's controls, shown or hidden (a hidden one shows in another state of
// the dialog), that does not fit its control: "caption: control id "text" needs W x H, has W x H".
std::vector<std::string> CutTextsOf(HWND dialog) {
  std::vector<std::string> cut;
  for (HWND control = ::GetWindow(dialog, GW_CHILD); control; control = ::GetWindow(control, GW_HWNDNEXT)) {
    const std::wstring text = FullTextOf(control);
    if (text.empty()) continue;
    const ControlFont font(control);
    const TextRoom room = RoomOf(control, font);
    if (!room.drawsText) continue;
    const SIZE needed = font.Extent(text, room.size.cx, room.format);
    if (needed.cx <= room.size.cx && needed.cy <= room.size.cy) continue;
    cut.push_back(Narrow(TextOf(dialog)) + ": control " + std::to_string(::GetDlgCtrlID(control)) + " \"" +
                  Narrow(text) + "\" needs " + std::to_string(needed.cx) + " x " + std::to_string(needed.cy) +
                  ", has " + std::to_string(room.size.cx) + " x " + std::to_string(room.size.cy));
  }
  return cut;
}

// The dialogs a test measured (their captions) and the texts it found cut.
struct Measured {
  std::vector<std::wstring> captions;
  std::vector<std::string> cut;
  void Add(HWND dialog) {
    captions.push_back(TextOf(dialog));
    for (std::string& text : CutTextsOf(dialog)) cut.push_back(std::move(text));
  }
};

// The controls' layout itself, against what the controls draw: a text in the room the layout
// gives it draws all its ink, as much as in a control far wider; in less room (narrower, or a
// line lower) it draws less, cut at the control's edge or wrapped onto a line not shown.
class TextRooms : public ::testing::Test {
 protected:
  // The parent: a dialog of no controls made from a template in the templates' font, whose
  // font the controls take.
  void SetUp() override {
    allowed_ = std::make_unique<TestSupport::AllowDialogs>();
    std::vector<WORD> words;
    const DWORD style = DS_SETFONT | WS_POPUP | WS_VISIBLE;
    words.insert(words.end(), {LOWORD(style), HIWORD(style), 0, 0, 0, 0, 0, 460, 60, 0, 0, 0, kTemplatePoints});
    for (const wchar_t* c = kTemplateFace; *c; ++c) words.push_back(static_cast<WORD>(*c));
    words.push_back(0);
    parent_ = ::CreateDialogIndirectParamW(
        nullptr, reinterpret_cast<const DLGTEMPLATE*>(words.data()), nullptr,
        [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(parent_, nullptr);
    font_ = reinterpret_cast<HFONT>(::SendMessageW(parent_, WM_GETFONT, 0, 0));
  }
  void TearDown() override { ::DestroyWindow(parent_); }
  HWND Make(const wchar_t* kind, DWORD style, const wchar_t* text, SIZE size) {
    HWND control = ::CreateWindowExW(0, kind, text, WS_CHILD | WS_VISIBLE | style, 0, 0, size.cx, size.cy, parent_,
                                     nullptr, nullptr, nullptr);
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    return control;
  }
  // The pixels of the text's colour a control draws (a push button's frame, drawn in a dark
  // shade too, left out).
  static int InkOf(HWND control, bool framed) {
    const Picture picture(control, false, ::GetSysColor(COLOR_BTNFACE));
    const int inset = framed ? kPushButtonInsetPixels : 0;
    int ink = 0;
    for (int y = inset; y < picture.Height() - inset; ++y)
      for (int x = inset; x < picture.Width() - inset; ++x) {
        const COLORREF c = picture.At(x, y);
        ink += c == ::GetSysColor(COLOR_WINDOWTEXT) || c == ::GetSysColor(COLOR_BTNTEXT);
      }
    return ink;
  }

  static constexpr WORD kTemplatePoints = 8;
  static constexpr const wchar_t* kTemplateFace = L"MS Shell Dlg";
  std::unique_ptr<TestSupport::AllowDialogs> allowed_;
  HWND parent_ = nullptr;
  HFONT font_ = nullptr;  // the parent's
};

TEST_F(TextRooms, ATextInTheRoomItsControlGivesDrawsWholeAndInLessItIsCut) {
  const struct {
    const char* name;
    const wchar_t* kind;
    DWORD style;
    const wchar_t* text;
    int lines;  // that the control's height holds
  } cases[] = {
      {"label", L"Static", SS_LEFT, L"Minimum peak height:", 1},
      {"right-aligned label", L"Static", SS_RIGHT, L"Significant figures:", 1},
      {"label of two lines", L"Static", SS_LEFT, L"The file has no time column. Samples per second (Hz):", 2},
      {"check box", L"Button", BS_AUTOCHECKBOX, L"Show summary information", 1},
      {"radio button", L"Button", BS_AUTORADIOBUTTON, L"Find from &ECG signal on channel:", 1},
      {"group box", L"Button", BS_GROUPBOX, L"Preview of detected cycles", 1},
      {"push button", L"Button", BS_PUSHBUTTON, L"&Colour...", 1},
  };
  constexpr int kLinePixels = 13;  // of the font, 8 points at 96 dpi
  constexpr SIZE kProbe{500, 4 * kLinePixels};
  constexpr int kSparePixels = 150, kLessPixels = 8;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool framed = c.kind == std::wstring(L"Button") && c.style == BS_PUSHBUTTON;
    // The room the layout asks for: what a control far too big keeps for itself, and the
    // text's extent on one line or wrapped at three fifths of it.
    HWND probe = Make(c.kind, c.style, c.text, kProbe);
    SIZE whole{};
    {
      const ControlFont font(probe);
      const TextRoom room = RoomOf(probe, font);
      ASSERT_TRUE(room.drawsText);
      const SIZE kept{kProbe.cx - room.size.cx, kProbe.cy - room.size.cy};
      const int line = font.Extent(c.text, kProbe.cx, DT_SINGLELINE).cx;
      const SIZE text = font.Extent(c.text, c.lines == 1 ? line : line * 3 / 5, room.format);
      ASSERT_EQ(text.cy, c.lines * kLinePixels);
      whole = {text.cx + kept.cx, text.cy + kept.cy};
    }
    ::DestroyWindow(probe);
    HWND wide = Make(c.kind, c.style, c.text, {whole.cx + kSparePixels, whole.cy});
    const int ink = InkOf(wide, framed);
    ASSERT_GT(ink, 20);
    HWND fits = Make(c.kind, c.style, c.text, whole);
    EXPECT_EQ(CutTextsOf(parent_), std::vector<std::string>{});
    EXPECT_EQ(InkOf(fits, framed), ink) << "in " << whole.cx << " x " << whole.cy;
    ::DestroyWindow(fits);
    const SIZE less = c.lines == 1 ? SIZE{whole.cx - kLessPixels, whole.cy} : SIZE{whole.cx, whole.cy - kLinePixels};
    HWND cut = Make(c.kind, c.style, c.text, less);
    EXPECT_EQ(CutTextsOf(parent_).size(), 1u) << "in " << less.cx << " x " << less.cy;
    EXPECT_LT(InkOf(cut, framed), ink) << "in " << less.cx << " x " << less.cy;
    ::DestroyWindow(cut);
    ::DestroyWindow(wide);
  }
}

// The dialog templates of a module, by id.
std::set<int> DialogTemplatesOf(HMODULE module) {
  std::set<int> ids;
  ::EnumResourceNamesW(
      module, RT_DIALOG,
      [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) -> BOOL {
        if (IS_INTRESOURCE(name)) reinterpret_cast<std::set<int>*>(found)->insert(static_cast<int>(LOWORD(name)));
        return TRUE;
      },
      reinterpret_cast<LONG_PTR>(&ids));
  return ids;
}

// The dialogs the tests below open, by template: the module's and the host program's (linked
// into this program as into Kymora.exe).
const std::set<int> kModuleDialogs = {IDD_SETTINGS, IDD_SETTINGS_WARNING, IDD_TABLE_VIEW_OPTIONS,
                                      IDD_SIGNIFICANT_FIGURES, IDD_CHANCALC};
const std::set<int> kHostDialogs = {IDD_HOST_SAMPLING_RATE, IDD_HOST_FORMULA_CHANNEL, IDD_HOST_DISPLAY_PREFERENCES};

TEST(DialogTemplates, EveryDialogOfTheModuleAndOfTheHostIsOneTheseTestsOpen) {
  HMODULE module = ::GetModuleHandleW(L"Vasora.dll");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(DialogTemplatesOf(module), kModuleDialogs);
  EXPECT_EQ(DialogTemplatesOf(::GetModuleHandleW(nullptr)), kHostDialogs);
}

// The sample's two channels, as the user opens them.
class DialogTexts : public InteractiveAnalysis {
 protected:
  // A step of a script: measures the dialog of the caption once it shows, then does what
  // follows (the dialog's handle given).
  std::function<bool()> MeasureThen(const std::wstring& caption, std::function<void(HWND)> then) {
    return [this, caption, then] {
      HWND dialog = TestSupport::FindDialog(caption);
      if (!dialog) return false;
      measured_.Add(dialog);
      then(dialog);
      return true;
    };
  }
  // Runs the script while the menu item's command runs.
  void ChooseWith(const std::wstring& item, std::vector<TestSupport::ModalScript::Step> steps) {
    TestSupport::AllowDialogs modal;
    TestSupport::ModalScript script(std::move(steps));
    Choose(item);
    Pump();
    EXPECT_TRUE(script.Finished()) << Narrow(item);
  }
  static std::function<void(HWND)> Press(int button) {
    return [button](HWND dialog) { ::PostMessageW(dialog, WM_COMMAND, button, 0); };
  }
  // The document's channel (from 0) and pressure type (its button) set in the settings
  // dialog, OK pressed.
  void SetUpInSettings(int channel, int typeButton) {
    auto chooseAndAccept = [=](HWND dialog) {
      HWND list = ::GetDlgItem(dialog, IDC_SETTINGS_CHANNEL);
      ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(channel), 0);
      ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_SETTINGS_CHANNEL, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(list));
      ::SendDlgItemMessageW(dialog, typeButton, BM_CLICK, 0, 0);
      ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    };
    ChooseWith(L"&Settings...", {MeasureThen(L"Vasora Settings", chooseAndAccept)});
  }
  // Everything measured so far was whole, and these dialogs were among it.
  void ExpectWhole(const std::vector<std::wstring>& captions) {
    for (const std::wstring& caption : captions)
      EXPECT_NE(std::find(measured_.captions.begin(), measured_.captions.end(), caption), measured_.captions.end())
          << "not measured: " << Narrow(caption);
    EXPECT_EQ(measured_.cut, std::vector<std::string>{});
  }

  // Double-clicks the first column's header in the Table View, as the user does: on the title
  // bar of its first grid, the grid's child window above its cells.
  static void DoubleClickFirstHeader(HWND table) {
    const std::vector<HWND> grids = ProgramMenus::DescendantsOfClass(table, L"GridControl");
    ASSERT_FALSE(grids.empty());
    HWND grid = ::FindWindowExW(grids[0], nullptr, L"GridPane", nullptr);
    ASSERT_NE(grid, nullptr);
    RECT cells{};
    ::GetWindowRect(grid, &cells);
    HWND title = nullptr;
    for (HWND child = ::GetWindow(::GetParent(grid), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
      RECT r{};
      ::GetWindowRect(child, &r);
      if (child != grid && r.left == cells.left && r.bottom <= cells.top) title = child;
    }
    ASSERT_NE(title, nullptr);
    const LPARAM at = MAKELPARAM(5, 5);
    ::SendMessageW(title, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(title, WM_LBUTTONUP, 0, at);
    ::SendMessageW(title, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    ::SendMessageW(title, WM_LBUTTONUP, 0, at);
  }

  Measured measured_;
};

TEST_F(DialogTexts, TheSettingsDialogAndTheWarningItShowsAtAnInvalidOk) {
  // Arterial pressure shows the notch's labels (hidden labels are measured all the same); a
  // height of 0 is refused at OK with the warning.
  auto arterialAndInvalid = [](HWND dialog) {
    ::SendDlgItemMessageW(dialog, IDC_SETTINGS_ARTERIAL, BM_CLICK, 0, 0);
    ::SetDlgItemTextW(dialog, IDC_SETTINGS_MIN_HEIGHT, L"0");
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  };
  auto cancelOnceWarned = [] {
    if (TestSupport::FindDialog(L"Vasora")) return false;
    ::PostMessageW(TestSupport::FindDialog(L"Vasora Settings"), WM_COMMAND, IDCANCEL, 0);
    return true;
  };
  ChooseWith(L"&Settings...", {MeasureThen(L"Vasora Settings", arterialAndInvalid), MeasureThen(L"Vasora", Press(IDOK)),
                               cancelOnceWarned});
  ExpectWhole({L"Vasora Settings", L"Vasora"});
}

// The Table View's dialogs of each pressure type: its options (the column boxes carry the
// type's measurement names) and the format of a column (a header double-clicked).
TEST_F(DialogTexts, TheTableViewOptionsOfEachPressureTypeAndTheColumnFormat) {
  ChooseWith(L"Table &View Options...", {MeasureThen(L"Table View Options", Press(IDCANCEL))});
  Choose(L"&Table View");
  HWND table = ViewWindowOfClass(L"Vasora Table View");
  ASSERT_NE(table, nullptr);
  {
    TestSupport::AllowDialogs modal;
    TestSupport::ModalScript script({MeasureThen(L"Format Column", Press(IDCANCEL))});
    DoubleClickFirstHeader(table);
    Pump();
    EXPECT_TRUE(script.Finished());
  }
  SetUpInSettings(SampleRecording::kArterialChannel - 1, IDC_SETTINGS_ARTERIAL);
  ChooseWith(L"Table &View Options...", {MeasureThen(L"Table View Options", Press(IDCANCEL))});
  EXPECT_EQ(std::count(measured_.captions.begin(), measured_.captions.end(), L"Table View Options"), 2);
  ExpectWhole({L"Table View Options", L"Format Column"});
}

// The channel calculation's dialog of each pressure type, with the unit of every measurement
// it offers beside its scale.
TEST_F(DialogTexts, TheChannelCalculationWithTheUnitOfEachMeasurement) {
  for (const bool arterial : {false, true}) {
    SCOPED_TRACE(arterial ? "arterial" : "ventricular");
    if (arterial) SetUpInSettings(SampleRecording::kArterialChannel - 1, IDC_SETTINGS_ARTERIAL);
    const int channel = arterial ? SampleRecording::kArterialChannel : SampleRecording::kVentricularChannel;
    const std::wstring caption = L"Vasora - From Channel " + std::to_wstring(channel);
    int offered = 0;
    auto eachMeasurement = [&](HWND dialog) {
      HWND list = ::GetDlgItem(dialog, IDC_CHANCALC_MEASUREMENT);
      offered = static_cast<int>(::SendMessageW(list, CB_GETCOUNT, 0, 0));
      for (int i = 0; i < offered; ++i) {
        ::SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_CHANCALC_MEASUREMENT, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(list));
        measured_.Add(dialog);
      }
      ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    };
    ChooseWith(L"Vasora...", {MeasureThen(caption, eachMeasurement)});
    EXPECT_EQ(offered, arterial ? 11 : 15);
    ExpectWhole({caption});
  }
}

// The host program's own dialogs: the sampling rate of a text recording without a time
// column, a formula channel (with the functions offered, then the reason of a refusal) and
// the display preferences.
TEST_F(DialogTexts, TheHostProgramsDialogs) {
  ChooseWith(L"Display &Preferences...", {MeasureThen(L"Display Preferences", Press(IDCANCEL))});
  auto typeRefused = [](HWND dialog) {
    ::SetDlgItemTextW(dialog, IDC_HOST_FORMULA, L"Ch2 * 2");
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  };
  auto measureTheReason = [this] {
    HWND dialog = TestSupport::FindDialog(L"Add Formula Channel");
    if (!dialog || FullTextOf(::GetDlgItem(dialog, IDC_HOST_FORMULA_MESSAGE)).empty()) return false;
    measured_.Add(dialog);
    ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    return true;
  };
  ChooseWith(L"Add &Formula Channel...", {MeasureThen(L"Add Formula Channel", typeRefused), measureTheReason});
  const std::filesystem::path text = folder_ / "one-column.txt";
  std::ofstream(text) << "80\n81\n82\n";
  {
    TestSupport::AllowDialogs modal;
    auto typeTheRate = [](HWND dialog) {
      ::SetDlgItemTextW(dialog, IDC_HOST_SAMPLING_RATE, L"1000");
      ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    };
    TestSupport::ModalScript script({MeasureThen(L"Sampling Rate", typeTheRate)});
    EXPECT_TRUE(program_->OpenRecordingFile(text.wstring()));
    Pump();
    EXPECT_TRUE(script.Finished());
  }
  EXPECT_EQ(std::count(measured_.captions.begin(), measured_.captions.end(), L"Add Formula Channel"), 2);
  ExpectWhole({L"Display Preferences", L"Add Formula Channel", L"Sampling Rate"});
}

}  // namespace
