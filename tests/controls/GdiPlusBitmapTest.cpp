// "PNG" resources loaded into GDI+ bitmaps, and the theme class selector.
#include <gtest/gtest.h>

#include <objidl.h>
#include <gdiplus.h>

#include "controls/GdiPlusBitmap.h"
#include "controls/GdiplusStarter.h"

namespace {

// Resources of type "PNG" are read from the test executable itself, which is what the null module
// name selects, so ids such as 401 must be linked into it. The tests follow a bitmap from loading
// through replacement, failure and detaching, and end with the theme class names.
HINSTANCE Program() { return ::GetModuleHandleW(nullptr); }

TEST(PngResource, GdiplusStartsOnlyWithTheFirstLoad) {
  // This holds only while no earlier test in the same process has started GDI+, so the order of
  // tests matters here.
  EXPECT_FALSE(MVNControls::GdiplusStarter::IsStarted()) << "nothing started it before it was needed";
  TGdiPlusBitmapResource image;
  EXPECT_TRUE(image.LoadPngResource(MAKEINTRESOURCEW(401), Program()));
  EXPECT_TRUE(MVNControls::GdiplusStarter::IsStarted());
}

TEST(PngResource, DecodesThePixelsAndKeepsTheBytesWhileTheBitmapLives) {
  TGdiPlusBitmapResource image;
  ASSERT_TRUE(image.LoadPngResource(Program(), 401));
  Gdiplus::Bitmap* bitmap = image.GetBitmap();
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->GetWidth(), 6u);
  EXPECT_EQ(bitmap->GetHeight(), 4u);
  Gdiplus::Color colour;
  bitmap->GetPixel(2, 1, &colour);
  EXPECT_EQ(colour.GetValue(), 0xFFFF0000u);
  bitmap->GetPixel(0, 0, &colour);
  // Only the alpha is compared, since a fully transparent pixel shows no colour.
  EXPECT_EQ(colour.GetA(), 0);
  bitmap->GetPixel(5, 3, &colour);
  EXPECT_EQ(colour.GetValue(), 0xFF0000FFu);
  ASSERT_NE(image.Block(), nullptr);
  HRSRC resource = ::FindResourceW(Program(), MAKEINTRESOURCEW(401), L"PNG");
  // GlobalSize may report more than was asked for, so the block is only required to be at least as
  // large as the resource.
  EXPECT_GE(::GlobalSize(image.Block()), ::SizeofResource(Program(), resource));
}

TEST(PngResource, AMissingOrUndecodableResourceLeavesNothing) {
  TGdiPlusBitmapResource image;
  ASSERT_TRUE(image.LoadPngResource(Program(), 401));
  // The first failing id follows a successful load, which shows that a failed load also drops the
  // earlier bitmap and its block.
  for (UINT id : {402u, 403u}) {
    EXPECT_FALSE(image.LoadPngResource(Program(), id)) << id;
    EXPECT_EQ(image.GetBitmap(), nullptr) << id;
    EXPECT_EQ(image.Block(), nullptr) << id;
  }
}

TEST(PngResource, LoadingAgainReplacesTheBitmap) {
  TGdiPlusBitmapResource image;
  ASSERT_TRUE(image.LoadPngResource(Program(), 401));
  ASSERT_TRUE(image.LoadPngResource(Program(), 401));
  Gdiplus::Bitmap* detached = image.Detach();
  EXPECT_NE(detached, nullptr);
  EXPECT_EQ(image.GetBitmap(), nullptr);
  // Detach hands the bitmap over to the caller, who has to delete it.
  delete detached;
}

TEST(ThemeClass, OneIsTheButtonClassEveryOtherTheToolbar) {
  EXPECT_STREQ(MVNControls::ThemeClassName(1), L"BUTTON");
  for (int selector : {0, 2, -1, 100}) EXPECT_STREQ(MVNControls::ThemeClassName(selector), L"TOOLBAR") << selector;
  // This compares the two pointers, not the text.
  EXPECT_EQ(MVNControls::ThemeClassName(1), MVNControls::ThemeClassName(1)) << "one string for the process";
}

}  // namespace
