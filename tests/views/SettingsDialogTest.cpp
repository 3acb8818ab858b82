// The Settings dialog over the module's own dialog template and the document of a synthetic
// recording, on the virtual display: its number fields typed into character by character,
// their markers and balloon texts, the control states, the OK and Cancel transfer with the
// invalid-settings warning, the channels it refuses, the preview timing and Help.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "analysis/chancalc/ChanCalc.h"
#include "analysis/chancalc/ChanCalcSettings.h"
#include "analysis/document/HostQueries.h"
#include "analysis/functions/CommentCoordinator.h"
#include "analysis/module/ModuleStrings.h"
#include "foundation/LocaleInfo.h"
#include "hostbinding/util/ColorPalettes.h"
#include "hostbinding/calc/CalcClassBases.h"
#include "platform/zef/HostRecording.h"
#include "resources/DialogIds.h"
#include "resources/ImageIds.h"
#include "tests/analysis/functions/EngineFunctions.h"
#include "tests/support/DocumentFixture.h"
#include "tests/hostbinding/ChildProcess.h"
#include "tests/support/HostFixture.h"
#include "tests/support/ModalScript.h"
#include "tests/support/SyntheticPressure.h"
#include "tests/support/TestSupport.h"
#include "tests/views/ViewTestSupport.h"
#include "tracepane/PreviewDataWin.h"
#include "views/CyclePreview.h"
#include "views/SettingsDialog.h"
#include "views/SettingsWarningDlg.h"

namespace {

using namespace DocumentFixture;
using Vasora::SettingsDialog;

// Drives real Settings dialog windows by window messages and checks what comes back in control
// texts, in dialog.Settings() and in the recording's state. The fixture opens a document over a
// three-channel recording and copies its settings into settings_; a test adjusts that copy or the
// channel scaling first, then calls Open(), and the typing, clicking and OK helpers act on the
// dialog_ that Open() stored. With the base fixture the dialog normally gets a counting preview,
// so rebuilds can be numbered and timed; the derived fixture opens it with the module's cycle
// preview and looks at pixels, comments and calculation channels. Tests of the menu command
// instead run the modal dialog through the host, with a script prepared beforehand to operate it.
ChannelCalcDescriptor chanCalcDescriptor{L"Vasora", L"Show measurements from the Vasora extension in a channel", 0,
                                         &Vasora::ChanCalcGUID, 0, 1, 0, 0};
// Defined after its descriptor because objects of one source file are initialised in the order
// they are written. It has static lifetime, so the address two tests hand to AddCalculatedChannel
// outlives their recordings.
CalcClass<Vasora::ChanCalc> chanCalcClass(chanCalcDescriptor);

// Pressure (channel 0, mmHg), an ECG-like channel of zeros and a third channel of zeros.
ZefStandIn::HostRecording* ThreeChannelRecording() {
  ZefStandIn::Rec::RecordingData data;
  // The order here fixes the channel indexes 0, 1 and 2 used throughout the tests; the sample
  // vectors below must be pushed in the same order.
  data.channels = {{"LVP", "mmHg"}, {"ECG", "V"}, {"Flow", "ml/s"}};
  ZefStandIn::Rec::Record record;
  // The interval and the sample generator below use the same kRate, so the waveform's timing in
  // seconds stays true in the recording.
  record.sampleInterval = 1.0 / kRate;
  record.samples.push_back(Synthetic::Sample(Synthetic::VentricularWaveform({}), kRate, 0.0, kRecordSeconds));
  // The zeros take their length from the pressure samples, which gives the three channels equal
  // lengths. The size is read before push_back can move the vectors.
  record.samples.push_back(std::vector<float>(record.samples[0].size(), 0.0f));
  record.samples.push_back(std::vector<float>(record.samples[0].size(), 0.0f));
  data.records.push_back(std::move(record));
  return new ZefStandIn::HostRecording(std::move(data));
}

// A preview that counts what the dialog asks of it; its unit text is the host's.
class CountingPreview : public Vasora::DetectionPreview {
 public:
  // Both arguments are kept as references, so a later FetchUnits() sees the channel the dialog has
  // stored by then. The settings and the document must outlive the preview.
  CountingPreview(Vasora::AnalysisSettings& settings, Vasora::Doc& doc) : settings_(settings), doc_(doc) {}
  void Place(const RECT& rect) override { placed = rect; }
  void ApplyScaling(bool horizontal, bool vertical) override {
    // Packs the two flags into one number: 2 for horizontal, 1 for vertical. Both together give 3,
    // vertical alone gives 1.
    scalings.push_back((horizontal ? 2 : 0) | (vertical ? 1 : 0));
  }
  void Rebuild() override {
    ++rebuilds;
    // The tick count of each rebuild lets a test measure the delay since the last key, besides
    // counting.
    rebuiltAt.push_back(::GetTickCount());
  }
  void FetchUnits() override {
    // The question mark is put back before the query, so the unit of an earlier channel can't
    // linger if the query writes nothing.
    unit_ = MVN::String(L"?");
    Vasora::GetChannelUnits(doc_.ChannelData(), settings_.channel, settings_.previewRecord, false, unit_);
  }
  MVN::String GetUnitText() const override { return unit_; }

  OWL::TRect placed;
  std::vector<int> scalings;
  int rebuilds = 0;
  std::vector<DWORD> rebuiltAt;

 private:
  Vasora::AnalysisSettings& settings_;
  Vasora::Doc& doc_;
  MVN::String unit_{L"?"};
};

// Swaps the counting preview in through the MakePreview() hook and keeps the rest of
// SettingsDialog as it is.
class TestedDialog : public SettingsDialog {
 public:
  using SettingsDialog::SettingsDialog;
  // Does not own the preview: MakePreview() gives ownership to its caller. The pointer is null
  // until MakePreview() has run and must not be used once the dialog has let the preview go.
  CountingPreview* preview = nullptr;

 protected:
  std::unique_ptr<Vasora::DetectionPreview> MakePreview() override {
    auto made = std::make_unique<CountingPreview>(Settings(), Document());
    preview = made.get();
    // Fetched before the preview is handed over, so GetUnitText() has the channel's unit from the
    // first time it is asked.
    made->FetchUnits();
    return made;
  }
};

class SettingsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterModuleObjects();
    open_ = std::make_unique<OpenDocument>(ThreeChannelRecording());
    // A fatal failure here ends SetUp() and googletest skips the test body, which would otherwise
    // use the missing document.
    ASSERT_NE(open_->doc, nullptr);
    // Steps of a thousandth of a mmHg: the full range is 64 mmHg, around 40 mmHg.
    open_->recording_->SetChannelScaling(0, {1.0, 1, 0.001, 40000.0});
    // A copy, so a test can prepare settings for the dialog without touching the document's own
    // record. Changes have to be made before Open().
    settings_ = open_->doc->Settings();
  }
  // The order matters: the dialog and its preview refer to the document, so they go first. The
  // calculations are then taken off the recording while open_ still holds it, and the document
  // goes last.
  void TearDown() override {
    dialog_.reset();
    open_->recording_->RemoveCalculations();
    open_.reset();
  }
  // The dialog made modeless and shown, as the user sees it: with the counting preview, or
  // as the module makes it (SettingsDialog), with the cycle preview.
  template <class Dialog = TestedDialog>
  Dialog& Open() {
    auto made = std::make_unique<Dialog>(nullptr, *open_->doc, settings_);
    Dialog& dialog = *made;
    // Stored before Create() because the helpers find the controls through dialog_. The assignment
    // also destroys a dialog left from an earlier Open(), after which references to that one are
    // no longer valid.
    dialog_ = std::move(made);
    EXPECT_TRUE(dialog.Create());
    dialog.ShowWindow(SW_SHOW);
    ::SetForegroundWindow(dialog.GetHandle());
    // Works off the messages that showing and activating the window have queued, so the test
    // starts from a settled dialog.
    ViewTest::Pump();
    return dialog;
  }
  // Goes through dialog_, so this and the helpers built on it need an Open() before them.
  HWND Item(int id) const { return dialog_->GetDlgItem(id); }
  std::wstring Text(int id) const {
    // Room for 255 characters and the closing null; a longer text would be cut. The zero fill
    // makes the result empty when there is nothing to read.
    wchar_t text[256] = {};
    ::GetWindowTextW(Item(id), text, 256);
    return text;
  }
  // Typing as the user does: the field's text selected, the first key replacing it.
  void Type(int id, const std::wstring& text) {
    HWND field = Item(id);
    ::SetFocus(field);
    ::SendMessageW(field, EM_SETSEL, 0, -1);
    // Sent one by one, so the dialog sees the intermediate texts too: 100 passes through 1 and 10.
    // SendMessage returns after the key is handled, so results can be checked without pumping.
    // With an empty text the field is left selected but unchanged.
    for (wchar_t c : text) ::SendMessageW(field, WM_CHAR, c, 0);
  }
  // Leaves the field for the OK button.
  void Leave() {
    ::SetFocus(Item(IDOK));
    // Lets messages posted in answer to the focus change run before the caller reads the field.
    ViewTest::Pump();
  }
  void Click(int id) { ::SendMessageW(Item(id), BM_CLICK, 0, 0); }
  bool Checked(int id) const { return ::SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  // Reads the control's own style bit. IsWindowVisible would also require the parent windows to be
  // visible and so mix in the state of the dialog.
  bool Visible(int id) const { return (::GetWindowLongW(Item(id), GWL_STYLE) & WS_VISIBLE) != 0; }
  bool Enabled(int id) const { return ::IsWindowEnabled(Item(id)) != FALSE; }
  // The id must be that of a marker control: for another window the cast gives null, which is
  // dereferenced here.
  MVNControls::ErrorProvider& Marker(int id) const {
    return *dynamic_cast<MVNControls::ErrorProvider*>(OWL::GetWindowPtr(Item(id)));
  }
  // A marker control exists as long as the dialog does; an invalid value is signalled by showing
  // it.
  bool Marked(int id) const { return Visible(id); }
  // Presses OK; true when the dialog closed. A refused OK shows the warning, which the user
  // closes: how many warnings came is counted.
  bool PressOk(int* warnings = nullptr) {
    int seen = 0;
    TestSupport::AllowDialogs modal;
    // The script has to stand ready before OK is sent, because the SendMessage below does not
    // return while the modal warning is open. It answers false until the warning window is found
    // and true once it has been dealt with.
    TestSupport::ModalScript script({[&] {
      HWND warning = TestSupport::FindDialog(L"Vasora");
      if (!warning) return false;
      ++seen;
      // The warning must be owned by the dialog, which keeps it in front of the dialog it blocks.
      EXPECT_EQ(::GetWindow(warning, GW_OWNER), dialog_->GetHandle());
      ::PostMessageW(warning, WM_COMMAND, IDOK, 0);
      return true;
    }});
    ::SendMessageW(dialog_->GetHandle(), WM_COMMAND, IDOK, 0);
    if (warnings) *warnings = seen;
    // A closed dialog has lost its window handle, but the C++ object stays in dialog_. That is why
    // tests can still read dialog.Settings() after an accepted OK.
    return !dialog_->GetHandle();
  }

  // The dialogs are made modeless, for the test to drive; the guard leaves them alone.
  TestSupport::AllowDialogs dialogsAllowed_;
  // Declared before dialog_: members are destroyed in reverse order, so the dialog would go before
  // the document even without TearDown().
  std::unique_ptr<OpenDocument> open_;
  Vasora::AnalysisSettings settings_;
  std::unique_ptr<SettingsDialog> dialog_;
};

TEST_F(SettingsDialogTest, PeriodTextsAreReadWithTheirUnitAndShownInMilliseconds) {
  TestedDialog& dialog = Open();
  struct Case {
    const wchar_t* typed;
    double stored;        // at once, rounded to 0.1 ms
    const wchar_t* left;  // the text after leaving the field
  };
  // In these cases a number alone or with s is taken as seconds, and a unit beginning with m as
  // milliseconds, even min: 2 min gives 0.002 s. On leaving, 0.25 s is rewritten as 250 ms, while
  // 2.5 s keeps seconds. 0.00012345 s is 0.12345 ms, rounded to 0.1 ms.
  const Case cases[] = {
      {L"250 ms", 0.25, L"250 ms"},   {L"250ms", 0.25, L"250 ms"},     {L"250 m", 0.25, L"250 ms"},
      {L"0.25", 0.25, L"250 ms"},     {L"0.25 s", 0.25, L"250 ms"},    {L"1e-3", 0.001, L"1 ms"},
      {L"2 min", 0.002, L"2 ms"},     {L"0.00012345", 0.0001, L"0.1 ms"}, {L"2.5", 2.5, L"2.5 s"},
      {L"0", 0.0, L"0 ms"},
  };
  for (const Case& c : cases) {
    // The wide text is narrowed character by character for the trace message, which works because
    // the typed texts are plain ASCII.
    SCOPED_TRACE(testing::Message() << std::string(c.typed, c.typed + wcslen(c.typed)));
    Type(IDC_SETTINGS_MIN_PERIOD, c.typed);
    // Checked before Leave(), so it is the typing itself that must have stored the value. The
    // small tolerance allows for the rounding to 0.1 ms.
    EXPECT_NEAR(dialog.Settings().minPeriod, c.stored, 1e-12);
    EXPECT_FALSE(Marked(IDC_SETTINGS_PERIOD_MARKER));
    Leave();
    EXPECT_EQ(Text(IDC_SETTINGS_MIN_PERIOD), c.left);
  }
  // OK stores the typed period as it reads, not rounded.
  Type(IDC_SETTINGS_MIN_PERIOD, L"0.00012345");
  // The period had to be typed again because Leave() rewrote the field as 0.1 ms, from which the
  // other digits can't be recovered. This time OK comes with the typed text still in place.
  EXPECT_TRUE(PressOk());
  EXPECT_DOUBLE_EQ(dialog.Settings().minPeriod, 0.00012345);
}

TEST_F(SettingsDialogTest, APeriodFarOutOfRangeIsMarkedAndRefused) {
  TestedDialog& dialog = Open();
  // 1e12 is a finite number above the limit of 10000, while 1e999 is beyond what a double can
  // hold. The second text goes into the same dialog, since a refused OK leaves it open.
  for (const wchar_t* typed : {L"1e12", L"1e999"}) {
    SCOPED_TRACE(testing::Message() << std::string(typed, typed + wcslen(typed)));
    Type(IDC_SETTINGS_MIN_PERIOD, typed);
    EXPECT_TRUE(Marked(IDC_SETTINGS_PERIOD_MARKER));
    EXPECT_GT(dialog.Settings().minPeriod, 10000.0);  // stored, still out of range
    int warnings = 0;
    EXPECT_FALSE(PressOk(&warnings));
    EXPECT_EQ(warnings, 1);
  }
}

TEST_F(SettingsDialogTest, EachFieldIsCheckedAsTheUserTypesAndAgainAtOk) {
  using S = Vasora::AnalysisSettings;
  struct Case {
    const char* name;
    int field, marker;
    const wchar_t* typed;
    // The shown height is the stored height times this factor: with factor 2, a shown 100 is
    // stored as 50. The check during typing looks at the shown number and the check at OK at the
    // stored one, so the two can disagree when the factor is not 1.
    double unitFactor;
    // Kept apart from accepted because the last two cases differ: one is marked while typing and
    // still accepted, the other is unmarked and refused.
    bool markedWhileTyping;
    const wchar_t* message;  // the balloon's text when marked
    bool accepted;           // at OK
    double S::*stored;       // the value OK stored (null: not looked at)
    double value;
  };
  // The values sit on and just beside the limits: 64 and 10000 are themselves accepted, 10000.0001
  // is not. The notch height is typed in percent and stored as a fraction, so 12.345 becomes
  // 0.12345.
  const Case cases[] = {
      {"height 0", IDC_SETTINGS_MIN_HEIGHT, IDC_SETTINGS_HEIGHT_MARKER, L"0", 1.0, true,
       L"Value must be in the range 1e-09 to 64 mmHg.", false, nullptr, 0},
      {"height at the full range", IDC_SETTINGS_MIN_HEIGHT, IDC_SETTINGS_HEIGHT_MARKER, L"64", 1.0, false, L"", true,
       &S::minPeakHeight, 64.0},
      {"period -1", IDC_SETTINGS_MIN_PERIOD, IDC_SETTINGS_PERIOD_MARKER, L"-1", 1.0, true,
       L"Value must be in the range 0 to 10000.", false, nullptr, 0},
      {"period above 10000", IDC_SETTINGS_MIN_PERIOD, IDC_SETTINGS_PERIOD_MARKER, L"10000.0001", 1.0, true,
       L"Value must be in the range 0 to 10000.", false, nullptr, 0},
      {"period 10000", IDC_SETTINGS_MIN_PERIOD, IDC_SETTINGS_PERIOD_MARKER, L"10000", 1.0, false, L"", true,
       &S::minPeriod, 10000.0},
      {"notch 12.345", IDC_SETTINGS_NOTCH_HEIGHT, IDC_SETTINGS_NOTCH_MARKER, L"12.345", 1.0, false, L"", true,
       &S::notchMinHeight, 0.12345},
      {"notch 101", IDC_SETTINGS_NOTCH_HEIGHT, IDC_SETTINGS_NOTCH_MARKER, L"101", 1.0, true,
       L"Value must be in the range 0 to 100 %.", false, nullptr, 0},
      {"fit range -10000", IDC_SETTINGS_FIT_END, IDC_SETTINGS_FIT_END_MARKER, L"-10000", 1.0, false, L"", true,
       &S::tauFitEnd, -10000.0},
      {"cycles 0", IDC_SETTINGS_CYCLES_TO_AVERAGE, IDC_SETTINGS_CYCLES_MARKER, L"0", 1.0, true,
       L"Value must be in the range 1 to 1000.", false, nullptr, 0},
      {"cycles 1001", IDC_SETTINGS_CYCLES_TO_AVERAGE, IDC_SETTINGS_CYCLES_MARKER, L"1001", 1.0, true,
       L"Value must be in the range 1 to 1000.", false, nullptr, 0},
      // Shown 100 (above 64) is stored 50 (within): marked while typing, accepted on leaving
      // and at OK.
      {"height shown above, stored within", IDC_SETTINGS_MIN_HEIGHT, IDC_SETTINGS_HEIGHT_MARKER, L"100", 2.0, true,
       L"Value must be in the range 1e-09 to 64 mmHg.", true, &S::minPeakHeight, 50.0},
      // Shown 60 (within) is stored 120 (above): accepted while typing, refused at OK.
      {"height shown within, stored above", IDC_SETTINGS_MIN_HEIGHT, IDC_SETTINGS_HEIGHT_MARKER, L"60", 0.5, false,
       L"", false, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before Open(), so that the new dialog takes its unitScale from this case's factor. The
    // assertion below stops the test if it did not, as the expected values would then mean
    // nothing.
    open_->recording_->SetChannelScaling(0, {c.unitFactor, 1, 0.001, 40000.0});
    TestedDialog& dialog = Open();
    ASSERT_DOUBLE_EQ(dialog.Settings().unitScale, c.unitFactor);
    // Setting up the dialog may already have rebuilt the preview, so the count is compared with
    // this starting value and not with zero.
    const int rebuildsBefore = dialog.preview->rebuilds;
    Type(c.field, c.typed);
    EXPECT_EQ(Marked(c.marker), c.markedWhileTyping);
    if (c.markedWhileTyping) {
      EXPECT_EQ(Marker(c.marker).Title(), MVN::String(L"Value not in range"));
      EXPECT_EQ(Marker(c.marker).Message(), MVN::String(c.message));
    }
    // An out-of-range height rebuilds the preview at once, not a second later.
    const bool heightOutOfRange = c.field == IDC_SETTINGS_MIN_HEIGHT && c.markedWhileTyping;
    // One rebuild is expected although several keys may be typed: for 100 the texts 1 and 10 are
    // within 64 and merely wait for the timer, and the last 0 takes the height out of range. The
    // other fields, marked or not, cause no rebuild while typing.
    EXPECT_EQ(dialog.preview->rebuilds, rebuildsBefore + (heightOutOfRange ? 1 : 0));
    // A refused case goes straight from typing to OK, so the check at OK meets the text as typed.
    // An accepted one also passes through the field's leaving first.
    if (c.accepted) Leave();
    int warnings = 0;
    EXPECT_EQ(PressOk(&warnings), c.accepted);
    EXPECT_EQ(warnings, c.accepted ? 0 : 1);
    if (c.stored) {
      EXPECT_DOUBLE_EQ(dialog.Settings().*c.stored, c.value);
    }
    // The dialog is removed before the next case changes the channel scaling, so no dialog is open
    // across two factors.
    dialog_.reset();
  }
}

// Three invalid fields at once must lead to a single warning, and the refused OK must not rewrite
// their texts, so the user can correct what was typed.
TEST_F(SettingsDialogTest, ARefusedOkWarnsOnceAndKeepsEveryTypedText) {
  Open();
  Type(IDC_SETTINGS_MIN_HEIGHT, L"0");
  Type(IDC_SETTINGS_MIN_PERIOD, L"-1");
  Type(IDC_SETTINGS_NOTCH_HEIGHT, L"200");
  int warnings = 0;
  EXPECT_FALSE(PressOk(&warnings));
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(Text(IDC_SETTINGS_MIN_HEIGHT), L"0");
  EXPECT_EQ(Text(IDC_SETTINGS_MIN_PERIOD), L"-1");
  EXPECT_EQ(Text(IDC_SETTINGS_NOTCH_HEIGHT), L"200");
}

// The pixels of a bitmap of the module, top row first.
std::vector<COLORREF> ModuleBitmap(int id, SIZE& size) {
  // The bitmap loaded here belongs to this function and is deleted before it returns; the caller
  // gets a copy of the pixels and, through size, the dimensions.
  HBITMAP bitmap = ::LoadBitmapW(Vasora::ModuleInstance(), MAKEINTRESOURCEW(id));
  BITMAP info = {};
  ::GetObjectW(bitmap, sizeof info, &info);
  size = {info.bmWidth, info.bmHeight};
  BITMAPINFO format = {};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = info.bmWidth;
  // A negative height asks for a top-down picture. With a positive one GetDIBits would deliver the
  // bottom row first.
  format.bmiHeader.biHeight = -info.bmHeight;
  format.bmiHeader.biPlanes = 1;
  // With 32 bits a pixel fills one COLORREF and the rows need no padding, so width times height
  // elements are enough. The bytes arrive as blue, green, red, so red and blue are swapped against
  // RGB(); the values serve to compare two such pictures, not to test for a colour.
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  std::vector<COLORREF> pixels(static_cast<size_t>(info.bmWidth) * static_cast<size_t>(info.bmHeight));
  HDC screen = ::GetDC(nullptr);
  ::GetDIBits(screen, bitmap, 0, static_cast<UINT>(info.bmHeight), pixels.data(), &format, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  ::DeleteObject(bitmap);
  return pixels;
}

TEST_F(SettingsDialogTest, TheWarningShowsTheErrorIconAndTheMarkerPicture) {
  Open();
  TestSupport::AllowDialogs modal;
  // Stays null unless the script has met the window, so the assertion after Execute() tells a
  // warning that was really shown from one that was not.
  Vasora::SettingsWarningDlg* shown = nullptr;
  HICON icon = nullptr;
  bool markerShown = false;
  int markerRed = 0, markerGreen = 0;
  Vasora::SettingsWarningDlg warning(dialog_.get());
  // Runs while Execute() is waiting inside its modal loop. The results are gathered into the
  // locals above because the window and its pixels are gone once Execute() returns.
  TestSupport::ModalScript script({[&] {
    HWND window = TestSupport::FindDialog(L"Vasora");
    if (!window) return false;
    shown = &warning;
    icon = reinterpret_cast<HICON>(::SendDlgItemMessageW(window, IDC_SETTINGS_WARNING_ICON, STM_GETICON, 0, 0));
    HWND markerWindow = ::GetDlgItem(window, IDC_SETTINGS_WARNING_MARKER);
    markerShown = ::IsWindowVisible(markerWindow) != FALSE;
    ::UpdateWindow(window);
    RECT area;
    ::GetClientRect(markerWindow, &area);
    HDC dc = ::GetDC(markerWindow);
    for (int y = 0; y < area.bottom; ++y)
      for (int x = 0; x < area.right; ++x) {
        const COLORREF c = ::GetPixel(dc, x, y);
        // A comparison adds 1 or 0, so these two lines count the pixels in the red of the disc and
        // in the green of the picture's ground.
        markerRed += c == RGB(220, 30, 30);
        markerGreen += c == RGB(0, 255, 0);
      }
    ::ReleaseDC(markerWindow, dc);
    ::PostMessageW(window, WM_COMMAND, IDOK, 0);
    return true;
  }});
  EXPECT_EQ(warning.Execute(), IDOK);
  ASSERT_NE(shown, nullptr);
  // LoadIcon without an instance returns the shared system icon, so the same picture means the
  // same handle and the handles can be compared directly.
  EXPECT_EQ(icon, ::LoadIconW(nullptr, IDI_HAND));
  EXPECT_TRUE(markerShown);
  // After "marked with a" stands the marker the invalid fields show: the same picture, whose
  // red disc the warning's marker paints (its green ground left out).
  SIZE pictureSize = {}, markerSize = {};
  const std::vector<COLORREF> picture = ModuleBitmap(IDB_INVALID_SETTINGS_WARNING, pictureSize);
  const std::vector<COLORREF> marker = ModuleBitmap(IDB_ERROR_MARKER, markerSize);
  EXPECT_EQ(pictureSize.cx, markerSize.cx);
  EXPECT_EQ(pictureSize.cy, markerSize.cy);
  // Compared as one truth value, so a mismatch does not print two whole pixel arrays.
  EXPECT_TRUE(picture == marker);
  EXPECT_GT(markerRed, 10);
  EXPECT_EQ(markerGreen, 0);
}

TEST_F(SettingsDialogTest, ControlStatesFollowThePressureTypeAndTheEndOfDiastoleSource) {
  const int ventricularOnly[] = {IDC_SETTINGS_ECG_CHANNEL, IDC_SETTINGS_TRIGGER_ON_MAXIMUM,
                                 IDC_SETTINGS_TRIGGER_ON_MINIMUM, IDC_SETTINGS_EDP_FROM_PRESSURE,
                                 IDC_SETTINGS_EDP_FROM_ECG, IDC_SETTINGS_FIT_WITH_ASYMPTOTE, IDC_SETTINGS_FIT_END,
                                 IDC_SETTINGS_FIT_WITHOUT_ASYMPTOTE, IDC_SETTINGS_FIT_END_UNIT,
                                 IDC_SETTINGS_FIT_END_LABEL, IDC_SETTINGS_EDP_GROUP, IDC_SETTINGS_FIT_GROUP};
  const int arterialOnly[] = {IDC_SETTINGS_NOTCH_HEIGHT, IDC_SETTINGS_NOTCH_LABEL, IDC_SETTINGS_PERCENT_LABEL,
                              IDC_SETTINGS_NOTCH_GROUP};
  // These are also in ventricularOnly for their visibility, but whether they are enabled depends
  // on the source of the end of diastole. They are therefore left out of the enabled check there
  // and tested against ecgEnabled.
  const int ecgControls[] = {IDC_SETTINGS_ECG_CHANNEL, IDC_SETTINGS_TRIGGER_ON_MAXIMUM,
                             IDC_SETTINGS_TRIGGER_ON_MINIMUM};
  struct Case {
    const char* name;
    int type, source;
    bool ecgEnabled;
  };
  const Case cases[] = {
      {"ventricular from pressure", IDC_SETTINGS_VENTRICULAR, IDC_SETTINGS_EDP_FROM_PRESSURE, false},
      {"ventricular from ECG", IDC_SETTINGS_VENTRICULAR, IDC_SETTINGS_EDP_FROM_ECG, true},
      {"arterial from pressure", IDC_SETTINGS_ARTERIAL, IDC_SETTINGS_EDP_FROM_PRESSURE, false},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Ventricular comes first to bring the source buttons back after an arterial case, then the
    // source is chosen, and the type under test last. Choosing the type before the source would
    // click a button that arterial hides.
    Click(IDC_SETTINGS_VENTRICULAR);
    Click(c.source);
    Click(c.type);
    const bool isVentricular = c.type == IDC_SETTINGS_VENTRICULAR;
    for (int id : ventricularOnly) {
      EXPECT_EQ(Visible(id), isVentricular) << id;
      if (id != IDC_SETTINGS_EDP_GROUP && id != IDC_SETTINGS_FIT_GROUP && id != IDC_SETTINGS_ECG_CHANNEL &&
          id != IDC_SETTINGS_TRIGGER_ON_MAXIMUM && id != IDC_SETTINGS_TRIGGER_ON_MINIMUM) {
        EXPECT_EQ(Enabled(id), isVentricular) << id;
      }
    }
    for (int id : arterialOnly) {
      EXPECT_EQ(Visible(id), !isVentricular) << id;
      if (id != IDC_SETTINGS_NOTCH_GROUP) {
        EXPECT_EQ(Enabled(id), !isVentricular) << id;
      }
    }
    for (int id : ecgControls) EXPECT_EQ(Enabled(id), c.ecgEnabled) << id;
  }
  // Arterial forces the pressure signal; back to ventricular keeps it until ECG is chosen.
  Click(IDC_SETTINGS_VENTRICULAR);
  Click(IDC_SETTINGS_EDP_FROM_ECG);
  Click(IDC_SETTINGS_ARTERIAL);
  // The ECG source was chosen just before, so it is the switch to arterial that must have moved
  // the selection to the pressure.
  EXPECT_TRUE(Checked(IDC_SETTINGS_EDP_FROM_PRESSURE));
  EXPECT_FALSE(Checked(IDC_SETTINGS_EDP_FROM_ECG));
  Click(IDC_SETTINGS_VENTRICULAR);
  EXPECT_TRUE(Checked(IDC_SETTINGS_EDP_FROM_PRESSURE));
  EXPECT_FALSE(Enabled(IDC_SETTINGS_ECG_CHANNEL));
  Click(IDC_SETTINGS_EDP_FROM_ECG);
  EXPECT_TRUE(Enabled(IDC_SETTINGS_ECG_CHANNEL));
  // A marker that shows stays when its field is hidden.
  Click(IDC_SETTINGS_ARTERIAL);
  Type(IDC_SETTINGS_NOTCH_HEIGHT, L"101");
  EXPECT_TRUE(Marked(IDC_SETTINGS_NOTCH_MARKER));
  Click(IDC_SETTINGS_VENTRICULAR);
  EXPECT_FALSE(Visible(IDC_SETTINGS_NOTCH_HEIGHT));
  EXPECT_TRUE(Marked(IDC_SETTINGS_NOTCH_MARKER));
}

TEST_F(SettingsDialogTest, AChangedPressureTypeSetsTheColumnFlagsOnceAtOk) {
  // All flags start cleared, so the columns the preset turns on can be told from flags that were
  // on before.
  for (bool& shown : settings_.columnShown) shown = false;
  TestedDialog& dialog = Open();
  Click(IDC_SETTINGS_ARTERIAL);
  // A height of 0 is invalid and makes the first OK fail on purpose: the column flags must have
  // been set by that attempt already, though the dialog stays open.
  Type(IDC_SETTINGS_MIN_HEIGHT, L"0");
  EXPECT_FALSE(PressOk());
  // The expected flags come from a fresh settings object through the same preset method, so the
  // test holds no column list of its own that would have to follow changes to the preset.
  Vasora::AnalysisSettings preset;
  preset.ApplyColumnPreset(Vasora::kArterialPressure);
  for (int i = 0; i < Vasora::kColumnFlags; ++i) EXPECT_EQ(dialog.Settings().columnShown[i], preset.columnShown[i]) << i;
  // Flags the user changes after the first OK are not set again by a second.
  dialog.Settings().columnShown[0] = false;
  Type(IDC_SETTINGS_MIN_HEIGHT, L"20");
  // The pressure type has not changed since the refused OK, so this one must leave the flags
  // alone. The height of 20 lies within the range up to 64 and lets the dialog close.
  EXPECT_TRUE(PressOk());
  EXPECT_EQ(dialog.Settings().pressureType, Vasora::kArterialPressure);
  EXPECT_FALSE(dialog.Settings().columnShown[0]);
}

TEST_F(SettingsDialogTest, AnEcgChannelEqualToThePressureChannelIsRefusedAtOk) {
  settings_.ecgChannel = 0;
  Open();
  // Makes the ECG channel matter: with the pressure as source its list is disabled.
  Click(IDC_SETTINGS_EDP_FROM_ECG);
  EXPECT_FALSE(PressOk());
  std::vector<TestSupport::MessageBoxRecord> boxes = TestSupport::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"The channel selected for the ECG signal must\nnot be the same as the data source channel.");
  EXPECT_EQ(boxes[0].caption, L"Vasora");
  EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_OK | MB_ICONERROR));
  EXPECT_EQ(boxes[0].owner, dialog_->GetHandle());
  // Another ECG channel is taken.
  ::SendMessageW(Item(IDC_SETTINGS_ECG_CHANNEL), CB_SETCURSEL, 1, 0);
  // CB_SETCURSEL sends no CBN_SELCHANGE, so the new channel was not announced to the dialog. This
  // OK can pass only if the selection is read from the list itself.
  EXPECT_TRUE(PressOk());
}

TEST_F(SettingsDialogTest, CancelThroughTheCommandLeavesTheDocumentsRecordAsItWas) {
  // A copy, not a reference: it has to keep the values from before the command for the comparison
  // below.
  const Vasora::AnalysisSettings before = open_->doc->Settings();
  TestSupport::AllowDialogs modal;
  TestSupport::ModalScript script({[&] {
    HWND dialog = TestSupport::FindDialog(L"Vasora Settings");
    if (!dialog) return false;
    ::SetDlgItemTextW(dialog, IDC_SETTINGS_MIN_HEIGHT, L"33");
    ::SetDlgItemTextW(dialog, IDC_SETTINGS_CYCLES_TO_AVERAGE, L"7");
    ::SendDlgItemMessageW(dialog, IDC_SETTINGS_ARTERIAL, BM_CLICK, 0, 0);
    ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    return true;
  }});
  // Returns after the modal dialog has closed, so the script must exist by now. Finished() then
  // shows that the dialog did appear and was cancelled by it.
  open_->Host().Execute(Command(kSettings));
  EXPECT_TRUE(script.Finished());
  const Vasora::AnalysisSettings& after = open_->doc->Settings();
  EXPECT_EQ(after.minPeakHeight, before.minPeakHeight);
  EXPECT_EQ(after.cyclesToAverage, before.cyclesToAverage);
  EXPECT_EQ(after.pressureType, before.pressureType);
  EXPECT_FALSE(open_->doc->Persistence().modified);
}

TEST_F(SettingsDialogTest, ChannelsAModuleCalculationUsesAreRefusedAsSources) {
  // A calculation over the pressure channel 0 on a new channel 3.
  Vasora::ChanCalcValues values;
  MVN::COMPtr<Vasora::ChanCalcSettings> calcSettings(new Vasora::ChanCalcSettings(values));
  const LONG calculated = open_->recording_->AddCalculatedChannel(&chanCalcClass, calcSettings.get());
  ASSERT_EQ(calculated, 3);
  // Both stored channels are ones the calculation has nothing to do with, so opening brings no
  // refusal and there is a valid selection to fall back to.
  settings_.channel = 2;
  settings_.ecgChannel = 1;
  TestedDialog& dialog = Open();
  // The calculated channel is listed beside the three recorded ones, and a channel's place in the
  // list equals its index. The test relies on this when it selects by channel number.
  EXPECT_EQ(::SendMessageW(Item(IDC_SETTINGS_CHANNEL), CB_GETCOUNT, 0, 0), 4);
  struct Case {
    const char* name;
    int list;
    LONG channel;
    const wchar_t* text;
    int kept;
  };
  const Case cases[] = {
      {"pressure: carries the calculation", IDC_SETTINGS_CHANNEL, calculated,
       L"A Vasora channel calculation depends on that channel, so it can not be used as the pressure source.", 2},
      {"pressure: the calculation depends on it", IDC_SETTINGS_CHANNEL, 0,
       L"A Vasora channel calculation depends on that channel, so it can not be used as the pressure source.", 2},
      {"ECG: carries the calculation", IDC_SETTINGS_ECG_CHANNEL, calculated,
       L"A Vasora channel calculation depends on that channel, so it can not be used as the ECG source.", 1},
      {"ECG: the calculation depends on it", IDC_SETTINGS_ECG_CHANNEL, 0,
       L"A Vasora channel calculation depends on that channel, so it can not be used as the ECG source.", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::SendMessageW(Item(c.list), CB_SETCURSEL, static_cast<WPARAM>(c.channel), 0);
    ::SendMessageW(dialog.GetHandle(), WM_COMMAND, MAKEWPARAM(c.list, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(Item(c.list)));
    // Setting a selection by message gives no notification, hence the CBN_SELCHANGE sent by hand
    // above. Taking the boxes also clears them, so the next case again expects exactly one.
    std::vector<TestSupport::MessageBoxRecord> boxes = TestSupport::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].caption, L"Vasora");
    EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_OK | MB_ICONERROR));
    EXPECT_EQ(boxes[0].owner, dialog.GetHandle());
    // After the refusal the list must be back at the channel it had before, 2 for the pressure and
    // 1 for the ECG.
    EXPECT_EQ(::SendMessageW(Item(c.list), CB_GETCURSEL, 0, 0), c.kept);
  }
  // The counts the host gives differ: the larger one is searched.
  open_->recording_->SetChannelCountAnswer(0, 2);
  ::SendMessageW(Item(IDC_SETTINGS_CHANNEL), CB_SETCURSEL, static_cast<WPARAM>(calculated), 0);
  ::SendMessageW(dialog.GetHandle(), WM_COMMAND, MAKEWPARAM(IDC_SETTINGS_CHANNEL, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(Item(IDC_SETTINGS_CHANNEL)));
  // Channel 3 lies beyond a count of 2, so a search that trusted the smaller answer would miss the
  // calculation and show no box.
  EXPECT_EQ(TestSupport::TakeMessageBoxes().size(), 1u);
  // The channel other than those is taken.
  ::SendMessageW(Item(IDC_SETTINGS_CHANNEL), CB_SETCURSEL, 1, 0);
  ::SendMessageW(dialog.GetHandle(), WM_COMMAND, MAKEWPARAM(IDC_SETTINGS_CHANNEL, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(Item(IDC_SETTINGS_CHANNEL)));
  // Channel 1 is the ECG channel here as well; choosing it as the pressure source brings no
  // message at this point.
  EXPECT_TRUE(TestSupport::TakeMessageBoxes().empty());
  EXPECT_EQ(dialog.Settings().channel, 1);
}

TEST_F(SettingsDialogTest, ARefusedStoredChannelLeavesNoneAndTheDocumentCopesWithIt) {
  Vasora::ChanCalcValues values;
  MVN::COMPtr<Vasora::ChanCalcSettings> calcSettings(new Vasora::ChanCalcSettings(values));
  ASSERT_EQ(open_->recording_->AddCalculatedChannel(&chanCalcClass, calcSettings.get()), 3);
  settings_.channel = 3;
  settings_.minPeakHeight = 5.0;  // within the range a channel without a converter has
  TestedDialog& dialog = Open();
  ASSERT_EQ(TestSupport::TakeMessageBoxes().size(), 1u);  // 2500 at set-up
  // The refused channel is not replaced by another one: the list has no selection, which OK then
  // stores as -1.
  EXPECT_EQ(::SendMessageW(Item(IDC_SETTINGS_CHANNEL), CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_TRUE(PressOk());
  EXPECT_EQ(dialog.Settings().channel, -1);

  // The document analyses nothing with no channel, saves -1 and reads it back without a
  // warning.
  open_->doc->Settings() = dialog.Settings();
  open_->doc->Analyze(false);
  EXPECT_EQ(open_->doc->Detector().CycleCount(), 0);
  std::vector<std::uint8_t> saved = open_->Save();
  // Set to a different value before loading, so the -1 found afterwards must have come from the
  // saved data.
  open_->doc->Settings().channel = 0;
  open_->Load(saved);
  EXPECT_EQ(open_->doc->Settings().channel, -1);
  EXPECT_TRUE(TestSupport::TakeMessageBoxes().empty());

  // Opened again with both channels -1, the lists hold the recording's channels only.
  settings_.channel = -1;
  settings_.ecgChannel = -1;
  dialog_.reset();
  Open();
  // Three recorded channels and the calculated one make 4; a stored -1 adds no extra entry for
  // "none".
  EXPECT_EQ(::SendMessageW(Item(IDC_SETTINGS_CHANNEL), CB_GETCOUNT, 0, 0), 4);
  EXPECT_EQ(::SendMessageW(Item(IDC_SETTINGS_ECG_CHANNEL), CB_GETCOUNT, 0, 0), 4);
}

TEST_F(SettingsDialogTest, TypingRebuildsThePreviewASecondAfterTheLastKey) {
  TestedDialog& dialog = Open();
  CountingPreview& preview = *dialog.preview;
  EXPECT_EQ(preview.scalings.front(), 3);  // both parts at set-up
  // Longer than the one-second delay, so a timer left over from the set-up has run out before the
  // counters are cleared.
  ViewTest::PumpFor(std::chrono::milliseconds(1200));
  preview.rebuilds = 0;
  preview.rebuiltAt.clear();
  Type(IDC_SETTINGS_MIN_HEIGHT, L"25");
  // Taken after the last key, from which the delay runs. The checks below fall at about 600 ms,
  // before the rebuild, and 1500 ms, after it.
  const DWORD typed = ::GetTickCount();
  ViewTest::PumpFor(std::chrono::milliseconds(600));
  EXPECT_EQ(preview.rebuilds, 0);
  ViewTest::PumpFor(std::chrono::milliseconds(900));
  ASSERT_EQ(preview.rebuilds, 1);
  // The bound is 900 and not 1000 because the tick count advances in coarse steps and may make the
  // delay look a little short.
  EXPECT_GE(preview.rebuiltAt[0] - typed, 900u);
  // Never while the height is out of range: only the rebuild at once of the change.
  Type(IDC_SETTINGS_MIN_HEIGHT, L"100");
  // Typing 1 and 10 starts the delay and the last 0 rebuilds at once. The count must then stay at
  // 2, so the delay begun by the earlier keys may not add a rebuild later.
  EXPECT_EQ(preview.rebuilds, 2);
  ViewTest::PumpFor(std::chrono::milliseconds(1500));
  EXPECT_EQ(preview.rebuilds, 2);
  // Leaving a valid field rebuilds at once.
  Type(IDC_SETTINGS_MIN_PERIOD, L"300 ms");
  Leave();
  EXPECT_EQ(preview.rebuilds, 2);  // the height is still out of range
  Type(IDC_SETTINGS_MIN_HEIGHT, L"30");
  Leave();
  // Typing 3 and 30 leaves the height in range and the rebuild pending; leaving the field carries
  // it out at once.
  EXPECT_EQ(preview.rebuilds, 3);
  ViewTest::PumpFor(std::chrono::milliseconds(1300));
  EXPECT_EQ(preview.rebuilds, 3);  // the timer was stopped by the rebuild
  // A channel change rebuilds and scales the preview anew; the labels show the unit.
  open_->recording_->SetChannelScaling(2, {1.0, 1, 0.001, 0.0});
  ::SendMessageW(Item(IDC_SETTINGS_CHANNEL), CB_SETCURSEL, 2, 0);
  ::SendMessageW(dialog.GetHandle(), WM_COMMAND, MAKEWPARAM(IDC_SETTINGS_CHANNEL, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(Item(IDC_SETTINGS_CHANNEL)));
  EXPECT_EQ(preview.rebuilds, 4);
  // 1 means the vertical part alone: another channel needs a new value scale, while the time scale
  // stays.
  EXPECT_EQ(preview.scalings.back(), 1);
  EXPECT_EQ(Text(IDC_SETTINGS_HEIGHT_UNIT), L"ml/s");
  ::SendMessageW(Item(IDC_SETTINGS_CHANNEL), CB_SETCURSEL, 0, 0);
  ::SendMessageW(dialog.GetHandle(), WM_COMMAND, MAKEWPARAM(IDC_SETTINGS_CHANNEL, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(Item(IDC_SETTINGS_CHANNEL)));
  EXPECT_EQ(Text(IDC_SETTINGS_HEIGHT_UNIT), L"mmHg");
  EXPECT_EQ(Text(IDC_SETTINGS_FIT_END_UNIT), L"mmHg change from EDP");
  EXPECT_EQ(Text(IDC_SETTINGS_MIN_HEIGHT), L"30");  // the field keeps its number
}

TEST_F(SettingsDialogTest, HelpShowsTheDialogsTopicAndTheButtonCarriesGlyphAndTip) {
  TestedDialog& dialog = Open();
  EXPECT_EQ(dialog.help->TipText(), MVN::String(L"Get help on using Vasora"));
  EXPECT_NE(dialog.help->GetCelArray(), nullptr);
  // Cleared so that the log holds the help call of this click and nothing from opening the dialog.
  HostFixture::Host().log().Clear();
  ::SendMessageW(dialog.GetHandle(), WM_COMMAND, MAKEWPARAM(IDC_SETTINGS_HELP, BN_CLICKED),
                 reinterpret_cast<LPARAM>(Item(IDC_SETTINGS_HELP)));
  EXPECT_EQ(HostFixture::Host().log().LinesOf(L"application.help"),
            std::vector<std::wstring>{L"application.help VasoraHelp vs_analysissetup"});
}

// ---- The dialog as the module makes it, with the cycle preview over the recording.

class SettingsDialogWithCyclePreview : public SettingsDialogTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because it creates open_ and fills settings_; the lines after it
    // override some of those values and the channel's scaling.
    SettingsDialogTest::SetUp();
    // The comment function the preview's comment calculation runs.
    EngineFunctions::Register();
    // The selection the command captures: from the start of the record, ten samples a pixel.
    settings_.previewRecord = 0;
    settings_.previewStart = {0, 0};
    settings_.previewCompression = 10;
    settings_.minPeakHeight = 20;
    settings_.minPeriod = 0.25;
    // A converter of 5 µmHg steps around 60 mmHg holds the whole waveform and a height above
    // its pulse (the full range is 320 mmHg); the host's view shows it all.
    open_->recording_->SetChannelScaling(0, {1.0, 1, 0.005, 12000.0});
    // The step is five times that of the base fixture, so the full range grows from 64 to 320
    // mmHg. The height of 150 typed in later tests is therefore valid: it finds no cycles but is
    // not refused.
    open_->recording_->SetDisplayRange(0, 140.0, -10.0);
  }
  // For a dialog opened as SettingsDialog. With TestedDialog the preview is a CountingPreview, and
  // the cast would give null.
  static Vasora::CyclePreview& PreviewOf(const SettingsDialog& dialog) {
    return *dynamic_cast<Vasora::CyclePreview*>(dialog.Preview());
  }
  // What the preview shows on the screen: the columns of its data area, those that hold the
  // channel's trace colour, the columns of the cycle marks (drawn across the strip), and the
  // columns of the preview's comments in the recording within the pane's span.
  struct PreviewPicture {
    int dataColumns = 0;
    int traceColumns = 0;
    std::vector<int> markColumns;
    std::vector<int> expectedMarks;
  };
  PreviewPicture Picture(const SettingsDialog& dialog) {
    Vasora::CyclePreview& preview = PreviewOf(dialog);
    KymoDraw::PreviewDataPane& pane = *preview.Window();
    // Gives outstanding paint messages time to run, so the grabbed picture shows the current state
    // of the preview.
    ViewTest::PumpFor(std::chrono::milliseconds(100));
    std::unique_ptr<GraphTest::Canvas> picture = ViewTest::Grab(preview.Window()->GetHandle());
    // The palette must be filled before the trace colour is looked up, as the pixels are compared
    // with that exact colour.
    InitColorPalettes(false);
    const COLORREF trace = colorPalettes.ChannelColor(0);
    const RECT area = pane.DataArea();
    PreviewPicture seen;
    for (int x = area.left; x < area.right; ++x) {
      ++seen.dataColumns;
      int traced = 0, marked = 0;
      for (int y = area.top; y < area.bottom; ++y) {
        const COLORREF colour = picture->At(x, y);
        traced += colour == trace;
        marked += colour == RGB(0, 0, 0);
      }
      seen.traceColumns += traced > 0;
      // More than half of the column has to be black: in an area 100 pixels high, at least 51.
      // This tells a mark drawn across the strip from smaller black details.
      if (marked > (area.bottom - area.top) / 2) seen.markColumns.push_back(x);
    }
    for (const auto& comment : open_->recording_->Comments()) {
      if (comment.channel != static_cast<LONG>(preview.CommentChannel().index)) continue;
      // Turns a sample position into a column of the pane: at ten samples a pixel, sample 5000 is
      // pixel 500 of the recording, less the pane's own start. Comments outside the data area are
      // dropped, since no mark can be seen for them.
      const LONGLONG x = std::llround(comment.sample / settings_.previewCompression) - pane.PixelOfX(0);
      if (x >= area.left && x < area.right) seen.expectedMarks.push_back(static_cast<int>(x));
    }
    // The columns of the picture were gathered from left to right, so the expected ones are sorted
    // to be compared pair by pair.
    std::sort(seen.expectedMarks.begin(), seen.expectedMarks.end());
    return seen;
  }
  // The calculations the host was given for the comment channel since the log was cleared.
  size_t CommentDefinitions(const Vasora::CyclePreview& preview) {
    // The whole log line is matched, with channel index and unit, so calculations logged for the
    // preview's other channel are not counted.
    const std::wstring line =
        L"recording.preview-calculation " + std::to_wstring(preview.CommentChannel().index) + L" mmHg";
    const std::vector<std::wstring> lines = open_->recording_->Log().LinesOf(L"recording.preview-calculation");
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
  }
};

TEST_F(SettingsDialogWithCyclePreview, ThePreviewWindowLiesOverThePlaceholderAndTheLabelsCarryTheHostsUnit) {
  SettingsDialog& dialog = Open<SettingsDialog>();
  HWND preview = PreviewOf(dialog).Window()->GetHandle();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(::GetParent(preview), dialog.GetHandle());
  EXPECT_TRUE(::IsWindowVisible(preview));
  EXPECT_FALSE(::IsWindowVisible(Item(IDC_SETTINGS_PREVIEW_PLACE)));
  // Both rectangles are in screen coordinates, and a hidden window still has one, so the
  // placeholder can be measured although it is not shown.
  RECT place{}, shown{};
  ::GetWindowRect(Item(IDC_SETTINGS_PREVIEW_PLACE), &place);
  ::GetWindowRect(preview, &shown);
  EXPECT_GE(shown.left, place.left);
  EXPECT_GE(shown.top, place.top);
  EXPECT_LE(shown.right, place.right);
  EXPECT_LE(shown.bottom, place.bottom);
  EXPECT_GT(shown.right - shown.left, (place.right - place.left) * 3 / 4);
  EXPECT_EQ(Text(IDC_SETTINGS_HEIGHT_UNIT), L"mmHg");
  EXPECT_EQ(Text(IDC_SETTINGS_FIT_END_UNIT), L"mmHg change from EDP");
}

TEST_F(SettingsDialogWithCyclePreview, TypingRedefinesTheCommentCalculationOnceASecondAfterTheLastKey) {
  SettingsDialog& dialog = Open<SettingsDialog>();
  Vasora::CyclePreview& preview = PreviewOf(dialog);
  ViewTest::PumpFor(std::chrono::milliseconds(1200));
  open_->recording_->Log().Clear();
  // The second text comes 300 ms after the first and replaces it. A delay that did not restart
  // with each key would fire for the first text, so the test asks for a single definition, made
  // from 25.
  for (const wchar_t* typed : {L"2", L"25"}) {
    Type(IDC_SETTINGS_MIN_HEIGHT, typed);
    ViewTest::PumpFor(std::chrono::milliseconds(300));
  }
  EXPECT_EQ(CommentDefinitions(preview), 0u) << "before the second after the last key";
  ViewTest::PumpFor(std::chrono::milliseconds(1200));
  EXPECT_EQ(CommentDefinitions(preview), 1u);
  // The formula must hold the typed height 25 and the minimum period 0.25 s of the set-up, which
  // shows that the last text was used and not the 2 before it.
  EXPECT_NE(std::wstring(preview.State().commentFormula.c_str()).find(L"peakcyc( Ch1 , 25 , 0.25)"),
            std::wstring::npos);
  ViewTest::PumpFor(std::chrono::milliseconds(1200));
  EXPECT_EQ(CommentDefinitions(preview), 1u) << "the timer stopped with the rebuild";
}

TEST_F(SettingsDialogWithCyclePreview, ThePreviewDrawsTheTraceAndAMarkAtEachDetectedCycleUntilTheHeightIsAbovePulse) {
  SettingsDialog& dialog = Open<SettingsDialog>();
  const PreviewPicture before = Picture(dialog);
  EXPECT_GT(before.traceColumns, before.dataColumns * 9 / 10) << "the pressure trace across the pane";
  // A mark at each cycle the comment calculation found in the pane's span: 6 s or more at 70
  // beats a minute (the pane is as wide as the dialog's font makes it).
  EXPECT_GE(before.expectedMarks.size(), 7u);
  EXPECT_EQ(before.markColumns.size(), before.expectedMarks.size());
  for (size_t i = 0; i < std::min(before.markColumns.size(), before.expectedMarks.size()); ++i)
    EXPECT_NEAR(before.markColumns[i], before.expectedMarks[i], 1) << i;

  // Above the pulse pressure no cycle is found, and the marks go with the comments.
  Type(IDC_SETTINGS_MIN_HEIGHT, L"150");
  // Leaving the field rebuilds at once, so the picture can be taken without waiting for the delay.
  Leave();
  const PreviewPicture above = Picture(dialog);
  // The trace must still be there, so the missing marks are not just the result of an empty pane.
  EXPECT_GT(above.traceColumns, above.dataColumns * 9 / 10);
  EXPECT_TRUE(above.expectedMarks.empty());
  EXPECT_TRUE(above.markColumns.empty());
}

TEST_F(SettingsDialogWithCyclePreview, AfterOkOrCancelTheRecordingKeepsNoCalculationChannelAndNoPreviewComment) {
  const ULONG previewTag = Vasora::Comments::VSCoordinator::CommentTag();
  // Counts anew at each call, so it serves both inside the script, with the preview open, and
  // after the dialog has closed.
  auto previewComments = [&] {
    const auto& comments = open_->recording_->Comments();
    return std::count_if(comments.begin(), comments.end(), [&](const auto& c) { return c.tag == previewTag; });
  };
  struct Case {
    const char* name;
    int button;
  };
  for (const Case& c : {Case{"OK", IDOK}, Case{"Cancel", IDCANCEL}}) {
    SCOPED_TRACE(c.name);
    // The OK case leaves 150 in the document, with no cycles. Setting 20 again and analysing gives
    // the Cancel case cycles that it can be seen to keep.
    open_->doc->Settings().minPeakHeight = 20;
    open_->doc->Analyze(false);
    const size_t cycles = open_->doc->Detector().CycleCount();
    ASSERT_GT(cycles, 10u);
    const double heightBefore = open_->doc->Settings().minPeakHeight;
    size_t calculationChannels = 0;
    std::ptrdiff_t commentsShown = 0;
    TestSupport::AllowDialogs modal;
    TestSupport::ModalScript script({[&] {
      HWND window = TestSupport::FindDialog(L"Vasora Settings");
      if (!window) return false;
      auto& dialog = dynamic_cast<SettingsDialog&>(*OWL::GetWindowPtr(window));
      ::UpdateWindow(PreviewOf(dialog).Window()->GetHandle());
      // Read while the dialog is open, because the channels and comments of the preview are gone
      // once the command has returned.
      calculationChannels = open_->recording_->Calculations().Indexes().size();
      commentsShown = previewComments();
      // Above the pulse pressure: no cycle.
      ::SetDlgItemTextW(window, IDC_SETTINGS_MIN_HEIGHT, L"150");
      ::PostMessageW(window, WM_COMMAND, c.button, 0);
      return true;
    }});
    open_->Host().Execute(Command(kSettings));
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(calculationChannels, 2u) << "the preview's source and comment channels";
    EXPECT_GT(commentsShown, 5) << "the preview's marks";
    EXPECT_TRUE(open_->recording_->Calculations().Indexes().empty());
    EXPECT_EQ(previewComments(), 0);
    if (c.button == IDOK) {
      EXPECT_DOUBLE_EQ(open_->doc->Settings().minPeakHeight, 150.0);
      EXPECT_EQ(open_->doc->Detector().CycleCount(), 0u) << "analysed again with the new height";
    } else {
      EXPECT_DOUBLE_EQ(open_->doc->Settings().minPeakHeight, heightBefore);
      EXPECT_EQ(open_->doc->Detector().CycleCount(), cycles);
    }
  }
}

constexpr wchar_t kLocaleChild[] = L"VASORA_SETTINGS_LOCALE_CHILD";

// The user's settings are read once per process: the checks run in a child of this program.
TEST(SettingsDialogLocale, FieldsReadBackWhatTheyShowWithACommaAsDecimalSeparator) {
  // The filter matches just the child fixture below, and the environment variable tells it that it
  // runs as the child. A failed check there gives a non-zero exit code, which fails this test.
  EXPECT_EQ(ChildProcess::RunUnderCommaDecimals(L"SettingsDialogLocaleChild.*", kLocaleChild).exitCode, 0u);
}

// A name of its own, so the filter of the parent test can pick it out, with the set-up of the
// dialog tests unchanged.
class SettingsDialogLocaleChild : public SettingsDialogTest {};

TEST_F(SettingsDialogLocaleChild, Checks) {
  wchar_t flag[4] = {};
  // Without the variable the call returns 0 and the test is skipped, as in an ordinary run where
  // the decimal separator may be a point.
  if (!GetEnvironmentVariableW(kLocaleChild, flag, 4)) GTEST_SKIP() << "runs as a child of the locale test";
  ASSERT_STREQ(MVN::LocaleInfo::Instance().decimalSeparator, L",");
  // The values have fractions so that the separator appears in the fields: 2.5 reads 2,5 and the
  // notch fraction 0.125 reads 12,5 percent.
  settings_.tauFitEnd = 2.5;
  settings_.notchMinHeight = 0.125;
  settings_.minPeakHeight = 12.5;
  TestedDialog& dialog = Open();
  EXPECT_EQ(Text(IDC_SETTINGS_FIT_END), L"2,5");
  EXPECT_EQ(Text(IDC_SETTINGS_NOTCH_HEIGHT), L"12,5");
  EXPECT_EQ(Text(IDC_SETTINGS_MIN_HEIGHT), L"12,5");
  Type(IDC_SETTINGS_MIN_PERIOD, L"0,25 s");
  EXPECT_DOUBLE_EQ(dialog.Settings().minPeriod, 0.25);
  Leave();
  EXPECT_EQ(Text(IDC_SETTINGS_MIN_PERIOD), L"250 ms");
  Type(IDC_SETTINGS_MIN_PERIOD, L"1,5");
  Leave();
  EXPECT_EQ(Text(IDC_SETTINGS_MIN_PERIOD), L"1,5 s");
  EXPECT_TRUE(PressOk());
  // These three fields were not typed into, so OK has read back the texts the dialog itself wrote.
  // A reader that stopped at the comma would turn 2,5 into 2.
  EXPECT_DOUBLE_EQ(dialog.Settings().tauFitEnd, 2.5);
  EXPECT_DOUBLE_EQ(dialog.Settings().notchMinHeight, 0.125);
  EXPECT_DOUBLE_EQ(dialog.Settings().minPeakHeight, 12.5);
  EXPECT_DOUBLE_EQ(dialog.Settings().minPeriod, 1.5);
}

}  // namespace
