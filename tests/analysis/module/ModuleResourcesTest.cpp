// The built module carries its own string table, menus and images: loaded as the host loads
// it, they come through its own module handle. This program links no copy of them.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstring>
#include <string>
#include <vector>

#include "controls/GdiPlusBitmap.h"
#include "foundation/String.h"
#include "resources/DialogIds.h"
#include "resources/ImageIds.h"
#include "resources/StringIds.h"
#include "tests/hostbinding/ChildProcess.h"
#include "tests/support/HostFixture.h"

namespace {

// Loads Vasora.dll once for the whole suite and shares the handle between the tests through a
// static member. A failed load leaves module_ null, so each test asserts the handle before it
// looks up a resource. Without that check a null handle would make the Win32 resource calls search
// the test program instead.
class ModuleResources : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    HostFixture::Host();  // the module's static initialisers find the framework while it loads
    module_ = LoadLibraryW(ChildProcess::BuildPath(VASORA_DLL).c_str());
  }
  // The handle is freed just when the load succeeded, then reset so that nothing can use it after
  // the DLL is gone.
  static void TearDownTestSuite() {
    if (module_) FreeLibrary(module_);
    module_ = nullptr;
  }
  // Gives an empty string for an entry that is empty, so a test that expects L"" needs a second
  // check that the table block exists.
  static std::wstring Text(UINT id) { return MVN::String(module_, id, true).c_str(); }
  static HMODULE module_;
};

HMODULE ModuleResources::module_ = nullptr;

struct ModuleText {
  UINT id;
  const wchar_t* text;
};

TEST_F(ModuleResources, TheModuleReadsItsTextsThroughItsOwnHandle) {
  ASSERT_NE(module_, nullptr) << "Vasora.dll did not load";
  // An entry such as IDS_VENTRICULAR_MEASUREMENTS + 11 relies on the measurement names having
  // consecutive ids: the twelfth name from that base must be "Tau".
  const ModuleText texts[] = {
      {IDS_VASORA, L"Vasora"},
      {IDS_SETTINGS_NOT_LOADED, L"The Vasora settings could not be loaded. Default values have been used."},
      {IDS_TAU_FIT_FAILED, L"Tau curve fit failed."},
      {IDS_NOTCH_NOT_FOUND, L"Dicrotic notch not found."},
      {IDS_TABLE_TIME_DATE, L"TimeDate"},
      {IDS_TABLE_EXPORT_FAILED, L"The Table View could not be exported to %1."},
      {IDS_ARTERIAL_MEASUREMENTS, L"Systolic Pressure"},
      {IDS_MEAN_DIASTOLIC_PRESSURE, L"Mean Diastolic Pressure"},
      {IDS_VENTRICULAR_MEASUREMENTS + 11, L"Tau"},
      {IDS_COPY_TABLE_VIEW, L"Copy Table View"},
      {IDS_PRINT_TABLE_VIEW, L"Print Table View..."},
  };
  for (const ModuleText& t : texts) {
    EXPECT_EQ(Text(t.id), t.text) << t.id;
    // The test program itself has none of them: the text came from the module.
    wchar_t own[8] = {};
    // LoadStringW returns the number of characters copied and 0 when the id has no string. A short
    // buffer is enough, because a longer text would be cut and still return more than 0.
    EXPECT_EQ(LoadStringW(GetModuleHandleW(nullptr), t.id, own, 8), 0) << t.id;
  }
}

}  // namespace

namespace {

TEST_F(ModuleResources, TheGeneratedCommentsTextIsAnEmptyEntryOfTheTable) {
  ASSERT_NE(module_, nullptr) << "Vasora.dll did not load";
  EXPECT_EQ(Text(IDS_COMMENT_TEXT), L"");
  // The entry is there, empty: its block of the string table is in the module.
  constexpr UINT kStringsPerBlock = 16;
  // Windows stores strings in blocks of 16 and numbers the blocks from 1, so id 100 would be in
  // block 100 / 16 + 1 = 7, which holds ids 96 to 111. Finding the block tells a table that was
  // built in from one that is absent, which the empty text alone can't do.
  EXPECT_NE(FindResourceW(module_, MAKEINTRESOURCEW(IDS_COMMENT_TEXT / kStringsPerBlock + 1),
                          reinterpret_cast<LPCWSTR>(RT_STRING)),
            nullptr);
}

}  // namespace

namespace {

// The preview trace window's resources: the zoom control's ratio menu, the buttons' images and
// the texts of the sampling bar and the zoom control.
TEST_F(ModuleResources, TheRatioMenuHasItsSeventeenPaddedItems) {
  ASSERT_NE(module_, nullptr) << "Vasora.dll did not load";
  HMENU menu = LoadMenuW(module_, L"XCOMPRESSEXPAND");
  ASSERT_NE(menu, nullptr);
  const wchar_t* const texts[] = {L"     x10", L"     x5",  L"     x2 ", L"    1:1 ", L"    2:1 ", L"    5:1 ",
                                  L"   10:1 ", L"   20:1 ", L"   50:1 ", L"  100:1 ", L"  200:1 ", L"  500:1 ",
                                  L"   1k:1 ", L"   2k:1 ", L"   5k:1 ", L"  10k:1 ", L"  20k:1 "};
  // An assertion, not an expectation: the loop below indexes texts by menu position and needs both
  // to have 17 entries.
  ASSERT_EQ(GetMenuItemCount(menu), 17);
  for (int i = 0; i < 17; ++i) {
    SCOPED_TRACE(i);
    // The command ids run without gaps in menu order, from 1130 for x10 to 1146 for 20k:1.
    // Inserting or reordering an item breaks this pairing of position and id.
    EXPECT_EQ(GetMenuItemID(menu, i), UINT(1130 + i));
    wchar_t text[32] = {};
    GetMenuStringW(menu, i, text, 32, MF_BYPOSITION);
    EXPECT_STREQ(text, texts[i]);
  }
  // The menu was loaded without being attached to a window, so no window destroys it and the test
  // has to.
  DestroyMenu(menu);
}

TEST_F(ModuleResources, TheButtonImagesLoadAsPngsOrBitmaps) {
  ASSERT_NE(module_, nullptr) << "Vasora.dll did not load";
  for (UINT id : {IDP_SCROLL_WHILE_SAMPLING, IDP_KYMO_VIEW, IDP_START_SAMPLING, IDP_PAUSE_SAMPLING,
                  IDP_AUTO_SCALE_HORIZONTAL}) {
    SCOPED_TRACE(id);
    TGdiPlusBitmapResource image;
    // Asserted because the size checks go through the bitmap that the load produces.
    ASSERT_TRUE(image.LoadPngResource(module_, id));
    EXPECT_EQ(image.GetBitmap()->GetWidth(), 16u);
    EXPECT_EQ(image.GetBitmap()->GetHeight(), 16u);
  }
  for (UINT id : {IDB_EXPAND_HORIZONTAL, IDB_COMPRESS_HORIZONTAL}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(FindResourceW(module_, MAKEINTRESOURCEW(id), L"PNG"), nullptr);  // bitmaps only
    // With a width and height of 0 and no LR_DEFAULTSIZE flag, LoadImageW keeps the stored size.
    // The 16 by 16 check therefore measures the resource itself and not a scaled copy.
    HBITMAP bitmap = static_cast<HBITMAP>(LoadImageW(module_, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0));
    ASSERT_NE(bitmap, nullptr);
    BITMAP info = {};
    GetObjectW(bitmap, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 16);
    EXPECT_EQ(info.bmHeight, 16);
    // Loaded without LR_SHARED, so the bitmap belongs to the caller and must be deleted here.
    DeleteObject(bitmap);
  }
}

TEST_F(ModuleResources, ThePreviewTextsReadAsQuoted) {
  ASSERT_NE(module_, nullptr) << "Vasora.dll did not load";
  const ModuleText texts[] = {
      {IDS_ARRANGE_STACKED, L"Autoscale and stack traces"},
      {IDS_ARRANGE_OVERLAID, L"Autoscale and overlay traces"},
      {IDS_ARRANGE_SOURCE_ONLY, L"Autoscale and show the source trace only"},
      {IDS_KYMO_VIEW, L"Kymo View"},
      {IDS_START_SAMPLING, L"Start Sampling"},
      {IDS_PAUSE_SAMPLING, L"Pause Sampling"},
      {IDS_EXPAND_HORIZONTAL, L"Expand horizontal scaling"},
      {IDS_COMPRESS_HORIZONTAL, L"Compress horizontal scaling"},
      {IDS_SET_HORIZONTAL, L"Set horizontal scaling"},
      {IDS_TOGGLE_LIVE_SCROLL, L"Toggle scroll while sampling on/off"},
      {IDS_NO_SAMPLING_HARDWARE, L"No %1 available - sampling is disabled"},
      {IDS_AUTO_SCALE_HORIZONTAL, L"Auto-scale horizontally to fit all traces in overlay"},
      {IDS_CANNOT_START_SAMPLING, L"Cannot start sampling"},
      {IDS_HOST_TITLE, L"Kymora"},
  };
  for (const ModuleText& t : texts) {
    SCOPED_TRACE(t.id);
    wchar_t text[128] = {};
    // LoadStringW cuts a text that doesn't fit, so the buffer must stay longer than the longest
    // text in the list.
    LoadStringW(module_, t.id, text, 128);  // unbranded: the texts as the table holds them
    EXPECT_STREQ(text, t.text);
  }
}

// A dialog template of the module as its extended form lays it out.
struct DialogItem {
  int id;
  std::wstring kind;  // the class: "Button", "Edit", "Static" or the class name (any case)
  std::wstring text;
  DWORD style;
  short x, y, w, h;
};
// The default values double as the result for a dialog that isn't found: zero sizes, empty strings
// and no items, which then fail the comparisons in ExpectFrame and ExpectItems.
struct DialogTemplate {
  DWORD style = 0;
  short w = 0, h = 0;
  std::wstring title, font;
  WORD points = 0;
  std::vector<DialogItem> items;
};

// A forward cursor over the raw bytes of a dialog template. It knows no length, so the caller must
// read the fields in exactly the order and width in which the template stores them: one field
// skipped or read too wide shifts everything that follows.
class TemplateReader {
 public:
  explicit TemplateReader(const BYTE* bytes) : start_(bytes), at_(bytes) {}
  template <class T>
  T Read() {
    // Copied with memcpy because a field may lie at an address that isn't aligned for T. The
    // cursor then moves on by the size of T, so the type argument decides how many bytes are
    // consumed.
    T value;
    std::memcpy(&value, at_, sizeof value);
    at_ += sizeof value;
    return value;
  }
  // A string, or an ordinal (0xFFFF and the number), given as the class name of a control.
  std::wstring TextOrOrdinal() {
    // Peek leaves the word in place, so when it isn't the ordinal marker it is still there as the
    // first character of the string. For an ordinal the marker is consumed first and the number
    // after it.
    if (Peek() == 0xFFFF) {
      Read<WORD>();
      switch (Read<WORD>()) {
        case 0x80: return L"Button";
        case 0x81: return L"Edit";
        case 0x82: return L"Static";
        default: return L"?";
      }
    }
    std::wstring text;
    // Consumes the terminating zero as well. An absent menu, class or title is stored as a single
    // zero word, so the loop body doesn't run, the text stays empty and the cursor still moves on
    // by two bytes.
    for (WORD c = Read<WORD>(); c; c = Read<WORD>()) text += static_cast<wchar_t>(c);
    return text;
  }
  // Rounds the offset from the start of the template up to a multiple of 4: offset 30 becomes (30
  // + 3) & ~3 = 32, while 32 stays 32.
  void AlignToDword() { at_ = start_ + ((at_ - start_ + 3) & ~3); }

 private:
  WORD Peek() const {
    WORD value;
    std::memcpy(&value, at_, sizeof value);
    return value;
  }
  const BYTE* start_;
  const BYTE* at_;
};

// Walks the template from its header through its items and copies what the tests compare into a
// DialogTemplate, so the result doesn't point into the module. Fields that aren't compared are
// still read, to keep the cursor in step.
DialogTemplate ReadDialog(HMODULE module, int id) {
  DialogTemplate dialog;
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), reinterpret_cast<LPCWSTR>(RT_DIALOG));
  if (!found) return dialog;
  // The locked pointer refers to the module's own image, needs no release and stays valid while
  // the module is loaded.
  TemplateReader in(static_cast<const BYTE*>(LockResource(LoadResource(module, found))));
  EXPECT_EQ(in.Read<WORD>(), 1);       // version
  EXPECT_EQ(in.Read<WORD>(), 0xFFFF);  // the extended form
  in.Read<DWORD>();                    // help id
  in.Read<DWORD>();                    // extended style
  dialog.style = in.Read<DWORD>();
  const WORD count = in.Read<WORD>();
  // The dialog's x and y position, which no test compares.
  in.Read<short>();
  in.Read<short>();
  dialog.w = in.Read<short>();
  dialog.h = in.Read<short>();
  in.TextOrOrdinal();  // menu
  in.TextOrOrdinal();  // class
  dialog.title = in.TextOrOrdinal();
  // The point size, weight, italic and character set, and font name are present just when the
  // style includes DS_SETFONT. The reader takes that for granted, so a template without a font
  // would be misread from here on.
  dialog.points = in.Read<WORD>();
  in.Read<WORD>();  // weight
  // One word covers two fields of one byte each.
  in.Read<WORD>();  // italic, character set
  dialog.font = in.TextOrOrdinal();
  for (WORD i = 0; i < count; ++i) {
    // Items start on a 4-byte boundary, but the strings and creation data before them can end
    // between two. Without this step the next item would be read from its padding.
    in.AlignToDword();
    DialogItem item{};
    in.Read<DWORD>();  // help id
    in.Read<DWORD>();  // extended style
    item.style = in.Read<DWORD>();
    item.x = in.Read<short>();
    item.y = in.Read<short>();
    item.w = in.Read<short>();
    item.h = in.Read<short>();
    // Ids are 32 bits wide in the extended form, so the -1 of a label or group box is stored as
    // 0xFFFFFFFF and the cast turns it back into -1.
    item.id = static_cast<int>(in.Read<DWORD>());
    item.kind = in.TextOrOrdinal();
    item.text = in.TextOrOrdinal();
    // The byte count of the control's creation data. Those bytes are stepped over so that the next
    // item is found behind them.
    const WORD extra = in.Read<WORD>();
    for (WORD b = 0; b < extra; ++b) in.Read<BYTE>();
    dialog.items.push_back(item);
  }
  return dialog;
}

// Compares by position, so the expected list must follow the order of the template, which is also
// the dialog's tab order. The size assertion leaves this helper before an index could run past the
// shorter list.
void ExpectItems(const DialogTemplate& dialog, const std::vector<DialogItem>& expected) {
  ASSERT_EQ(dialog.items.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const DialogItem& got = dialog.items[i];
    const DialogItem& want = expected[i];
    // Narrowing character by character is good enough here because the expected texts are plain
    // ASCII and the result appears just in failure messages.
    SCOPED_TRACE(std::string(want.text.begin(), want.text.end()) + " " + std::to_string(want.id));
    EXPECT_EQ(got.id, want.id);
    EXPECT_EQ(_wcsicmp(got.kind.c_str(), want.kind.c_str()), 0) << std::string(got.kind.begin(), got.kind.end());
    EXPECT_EQ(got.text, want.text);
    // Checks that the wanted bits are present and ignores additional ones such as WS_CHILD or
    // WS_VISIBLE. A wanted style of 0, as for the Cancel buttons, therefore accepts whatever style
    // is stored.
    EXPECT_EQ(got.style & want.style, want.style);
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.w, want.w);
    EXPECT_EQ(got.h, want.h);
  }
}

// The dialog's frame: style word, size in dialog units, title and the font MS Shell Dlg 8.
void ExpectFrame(const DialogTemplate& dialog, DWORD style, short w, short h, const wchar_t* title) {
  // Unlike the item styles, the frame's style word must match exactly, with no additional bits
  // allowed.
  EXPECT_EQ(dialog.style, style);
  EXPECT_EQ(dialog.w, w);
  EXPECT_EQ(dialog.h, h);
  EXPECT_EQ(dialog.title, title);
  EXPECT_EQ(dialog.font, L"MS Shell Dlg");
  EXPECT_EQ(dialog.points, 8);
}

constexpr DWORD kAutoCheckBox = BS_AUTOCHECKBOX | WS_TABSTOP;

TEST_F(ModuleResources, TheTableViewOptionsDialogHoldsItsBoxesWhereTheyBelong) {
  ASSERT_NE(module_, nullptr) << "Vasora.dll did not load";
  const DialogTemplate dialog = ReadDialog(module_, IDD_TABLE_VIEW_OPTIONS);
  ExpectFrame(dialog, 0x80C808C8, 210, 230, L"Table View Options");
  std::vector<DialogItem> expected = {{-1, L"Button", L"Show columns", BS_GROUPBOX, 7, 7, 196, 155}};
  // Top edges of the check boxes in dialog units. The two columns differ in their first box, 22 on
  // the left and 23 on the right, and the right one has seven boxes instead of eight.
  const short left[] = {22, 39, 56, 73, 90, 107, 124, 141};
  const short right[] = {23, 39, 56, 73, 90, 107, 124};
  // Boxes 1 to 8 go into the left column at x 14, boxes 9 to 15 into the right one at x 110. Box 9
  // takes right[0] = 23 and the id IDC_TABLE_COLUMN_BOX + 8.
  for (int k = 1; k <= 15; ++k)
    expected.push_back({IDC_TABLE_COLUMN_BOX + k - 1, L"Button", L"Check" + std::to_wstring(k), kAutoCheckBox,
                        static_cast<short>(k <= 8 ? 14 : 110), k <= 8 ? left[k - 1] : right[k - 9], 90, 10});
  expected.push_back({IDOK, L"Button", L"OK", BS_DEFPUSHBUTTON, 99, 209, 50, 14});
  expected.push_back({IDCANCEL, L"Button", L"Cancel", 0, 153, 209, 50, 14});
  expected.push_back({-1, L"Button", L"Display options", BS_GROUPBOX, 7, 169, 196, 33});
  expected.push_back({IDC_TABLE_SHOW_SUMMARY, L"Button", L"Show summary information", kAutoCheckBox, 14, 183, 102, 10});
  ExpectItems(dialog, expected);
}

TEST_F(ModuleResources, TheColumnFormatDialogHoldsItsEditAndUpDownControl) {
  ASSERT_NE(module_, nullptr) << "Vasora.dll did not load";
  const DialogTemplate dialog = ReadDialog(module_, IDD_SIGNIFICANT_FIGURES);
  ExpectFrame(dialog, 0x80C810C8, 186, 78, L"Format Column");
  // The edit must stand directly before the up-down control: UDS_AUTOBUDDY takes the previous
  // window in z-order as the buddy, and UDS_SETBUDDYINT writes the position into it. The up-down
  // control starts at 121, one unit inside the edit's right edge at 82 + 40 = 122.
  ExpectItems(dialog, {
                          {-1, L"Static", L"Significant figures:", SS_RIGHT, 7, 15, 72, 8},
                          {IDC_SIGFIG_FIGURES, L"Edit", L"", ES_NUMBER, 82, 14, 40, 14},
                          {IDC_SIGFIG_SPIN, L"msctls_updown32", L"", UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_AUTOBUDDY,
                           121, 14, 11, 14},
                          {IDC_SIGFIG_APPLY_TO_ALL, L"Button", L"Apply to all columns", kAutoCheckBox, 35, 39, 121, 10},
                          {IDOK, L"Button", L"OK", BS_DEFPUSHBUTTON, 71, 57, 50, 14},
                          {IDCANCEL, L"Button", L"Cancel", 0, 129, 57, 50, 14},
                      });
}

}  // namespace
