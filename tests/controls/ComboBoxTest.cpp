// The owner-drawn combo boxes on the virtual display: their font, the measure that comes
// before the object is bound, items drawn through WM_DRAWITEM into a DIB, the check-list's own
// window text, themed and classic check boxes, and clicks in the open list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "controls/CheckComboBox.h"
#include "controls/DefaultUiFont.h"
#include "controls/HeadingComboBox.h"
#include "controls/UxThemeDLL.h"
#include "platform/owl/Dialog.h"
#include "tests/controls/ControlsTestResources.h"
#include "tests/controls/ControlsTestSupport.h"
#include "tests/graph/support/Canvas.h"
#include "tests/support/TestSupport.h"

namespace {

using MVNControls::CheckComboBox;
using MVNControls::HeadingComboBox;
using MVNLinkingUtils::UxThemeDLL;

// Exercises the heading and check-list combo boxes through the messages Windows would send them.
// Items are drawn by sending WM_DRAWITEM to the parent frame, which passes it to the control; the
// output goes to an in-memory canvas whose pixels are then compared. RecordingFrame collects the
// notifications the controls send to their parent. Expected heights and check box images are
// produced here from the same font and system calls, so the tests hold for different display
// settings. The last test works the opened list with real pointer and key input.
constexpr int kComboId = 77;
// Fills a canvas before drawing; a pixel that still has it afterwards was not painted, which tells
// a skipped background from a white one.
constexpr COLORREF kUntouched = RGB(1, 2, 3);
constexpr COLORREF kSeparatorGrey = RGB(192, 192, 192);

// A frame that records the notifications its children send.
class RecordingFrame : public OwlTest::TestFrame {
 public:
  LRESULT EvCommand(UINT id, HWND control, UINT code) override {
    commands.push_back({id, code});
    // Passed on after recording, since the base class still has to deliver the notification to the
    // control.
    return TestFrame::EvCommand(id, control, code);
  }
  int Count(UINT code) const {
    int count = 0;
    for (const auto& command : commands) count += command.second == code;
    return count;
  }
  std::vector<std::pair<UINT, UINT>> commands;
};

// The height an item of the combo boxes' font takes on the screen.
int ExpectedItemHeight(bool heading) {
  HDC screen = ::GetDC(nullptr);
  const OWL::TFont font = CreateDefaultUiFont(screen, heading, heading);
  HGDIOBJ old = ::SelectObject(screen, font);
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(screen, &metrics);
  ::SelectObject(screen, old);
  ::ReleaseDC(nullptr, screen);
  // One row above and one below the text: a text height of 16 without external leading gives 18.
  return metrics.tmHeight + metrics.tmExternalLeading + 2;
}

// Draws one item as the combo box's list would: WM_DRAWITEM to the parent.
void DrawThroughParent(const OWL::TComboBox& combo, int item, UINT state, HDC dc, const RECT& rect) {
  // The parent finds the control by CtlID and hwndItem, so both must be those of the real combo
  // box, even though the DC belongs to a canvas.
  DRAWITEMSTRUCT draw{};
  draw.CtlType = ODT_COMBOBOX;
  draw.CtlID = static_cast<UINT>(combo.GetId());
  draw.itemID = static_cast<UINT>(item);
  draw.itemAction = ODA_DRAWENTIRE;
  draw.itemState = state;
  draw.hwndItem = combo.GetHandle();
  draw.hDC = dc;
  draw.rcItem = rect;
  ::SendMessageW(combo.GetParentH(), WM_DRAWITEM, static_cast<WPARAM>(combo.GetId()), reinterpret_cast<LPARAM>(&draw));
}

TEST(ComboBoxFont, TenPointsOrTwelveUnderAChineseOrJapaneseInterface) {
  OWL::TApplication* application = OWL::GetApplicationObject();
  const LANGID before = application->GetLangId();
  struct Case {
    LANGID language;
    bool bold, underline;
    // Ten points at 96 dpi are 10 * 96 / 72 = 13.3, cut to 13; twelve points are exactly 16.
    // Without a DC the font is made for the screen, so these values need a 96 dpi display.
    LONG height;  // 96 dpi
  } cases[] = {
      {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), false, false, 13},
      {MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), true, true, 13},
      {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL), false, true, 16},
      {MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), true, false, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "language " << c.language);
    application->SetLangId(c.language);
    LOGFONTW description{};
    ASSERT_TRUE(CreateDefaultUiFont(nullptr, c.bold, c.underline).GetObject(description));
    EXPECT_EQ(description.lfHeight, c.height);
    EXPECT_EQ(description.lfWeight, c.bold ? FW_BOLD : FW_NORMAL);
    EXPECT_EQ(description.lfUnderline != 0, c.underline);
    EXPECT_STREQ(description.lfFaceName, L"MS Shell Dlg 2");
  }
  // The language belongs to the one application object, so it is put back for the tests that
  // follow.
  application->SetLangId(before);
}

// Records each measure and whether the object had its window by then.
class MeasuredCombo : public HeadingComboBox {
 public:
  using HeadingComboBox::HeadingComboBox;
  void MeasureItem(MEASUREITEMSTRUCT& measure) override {
    // Windows sends the measure message while the control is still being created, before the
    // object has learned its handle. The height must therefore not depend on a bound window.
    boundAtMeasure.push_back(GetHandle() != nullptr);
    HeadingComboBox::MeasureItem(measure);
  }
  std::vector<bool> boundAtMeasure;
};

class ComboDialog : public OWL::TDialog {
 public:
  explicit ComboDialog(OWL::TWindow* parent) : TDialog(parent, IDD_COMBOS), heading(new MeasuredCombo(this, IDC_HEADING_COMBO)) {}
  MeasuredCombo* heading;
};

// The selection field's height as a combo box reports it once SetItemHeight(-1, height) gave
// it that height.
int FieldHeightFor(OWL::TWindow& parent, int height) {
  // The system may report a different height for the selection field than the one set, so a plain
  // combo box given the same height serves as the reference.
  HWND reference = ::CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 100, 100,
                                     parent.GetHandle(), nullptr, nullptr, nullptr);
  ::SendMessageW(reference, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height);
  const int field = static_cast<int>(::SendMessageW(reference, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
  ::DestroyWindow(reference);
  return field;
}

TEST(HeadingComboBox, TheFirstMeasureReachesTheObjectBeforeItIsBound) {
  TestSupport::AllowDialogs dialogsAllowed;
  const int height = ExpectedItemHeight(false);
  OwlTest::TestFrame frame;
  // Constructed before the frame is created, so the frame's creation also creates the control and
  // triggers its first measure.
  auto* made = new MeasuredCombo(&frame, kComboId, 10, 10, 150, 120);
  ASSERT_TRUE(frame.Create());
  ASSERT_FALSE(made->boundAtMeasure.empty());
  // Guarantees that the early case really occurred; otherwise the height checks below could pass
  // without testing it.
  EXPECT_FALSE(made->boundAtMeasure.front());
  EXPECT_EQ(made->GetItemHeight(0), height);
  EXPECT_EQ(made->GetItemHeight(-1), FieldHeightFor(frame, height));

  // The same for a combo box of a dialog template, measured before the dialog has its window.
  auto* dialog = new ComboDialog(&frame);
  ASSERT_TRUE(dialog->Create());
  ASSERT_FALSE(dialog->heading->boundAtMeasure.empty());
  EXPECT_FALSE(dialog->heading->boundAtMeasure.front());
  EXPECT_EQ(dialog->heading->GetItemHeight(0), height);
  EXPECT_EQ(dialog->heading->GetItemHeight(-1), FieldHeightFor(frame, height));
  delete dialog;
}

TEST(HeadingComboBox, ASeparatorDrawsOnlyItsLineAndHeadingsAreNeverHighlighted) {
  OwlTest::TestFrame frame;
  auto* combo = new HeadingComboBox(&frame, kComboId, 10, 10, 150, 120);
  ASSERT_TRUE(frame.Create());
  const int ordinary = combo->AddItem(L"First");
  // A heading without text is what makes a separator; no other call marks it.
  const int separator = combo->AddHeading(L"");
  const int heading = combo->AddHeading(L"Group");
  EXPECT_TRUE(combo->IsHeading(separator));
  EXPECT_FALSE(combo->IsHeading(ordinary));

  const RECT item{0, 0, 120, 18};
  const COLORREF window = ::GetSysColor(COLOR_WINDOW);
  const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
  struct Case {
    const char* name;
    int item;
    UINT state;
    // The point (1, 1) lies off the separator's line, so it stays untouched there, while headings
    // and items have filled their background. A selected heading keeps the window colour and does
    // not turn to the highlight.
    COLORREF background;  // at (1, 1)
  } cases[] = {
      {"separator, selected", separator, ODS_SELECTED | ODS_FOCUS, kUntouched},
      {"separator", separator, 0, kUntouched},
      {"heading, selected", heading, ODS_SELECTED | ODS_FOCUS, window},
      {"item, selected", ordinary, ODS_SELECTED | ODS_FOCUS, highlight},
      {"item", ordinary, 0, window},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GraphTest::Canvas canvas(120, 18, kUntouched);
    DrawThroughParent(*combo, c.item, c.state, canvas.dc(), item);
    EXPECT_EQ(canvas.At(1, 1), c.background);
    if (c.item == separator) {
      // The line from left + 2 to right - 2 across the middle, and nothing else.
      EXPECT_EQ(canvas.Count(OWL::TRect(2, 9, 118, 10), kSeparatorGrey), 116);
      // The count over the whole canvas equals the count on the line, 118 - 2 = 116, so not one
      // pixel was drawn elsewhere.
      EXPECT_EQ(canvas.InkCount(OWL::TRect(0, 0, 120, 18)), 116);
    }
    if (c.item == heading) {
      EXPECT_EQ(canvas.Count(OWL::TRect(0, 0, 120, 18), highlight), 0);
    }
  }
}

TEST(HeadingComboBox, DeletedItemsTakeTheirHeadingMarkWithThem) {
  OwlTest::TestFrame frame;
  auto* combo = new HeadingComboBox(&frame, kComboId, 10, 10, 150, 120);
  ASSERT_TRUE(frame.Create());
  combo->AddItem(L"a");
  combo->AddHeading(L"b");
  combo->AddItem(L"c");
  combo->AddHeading(L"d");
  // Removing "b" moves "c" to 1 and "d" to 2. A mark stored by position would stay on 1, so this
  // shows that marks travel with their items.
  combo->DeleteString(1);
  EXPECT_FALSE(combo->IsHeading(1));
  EXPECT_TRUE(combo->IsHeading(2));
  combo->ClearItems();
  // The index no longer exists after clearing, and the answer has to be false and not a leftover
  // mark.
  EXPECT_FALSE(combo->IsHeading(2));
}

// A check-list with "Alpha" and "Gamma" checked of Alpha, Beta, Gamma, a heading and a plain item.
struct CheckList {
  // The frame is declared before the combo box because its address is passed on here; the frame
  // also owns the control as its parent. The items get the indices 0 for the heading, then 1 to 4
  // for Alpha, Beta, Gamma and None.
  CheckList() : combo(new CheckComboBox(&frame, kComboId, 20, 20, 180, 200)) {
    frame.Create();
    combo->AddHeading(L"Letters");
    alpha = combo->AddItem(L"Alpha", true);
    beta = combo->AddItem(L"Beta");
    gamma = combo->AddItem(L"Gamma", true);
    plain = combo->AddItem(L"None");
    combo->SetPlainItems(plain, -1);
  }
  RecordingFrame frame;
  CheckComboBox* combo;
  int alpha, beta, gamma, plain;
};

TEST(CheckComboBox, TheDisplayTextNamesTheCheckedItems) {
  CheckList list;
  EXPECT_EQ(std::wstring(list.combo->DisplayText()), L"Alpha, Gamma");
  // With Beta checked all three checkable items are on, and the list of names gives way to the
  // single word.
  list.combo->SetCheck(list.beta, true);
  EXPECT_EQ(std::wstring(list.combo->DisplayText()), L"all");  // headings and plain items do not count
  for (int item : {list.alpha, list.beta, list.gamma}) list.combo->SetCheck(item, false);
  EXPECT_EQ(std::wstring(list.combo->DisplayText()), L"");
  EXPECT_EQ(list.combo->GetWindowTextLength(), 0);
  EXPECT_FALSE(list.combo->IsCheckable(list.plain));
  EXPECT_FALSE(list.combo->IsCheckable(0));
}

TEST(CheckComboBox, GetTextCopiesWithinTheBufferAndAnswersWhatItCopied) {
  CheckList list;
  HWND combo = list.combo->GetHandle();
  const std::wstring text = L"Alpha, Gamma";
  EXPECT_EQ(::SendMessageW(combo, WM_GETTEXTLENGTH, 0, 0), static_cast<LRESULT>(text.size()));
  struct Case {
    size_t buffer;
    LRESULT copied;
  } cases[] = {{0, 0}, {1, 0}, {text.size(), static_cast<LRESULT>(text.size() - 1)},
               {text.size() + 1, static_cast<LRESULT>(text.size())}, {40, static_cast<LRESULT>(text.size())}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "buffer of " << c.buffer);
    // Two spare characters behind the stated size reveal a write past the end.
    std::vector<wchar_t> buffer(c.buffer + 2, L'#');
    EXPECT_EQ(::SendMessageW(combo, WM_GETTEXT, c.buffer, reinterpret_cast<LPARAM>(buffer.data())), c.copied);
    if (c.buffer > 0) {
      EXPECT_EQ(std::wstring(buffer.data()), text.substr(0, static_cast<size_t>(c.copied)));
    }
    EXPECT_EQ(buffer[c.buffer], L'#');  // nothing written past the buffer
    if (c.buffer == 0) {
      EXPECT_EQ(buffer[0], L'#');
    }
  }
  // A null buffer must give 0 and must not be written to, even with a size above zero.
  EXPECT_EQ(::SendMessageW(combo, WM_GETTEXT, 10, 0), 0);

  wchar_t shortBuffer[8];
  std::fill(std::begin(shortBuffer), std::end(shortBuffer), L'#');
  // Five characters and the terminator fill the six places, so index 6 must still hold its mark.
  EXPECT_EQ(::GetWindowTextW(combo, shortBuffer, 6), 5);
  EXPECT_STREQ(shortBuffer, L"Alpha");
  EXPECT_EQ(shortBuffer[6], L'#');
  EXPECT_EQ(list.combo->GetWindowText(), text);
}

// The check box of item 0 drawn by the control, and the two looks it may take, each drawn
// the way the system draws it.
struct CheckBoxPictures {
  static constexpr int kWidth = 120;
  static constexpr int kHeight = 18;
  explicit CheckBoxPictures(const CheckComboBox& combo, int item, bool checked)
      : drawn(kWidth, kHeight, kUntouched), themed(kWidth, kHeight, kUntouched), classic(kWidth, kHeight, kUntouched) {
    const RECT rect{0, 0, kWidth, kHeight};
    // The control draws one canvas by itself; the other two get only the check box, in the themed
    // and in the classic look. Comparing within the box shows which look the control chose.
    DrawThroughParent(combo, item, 0, drawn.dc(), rect);
    const OWL::TFont font = CreateDefaultUiFont(drawn.dc(), false, false);
    HGDIOBJ old = ::SelectObject(drawn.dc(), font);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(drawn.dc(), &metrics);
    ::SelectObject(drawn.dc(), old);
    // The box is as wide as the text height plus 6 and leaves one row free above and below: a text
    // height of 16 gives 22 x 16. It must match the control's own layout, or neither look would be
    // recognised.
    box = OWL::TRect(0, 1, metrics.tmHeight + metrics.tmExternalLeading + 6, kHeight - 1);
    HTHEME theme = UxThemeDLL::OpenThemeData(nullptr, L"Button");
    UxThemeDLL::DrawThemeBackground(theme, themed.dc(), 3, checked ? 5 : 1, &box);
    UxThemeDLL::CloseThemeData(theme);
    ::SetBkColor(classic.dc(), ::GetSysColor(COLOR_WINDOW));
    ::SetTextColor(classic.dc(), ::GetSysColor(COLOR_WINDOWTEXT));
    // A copy, because DrawFrameControl takes a rectangle it may change, and the box is needed for
    // the comparison later.
    RECT frame = box;
    ::DrawFrameControl(classic.dc(), &frame, DFC_BUTTON,
                       DFCS_BUTTONCHECK | DFCS_MONO | DFCS_FLAT | DFCS_HOT | (checked ? DFCS_CHECKED : 0));
  }
  static bool SameInBox(const GraphTest::Canvas& a, const GraphTest::Canvas& b, const OWL::TRect& box) {
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x)
        if (a.At(x, y) != b.At(x, y)) return false;
    return true;
  }
  bool LooksThemed() const { return SameInBox(drawn, themed, box); }
  bool LooksClassic() const { return SameInBox(drawn, classic, box); }

  GraphTest::Canvas drawn, themed, classic;
  OWL::TRect box;
};

TEST(CheckComboBox, CheckBoxesAreThemedAfterAThemeChangeElseTheFrameControlLook) {
  CheckList list;
  {
    CheckBoxPictures pictures(*list.combo, list.alpha, true);
    // If both looks gave the same pixels, the checks below would pass whichever one the control
    // used, so the test stops here.
    ASSERT_FALSE(CheckBoxPictures::SameInBox(pictures.themed, pictures.classic, pictures.box))
        << "the two looks cannot be told apart here";
    EXPECT_TRUE(pictures.LooksThemed());
  }
  const bool before = UxThemeDLL::SetClassicLook(true);
  // The message is sent by hand because switching the look does not itself announce a theme change
  // to the windows; the control picks up the new look on this message.
  list.combo->SendMessage(WM_THEMECHANGED);
  for (bool checked : {true, false}) {
    SCOPED_TRACE(checked ? "classic, checked" : "classic, unchecked");
    // Alpha starts checked and Beta unchecked, so both states are covered without changing the
    // list.
    CheckBoxPictures pictures(*list.combo, checked ? list.alpha : list.beta, checked);
    EXPECT_TRUE(pictures.LooksClassic());
  }
  UxThemeDLL::SetClassicLook(before);
  list.combo->SendMessage(WM_THEMECHANGED);
  for (bool checked : {true, false}) {
    SCOPED_TRACE(checked ? "themed, checked" : "themed, unchecked");
    CheckBoxPictures pictures(*list.combo, checked ? list.alpha : list.beta, checked);
    EXPECT_TRUE(pictures.LooksThemed());
  }

  // A plain item has no check box.
  CheckBoxPictures plain(*list.combo, list.plain, false);
  // Matching neither picture shows that no box was drawn, and the window colour at its left edge
  // shows that the background was still filled.
  EXPECT_FALSE(plain.LooksThemed());
  EXPECT_FALSE(plain.LooksClassic());
  EXPECT_EQ(plain.drawn.At(1, CheckBoxPictures::kHeight / 2), ::GetSysColor(COLOR_WINDOW));
}

// The rectangle comes in the list's client coordinates and is converted, as real pointer input
// needs screen positions. The list must be open and the item scrolled into view.
POINT ItemCentre(HWND list, int item) {
  RECT rect{};
  ::SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&rect));
  POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  ::ClientToScreen(list, &centre);
  return centre;
}

void Click(POINT at) {
  ControlsTest::MovePointerTo(at.x, at.y);
  ControlsTest::MouseButton(MOUSEEVENTF_LEFTDOWN);
  ControlsTest::MouseButton(MOUSEEVENTF_LEFTUP);
}

TEST(CheckComboBox, ClicksInTheOpenListToggleChecksAndKeepItOpen) {
  CheckList list;
  ::SetForegroundWindow(list.frame.GetHandle());
  OwlTest::PumpFor(50);
  const OWL::TRect field = list.combo->GetWindowRect();
  // Eight pixels in from the right edge lies the drop-down arrow, halfway down the field.
  Click({field.right - 8, (field.top + field.bottom) / 2});
  // Stops if the list did not open; the clicks that follow would otherwise land on whatever lies
  // at those positions.
  ASSERT_TRUE(OwlTest::PumpUntil([&] { return list.combo->GetDroppedState(); }, 1000));
  HWND open = list.combo->GetListHandle();

  Click(ItemCentre(open, list.beta));
  EXPECT_TRUE(list.combo->GetCheck(list.beta));
  EXPECT_TRUE(list.combo->GetDroppedState());
  Click(ItemCentre(open, list.alpha));
  EXPECT_FALSE(list.combo->GetCheck(list.alpha));
  Click(ItemCentre(open, 0));  // the heading
  EXPECT_TRUE(list.combo->GetDroppedState());
  // Beta on and Alpha off are two changes; the click on the heading neither toggles anything nor
  // notifies.
  EXPECT_EQ(list.frame.Count(MVNControls::kChecksChangedCode), 2);
  EXPECT_EQ(std::wstring(list.combo->DisplayText()), L"Beta, Gamma");

  // The space key toggles the item under the pointer, which the list has selected.
  ControlsTest::MovePointerTo(ItemCentre(open, list.gamma).x, ItemCentre(open, list.gamma).y);
  // The key acts on the list's selection, which follows the pointer, so the move to Gamma has to
  // come first.
  ControlsTest::PressKey(VK_SPACE);
  EXPECT_FALSE(list.combo->GetCheck(list.gamma));
  EXPECT_EQ(list.frame.Count(MVNControls::kChecksChangedCode), 3);

  // A plain item is chosen as in any combo box: the list closes.
  Click(ItemCentre(open, list.plain));
  EXPECT_TRUE(OwlTest::PumpUntil([&] { return !list.combo->GetDroppedState(); }, 1000));
  EXPECT_EQ(list.combo->GetSelIndex(), list.plain);
  // Choosing a plain item changes the selection but no check, so the count stays at 3.
  EXPECT_EQ(list.frame.Count(MVNControls::kChecksChangedCode), 3);
  ControlsTest::MovePointerTo(5, 5);
}

}  // namespace
