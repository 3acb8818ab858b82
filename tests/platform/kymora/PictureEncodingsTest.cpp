// The view pictures' PNG encodings on threads of their own: each picture's file in its slot,
// the same bytes as the encoding of the same picture played on the caller's thread (also many
// at once, round after round, while the caller draws), and a picture that does not play
// reported when the encodings finish.
#include <gtest/gtest.h>
#include <objbase.h>
#include <shlwapi.h>
#include <gdiplus.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/kymora/GdiplusSession.h"
#include "platform/kymora/PngEncoding.h"
#include "platform/kymora/batch/PictureEncodings.h"

namespace {

struct File {
  std::string bytes;
};

// A picture of width x height pixels: white with a square of the colour at (x, x).
HENHMETAFILE Picture(int width, int height, COLORREF colour, int x) {
  HDC recorder = ::CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
  // The whole area drawn: the picture's bounds, which it is played into, are its pixels.
  RECT whole = {0, 0, width, height};
  ::FillRect(recorder, &whole, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  RECT square = {x, x, x + 10, x + 10};
  HBRUSH brush = ::CreateSolidBrush(colour);
  ::FillRect(recorder, &square, brush);
  ::DeleteObject(brush);
  return ::CloseEnhMetaFile(recorder);
}

// The picture played onto white on this thread, as PNG.
std::string PlayedHere(HENHMETAFILE picture, int width, int height) {
  BITMAPINFO format = {};
  format.bmiHeader = {sizeof format.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC dc = ::CreateCompatibleDC(nullptr);
  HBITMAP bitmap = ::CreateDIBSection(dc, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  RECT area = {0, 0, width, height};
  ::FillRect(dc, &area, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  ::PlayEnhMetaFile(dc, picture, &area);
  ::GdiFlush();
  std::string bytes = Kymora::PngBytes(bits, width, height);
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  return bytes;
}

class PictureEncodingsTest : public ::testing::Test {
 protected:
  PictureEncodingsTest() { ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  ~PictureEncodingsTest() override { ::CoUninitialize(); }
  Kymora::GdiplusSession gdiplus;
};

TEST_F(PictureEncodingsTest, EachPictureComesAsThePngItsOwnThreadWouldMakeInItsSlot) {
  struct Case {
    int width, height;
    COLORREF colour;
    int x;
  };
  const Case cases[] = {{200, 120, RGB(255, 0, 0), 5}, {64, 300, RGB(0, 0, 255), 30}, {333, 77, RGB(0, 128, 0), 50}};
  std::vector<File> files(2 * std::size(cases));
  std::vector<std::string> expected;
  {
    Kymora::PictureEncodings encodings;
    for (size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[i];
      HENHMETAFILE picture = Picture(c.width, c.height, c.colour, c.x);
      expected.push_back(PlayedHere(picture, c.width, c.height));
      encodings.Start(picture, c.width, c.height, 2 * i + 1);  // the even slots hold other files
    }
    encodings.Finish(files);
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(files[2 * i].bytes.empty());
    ASSERT_EQ(files[2 * i + 1].bytes, expected[i]);
    // The file is the picture: its size, and the square's colour where it was drawn.
    IStream* stream = ::SHCreateMemStream(reinterpret_cast<const BYTE*>(files[2 * i + 1].bytes.data()),
                                          static_cast<UINT>(files[2 * i + 1].bytes.size()));
    ASSERT_TRUE(stream);
    {
      Gdiplus::Bitmap decoded(stream);
      ASSERT_EQ(decoded.GetLastStatus(), Gdiplus::Ok);
      EXPECT_EQ(static_cast<int>(decoded.GetWidth()), cases[i].width);
      EXPECT_EQ(static_cast<int>(decoded.GetHeight()), cases[i].height);
      Gdiplus::Color pixel;
      decoded.GetPixel(cases[i].x + 5, cases[i].x + 5, &pixel);
      EXPECT_EQ(RGB(pixel.GetR(), pixel.GetG(), pixel.GetB()), cases[i].colour);
      decoded.GetPixel(cases[i].x + 15, cases[i].x + 5, &pixel);
      EXPECT_EQ(RGB(pixel.GetR(), pixel.GetG(), pixel.GetB()), RGB(255, 255, 255));
    }
    stream->Release();
  }
}

// A picture as the views draw theirs: lines, a filled box and text in a font the picture makes,
// varied by its number.
HENHMETAFILE ViewLikePicture(int width, int height, int number) {
  HDC recorder = ::CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
  RECT whole = {0, 0, width, height};
  ::FillRect(recorder, &whole, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  HPEN pen = ::CreatePen(PS_SOLID, 1 + number % 3, RGB(20 * number % 256, 0, 128));
  HGDIOBJ oldPen = ::SelectObject(recorder, pen);
  for (int x = 0; x < width; x += 7 + number) {
    ::MoveToEx(recorder, x, height / 2, nullptr);
    ::LineTo(recorder, (x * 3 + number) % width, (x * 5) % height);
  }
  HBRUSH brush = ::CreateSolidBrush(RGB(0, 40 * number % 256, 200));
  RECT box = {width / 4, height / 4, width / 2 + number, height / 2 + number};
  ::FillRect(recorder, &box, brush);
  HFONT font = ::CreateFontW(12 + number % 9, 0, 0, 0, number % 2 ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, 0, 0, 0, 0, L"MS Shell Dlg");
  HGDIOBJ oldFont = ::SelectObject(recorder, font);
  const std::wstring text = L"Cycle " + std::to_wstring(number) + L" (using 1 of 1): 120/80 mmHg";
  ::TextOutW(recorder, 10, 10 + number, text.c_str(), static_cast<int>(text.size()));
  ::SelectObject(recorder, oldFont);
  ::SelectObject(recorder, oldPen);
  ::DeleteObject(font);
  ::DeleteObject(brush);
  ::DeleteObject(pen);
  return ::CloseEnhMetaFile(recorder);
}

// Many pictures with text encoded at once, round after round, while this thread plays pictures
// of its own as the batch's thread goes on with the next view: each file is the PNG this thread
// makes of the same picture alone, whatever the threads did side by side.
TEST_F(PictureEncodingsTest, ManyPicturesEncodedAtOnceWhileThisThreadDrawsComeAsEachAlone) {
  constexpr int kPictures = 12;
  constexpr int kRounds = 4;
  constexpr int kWidth = 240, kHeight = 160;
  std::vector<std::string> alone;
  for (int n = 0; n < kPictures; ++n) {
    HENHMETAFILE picture = ViewLikePicture(kWidth, kHeight, n);
    alone.push_back(PlayedHere(picture, kWidth, kHeight));
    ::DeleteEnhMetaFile(picture);
  }
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    std::vector<File> files(kPictures);
    {
      Kymora::PictureEncodings encodings;
      for (int n = 0; n < kPictures; ++n) {
        encodings.Start(ViewLikePicture(kWidth, kHeight, n), kWidth, kHeight, static_cast<size_t>(n));
        HENHMETAFILE own = ViewLikePicture(kWidth, kHeight, kPictures - 1 - n);
        EXPECT_EQ(PlayedHere(own, kWidth, kHeight), alone[static_cast<size_t>(kPictures - 1 - n)]) << n;
        ::DeleteEnhMetaFile(own);
      }
      encodings.Finish(files);
    }
    for (int n = 0; n < kPictures; ++n) EXPECT_EQ(files[static_cast<size_t>(n)].bytes, alone[static_cast<size_t>(n)]) << n;
  }
}

TEST_F(PictureEncodingsTest, APictureThatDoesNotPlayFailsWhenTheEncodingsFinish) {
  std::vector<File> files(2);
  Kymora::PictureEncodings encodings;
  encodings.Start(Picture(50, 50, RGB(255, 0, 0), 5), 50, 50, 0);
  encodings.Start(nullptr, 50, 50, 1);  // no picture: nothing plays
  EXPECT_THROW(encodings.Finish(files), std::runtime_error);
}

}  // namespace
