// Printing in the host program: the Analysis View's printout through File > Print Preview
// into the host's preview window, and through File > Print onto PNG pictures when no
// printer is installed, with the built Vasora.dll loaded as the host program loads it and
// its windows on the test's display. The default print service (outside the interactive
// mode) only records its jobs.
#include <gtest/gtest.h>

#include <objbase.h>
#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/kymora/HostSession.h"
#include "platform/kymora/interactive/FileDialogs.h"
#include "platform/kymora/interactive/InteractiveMode.h"
#include "platform/kymora/interactive/PagePictures.h"
#include "platform/kymora/interactive/PrintPreviewWindow.h"
#include "platform/kymora/interactive/ProgramPrinting.h"
#include "platform/kymora/interactive/ProgramWindow.h"
#include "platform/zef/DocumentHost.h"
#include "platform/zef/HostRecording.h"
#include "tests/hostbinding/ChildProcess.h"
#include "tests/platform/kymora/ModuleSession.h"
#include "tests/platform/kymora/ProgramMenus.h"
#include "tests/platform/kymora/SampleRecording.h"
#include "tests/support/ModalScript.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ThreadWindows.h"

namespace {

using Kymora::PrintPreviewWindow;
using ProgramMenus::TextOf;

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr wchar_t kPicturesDialog[] = L"Save Pages as PNG";
// The file dialog's file-name fields (its combo box and the edit of older layouts).
constexpr int kFileNameFields[] = {0x47C, 0x480};

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

const ::testing::Environment* const moduleSession = ::testing::AddGlobalTestEnvironment(new ModuleSession);

// How many pixels of a colour lie inside a rectangle of a page.
int CountInside(const ZefStandIn::PageImage& page, const RECT& area, COLORREF colour) {
  int count = 0;
  for (int y = std::max(0L, area.top); y < std::min<LONG>(page.Height(), area.bottom); ++y)
    for (int x = std::max(0L, area.left); x < std::min<LONG>(page.Width(), area.right); ++x)
      count += page.Pixel(x, y) == colour;
  return count;
}

// A PNG file decoded by GDI+: its size and its black pixels.
struct DecodedPicture {
  bool decoded = false;
  UINT width = 0, height = 0;
  int black = 0;
};
DecodedPicture Decode(const std::filesystem::path& file) {
  DecodedPicture picture;
  Gdiplus::Bitmap bitmap(file.wstring().c_str());
  if (bitmap.GetLastStatus() != Gdiplus::Ok) return picture;
  picture.width = bitmap.GetWidth();
  picture.height = bitmap.GetHeight();
  Gdiplus::Rect all(0, 0, static_cast<INT>(picture.width), static_cast<INT>(picture.height));
  Gdiplus::BitmapData data;
  if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppRGB, &data) != Gdiplus::Ok) return picture;
  for (UINT y = 0; y < picture.height; ++y) {
    const auto* row = reinterpret_cast<const UINT32*>(static_cast<const BYTE*>(data.Scan0) + y * data.Stride);
    for (UINT x = 0; x < picture.width; ++x) picture.black += (row[x] & 0xFFFFFF) == 0;
  }
  bitmap.UnlockBits(&data);
  picture.decoded = true;
  return picture;
}

class ProgramPrinting : public ::testing::Test {
 protected:
  void SetUp() override {
    session_ = &ModuleSession::Session();
    program_ = std::make_unique<Kymora::ProgramWindow>(*session_, false);
    folder_ = std::filesystem::temp_directory_path() / ("vasora-printing-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder_);
    ASSERT_TRUE(program_->OpenRecordingFile(SampleRecording::Write(folder_, "printing", 20.0).wstring()));
    Pump();
    Command(Kymora::kSendAnalyze);
    ASSERT_TRUE(ProgramMenus::Choose(program_->Handle(), L"&Analysis View"));
    Pump();
    ASSERT_NE(program_->ActiveView(), nullptr);
  }
  void TearDown() override {
    session_->host().application().SetInteractive(false);
    program_.reset();
    for (const std::wstring& dialog : TestSupport::TakeStrayDialogs()) ADD_FAILURE() << "dialog: " << Narrow(dialog);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  void Pump() {
    for (int i = 0; i < 3; ++i) Kymora::RunWaitingProgramMessages(*program_);
  }
  void Command(UINT item) {
    ::SendMessageW(program_->Handle(), WM_COMMAND, item, 0);
    Pump();
  }
  // The print service the Analysis View prints through: its recording's.
  ZefStandIn::HostPrintDocument& Service() { return program_->Recording()->Chain().Document().PrintDocument(); }

  Kymora::HostSession* session_ = nullptr;
  std::unique_ptr<Kymora::ProgramWindow> program_;
  std::filesystem::path folder_;
};

TEST_F(ProgramPrinting, OutsideTheInteractiveModeTheServiceOnlyRecordsEachJob) {
  Service().ResetJobs();
  Command(Kymora::kPrint);
  Command(Kymora::kPrintPreview);
  ASSERT_EQ(Service().Jobs().size(), 2u);
  EXPECT_FALSE(Service().Jobs()[0].preview);
  EXPECT_EQ(Service().Jobs()[0].pages.size(), 1u);
  EXPECT_TRUE(Service().Jobs()[1].preview);
  EXPECT_EQ(Service().Jobs()[1].pages.size(), 1u);
  EXPECT_TRUE(program_->Printing().OpenPreviews().empty());
  EXPECT_EQ(TestSupport::TakeStrayDialogs(), std::vector<std::wstring>{});
}

TEST_F(ProgramPrinting, PrintPreviewShowsTheAnalysisViewsPageWithItsPlotOverTheMainWindow) {
  session_->host().application().SetInteractive(true);
  Service().ResetJobs();
  Command(Kymora::kPrintPreview);
  ASSERT_EQ(Service().Jobs().size(), 1u);
  EXPECT_TRUE(Service().LastJob().preview);
  ASSERT_EQ(program_->Printing().OpenPreviews().size(), 1u);
  PrintPreviewWindow* preview = program_->Printing().OpenPreviews()[0];
  HWND window = preview->Handle();
  EXPECT_EQ(::GetWindow(window, GW_OWNER), program_->Handle());
  EXPECT_EQ(TextOf(window), L"Print Preview - " + Service().LastJob().title);
  // One page: neither way to turn it.
  EXPECT_EQ(TextOf(::GetDlgItem(window, PrintPreviewWindow::kPageText)), L"Page 1 of 1");
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(window, PrintPreviewWindow::kPreviousButton)));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(window, PrintPreviewWindow::kNextButton)));
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(window, PrintPreviewWindow::kPrintButton)));
  // The page on the screen: white paper with the plot's black waveform, none of it outside.
  const RECT page = preview->PageRect();
  RECT client;
  ::GetClientRect(window, &client);
  EXPECT_GT(page.right - page.left, 100);
  EXPECT_GE(page.left, 0);
  EXPECT_LE(page.right, client.right);
  EXPECT_LE(page.bottom, client.bottom);
  const ZefStandIn::PageImage shown = ZefStandIn::WindowImage(window);
  EXPECT_EQ(shown.Pixel(page.left + 1, page.top + 1), kWhite);
  EXPECT_GT(CountInside(shown, page, kBlack), 100);
  const RECT below = {0, page.bottom + 8, client.right, client.bottom};
  EXPECT_EQ(CountInside(shown, below, kBlack), 0);
  // Next does nothing on the last page; Close closes.
  ::SendMessageW(::GetDlgItem(window, PrintPreviewWindow::kNextButton), BM_CLICK, 0, 0);
  EXPECT_EQ(preview->Page(), 0u);
  ::SendMessageW(::GetDlgItem(window, PrintPreviewWindow::kCloseButton), BM_CLICK, 0, 0);
  Pump();
  EXPECT_FALSE(::IsWindow(window));
  EXPECT_TRUE(program_->Printing().OpenPreviews().empty());
}

// Ink: the grey to black pixels of an area, and of a text as GDI draws it.
class Ink {
 public:
  Ink(int width, int height) : width_(width), height_(height), dark_(static_cast<size_t>(width) * height, false) {}
  // An area of the window's client area as it paints itself (WM_PRINTCLIENT), on the screen
  // or not.
  static Ink OfWindow(HWND window, const RECT& area) {
    RECT client;
    ::GetClientRect(window, &client);
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ previous = ::SelectObject(dc, bitmap);
    ::SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    const Ink all = Of(dc, client.right, client.bottom);
    Ink ink(area.right - area.left, area.bottom - area.top);
    for (int y = 0; y < ink.height_; ++y)
      for (int x = 0; x < ink.width_; ++x) ink.dark_[static_cast<size_t>(y) * ink.width_ + x] = all.At(area.left + x, area.top + y);
    ::SelectObject(dc, previous);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    return ink;
  }
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool At(int x, int y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_ && dark_[static_cast<size_t>(y) * width_ + x];
  }
  // The ink of the lowest line of text in an area: the rows up from its last inked row to the
  // first blank one, cut to their ink.
  Ink LowestLine(const RECT& area) const {
    const auto rowInked = [&](int y) {
      for (int x = area.left; x < area.right; ++x)
        if (At(x, y)) return true;
      return false;
    };
    int bottom = area.bottom - 1;
    while (bottom >= area.top && !rowInked(bottom)) --bottom;
    int top = bottom;
    while (top > area.top && rowInked(top - 1)) --top;
    Ink line(area.right - area.left, bottom - top + 1);
    for (int y = 0; y < line.height_; ++y)
      for (int x = 0; x < line.width_; ++x)
        line.dark_[static_cast<size_t>(y) * line.width_ + x] = At(area.left + x, top + y);
    return line.Cut();
  }
  // How well a text's ink agrees with this ink, their boxes' corners together give or take
  // two pixels: the pixels inked in both over those inked in either.
  double Agreement(const Ink& text) const {
    double best = 0;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        int both = 0, either = 0;
        for (int y = -2; y < std::max(height_, text.height_) + 2; ++y)
          for (int x = -2; x < std::max(width_, text.width_) + 2; ++x) {
            const bool mine = At(x, y), its = text.At(x + dx, y + dy);
            both += mine && its;
            either += mine || its;
          }
        if (either) best = std::max(best, static_cast<double>(both) / either);
      }
    return best;
  }
  // A text as a page shows it at a scale: drawn in the GUI face at 8 points of the display's
  // pixels into a recording, which is played at that scale.
  static Ink OfPrintedText(const std::wstring& text, double scale) {
    constexpr int kWidth = 400, kHeight = 40;
    HDC screen = ::GetDC(nullptr);
    const RECT frame = {0, 0, ::MulDiv(kWidth, ::GetDeviceCaps(screen, HORZSIZE) * 100, ::GetDeviceCaps(screen, HORZRES)),
                        ::MulDiv(kHeight, ::GetDeviceCaps(screen, VERTSIZE) * 100, ::GetDeviceCaps(screen, VERTRES))};
    HDC recorder = ::CreateEnhMetaFileW(screen, nullptr, &frame, nullptr);
    LOGFONTW face = {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof face, &face);
    face.lfHeight = -::MulDiv(8, ::GetDeviceCaps(screen, LOGPIXELSY), 72);
    face.lfWidth = 0;
    HFONT font = ::CreateFontIndirectW(&face);
    HGDIOBJ previousFont = ::SelectObject(recorder, font);
    ::SetBkMode(recorder, TRANSPARENT);
    ::TextOutW(recorder, 10, 10, text.c_str(), static_cast<int>(text.size()));
    ::SelectObject(recorder, previousFont);
    HENHMETAFILE recording = ::CloseEnhMetaFile(recorder);
    ::DeleteObject(font);
    const int width = static_cast<int>(kWidth * scale), height = static_cast<int>(kHeight * scale);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ previousBitmap = ::SelectObject(dc, bitmap);
    RECT all = {0, 0, width, height};
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::PlayEnhMetaFile(dc, recording, &all);
    Ink ink = Of(dc, width, height).Cut();
    ::SelectObject(dc, previousBitmap);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::DeleteEnhMetaFile(recording);
    return ink;
  }

 private:
  static Ink Of(HDC dc, int width, int height) {
    Ink ink(width, height);
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    HBITMAP bitmap = static_cast<HBITMAP>(::GetCurrentObject(dc, OBJ_BITMAP));
    ::GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), pixels.data(), &format, DIB_RGB_COLORS);
    // Text is grey to black; the plots' grid and traces, coloured, are not ink here.
    for (size_t i = 0; i < pixels.size(); ++i) {
      const int b = pixels[i] & 0xFF, g = (pixels[i] >> 8) & 0xFF, r = (pixels[i] >> 16) & 0xFF;
      ink.dark_[i] = std::max({r, g, b}) < 128 && std::max({r, g, b}) - std::min({r, g, b}) < 48;
    }
    return ink;
  }
  // The same ink cut to its bounding box.
  Ink Cut() const {
    int left = width_, top = height_, right = -1, bottom = -1;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (At(x, y)) {
          left = std::min(left, x);
          top = std::min(top, y);
          right = std::max(right, x);
          bottom = std::max(bottom, y);
        }
    if (right < 0) return Ink(0, 0);
    Ink cut(right - left + 1, bottom - top + 1);
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) cut.dark_[static_cast<size_t>(y - top) * cut.width_ + (x - left)] = At(x, y);
    return cut;
  }

  int width_, height_;
  std::vector<bool> dark_;
};

// The Analysis View's time axis title, "Time (s)", read on the previewed page by its pixels
// at two sizes of the window: the page is drawn at the window's own resolution, its text as
// large as the page is (the printer's 8 points times the page's scale) and as sharp.
TEST_F(ProgramPrinting, ThePreviewedPagesTitleReadsByItsPixelsAtTwoSizesOfTheWindow) {
  session_->host().application().SetInteractive(true);
  Command(Kymora::kPrintPreview);
  ASSERT_EQ(program_->Printing().OpenPreviews().size(), 1u);
  PrintPreviewWindow* preview = program_->Printing().OpenPreviews()[0];
  HWND window = preview->Handle();
  const double printerWidth = Service().LastJob().pageRect.right;
  RECT opened;
  ::GetWindowRect(window, &opened);
  struct Size {
    const char* name;
    double share;  // of the window's first size
  };
  for (const Size& size : {Size{"as opened", 1.0}, Size{"smaller by a sixth", 5.0 / 6}}) {
    SCOPED_TRACE(size.name);
    ::MoveWindow(window, 0, 0, static_cast<int>((opened.right - opened.left) * size.share),
                 static_cast<int>((opened.bottom - opened.top) * size.share), TRUE);
    const RECT page = preview->PageRect();
    const double scale = (page.right - page.left) / printerWidth;
    const int pixels = static_cast<int>(std::lround(11 * scale));  // 8 points at 96 per inch, scaled
    ASSERT_GE(pixels, 7) << "a page too small to read on";
    const Ink shown = Ink::OfWindow(window, page);
    // The title is the page's lowest line, in its lowest eighth: as high as the page's scale
    // makes 8 points, and reading "Time (s)", not another text of its length.
    const LONG pageHeight = page.bottom - page.top;
    const Ink title = shown.LowestLine({0, pageHeight - pageHeight / 8, page.right - page.left, pageHeight});
    EXPECT_GE(title.Height(), pixels * 3 / 4) << "a title " << title.Width() << " x " << title.Height();
    EXPECT_LE(title.Height(), pixels + 2);
    const Ink expected = Ink::OfPrintedText(L"Time (s)", scale);
    EXPECT_NEAR(title.Width(), expected.Width(), 2);
    const double reads = title.Agreement(expected);
    const double other = title.Agreement(Ink::OfPrintedText(L"Wave (V)", scale));
    EXPECT_GT(reads, 0.7) << "the title reads at " << title.Height() << " pixels";
    EXPECT_LT(other, reads - 0.2) << "and another text of its length does not";
  }
  ::DestroyWindow(window);
}

TEST_F(ProgramPrinting, TheTableViewPreviewsThroughTheApplicationsPrintService) {
  session_->host().application().SetInteractive(true);
  ZefStandIn::HostPrintDocument& service = session_->host().application().PrintService();
  service.ResetJobs();
  ASSERT_TRUE(ProgramMenus::Choose(program_->Handle(), L"&Table View"));
  Pump();
  Command(Kymora::kPrintPreview);
  // A window for each printout the view handed over (its grids), with that printout's pages.
  const std::vector<PrintPreviewWindow*> previews = program_->Printing().OpenPreviews();
  ASSERT_EQ(previews.size(), service.Jobs().size());
  ASSERT_FALSE(previews.empty());
  for (size_t i = 0; i < previews.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(previews[i]->PageCount(), service.Jobs()[i].pages.size());
    EXPECT_EQ(TextOf(previews[i]->Handle()), L"Print Preview - " + service.Jobs()[i].title);
  }
}

TEST_F(ProgramPrinting, ThePreviewTurnsItsPagesAndPrintAsksTheOwnerToPrint) {
  // Three pages of their own colours.
  const COLORREF colours[] = {RGB(200, 0, 0), RGB(0, 160, 0), RGB(0, 0, 220)};
  std::vector<ZefStandIn::PageImage> pages;
  for (COLORREF colour : colours) pages.emplace_back(40, 30, std::vector<COLORREF>(40 * 30, colour));
  constexpr UINT kPrintCommand = 0xBEEF;
  PrintPreviewWindow preview(program_->Handle(), L"pages", pages, kPrintCommand);
  HWND window = preview.Handle();
  ASSERT_NE(window, nullptr);
  struct Step {
    const char* name;
    int button;  // 0: none pressed
    size_t page;
    bool previous, next;
  };
  const Step steps[] = {{"opened", 0, 0, false, true},
                        {"next", PrintPreviewWindow::kNextButton, 1, true, true},
                        {"next again", PrintPreviewWindow::kNextButton, 2, true, false},
                        {"next on the last", PrintPreviewWindow::kNextButton, 2, true, false},
                        {"previous", PrintPreviewWindow::kPreviousButton, 1, true, true},
                        {"previous again", PrintPreviewWindow::kPreviousButton, 0, false, true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.button) ::SendMessageW(::GetDlgItem(window, step.button), BM_CLICK, 0, 0);
    EXPECT_EQ(preview.Page(), step.page);
    EXPECT_EQ(TextOf(::GetDlgItem(window, PrintPreviewWindow::kPageText)),
              L"Page " + std::to_wstring(step.page + 1) + L" of 3");
    EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(window, PrintPreviewWindow::kPreviousButton)) != FALSE, step.previous);
    EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(window, PrintPreviewWindow::kNextButton)) != FALSE, step.next);
    const RECT place = preview.PageRect();
    const ZefStandIn::PageImage shown = ZefStandIn::WindowImage(window);
    EXPECT_EQ(shown.Pixel((place.left + place.right) / 2, (place.top + place.bottom) / 2), colours[step.page]);
  }
  // The keys stay with the window after a button and turn the pages too.
  EXPECT_EQ(::GetFocus(), window);
  ::SendMessageW(window, WM_KEYDOWN, VK_NEXT, 0);
  EXPECT_EQ(preview.Page(), 1u);
  ::SendMessageW(window, WM_KEYDOWN, VK_PRIOR, 0);
  EXPECT_EQ(preview.Page(), 0u);
  // Print closes the preview and asks its owner to print, as File > Print does.
  ::SendMessageW(::GetDlgItem(window, PrintPreviewWindow::kPrintButton), BM_CLICK, 0, 0);
  EXPECT_FALSE(::IsWindow(window));
  MSG posted;
  ASSERT_TRUE(::PeekMessageW(&posted, program_->Handle(), WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(posted.wParam, kPrintCommand);
}

TEST(PageFileNames, OnePageTakesTheNameChosenAndSeveralAreNumberedBesideIt) {
  EXPECT_EQ(Kymora::PageFileNames(L"C:\\out\\plot.png", 1), std::vector<std::wstring>{L"C:\\out\\plot.png"});
  EXPECT_EQ(Kymora::PageFileNames(L"C:\\out\\plot.png", 2),
            (std::vector<std::wstring>{L"C:\\out\\plot-1.png", L"C:\\out\\plot-2.png"}));
  // A dot of a folder is not the extension's.
  EXPECT_EQ(Kymora::PageFileNames(L"C:\\out.d\\plot", 2),
            (std::vector<std::wstring>{L"C:\\out.d\\plot-1.png", L"C:\\out.d\\plot-2.png"}));
}

// A message box of this thread with the caption, shown (null when none): a dialog whose
// text is the static control 0xFFFF.
HWND MessageBoxTitled(const std::wstring& caption) {
  return TestSupport::FindThreadWindowWhere([&](HWND window) {
    return ProgramMenus::ClassOf(window) == L"#32770" && TextOf(window) == caption && ::GetDlgItem(window, 0xFFFF);
  });
}

TEST_F(ProgramPrinting, PrintWithoutAPrinterOffersThePagesAsPngPictures) {
  if (Kymora::PrinterInstalled()) GTEST_SKIP() << "a printer is installed: Print goes to it";
  session_->host().application().SetInteractive(true);
  struct Case {
    const char* name;
    int answer;   // to the offer
    bool held;    // the file is there already, held open by another program
    bool written;
  };
  const Case cases[] = {{"yes", IDYES, false, true},
                        {"no", IDNO, false, false},
                        {"a file that cannot be replaced", IDYES, true, false}};
  const std::wstring file = (folder_ / "pages.png").wstring();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HANDLE held = INVALID_HANDLE_VALUE;
    if (c.held) {
      held = ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(held, INVALID_HANDLE_VALUE);
    }
    std::vector<std::wstring> boxes;
    bool askedForFile = false;
    const auto box = [&](const wchar_t* caption, int button) {
      return [&boxes, caption, button] {
        HWND dialog = MessageBoxTitled(caption);
        if (!dialog) return false;
        boxes.push_back(TextOf(::GetDlgItem(dialog, 0xFFFF)));
        ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
        return true;
      };
    };
    // The offer, the save dialog when the offer is taken (and its question whether to replace
    // a file that is there), then the message of a failure.
    std::vector<TestSupport::ModalScript::Step> steps = {box(Kymora::kProgramCaption, c.answer)};
    if (c.answer == IDYES) {
      steps.push_back([&] {
        HWND dialog = TestSupport::FindDialog(kPicturesDialog);
        if (!dialog || ::GetDlgItem(dialog, 0xFFFF)) return false;
        askedForFile = true;
        for (int field : kFileNameFields) ::SetDlgItemTextW(dialog, field, file.c_str());
        ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return true;
      });
      if (c.held) steps.push_back(box(kPicturesDialog, IDYES));
      if (!c.written) steps.push_back(box(Kymora::kProgramCaption, IDOK));
    }
    TestSupport::AllowDialogs allowed;
    TestSupport::ModalScript script(steps);
    Service().ResetJobs();
    Command(Kymora::kPrint);
    EXPECT_TRUE(script.Finished());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0], L"No printer is installed. Save the pages as PNG pictures instead?");
    EXPECT_EQ(askedForFile, c.answer == IDYES);
    if (c.written) {
      // One page, the printer's page size, with the plot on it.
      ASSERT_EQ(Service().Jobs().size(), 1u);
      const RECT& size = Service().LastJob().pageRect;
      const DecodedPicture picture = Decode(file);
      ASSERT_TRUE(picture.decoded);
      EXPECT_EQ(picture.width, static_cast<UINT>(size.right - size.left));
      EXPECT_EQ(picture.height, static_cast<UINT>(size.bottom - size.top));
      EXPECT_GT(picture.black, 100);
      EXPECT_EQ(boxes.size(), 1u);
    } else if (c.answer == IDYES) {
      // The message names the file that could not be written.
      ASSERT_EQ(boxes.size(), 3u);
      EXPECT_NE(boxes[2].find(file), std::wstring::npos) << Narrow(boxes[2]);
    } else {
      EXPECT_FALSE(std::filesystem::exists(file));
    }
    if (held != INVALID_HANDLE_VALUE) {
      // The file held is as it was: empty.
      ::CloseHandle(held);
      EXPECT_EQ(std::filesystem::file_size(file), 0u);
    }
    // Nothing else is left in the folder: no temporary file.
    size_t pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
      pictures += entry.path().extension() == ".png";
    EXPECT_EQ(pictures, c.written || c.held ? 1u : 0u);
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
  }
}

}  // namespace
