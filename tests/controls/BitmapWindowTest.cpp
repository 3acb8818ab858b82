// The bitmap window over control 1056 of a real dialog: pixel probes of what it paints.
#include <gtest/gtest.h>

#include "controls/BitmapWindow.h"
#include "platform/owl/Dialog.h"
#include "tests/controls/ControlsTestResources.h"
#include "tests/controls/ControlsTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// Lays a bitmap window over a dialog's static control and reads single pixels back from the
// screen. MakePicture paints a key-coloured bitmap with an ink square in the middle, Open puts it
// into a new dialog and waits for the painting, and Probe then reads what is visible. Where the
// key colour was, the dialog's face colour has to appear, so a probe tells ink, transparency and
// the uncovered area apart.
constexpr COLORREF kKey = RGB(0, 255, 0);
constexpr COLORREF kInk = RGB(200, 20, 40);

// A bitmap of the size, the key colour everywhere but an ink square in its middle.
OWL::TBitmap* MakePicture(int width, int height) {
  HDC screen = ::GetDC(nullptr);
  // Made for the screen's DC: a fresh memory DC holds a monochrome bitmap, and one compatible with
  // it would lose the colours.
  auto* bitmap = new OWL::TBitmap(screen, width, height);
  ::ReleaseDC(nullptr, screen);
  OWL::TMemoryDC dc;
  dc.SelectObject(*bitmap);
  dc.FillRect(OWL::TRect(0, 0, width, height), OWL::TBrush(kKey));
  // A quarter of each side stays key-coloured: a 4 x 4 picture has its ink from 1 up to but not
  // including 3, so (0, 0) is key and (1, 1) is ink.
  dc.FillRect(OWL::TRect(width / 4, height / 4, width - width / 4, height - height / 4), OWL::TBrush(kInk));
  // A bitmap still selected into one DC cannot be selected into another, so it is released before
  // the caller gets it.
  dc.RestoreBitmap();
  return bitmap;
}

// Records the static's click notifications.
class PictureDialog : public OWL::TDialog {
 public:
  explicit PictureDialog(OWL::TWindow* parent) : TDialog(parent, IDD_CONTROLS) {}
  void PictureClicked() { ++clicks; }
  int clicks = 0;
  DECLARE_RESPONSE_TABLE(PictureDialog);
};
DEFINE_RESPONSE_TABLE1(PictureDialog, OWL::TDialog)
  EV_CHILD_NOTIFY(IDC_BITMAP, STN_CLICKED, PictureClicked),
END_RESPONSE_TABLE;

class BitmapDialog : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(frame.Create()); }
  // The picture is a child of the dialog and goes with it, so it is not deleted separately.
  void TearDown() override { delete dialog; }

  // The dialog with the picture over control 1056; the pixel size of that control.
  OWL::TSize Open(int pictureWidth, int pictureHeight, bool sized) {
    dialog = new PictureDialog(&frame);
    // Control 1056 is 8 x 8 dialog units in the template; sized pictures match it in pixels.
    OWL::TSize control = ControlPixels();
    // Constructed before the dialog is created, so that the dialog's creation can attach it to the
    // control from the template.
    picture = new MVNControls::BitmapWindow(
        dialog, MakePicture(sized ? control.cx : pictureWidth, sized ? control.cy : pictureHeight));
    EXPECT_TRUE(dialog->Create());
    dialog->ShowWindow(SW_SHOWNA);
    picture->Invalidate();
    OwlTest::PumpFor(50);
    return control;
  }
  OWL::TSize ControlPixels() {
    // Measured on a throw-away dialog of the same template.
    OWL::TDialog probe(&frame, IDD_CONTROLS);
    probe.Create();
    // The scale depends on the dialog's font, hence the live window. With base units of 6 x 13,
    // for example, 8 x 8 units become 12 x 13 pixels.
    RECT rect{100, 10, 108, 18};
    ::MapDialogRect(probe.GetHandle(), &rect);
    return OWL::TSize(rect.right - rect.left, rect.bottom - rect.top);
  }
  COLORREF Probe(int x, int y) {
    HDC dc = ::GetDC(picture->GetHandle());
    COLORREF colour = ::GetPixel(dc, x, y);
    ::ReleaseDC(picture->GetHandle(), dc);
    return colour;
  }

  TestSupport::AllowDialogs dialogsAllowed;
  OwlTest::TestFrame frame;
  PictureDialog* dialog = nullptr;
  MVNControls::BitmapWindow* picture = nullptr;
};

TEST_F(BitmapDialog, APictureOfTheControlsSizeShowsOneToOneWithItsKeyColourTransparent) {
  OWL::TSize size = Open(0, 0, true);
  EXPECT_EQ(picture->SourceExtent(), OWL::TRect(0, 0, size.cx, size.cy));
  EXPECT_TRUE(picture->GetStyle() & SS_NOTIFY);
  EXPECT_EQ(Probe(size.cx / 2, size.cy / 2), kInk);
  EXPECT_EQ(Probe(size.cx / 4, size.cy / 4), kInk) << "1:1, the square's corner in place";
  EXPECT_EQ(Probe(0, 0), ::GetSysColor(COLOR_3DFACE)) << "the key colour is transparent";
  EXPECT_EQ(Probe(size.cx - 1, size.cy - 1), ::GetSysColor(COLOR_3DFACE));
}

TEST_F(BitmapDialog, BeyondASmallerPictureTheFaceColourShows) {
  OWL::TSize size = Open(4, 4, false);
  // The last column must lie outside the 4 pixel wide picture, or the next probe would test the
  // picture and not the area beyond it.
  ASSERT_GT(size.cx, 6);
  EXPECT_EQ(Probe(size.cx - 1, size.cy - 1), ::GetSysColor(COLOR_3DFACE));
  EXPECT_EQ(Probe(1, 1), kInk) << "the picture at the top-left, 1:1";
  EXPECT_EQ(Probe(0, 0), ::GetSysColor(COLOR_3DFACE)) << "its key colour transparent";
}

TEST_F(BitmapDialog, AClickReachesTheDialogAsTheStaticsNotification) {
  Open(0, 0, true);
  picture->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  // Press and release together must count as one click, not two.
  picture->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  EXPECT_EQ(dialog->clicks, 1);
}

TEST_F(BitmapDialog, WithoutAPictureTheControlIsTheFaceColour) {
  dialog = new PictureDialog(&frame);
  picture = new MVNControls::BitmapWindow(dialog, nullptr);
  ASSERT_TRUE(dialog->Create());
  dialog->ShowWindow(SW_SHOWNA);
  picture->Invalidate();
  OwlTest::PumpFor(50);
  EXPECT_EQ(Probe(1, 1), ::GetSysColor(COLOR_3DFACE));
}

}  // namespace
