// Device contexts and GDI objects against real GDI: drawing read back with GetPixel, the
// tracked selections, metafile recording and playback, and the print-preview mapping.
#include <gtest/gtest.h>

#include "platform/owl/DC.h"
#include "platform/owl/Gdi.h"

namespace {

using OWL::TBitmap;
using OWL::TBrush;
using OWL::TColor;
using OWL::TRect;

struct Selection {
  HGDIOBJ pen, brush, font, bitmap;
};

Selection CurrentSelection(HDC dc) {
  return {::GetCurrentObject(dc, OBJ_PEN), ::GetCurrentObject(dc, OBJ_BRUSH), ::GetCurrentObject(dc, OBJ_FONT),
          ::GetCurrentObject(dc, OBJ_BITMAP)};
}

void ExpectSelection(HDC dc, const Selection& expected) {
  Selection current = CurrentSelection(dc);
  EXPECT_EQ(current.pen, expected.pen);
  EXPECT_EQ(current.brush, expected.brush);
  EXPECT_EQ(current.font, expected.font);
  EXPECT_EQ(current.bitmap, expected.bitmap);
}

TEST(DeviceContext, DrawsWithSelectedObjectsAndRestoresTheFirstOriginals) {
  OWL::TScreenDC screen;
  TBitmap bitmap(screen, 40, 30);
  TBitmap otherBitmap(screen, 4, 4);
  OWL::TPen red(TColor::LtRed);
  OWL::TPen black(TColor::Black);
  TBrush blue(TColor::LtBlue);
  OWL::TFont font(L"Arial", 12);
  OWL::TMemoryDC dc(screen);
  Selection originals = CurrentSelection(dc);

  dc.SelectObject(bitmap);
  dc.FillRect(TRect(0, 0, 40, 30), TBrush(TColor::White));
  dc.SelectObject(red);
  dc.SelectObject(blue);
  dc.Rectangle(TRect(10, 10, 20, 20));
  EXPECT_EQ(dc.GetPixel(10, 10), TColor::LtRed);   // the pen draws the border
  EXPECT_EQ(dc.GetPixel(15, 15), TColor::LtBlue);  // the brush fills the inside
  EXPECT_EQ(dc.GetPixel(20, 20), TColor::White);   // right and bottom lie outside
  EXPECT_EQ(dc.GetPixel(5, 25), TColor::White);

  // Later selections of the same kinds do not replace the originals that come back.
  dc.SelectObject(black);
  dc.SelectObject(font);
  dc.SelectObject(otherBitmap);
  ExpectSelection(dc, {black.GetHandle(), blue.GetHandle(), font.GetHandle(), otherBitmap.GetHandle()});
  dc.RestoreObjects();
  ExpectSelection(dc, originals);

  // Restoring one kind leaves the others selected.
  dc.SelectObject(red);
  dc.SelectObject(blue);
  dc.RestorePen();
  EXPECT_EQ(::GetCurrentObject(dc, OBJ_PEN), originals.pen);
  EXPECT_EQ(::GetCurrentObject(dc, OBJ_BRUSH), blue.GetHandle());
}

// A wrapper over a handle it does not own restores its selections when it goes and leaves
// the handle alive.
template <class Wrapper>
void ExpectNonOwningWrapper() {
  OWL::TScreenDC screen;
  HDC raw = ::CreateCompatibleDC(screen);
  Selection originals = CurrentSelection(raw);
  OWL::TPen pen(TColor::LtGreen, 3);
  TBrush brush(TColor::LtYellow);
  {
    Wrapper wrapper(raw);
    wrapper.SelectObject(pen);
    wrapper.SelectObject(brush);
    EXPECT_EQ(::GetCurrentObject(raw, OBJ_PEN), pen.GetHandle());
  }
  ExpectSelection(raw, originals);
  EXPECT_GT(::GetDeviceCaps(raw, BITSPIXEL), 0);
  EXPECT_TRUE(::DeleteDC(raw));  // still ours to delete
}

TEST(DeviceContext, NonOwningWrappersRestoreAndLeaveTheHandle) {
  ExpectNonOwningWrapper<OWL::TDC>();
  ExpectNonOwningWrapper<OWL::TPrintDC>();
}

TEST(DeviceContext, MetafileRecordsWhatIsDrawnAndPlaysItBack) {
  constexpr int width = 100, height = 50;
  OWL::TScreenDC screen;
  // The frame of a width x height pixel picture in 0.01 mm, from the screen's metrics.
  TRect frame(0, 0, width * screen.GetDeviceCaps(HORZSIZE) * 100 / screen.GetDeviceCaps(HORZRES),
              height * screen.GetDeviceCaps(VERTSIZE) * 100 / screen.GetDeviceCaps(VERTRES));
  OWL::TEnhMetaFile metafile(nullptr, OWL::NoAutoDelete);
  {
    OWL::TMetaFileDC recorder(screen, &frame);
    TBrush blue(TColor::LtBlue);
    TBrush red(TColor::LtRed);
    recorder.FillRect(TRect(0, 0, width / 2, height), blue);
    recorder.FillRect(TRect(width / 2, 0, width, height), red);
    metafile = recorder.Close();
  }
  ASSERT_TRUE(metafile.IsValid());
  ENHMETAHEADER header{};
  ASSERT_TRUE(metafile.GetHeader(header));
  const RECTL& recorded = header.rclFrame;
  EXPECT_EQ(TRect(recorded.left, recorded.top, recorded.right, recorded.bottom), frame);

  TBitmap bitmap(screen, width, height);
  OWL::TMemoryDC target(screen);
  target.SelectObject(bitmap);
  target.FillRect(TRect(0, 0, width, height), TBrush(TColor::White));
  ASSERT_TRUE(metafile.PlayOnto(target, TRect(0, 0, width, height)));
  EXPECT_EQ(target.GetPixel(width / 4, height / 2), TColor::LtBlue);
  EXPECT_EQ(target.GetPixel(3 * width / 4, height / 2), TColor::LtRed);

  // Released, the metafile is no longer deleted by its wrapper.
  HENHMETAFILE handle = metafile.Release();
  EXPECT_TRUE(::DeleteEnhMetaFile(handle));
}

TEST(DeviceContext, PrintPreviewMapsThePrinterPageOntoItsArea) {
  OWL::TScreenDC screen;
  OWL::TMemoryDC printerSurface(screen);  // a printer stand-in: no printer exists here
  OWL::TPrintDC printer(printerSurface.GetHDC());
  OWL::TSize page = printer.GetPageSize();
  ASSERT_GT(page.cx, 0);

  TBitmap bitmap(screen, 80, 60);
  OWL::TMemoryDC target(screen);
  target.SelectObject(bitmap);
  target.FillRect(TRect(0, 0, 80, 60), TBrush(TColor::White));
  const TRect area(10, 10, 74, 58);  // 64 x 48 pixels
  {
    OWL::TPrintPreviewDC preview(target, printer, area);
    EXPECT_EQ(preview.GetAttributeHDC(), printer.GetHDC());
    EXPECT_EQ(preview.GetDeviceCaps(HORZRES), page.cx);
    TBrush blue(TColor::LtBlue);
    preview.FillRect(TRect(0, 0, page.cx / 2, page.cy / 2), blue);  // the page's top-left quarter
  }
  EXPECT_EQ(target.GetPixel(12, 12), TColor::LtBlue);
  EXPECT_EQ(target.GetPixel(40, 32), TColor::LtBlue);   // just inside the quarter (10..42, 10..34)
  EXPECT_EQ(target.GetPixel(44, 36), TColor::White);    // the rest of the page
  EXPECT_EQ(target.GetPixel(5, 5), TColor::White);      // outside the area
  EXPECT_EQ(::GetMapMode(target), MM_TEXT);             // the mapping went with the preview
}

}  // namespace

namespace {

TEST(DeviceContext, DefaultGuiFontCopyIsAFontOfItsOwnWithTheStockFontsLook) {
  LOGFONTW stock{};
  ASSERT_EQ(::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof stock, &stock), static_cast<int>(sizeof stock));
  HGDIOBJ handle = nullptr;
  {
    OWL::TDefaultGUIFont2 copy;
    handle = copy.GetHandle();
    ASSERT_NE(handle, nullptr);
    EXPECT_NE(handle, ::GetStockObject(DEFAULT_GUI_FONT));
    LOGFONTW made{};
    ASSERT_TRUE(copy.GetObject(made));
    EXPECT_STREQ(made.lfFaceName, stock.lfFaceName);
    EXPECT_EQ(made.lfHeight, stock.lfHeight);
    EXPECT_EQ(made.lfWeight, stock.lfWeight);
  }
  // The copy is deleted with its object; the stock font stays.
  EXPECT_EQ(::GetObjectType(handle), 0u);
  EXPECT_EQ(::GetObjectType(::GetStockObject(DEFAULT_GUI_FONT)), static_cast<DWORD>(OBJ_FONT));
}

}  // namespace
