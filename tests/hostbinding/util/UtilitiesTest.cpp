/*
 * Exercises the small helpers a host add-in rests on: calendar and clock arithmetic, growable and
 * reference-holding arrays, colours, fonts, pictures, unit lookup, record ranges and the preview's
 * calculation. Many tests run a table of inputs and expected results through one helper; the
 * ownership tests instead watch reference counts or GDI handle types across a scope, so that what
 * a destructor frees shows up afterwards. Host-dependent helpers are given host objects built in
 * the test, or reach a host through HostFixture. A few tests touch process-wide state, such as the
 * colour palettes and the host's main window, and there the order of the steps matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "hostbinding/framework/Arrays.h"
#include "hostbinding/util/ColorPalettes.h"
#include "hostbinding/util/GuiFont.h"
#include "foundation/TrueTypeFace.h"
#include "hostbinding/framework/FrameworkIds.h"
#include "hostbinding/framework/HostUnits.h"
#include "hostbinding/docview/ITableViewManager.h"
#include "hostbinding/util/PictureUtils.h"
#include "hostbinding/util/PreviewHelpers.h"
#include "hostbinding/util/RecordRange.h"
#include "hostbinding/util/StartupObjects.h"
#include "hostbinding/util/SystemColors.h"
#include "hostbinding/util/TimeUtils.h"
#include "hostbinding/util/WindowUtils.h"
#include "platform/zef/HostObject.h"
#include "platform/zef/HostRecording.h"
#include "tests/support/HostFixture.h"

namespace {

// An impossible date gives 0 instead of rolling over into the next month, so 0 serves as the
// failure value.
TEST(Calendar, JulianDayNumbers) {
  struct Case {
    int year, month, day;
    LONG expected;
  };
  // 1900 is divisible by 100 but not by 400, so its 29 February is refused, while 2000 has one.
  // The last day of 1999 is 2451544, and 60 days later 29 February 2000 is 2451604.
  const Case cases[] = {
      {1970, 1, 1, 2440588}, {2000, 2, 29, 2451604}, {1900, 2, 29, 0}, {2001, 13, 1, 0},
      {2001, 0, 1, 0},       {2001, 4, 31, 0},       {2001, 4, 0, 0},   {1999, 12, 31, 2451544},
  };
  for (const Case& c : cases)
    EXPECT_EQ(JulianDayNumber(c.year, c.month, c.day), c.expected) << c.year << "-" << c.month << "-" << c.day;
}

TEST(Calendar, SystemTimeToSecondsAlsoBefore1970) {
  struct Case {
    WORD year, month, day, hour, minute, second, milliseconds;
    double expected;
  };
  // Milliseconds become the fraction, so 1 s and 500 ms give 1.5. One second before 1970 is -1,
  // not an error, and the 2110 value is above 4294967295, so a 32-bit count of seconds could not
  // hold it.
  const Case cases[] = {
      {1970, 1, 1, 0, 0, 1, 500, 1.5},
      {2001, 9, 9, 1, 46, 40, 0, 1000000000.0},
      {1969, 12, 31, 23, 59, 59, 0, -1.0},
      {2110, 1, 1, 0, 0, 0, 0, 4417977600.0},
  };
  for (const Case& c : cases) {
    SYSTEMTIME time = {};
    time.wYear = c.year;
    time.wMonth = c.month;
    time.wDay = c.day;
    time.wHour = c.hour;
    time.wMinute = c.minute;
    time.wSecond = c.second;
    time.wMilliseconds = c.milliseconds;
    EXPECT_DOUBLE_EQ(SystemTimeToSeconds(time), c.expected) << c.year;
  }
}

// The clocks are read one after another, never at the same instant, so the comparisons allow a few
// seconds. A slow machine may use up part of that margin.
TEST(Clock, PairsAndCalibrationFollowTheWallClock) {
  double local = 0;
  double counter = ReadClockPair(&local);
  SYSTEMTIME now;
  GetLocalTime(&now);
  EXPECT_GT(counter, 0);
  EXPECT_NEAR(local, SystemTimeToSeconds(now), 2.0);
  ClockCalibration calibration = {};
  CalibrateClockOffset(&calibration);
  // The offset from UTC must be a whole number of minutes. For a zone west of Greenwich fmod may
  // return -0.0, which still compares equal to 0.0.
  EXPECT_EQ(std::fmod(calibration.utcOffsetSeconds, 60.0), 0.0);
  EXPECT_NEAR(calibration.localSeconds, local, 5.0);
}

// SetCount and Append grow differently. SetCount rounds up to whole blocks of 8, so 20 elements
// need 24 slots; Append takes the larger of 2 * 2 = 4 and 8 when the third element no longer fits
// the first 2 slots.
TEST(Arrays, GrowthBySetCountAndAppend) {
  CArrayVoidP array(0, 8);
  array.SetCount(1);
  EXPECT_EQ(array.Capacity(), 8u);
  EXPECT_EQ(array.At(0), nullptr);
  array.SetCount(20);
  EXPECT_EQ(array.Capacity(), 24u);
  array.SetCount(3);  // smaller: nothing changes
  EXPECT_EQ(array.Count(), 20u);
  CArrayVoidP full(2, 8);
  // The array's own address is just a convenient non-null pointer to store; nothing reads through
  // it.
  full.Append(&full);
  full.Append(&full);
  full.Append(&full);
  EXPECT_EQ(full.Capacity(), 8u);  // the larger of twice the capacity and the block
  EXPECT_EQ(full.Count(), 3u);
}

// The count starts at 0 and Release never deletes, so these objects can live on the stack and the
// count is exactly the number of references the arrays hold. They must outlive the arrays, hence
// the inner scopes in the tests.
class Counted : public IUnknown {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++count; }
  ULONG STDMETHODCALLTYPE Release() override { return --count; }
  ULONG count = 0;
};

TEST(Arrays, AnAssignableIntArrayIsOneSharedBlock) {
  AssignableArrayInit<int, 1> array;
  ASSERT_NE(array.Block(), nullptr);
  // Eight ints take 8 * 4 = 32 bytes, which leaves 16 of the 48 for the header that lies in the
  // same block.
  EXPECT_EQ((AssignableArrayInit<int, 1>::BlockSize(array.Capacity())), 48u);
  // This raw pointer adds no reference. It lets the test look at the block's counters directly,
  // and is good only as long as some handle keeps the block alive.
  const auto* header = array.Block();
  EXPECT_EQ(header->references, 1);
  EXPECT_EQ(header->capacity, 8u);
  EXPECT_EQ(header->count, 0u);
  EXPECT_EQ(header->growStep, 8u);
  array.SetCount(3);
  array[2] = 42;
  EXPECT_EQ(header->count, 3u);
  {
    AssignableArrayInit<int, 1> other;
    // Copying shares the block instead of copying the elements, so references goes from 1 to 2 and
    // the 42 is visible through both handles.
    AssignableArray<int, 0> copy(array);
    EXPECT_EQ(copy.Block(), header);
    EXPECT_EQ(header->references, 2);
    EXPECT_EQ(copy[2], 42);
    copy = other;  // lets the shared block go, shares the other's
    EXPECT_EQ(header->references, 1);
    EXPECT_EQ(other.Block()->references, 2);
    // Takes references from 1 back to 2, so that the check after the scope shows a destructor
    // giving its share back.
    AssignableArray<int, 0> second(array);
    EXPECT_EQ(header->references, 2);
  }
  EXPECT_EQ(header->references, 1);  // the last handle frees it at the end of the test
  array.SetCount(9);                 // grows by the growth step into a block of its own
  // Nine elements do not fit in 8 slots, so one step is added: 8 + 8 = 16. From here the checks go
  // through the array, because header still points at the earlier block.
  EXPECT_EQ(array.Capacity(), 16u);
  EXPECT_EQ(array[2], 42);
}

TEST(Arrays, InterfaceArraysHoldOneReferenceEach) {
  Counted a, b, c;
  {
    InterfaceArray<IUnknown> array(1);
    array.Add(&a);
    array.Add(&b);
    array.Add(&c);
    // A null is stored and counted like any other element, so the count is 4, and removing it
    // later must not call Release through it.
    array.Add(nullptr);
    EXPECT_EQ(array.Count(), 4u);
    EXPECT_EQ(a.count, 1u);
    array.RemoveAt(3);  // the last, a null slot
    array.RemoveAt(2);  // the last element: released, count down
    EXPECT_EQ(c.count, 0u);
    EXPECT_EQ(array.Count(), 2u);
    array.RemoveAt(5);  // beyond the count: nothing
    // The array now holds a and b; adding c again makes it a, b, c, and removing index 0 then has
    // to release a and move both others down.
    array.Add(&c);
    array.RemoveAt(0);  // closes the gap
    EXPECT_EQ(array.At(0), &b);
    EXPECT_EQ(array.At(1), &c);
    // Releasing a range differs from removing it: the reference is dropped and the slot set to
    // null, but nothing moves up to fill it.
    array.ReleaseRange(0, 1);
    EXPECT_EQ(b.count, 0u);
    EXPECT_EQ(array.At(0), nullptr);
  }
  // a was released by RemoveAt and c by the time the array was destroyed; a count left above 0
  // would be a leaked reference.
  EXPECT_EQ(a.count, 0u);
  EXPECT_EQ(c.count, 0u);
}

TEST(Arrays, AnInterfaceArrayWithCloneGrowsByEightAndItsCopySharesTheElements) {
  Counted a, b;
  {
    InterfaceArrayWithClone<IUnknown> array;
    // Even values of i from 0 to 16 add a nine times and odd ones add b eight times. The array
    // takes a reference per slot, not per distinct object, so a's count is 9.
    for (int i = 0; i < 17; ++i) array.Add(i % 2 ? &b : &a);
    EXPECT_EQ(array.Count(), 17u);
    EXPECT_EQ(array.Capacity(), 24u);  // 8, 16, 24: never doubled
    EXPECT_EQ(a.count, 9u);
    auto copy = array.Clone();
    ASSERT_EQ(copy->Count(), 17u);
    EXPECT_EQ(copy->At(1), &b);
    // The clone takes references of its own, doubling 9 to 18 and 8 to 16. Destroying it gives
    // back just those, and the original's remain.
    EXPECT_EQ(a.count, 18u);
    EXPECT_EQ(b.count, 16u);
    copy.reset();
    EXPECT_EQ(a.count, 9u);
  }
  EXPECT_EQ(a.count, 0u);
  EXPECT_EQ(b.count, 0u);
}

TEST(Colors, LightenColor) {
  struct Case {
    COLORREF color;
    double factor;
    COLORREF expected;
  };
  // In the third row every channel rises by the same 70 and is then capped at 240: 100 becomes
  // 170, 200 would be 270 and stops at 240, 0 becomes 70. The cap holds even at factor 0, which is
  // why white comes out as 240.
  const Case cases[] = {
      {RGB(0, 0, 0), 1.0, RGB(240, 240, 240)},
      {RGB(255, 255, 255), 0.0, RGB(240, 240, 240)},
      {RGB(100, 200, 0), 0.5, RGB(170, 240, 70)},
      {RGB(10, 20, 30), 0.0, RGB(10, 20, 30)},
  };
  for (const Case& c : cases) EXPECT_EQ(LightenColor(c.color, c.factor), c.expected) << std::hex << c.color;
}

// All steps work on the one global colorPalettes, so each check depends on the fill before it and
// the steps cannot be reordered freely.
TEST(Colors, PalettesFollowModeAndScreenDepth) {
  InitColorPalettes(false);  // filled at the first use, not by the start-up objects
  EXPECT_EQ(colorPalettes.initialised, 1);
  FillColorPalettes(false, 32);
  EXPECT_EQ(colorPalettes.colorCount, 37);
  EXPECT_EQ(colorPalettes.mode, 0);
  EXPECT_EQ(colorPalettes.SecondRangeColor(0), 0xFF55EAu);
  EXPECT_EQ(colorPalettes.channelOrder[1], 10);
  // 99 is a marker that a refill would overwrite. It survives the repeated call below, which shows
  // that an unchanged mode returns early.
  colorPalettes.channelColorCount = 99;  // asking again for the same mode leaves it alone
  FillColorPalettes(false, 32);
  EXPECT_EQ(colorPalettes.channelColorCount, 99);
  FillColorPalettes(true, 32);
  EXPECT_EQ(colorPalettes.colorCount, 20);
  EXPECT_EQ(colorPalettes.Color(21), 0xFF0000u);
  FillColorPalettes(false, 8);  // 256 colours: 12 whatever is asked
  EXPECT_EQ(colorPalettes.colorCount, 12);
  // The depth overrides the request: false was passed, yet the stored mode is 1.
  EXPECT_EQ(colorPalettes.mode, 1);
  InitColorPalettes(false);
}

TEST(Versions, XPAndVistaTests) {
  struct Case {
    DWORD platform, major, minor;
    bool xp, vista;
  };
  // The platform is tested as well as the numbers, so the last row fails both tests despite its
  // major version of 6. In 10.0 the major version decides, and the minor 0 does not count against
  // it.
  const Case cases[] = {
      {VER_PLATFORM_WIN32_NT, 5, 1, true, false},  {VER_PLATFORM_WIN32_NT, 5, 2, false, false},
      {VER_PLATFORM_WIN32_NT, 6, 0, true, true},   {VER_PLATFORM_WIN32_NT, 10, 0, true, true},
      {VER_PLATFORM_WIN32_WINDOWS, 6, 0, false, false},
  };
  for (const Case& c : cases) {
    OSVERSIONINFOW version = {};
    version.dwPlatformId = c.platform;
    version.dwMajorVersion = c.major;
    version.dwMinorVersion = c.minor;
    EXPECT_EQ(IsWinXPOrLater(version), c.xp) << c.major << "." << c.minor;
    EXPECT_EQ(IsVistaOrLater(version), c.vista) << c.major << "." << c.minor;
  }
  // The overload without an argument asks about the running system, so this test needs Vista or
  // later to pass.
  EXPECT_TRUE(IsVistaOrLater());
}

// The caller gets a usable device context even for an empty or unknown printer entry, and must
// delete it. Code that needs a real printer has to look at TECHNOLOGY, since a null check cannot
// tell the two apart.
TEST(Printer, AnUnopenablePrinterFallsBackToTheScreen) {
  for (const wchar_t* entry : {L"", L"No Such Printer,winspool,LPT1:"}) {
    HDC dc = CreatePrinterDCFor(entry);
    ASSERT_NE(dc, nullptr) << entry;
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASDISPLAY) << entry;
    DeleteDC(dc);
  }
  // Only non-null is checked here: the machine running the test may have a default printer or
  // none.
  HDC defaultDc = CreateDefaultPrinterDC();
  EXPECT_NE(defaultDc, nullptr);
  DeleteDC(defaultDc);
}

TEST(Pictures, MetafilesAndSizes) {
  HDC screen = GetDC(nullptr);
  SIZE size = HiMetricToDevice(screen, {2540, 1000});
  // HORZSIZE is in millimetres and the size in hundredths of one, hence the factor 100. With 1920
  // pixels over 508 mm, 2540 * 1920 / 50800 = 96. The 64-bit literal keeps the product from
  // overflowing.
  LONG expectedCx = static_cast<LONG>(2540LL * GetDeviceCaps(screen, HORZRES) / (GetDeviceCaps(screen, HORZSIZE) * 100));
  EXPECT_EQ(size.cx, expectedCx);
  HDC recorder = CreateEnhMetaFileW(screen, nullptr, nullptr, nullptr);
  Rectangle(recorder, 0, 0, 100, 50);
  HENHMETAFILE enhanced = CloseEnhMetaFile(recorder);
  MetafileHolder converted(EnhToWinMetaFile(screen, enhanced), true);
  EXPECT_NE(converted.Get(), nullptr);
  // The conversion leaves the enhanced metafile with its caller, who still has to delete it.
  DeleteEnhMetaFile(enhanced);
  ReleaseDC(nullptr, screen);
}

// The bits a Windows metafile holds.
std::vector<BYTE> WinMetaFileBits(HMETAFILE metafile) {
  // The first call, with no buffer, only returns the size; the second fills a buffer of that size.
  std::vector<BYTE> bits(GetMetaFileBitsEx(metafile, 0, nullptr));
  GetMetaFileBitsEx(metafile, static_cast<UINT>(bits.size()), bits.data());
  return bits;
}

TEST(Pictures, TheWindowsMetafileHoldsTheBitsOfTheConversionWhateverBufferIsTriedFirst) {
  HDC screen = GetDC(nullptr);
  // Many small records, as a scatter of point markers makes, with a font and a text.
  HDC recorder = CreateEnhMetaFileW(screen, nullptr, nullptr, nullptr);
  HFONT font = CreateFontW(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
  HGDIOBJ oldFont = SelectObject(recorder, font);
  TextOutW(recorder, 5, 5, L"Duration (s)", 12);
  for (int i = 0; i < 5000; ++i) {
    const int x = (i * 37) % 900, y = (i * 53) % 600;
    // LineTo leaves out its end point, so going from x - 2 to x + 3 draws the five pixels x - 2 to
    // x + 2, centred on the marker. The vertical stroke works the same way.
    MoveToEx(recorder, x - 2, y, nullptr);
    LineTo(recorder, x + 3, y);
    MoveToEx(recorder, x, y - 2, nullptr);
    LineTo(recorder, x, y + 3);
  }
  // A font must not be deleted while it is selected into a device context, so the old one goes
  // back first.
  SelectObject(recorder, oldFont);
  DeleteObject(font);
  HENHMETAFILE enhanced = CloseEnhMetaFile(recorder);
  ASSERT_NE(enhanced, nullptr);
  // The reference result comes straight from Windows with an exactly sized buffer, asked for its
  // size first. The helper's output is compared with it byte for byte.
  const UINT size = GetWinMetaFileBits(enhanced, 0, nullptr, MM_ANISOTROPIC, screen);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> expected(size);
  ASSERT_EQ(GetWinMetaFileBits(enhanced, size, expected.data(), MM_ANISOTROPIC, screen), size);

  MetafileHolder converted(EnhToWinMetaFile(screen, enhanced), true);
  ASSERT_NE(converted.Get(), nullptr);
  EXPECT_TRUE(WinMetaFileBits(converted.Get()) == expected);
  // Too small, exactly full (which cannot tell a cut result from a whole one), room to spare.
  for (UINT tried : {0u, 16u, size - 1, size, size + 1, 4 * size}) {
    // The size tried is only a first guess and must not show in the result. The enhanced metafile
    // is reused on each pass, so the conversion must leave it intact.
    MetafileHolder made(EnhToWinMetaFileTrying(screen, enhanced, tried), true);
    ASSERT_NE(made.Get(), nullptr) << tried;
    EXPECT_TRUE(WinMetaFileBits(made.Get()) == expected) << tried << " bytes tried of " << size;
  }
  DeleteEnhMetaFile(enhanced);
  ReleaseDC(nullptr, screen);
}

TEST(Fonts, PointsAndScaledGuiFonts) {
  HDC screen = GetDC(nullptr);
  // The expected heights hold only at 96 dots per inch: 10 * 96 / 72 = 13.33, rounded to 13. At
  // another scaling the test stops here instead of failing on the numbers.
  ASSERT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
  EXPECT_EQ(PointsToLogical(screen, 10), 13);
  ScaledGuiFont* font = MakeScaledGuiFont(screen, 10, true);
  LOGFONTW made = {};
  GetObjectW(font->Handle(), sizeof made, &made);
  EXPECT_EQ(made.lfWeight, 700);
  // The height is positive, which to GDI means the cell height, internal leading included; a
  // negative one would mean the character height.
  EXPECT_EQ(made.lfHeight, 13);
  EXPECT_EQ(made.lfOutPrecision, OUT_DEFAULT_PRECIS);  // a raster display
  EXPECT_GT(font->Metrics().tmHeight, 0);
  delete font;
  ReleaseDC(nullptr, screen);
}

// On the screen the font has the default GUI font's face; on a device that is not a raster
// display (a metafile, played at any size), it is TrueType even where that face is a bitmap
// font.
TEST(Fonts, AScaledGuiFontKeepsTheGuiFaceOnTheScreenAndIsTrueTypeOnAMetafile) {
  LOGFONTW gui = {};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
  HDC screen = GetDC(nullptr);
  HDC metafile = CreateMetaFileW(nullptr);
  ASSERT_EQ(GetDeviceCaps(metafile, TECHNOLOGY), DT_METAFILE);
  for (HDC dc : {screen, metafile}) {
    SCOPED_TRACE(dc == screen ? "screen" : "metafile");
    ScaledGuiFont* font = MakeScaledGuiFont(dc, 10, false);
    LOGFONTW made = {};
    GetObjectW(font->Handle(), sizeof made, &made);
    if (dc == screen) {
      EXPECT_STREQ(made.lfFaceName, gui.lfFaceName);
    } else {
      // The face name is not compared on the metafile, because another face may be needed there to
      // get a TrueType font.
      EXPECT_TRUE(MVN::IsTrueType(made));
      EXPECT_EQ(made.lfOutPrecision, OUT_TT_ONLY_PRECIS);
    }
    delete font;
  }
  // CloseMetaFile ends the recording, frees the device context and returns a metafile handle,
  // which needs a delete of its own.
  DeleteMetaFile(CloseMetaFile(metafile));
  ReleaseDC(nullptr, screen);
}

TEST(Fonts, PointsToLogicalFollowsTheWindowToViewportExtents) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  // The mapping mode has to be set first: in the default MM_TEXT mode, Windows ignores calls that
  // set the extents.
  ASSERT_NE(SetMapMode(dc, MM_ANISOTROPIC), 0);
  SetWindowExtEx(dc, 200, 100, nullptr);
  SetViewportExtEx(dc, 100, 100, nullptr);
  struct Case {
    int points;
    int logical;  // MulDiv(points, 96, 72) doubled: the window extent is twice the viewport's in x
  };
  // Rounding comes before the scaling: 10 points give 13.33, rounded to 13 and doubled to 26,
  // whereas doubling first would give 27.
  for (const Case& c : {Case{10, 26}, Case{12, 32}, Case{9, 24}, Case{0, 0}}) {
    SCOPED_TRACE(c.points);
    EXPECT_EQ(PointsToLogical(dc, c.points), c.logical);
  }
  DeleteDC(dc);
}

// The map owns the fonts given to it. GetObjectType returns 0 for a handle that has been deleted,
// which is how the test sees when each font goes.
TEST(Fonts, TheFontMapsTeardownDeletesBothFontsOfEveryEntry) {
  auto makeFont = [] { return CreateFontW(13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial"); };
  HFONT first = makeFont(), second = makeFont(), alone = makeFont(), replaced = makeFont();
  ASSERT_EQ(GetObjectType(first), static_cast<DWORD>(OBJ_FONT));
  {
    KymoDraw::DPIFontMap map;
    map.Add(96, 1, replaced, nullptr);
    map.Add(96, 1, first, second);  // the earlier font of the key goes at once
    EXPECT_EQ(GetObjectType(replaced), 0u);
    // Either font of an entry may be null; the teardown must skip it and still delete the other.
    map.Add(144, 2, nullptr, alone);
    ASSERT_NE(map.Find(96, 1), nullptr);
    EXPECT_EQ(map.Find(96, 1)->second, second);
    // Both numbers form the key: 96 and 2 each occur in an entry, but not together, so nothing is
    // found.
    EXPECT_EQ(map.Find(96, 2), nullptr);
    EXPECT_EQ(map.Count(), 2u);
    EXPECT_EQ(GetObjectType(first), static_cast<DWORD>(OBJ_FONT));
  }
  EXPECT_EQ(GetObjectType(first), 0u);
  EXPECT_EQ(GetObjectType(second), 0u);
  EXPECT_EQ(GetObjectType(alone), 0u);
}

TEST(HostUnits, UnitObjectsComeFromTheHostsService) {
  HostFixture::Host();
  struct Case {
    const wchar_t* unit;
    wchar_t prefix;
    const wchar_t* text;  // null: no unit object
    double factor;
  };
  const Case cases[] = {{L"V", L'm', L"mV", 1e-3}, {L"mmHg", 0, L"mmHg", 1.0}, {L"", 0, nullptr, 0}, {L"V", L'x', nullptr, 0}};
  for (const Case& c : cases) {
    // The pointer starts as a non-null dummy, so a null afterwards proves that the lookup clears
    // it on failure. Left untouched, it would look like a unit object.
    ZEF::IUnitName* unit = reinterpret_cast<ZEF::IUnitName*>(1);
    LookupUnitName({c.unit, c.prefix}, &unit);
    if (!c.text) {
      EXPECT_EQ(unit, nullptr) << c.unit;
      continue;
    }
    ASSERT_NE(unit, nullptr) << c.unit;
    BSTR text = nullptr;
    double factor = 0;
    unit->GetText(&text);
    unit->GetConversionFactor(&factor);
    EXPECT_STREQ(text, c.text);
    EXPECT_DOUBLE_EQ(factor, c.factor);
    // The caller owns both results: the string is freed with SysFreeString and the unit object
    // released.
    SysFreeString(text);
    unit->Release();
  }
  // Two calls must return the same pointer, so the service is one shared object rather than a new
  // one per call.
  EXPECT_EQ(GetHostUnitsService(), GetHostUnitsService());
}

TEST(OwnerWindow, TheHostsMainWindowElseATopLevelWindowOfTheProcess) {
  ZefStandIn::ZefHost& host = HostFixture::Host();
  HWND topLevel = CreateWindowExW(0, L"STATIC", L"top", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowExW(0, L"STATIC", L"child", WS_CHILD, 0, 0, 5, 5, topLevel, nullptr, nullptr, nullptr);
  // The list is built after both windows exist; it must hold the top-level one and leave out its
  // child.
  TopmostWindow list;
  bool listed = false;
  for (const TopmostWindow::Entry& entry : list.Windows()) {
    EXPECT_NE(entry.window, child);
    listed = listed || entry.window == topLevel;
  }
  EXPECT_TRUE(listed);
  EXPECT_NE(GetTopmostWindow(), nullptr);

  HWND main = CreateWindowExW(0, L"STATIC", L"main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  host.application().SetMainWindow(main);
  EXPECT_EQ(GetTopmostWindow(), main);
  // The host forgets the window before it is destroyed, so GetTopmostWindow cannot be handed a
  // dead handle later.
  host.application().SetMainWindow(nullptr);
  DestroyWindow(main);
  // Destroying the parent destroys the child window with it.
  DestroyWindow(topLevel);
}

TEST(StartupObjects, BuiltByTheStaticInitialisers) {
  EXPECT_EQ(hostVisibleOptionPath, L"mvn\\application\\visible");
  // The font maps are process-wide, so this holds only if no earlier test in the same run has put
  // a font into them.
  EXPECT_TRUE(processFontMap.IsEmpty());
  EXPECT_TRUE(KymoDraw::traceFontMap.IsEmpty());
  // -1 marks the entry that is fixed white rather than taken from a system colour. The list has
  // six entries, so kSystemColorCount must not exceed six unless it is extended.
  const int sources[] = {COLOR_BTNTEXT, COLOR_BTNSHADOW, COLOR_BTNFACE, COLOR_BTNHIGHLIGHT, -1, COLOR_WINDOW};
  for (int i = 0; i < KymoDraw::kSystemColorCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(KymoDraw::SystemColors[i], sources[i] < 0 ? RGB(255, 255, 255) : GetSysColor(sources[i]));
  }
  EXPECT_EQ(__uuidof(ITableViewManager), IID_ITableViewManager);
}

}  // namespace

namespace {

// A recording of the host: records of given lengths, display ranges for some channels.
class Recording : public ZefStandIn::HostObject<ZEF::IHostChannelData> {
 public:
  explicit Recording(std::vector<LONG> lengths) : lengths_(std::move(lengths)) {}
  HRESULT STDMETHODCALLTYPE GetRecordCount(LONG* count) override {
    *count = static_cast<LONG>(lengths_.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetRecordLength(LONG channel, LONG record, LONG* length) override {
    // Records outside the list fail, so a helper that walks past the last record gets an error
    // instead of a length.
    if (record < 0 || record >= static_cast<LONG>(lengths_.size())) return E_INVALIDARG;
    *length = lengths_[record] + channel;  // channel 1 has one sample more per record
    return S_OK;
  }
  // The calls that return E_NOTIMPL are ones these range tests do not need. A helper that starts
  // using one gets a failure here until it is given an answer.
  HRESULT STDMETHODCALLTYPE GetChannelEnd(ULONG, ZEF::SamplePosition*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetChannelContainer(IUnknown**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetUnitText(ULONG, LONG, LONG, BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetBlockObject(ULONG, LONG, LONG, IUnknown**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetSampleInterval(ULONG, LONG, double*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDisplayRange(LONG channel, LONG record, double* top, double* bottom) override {
    // S_FALSE counts as success to SUCCEEDED, so a caller has to compare with S_OK to learn that
    // there is no range. Channel 3 has one for record 1 and one under record -2.
    if (channel != 3 || (record != -2 && record != 1)) return S_FALSE;
    *top = record == 1 ? 10.0 : 20.0;
    *bottom = -1.0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CreateSource(ULONG, LONG, const ZEF::SamplePosition*, const ZEF::SamplePosition*, ULONG,
                                         IUnknown**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetStartTime(LONG, LONG, ZEF::HostTime*) override { return E_NOTIMPL; }

 private:
  std::vector<LONG> lengths_;
};

TEST(RecordRange, ValidPositionsAndSampleCounts) {
  auto* recording = new Recording({100, 50, 200});
  recording->AddRef();
  struct Position {
    LONG record, sample;
    bool valid;
  };
  // The end is exclusive: a record of 100 samples has positions 0 to 99, so 99 is valid and 100 is
  // not.
  for (const Position& p : {Position{0, 0, true}, Position{0, 99, true}, Position{0, 100, false},
                            Position{2, 199, true}, Position{3, 0, false}, Position{-1, 0, false},
                            Position{1, -1, false}})
    EXPECT_EQ(IsValidBlockPosition(recording, p.record, p.sample), p.valid) << p.record << " " << p.sample;
  struct Range {
    LONG channel, startSample, startRecord, endSample, endRecord;
    LONGLONG count;
  };
  // Across records the count is the rest of the first, the whole of those between and the start of
  // the last: (100 - 10) + 50 + 20 = 160. Channel 1 has one more sample per record, so it gets 91
  // + 51 + 20. A start after the end counts 0.
  for (const Range& r : {Range{0, 10, 0, 60, 0, 50}, Range{0, 10, 0, 20, 2, 90 + 50 + 20},
                         Range{1, 10, 0, 20, 2, 91 + 51 + 20}, Range{0, 0, 2, 0, 1, 0}})
    EXPECT_EQ(CountSamplesInRange(recording, r.channel, r.startSample, r.startRecord, r.endSample, r.endRecord),
              r.count);
  double top = 0, bottom = 0;
  EXPECT_TRUE(GetChannelDisplayRange(recording, 3, 1, &top, &bottom));
  EXPECT_EQ(top, 10.0);
  EXPECT_TRUE(GetChannelDisplayRange(recording, 3, 0, &top, &bottom));  // the record being sampled
  EXPECT_EQ(top, 20.0);
  // Channel 2 has neither a range for the record nor one under -2 to fall back on.
  EXPECT_FALSE(GetChannelDisplayRange(recording, 2, 1, &top, &bottom));
  recording->Release();
}

TEST(Preview, CompressionFitsTheRangeToAbout400Pixels) {
  struct Case {
    LONGLONG length;
    double compression;
  };
  // The length is divided by 400 and rounded up to the next of 1, 2, 5, 10, 20 and so on: 1000 /
  // 400 = 2.5 becomes 5, and 401 already needs 2. Anything up to 400 stays at 1.
  for (const Case& c : {Case{1000, 5}, Case{400000, 1000}, Case{800000, 2000}, Case{400, 1}, Case{401, 2},
                        Case{8000, 20}, Case{1, 1}})
    EXPECT_EQ(PreviewCompression(c.length), c.compression) << c.length;
  ZEF::SamplePosition start, end;
  double compression = 0;
  // Without a document the call fails but still fills its outputs, so the caller can read a
  // compression of 1 and a position marked as none.
  EXPECT_FALSE(GetPreviewRange(nullptr, &start, &end, &compression));
  EXPECT_EQ(compression, 1.0);
  EXPECT_EQ(start.record, ZEF::kNoPosition);
}

TEST(Preview, TheRangeIsTheHostsSelectionOverItsRecording) {
  auto* recording = new ZefStandIn::HostRecording({2000, 500000, 900000}, 0.001);
  auto* view = new ZefStandIn::HostView;
  auto* document = new ZefStandIn::HostDocument(recording, view);
  document->AddRef();
  struct Case {
    ZEF::SamplePosition start, end;
    double viewCompression;
    double compression;
  };
  // In the third row the first record has 2000 - 1000 = 1000 units left, and 100000 follow in the
  // next. 101000 / 400 = 252.5, which rounds up to 500.
  const Case cases[] = {
      {{0, 0}, {1000, 0}, 0, 5},           // 1000 position units
      {{0, 1}, {400000, 1}, 0, 1000},
      {{1000, 0}, {100000, 1}, 0, 500},     // 1000 + 100000 units across records
      {{0, 2}, {800000, 2}, 0, 2000},
      {{5, 1}, {5, 1}, 3.5, 3.5},          // nothing selected: the view's compression
      {{5, 1}, {5, 1}, 0, 1},              // nor that: 1
  };
  for (const Case& c : cases) {
    view->Select(c.start, c.end);
    view->SetCompression(c.viewCompression);
    ZEF::SamplePosition start, end;
    double compression = 0;
    ASSERT_TRUE(GetPreviewRange(static_cast<ZEF::IHostDocument*>(document), &start, &end, &compression));
    EXPECT_EQ(start.sample, c.start.sample);
    EXPECT_EQ(end.record, c.end.record);
    EXPECT_EQ(compression, c.compression) << c.start.sample << "/" << c.start.record;
  }
  document->Release();

  auto* withoutView = new ZefStandIn::HostDocument(new ZefStandIn::HostRecording({10}, 1.0), nullptr);
  withoutView->AddRef();
  ZEF::SamplePosition start, end;
  double compression = 0;
  // A document without a view has no selection to read, so this fails as a null document does,
  // again with compression 1.
  EXPECT_FALSE(GetPreviewRange(static_cast<ZEF::IHostDocument*>(withoutView), &start, &end, &compression));
  EXPECT_EQ(compression, 1.0);
  withoutView->Release();
}

TEST(Preview, ThePreviewCalculationComesFromTheHostsServiceWithItsFormula) {
  HostFixture::Host();
  auto* document = new ZefStandIn::HostDocument(new ZefStandIn::HostRecording({10}, 1.0), new ZefStandIn::HostView);
  document->AddRef();
  MVN::String formula(L"PeakCyc(Ch1, 1)");
  ZEF::ICalcEnum* calculation = nullptr;
  ASSERT_TRUE(CreatePreviewCalculation(static_cast<ZEF::IHostDocument*>(document), formula.Interface(), &calculation));
  ASSERT_NE(calculation, nullptr);
  MVN::String saved;
  calculation->Save(MVN::StringInterfaceOut(saved));
  EXPECT_EQ(saved, L"PeakCyc(Ch1, 1)");
  calculation->Release();
  // After the Release above, the variable still holds the old address. The failing call must set
  // it to null, or a caller might use a freed object.
  EXPECT_FALSE(CreatePreviewCalculation(nullptr, formula.Interface(), &calculation));
  EXPECT_EQ(calculation, nullptr);
  document->Release();
}

TEST(Preview, AChannelFormulaIsSetOnACalculationChannelThroughThePreviewMessage) {
  HostFixture::Host();
  auto* recording = new ZefStandIn::HostRecording({10}, 1.0);
  auto* document = new ZefStandIn::HostDocument(recording, new ZefStandIn::HostView);
  document->AddRef();
  IUnknown* host = static_cast<ZEF::IHostDocument*>(document);
  ULONG index = 0, selector = 0;
  // Index and selector together name the channel; both are passed on below, because the index
  // alone does not say whether a recorded or a calculated channel is meant.
  ASSERT_EQ(recording->CreateCalculationChannel(0, VARIANT_FALSE, 0, nullptr, &index, &selector), S_OK);
  using PreviewMessage = MsgIdClass<&ZEF::GUID_HostPreviewServices, ZEF::kHostPreviewMessage>;
  EXPECT_TRUE(SetChannelFormula(host, PreviewMessage::Id(), MVN::String(L"Ch1"), MVN::String(L"mmHg"),
                                ZEF::TraceChannel{index, selector}));
  ZEF::ICalcEnum* calculation = recording->Calculations().Calculation(static_cast<LONG>(index));
  ASSERT_NE(calculation, nullptr);
  MVN::String saved;
  calculation->Save(MVN::StringInterfaceOut(saved));
  EXPECT_EQ(saved, L"Ch1");
  EXPECT_EQ(*recording->Calculations().Unit(static_cast<LONG>(index)), L"mmHg");
  // A second formula replaces the first.
  EXPECT_TRUE(SetChannelFormula(host, PreviewMessage::Id(), MVN::String(L"SmoothSec( Ch1 , 0.002)"),
                                MVN::String(L"mmHg"), ZEF::TraceChannel{index, selector}));
  // The calculation is fetched again rather than read through the earlier pointer, since setting a
  // formula may have replaced the object.
  recording->Calculations().Calculation(static_cast<LONG>(index))->Save(MVN::StringInterfaceOut(saved));
  EXPECT_EQ(saved, L"SmoothSec( Ch1 , 0.002)");
  // The host handles no calculation for a recorded channel, and nothing reaches no document.
  EXPECT_FALSE(SetChannelFormula(host, PreviewMessage::Id(), MVN::String(L"Ch1"), MVN::String(L"mmHg"),
                                 ZEF::TraceChannel{0, ZEF::kRecordingChannelSelector}));
  EXPECT_FALSE(SetChannelFormula(nullptr, PreviewMessage::Id(), MVN::String(L"Ch1"), MVN::String(L"mmHg"),
                                 ZEF::TraceChannel{index, selector}));
  document->Release();
}

}  // namespace
