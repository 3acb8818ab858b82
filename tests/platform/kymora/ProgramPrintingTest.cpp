// Printing in the host program: the Analysis View's printout through File > Print Preview
// into the host's preview window, and through File > Print onto PNG pictures when no
// printer is installed, with the built Vasora.dll loaded as the host program loads it and
// its windows on the test's display; every text of the previewed pages of the Analysis, the
// Classifier and the Table View read by its pixels at two sizes of the window, the colours of a
// page shrunk into a smaller window, and the Table View's printouts in one window; a preview's
// Print prints the view it shows, and the preview closes with that view and with its document.
// The default print service (outside the interactive mode) only records its jobs.
#include <gtest/gtest.h>

#include <objbase.h>
#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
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
#include "platform/zef/HostWindows.h"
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
    recording_ = SampleRecording::Write(folder_, "printing", 20.0).wstring();
    OpenAnalysisView();
  }
  // The recording opened and analysed, its Analysis View open.
  void OpenAnalysisView() {
    ASSERT_TRUE(program_->OpenRecordingFile(recording_));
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
  std::wstring recording_;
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

// Darkness: how dark each pixel of an area is, 0 (white) to 765 (black), its three colours
// summed and turned over.
class Darkness {
 public:
  Darkness(int width, int height) : width_(width), height_(height), dark_(static_cast<size_t>(width) * height) {}
  static constexpr double kBlack = 765;
  // The client area of a window as it paints itself (WM_PRINTCLIENT), on the screen or not.
  static Darkness OfWindow(HWND window) {
    RECT client;
    ::GetClientRect(window, &client);
    return Drawn(client.right, client.bottom, [&](HDC dc) {
      ::SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    });
  }
  // A page's recording as the printer prints it: played at its own size on white.
  static Darkness OfPrintedPage(HENHMETAFILE page, int width, int height) {
    return Drawn(width, height, [&](HDC dc) {
      const RECT all = {0, 0, width, height};
      ::PlayEnhMetaFile(dc, page, &all);
    });
  }
  int Width() const { return width_; }
  int Height() const { return height_; }
  double At(int x, int y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_ ? dark_[static_cast<size_t>(y) * width_ + x] : 0.0;
  }
  // This page seen at a scale over an area of the smaller picture: each of its pixels the mean
  // of the page's area it covers, [x, x + 1) / scale across and down.
  Darkness SeenAt(const RECT& area, double scaleX, double scaleY) const {
    Darkness seen(area.right - area.left, area.bottom - area.top);
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) {
        const double x0 = x / scaleX, x1 = (x + 1) / scaleX, y0 = y / scaleY, y1 = (y + 1) / scaleY;
        double sum = 0;
        for (int py = static_cast<int>(y0); py < y1; ++py)
          for (int px = static_cast<int>(x0); px < x1; ++px)
            sum += (std::min<double>(px + 1, x1) - std::max<double>(px, x0)) *
                   (std::min<double>(py + 1, y1) - std::max<double>(py, y0)) * At(px, py);
        seen.dark_[static_cast<size_t>(y - area.top) * seen.width_ + (x - area.left)] =
            static_cast<float>(sum * scaleX * scaleY);
      }
    return seen;
  }
  // An area of this picture.
  Darkness Part(const RECT& area) const {
    Darkness part(area.right - area.left, area.bottom - area.top);
    for (int y = 0; y < part.height_; ++y)
      for (int x = 0; x < part.width_; ++x)
        part.dark_[static_cast<size_t>(y) * part.width_ + x] = At(area.left + x, area.top + y);
    return part;
  }

 private:
  template <class Draw>
  static Darkness Drawn(int width, int height, Draw draw) {
    const ZefStandIn::PageSurface surface(width, height);
    draw(surface.Handle());
    Darkness darkness(width, height);
    const uint32_t* pixel = surface.Bits();
    for (size_t i = 0; i < darkness.dark_.size(); ++i)
      darkness.dark_[i] =
          static_cast<float>(kBlack - ((pixel[i] & 0xFF) + ((pixel[i] >> 8) & 0xFF) + ((pixel[i] >> 16) & 0xFF)));
    return darkness;
  }

  int width_, height_;
  std::vector<float> dark_;
};

// A previewed page read by its pixels. Its recording says what it prints where: each text it
// draws (an ExtTextOut record: the characters and the box they go in, printer pixels). A text
// reads as printed when, over the pixels where the page as printed and the page with that text
// misprinted differ, seen at the preview's scale (each pixel the mean of the page's area it
// covers), the preview is much nearer to the printed page: a 9 is not read as a 3, a point is
// not lost, the first letter is not cut off.
class PageReading {
 public:
  // The ways a text is misprinted: its n-th 9 as a 3, its n-th point as a blank, its first
  // letter (or figure) as a blank. The recording keeps each character's place.
  enum class Misprint { kNineAsThree, kNoPoint, kNoFirstLetter };
  static const char* Name(Misprint way) {
    switch (way) {
      case Misprint::kNineAsThree: return "with a 3 for a 9";
      case Misprint::kNoPoint: return "without a point";
      case Misprint::kNoFirstLetter: return "without its first letter";
    }
    return "";
  }
  struct Misread {
    std::wstring text;
    Misprint way;
  };
  struct Result {
    std::map<Misprint, int> told;  // how many times each misprint was told from the text printed
    std::vector<Misread> misread;
  };

  // The page of a recording as printed at its size (width x height printer pixels), and the
  // pages with the n-th such character of every text misprinted, for each way and each n.
  PageReading(const ZefStandIn::PageRecording& recording, int width, int height)
      : width_(width), height_(height), printed_(Darkness::OfPrintedPage(recording.Handle(), width, height)) {
    std::vector<BYTE> bits(::GetEnhMetaFileBits(recording.Handle(), 0, nullptr));
    ::GetEnhMetaFileBits(recording.Handle(), static_cast<UINT>(bits.size()), bits.data());
    for (size_t at = 0; at + sizeof(EMR) <= bits.size();) {
      const auto* record = reinterpret_cast<const EMR*>(bits.data() + at);
      if (record->nSize < sizeof(EMR) || at + record->nSize > bits.size()) break;
      if (record->iType == EMR_EXTTEXTOUTW) {
        const auto* text = reinterpret_cast<const EMREXTTEXTOUTW*>(record);
        const auto* characters = reinterpret_cast<const wchar_t*>(bits.data() + at + text->emrtext.offString);
        texts_.push_back({std::wstring(characters, text->emrtext.nChars), text->rclBounds,
                          at + text->emrtext.offString});
      }
      at += record->nSize;
    }
    for (Misprint way : {Misprint::kNineAsThree, Misprint::kNoPoint, Misprint::kNoFirstLetter})
      for (size_t n = 0;; ++n) {
        std::vector<BYTE> misprintedBits = bits;
        std::vector<size_t> changed;
        for (size_t i = 0; i < texts_.size(); ++i) {
          const size_t at = Nth(texts_[i].characters, way, n);
          if (at == std::wstring::npos) continue;
          const wchar_t instead = way == Misprint::kNineAsThree ? L'3' : L' ';
          std::memcpy(misprintedBits.data() + texts_[i].offset + at * sizeof(wchar_t), &instead, sizeof instead);
          changed.push_back(i);
        }
        if (changed.empty()) break;
        HENHMETAFILE page = ::SetEnhMetaFileBits(static_cast<UINT>(misprintedBits.size()), misprintedBits.data());
        misprinted_.push_back({way, Darkness::OfPrintedPage(page, width, height), std::move(changed)});
        ::DeleteEnhMetaFile(page);
      }
  }

  // Reads every misprinted text on the page as the window shows the page in place (client
  // pixels).
  Result Read(const Darkness& shown, const RECT& place) const {
    const LONG width = place.right - place.left, height = place.bottom - place.top;
    const double scaleX = static_cast<double>(width) / width_, scaleY = static_cast<double>(height) / height_;
    Result result;
    for (const MisprintedPage& misprinted : misprinted_)
      for (size_t i : misprinted.texts) {
        const Text& text = texts_[i];
        // The text's box on the preview, a pixel wider each way.
        const RECT area = {std::max(0L, static_cast<LONG>(std::floor(text.bounds.left * scaleX)) - 1),
                           std::max(0L, static_cast<LONG>(std::floor(text.bounds.top * scaleY)) - 1),
                           std::min(width, static_cast<LONG>(std::ceil((text.bounds.right + 1) * scaleX)) + 1),
                           std::min(height, static_cast<LONG>(std::ceil((text.bounds.bottom + 1) * scaleY)) + 1)};
        if (area.right <= area.left || area.bottom <= area.top) continue;
        const Darkness asPrinted = printed_.SeenAt(area, scaleX, scaleY);
        const Darkness asMisprinted = misprinted.page.SeenAt(area, scaleX, scaleY);
        const Darkness preview =
            shown.Part({place.left + area.left, place.top + area.top, place.left + area.right, place.top + area.bottom});
        double apart = 0, fromPrinted = 0, fromMisprinted = 0;
        for (int y = 0; y < preview.Height(); ++y)
          for (int x = 0; x < preview.Width(); ++x) {
            const double difference = std::abs(asPrinted.At(x, y) - asMisprinted.At(x, y));
            if (difference < 1) continue;
            apart += difference;
            fromPrinted += std::abs(preview.At(x, y) - asPrinted.At(x, y));
            fromMisprinted += std::abs(preview.At(x, y) - asMisprinted.At(x, y));
          }
        // A misprint the page would not show (a text drawn over or cut away) tells nothing.
        if (apart < kLeastDifference) continue;
        if (fromPrinted * 3 < fromMisprinted)
          ++result.told[misprinted.way];
        else
          result.misread.push_back({text.characters, misprinted.way});
      }
    return result;
  }

 private:
  struct Text {
    std::wstring characters;
    RECTL bounds;   // the box it is drawn in, printer pixels
    size_t offset;  // of its characters in the recording's bytes
  };
  struct MisprintedPage {
    Misprint way;
    Darkness page;
    std::vector<size_t> texts;  // the texts misprinted on it
  };
  // A misprint of less than a third of a black pixel of the preview does not show.
  static constexpr double kLeastDifference = Darkness::kBlack / 3;

  // Where the n-th character of a text that a way misprints is, or npos.
  static size_t Nth(const std::wstring& text, Misprint way, size_t n) {
    if (way == Misprint::kNoFirstLetter) return n == 0 ? text.find_first_not_of(L' ') : std::wstring::npos;
    const wchar_t wanted = way == Misprint::kNineAsThree ? L'9' : L'.';
    size_t at = text.find(wanted);
    for (size_t i = 0; i < n && at != std::wstring::npos; ++i) at = text.find(wanted, at + 1);
    return at;
  }

  int width_, height_;
  Darkness printed_;
  std::vector<Text> texts_;
  std::vector<MisprintedPage> misprinted_;
};

// Every text on the pages of the Analysis View, the Classifier View and the Table View reads on
// the preview by its pixels as printed, at the size the window opens and a sixth smaller: each
// 9 told from a 3, every point there ("81.86", not "8186"), every first letter whole.
TEST_F(ProgramPrinting, EveryTextOfThePreviewedPagesReadsAsPrintedAtTwoSizesOfTheWindow) {
  session_->host().application().SetInteractive(true);
  ZefStandIn::HostPrintDocument& tables = session_->host().application().PrintService();
  std::map<PageReading::Misprint, int> told;
  for (const wchar_t* view : {L"&Analysis View", L"&Classifier View", L"&Table View"}) {
    SCOPED_TRACE(Narrow(view));
    ASSERT_TRUE(ProgramMenus::Choose(program_->Handle(), view));
    Pump();
    Service().ResetJobs();
    tables.ResetJobs();
    Command(Kymora::kPrintPreview);
    ASSERT_EQ(program_->Printing().OpenPreviews().size(), 1u);
    PrintPreviewWindow* preview = program_->Printing().OpenPreviews()[0];
    HWND window = preview->Handle();
    // The pages as printed, in the window's order.
    std::vector<PageReading> pages;
    for (const ZefStandIn::HostPrintDocument* service : {&Service(), &tables})
      for (const ZefStandIn::PrintJob& job : service->Jobs())
        for (const ZefStandIn::PageRecording& recording : job.recordings)
          pages.emplace_back(recording, job.pageRect.right, job.pageRect.bottom);
    ASSERT_EQ(pages.size(), preview->PageCount());
    RECT opened;
    ::GetWindowRect(window, &opened);
    for (const double share : {1.0, 5.0 / 6}) {
      SCOPED_TRACE(share == 1.0 ? "as opened" : "smaller by a sixth");
      ::MoveWindow(window, 0, 0, static_cast<int>((opened.right - opened.left) * share),
                   static_cast<int>((opened.bottom - opened.top) * share), TRUE);
      for (size_t page = 0; page < pages.size(); ++page) {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        preview->ShowPage(page);
        const PageReading::Result read = pages[page].Read(Darkness::OfWindow(window), preview->PageRect());
        for (const auto& [way, count] : read.told) told[way] += count;
        for (const PageReading::Misread& misread : read.misread)
          ADD_FAILURE() << "\"" << Narrow(misread.text) << "\" reads " << PageReading::Name(misread.way);
      }
    }
    ::DestroyWindow(window);
  }
  // The pages hold each case.
  for (PageReading::Misprint way : {PageReading::Misprint::kNineAsThree, PageReading::Misprint::kNoPoint,
                                    PageReading::Misprint::kNoFirstLetter})
    EXPECT_GT(told[way], 20) << PageReading::Name(way);
}

TEST_F(ProgramPrinting, OnePrintPreviewOfTheTableViewOpensOneWindowOfTheSummarysAndTheRowsPages) {
  session_->host().application().SetInteractive(true);
  ZefStandIn::HostPrintDocument& service = session_->host().application().PrintService();
  service.ResetJobs();
  ASSERT_TRUE(ProgramMenus::Choose(program_->Handle(), L"&Table View"));
  Pump();
  Command(Kymora::kPrintPreview);
  // The view handed over a printout for each grid: the summary's and the rows'.
  ASSERT_EQ(service.Jobs().size(), 2u);
  ASSERT_EQ(program_->Printing().OpenPreviews().size(), 1u) << "one window";
  PrintPreviewWindow* preview = program_->Printing().OpenPreviews()[0];
  HWND window = preview->Handle();
  // Their pages in the order handed over, the caption naming the printout of the page shown.
  std::vector<std::wstring> titles;
  for (const ZefStandIn::PrintJob& job : service.Jobs()) {
    ASSERT_FALSE(job.pages.empty());
    titles.insert(titles.end(), job.pages.size(), job.title);
  }
  ASSERT_EQ(preview->PageCount(), titles.size());
  for (size_t page = 0; page < titles.size(); ++page) {
    SCOPED_TRACE(page);
    EXPECT_EQ(preview->Page(), page);
    EXPECT_EQ(TextOf(window), L"Print Preview - " + titles[page]);
    EXPECT_EQ(TextOf(::GetDlgItem(window, PrintPreviewWindow::kPageText)),
              L"Page " + std::to_wstring(page + 1) + L" of " + std::to_wstring(titles.size()));
    ::SendMessageW(::GetDlgItem(window, PrintPreviewWindow::kNextButton), BM_CLICK, 0, 0);
  }
  EXPECT_EQ(preview->Page(), titles.size() - 1);
  ::DestroyWindow(window);
}

TEST_F(ProgramPrinting, ThePreviewTurnsItsPagesAndPrintAsksTheOwnerToPrintTheViewShown) {
  // Three pages of their own colours, of the Analysis View.
  const COLORREF colours[] = {RGB(200, 0, 0), RGB(0, 160, 0), RGB(0, 0, 220)};
  ZefStandIn::PrintJob job;
  job.title = L"pages";
  for (COLORREF colour : colours) job.pages.emplace_back(40, 30, std::vector<COLORREF>(40 * 30, colour));
  const HWND viewFrame = program_->ActiveView()->Frame().FrameHandle();
  PrintPreviewWindow preview(program_->Handle(), {job}, viewFrame);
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
  // Print asks its owner to print the view shown; the owner closes the preview once it does.
  EXPECT_EQ(preview.ViewFrame(), viewFrame);
  ::SendMessageW(::GetDlgItem(window, PrintPreviewWindow::kPrintButton), BM_CLICK, 0, 0);
  EXPECT_TRUE(::IsWindow(window));
  MSG posted;
  ASSERT_TRUE(::PeekMessageW(&posted, program_->Handle(), PrintPreviewWindow::PrintMessage(),
                             PrintPreviewWindow::PrintMessage(), PM_REMOVE));
  EXPECT_EQ(reinterpret_cast<HWND>(posted.wParam), window);
  // A preview of no view known cannot print.
  PrintPreviewWindow unknown(program_->Handle(), {job}, nullptr);
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(unknown.Handle(), PrintPreviewWindow::kPrintButton)));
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

// What a message box of the program said, and the window it was shown over.
struct Told {
  std::wstring text;
  HWND owner = nullptr;
};
// A step of a modal script: the program's message box, once shown, answered with the button.
TestSupport::ModalScript::Step AnswerProgramBox(int button, Told& told) {
  return [button, &told] {
    HWND box = MessageBoxTitled(Kymora::kProgramCaption);
    if (!box) return false;
    told = {TextOf(::GetDlgItem(box, 0xFFFF)), ::GetWindow(box, GW_OWNER)};
    ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    return true;
  };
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

// A page larger than the window, shrunk into it: each filled mark keeps its colour there (red
// stays red, not blue), whether the window has the page as its recording or as pixels only.
TEST_F(ProgramPrinting, APageShrunkIntoASmallerWindowKeepsTheColoursOfItsMarks) {
  constexpr int kPageWidth = 1200, kPageHeight = 900;
  // The window, less than half the page each way.
  constexpr int kWindowWidth = 520, kWindowHeight = 440;
  // How far a part of a colour may stray on a display of fewer bits.
  constexpr int kColourTolerance = 8;
  struct Mark {
    const char* name;
    COLORREF colour;
    RECT place;  // on the page
  };
  const Mark marks[] = {{"red", RGB(255, 0, 0), {100, 300, 400, 600}},
                        {"green", RGB(0, 255, 0), {450, 300, 750, 600}},
                        {"blue", RGB(0, 0, 255), {800, 300, 1100, 600}}};
  std::vector<COLORREF> pixels(static_cast<size_t>(kPageWidth) * kPageHeight, kWhite);
  for (const Mark& mark : marks)
    for (LONG y = mark.place.top; y < mark.place.bottom; ++y)
      for (LONG x = mark.place.left; x < mark.place.right; ++x)
        pixels[static_cast<size_t>(y) * kPageWidth + x] = mark.colour;
  // The recording framed to the page (0.01 mm from the screen's millimetres per pixel), as the
  // print driver frames the pages it records.
  HDC screen = ::GetDC(nullptr);
  const RECT frame = {0, 0,
                      ::MulDiv(kPageWidth, ::GetDeviceCaps(screen, HORZSIZE) * 100, ::GetDeviceCaps(screen, HORZRES)),
                      ::MulDiv(kPageHeight, ::GetDeviceCaps(screen, VERTSIZE) * 100, ::GetDeviceCaps(screen, VERTRES))};
  HDC recorder = ::CreateEnhMetaFileW(screen, nullptr, &frame, nullptr);
  ::ReleaseDC(nullptr, screen);
  ASSERT_NE(recorder, nullptr);
  for (const Mark& mark : marks) {
    HBRUSH brush = ::CreateSolidBrush(mark.colour);
    ::FillRect(recorder, &mark.place, brush);
    ::DeleteObject(brush);
  }
  const ZefStandIn::PageRecording recording(::CloseEnhMetaFile(recorder));
  struct Case {
    const char* name;
    bool recorded;
  };
  for (const Case& c : {Case{"its recording", true}, Case{"pixels only", false}}) {
    SCOPED_TRACE(c.name);
    ZefStandIn::PrintJob job;
    job.title = L"marks";
    job.pages.emplace_back(kPageWidth, kPageHeight, pixels);
    if (c.recorded) {
      job.pageRect = {0, 0, kPageWidth, kPageHeight};
      job.recordings.push_back(recording);
    }
    PrintPreviewWindow preview(program_->Handle(), {job}, nullptr);
    HWND window = preview.Handle();
    ASSERT_NE(window, nullptr);
    ::MoveWindow(window, 0, 0, kWindowWidth, kWindowHeight, TRUE);
    const RECT place = preview.PageRect();
    const double scale = static_cast<double>(place.right - place.left) / kPageWidth;
    ASSERT_LT(scale, 0.5) << "the page is shrunk";
    const ZefStandIn::PageImage shown = ZefStandIn::WindowImage(window);
    for (const Mark& mark : marks) {
      SCOPED_TRACE(mark.name);
      const int x = place.left + static_cast<int>((mark.place.left + mark.place.right) / 2 * scale);
      const int y = place.top + static_cast<int>((mark.place.top + mark.place.bottom) / 2 * scale);
      const COLORREF seen = shown.Pixel(x, y);
      EXPECT_NEAR(GetRValue(seen), GetRValue(mark.colour), kColourTolerance) << "red";
      EXPECT_NEAR(GetGValue(seen), GetGValue(mark.colour), kColourTolerance) << "green";
      EXPECT_NEAR(GetBValue(seen), GetBValue(mark.colour), kColourTolerance) << "blue";
    }
  }
}

// File > Close and the opening of another recording close the previews of the document with
// it (a preview outliving it would print nothing); a close the user cancels keeps both.
TEST_F(ProgramPrinting, APreviewClosesWithItsDocument) {
  session_->host().application().SetInteractive(true);
  const std::wstring other = SampleRecording::Write(folder_, "other", 10.0).wstring();
  struct Case {
    const char* name;
    std::function<void()> close;
    int answer;  // to the question of saving the document
    bool closes;
  };
  const Case cases[] = {{"File > Close, Cancel to saving", [&] { Command(Kymora::kCloseRecording); }, IDCANCEL, false},
                        {"File > Close, No to saving", [&] { Command(Kymora::kCloseRecording); }, IDNO, true},
                        {"another recording opened", [&] { program_->OpenRecordingFile(other); }, IDNO, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!program_->Recording() || TextOf(program_->Handle()) != L"Kymora - printing.hea") {
      ASSERT_NO_FATAL_FAILURE(OpenAnalysisView());
    }
    Command(Kymora::kPrintPreview);
    ASSERT_EQ(program_->Printing().OpenPreviews().size(), 1u);
    HWND window = program_->Printing().OpenPreviews()[0]->Handle();
    Told question;
    {
      TestSupport::AllowDialogs allowed;
      TestSupport::ModalScript script({AnswerProgramBox(c.answer, question)});
      c.close();
      Pump();
      EXPECT_TRUE(script.Finished());
    }
    EXPECT_NE(question.text.find(L"printing.hea"), std::wstring::npos) << Narrow(question.text);
    EXPECT_EQ(::IsWindow(window) != FALSE, !c.closes);
    EXPECT_EQ(program_->Printing().OpenPreviews().size(), c.closes ? 0u : 1u);
    if (!c.closes) ::DestroyWindow(window);
  }
}

// A preview's Print prints the view it shows, not the view active by then. Without a printer
// the print offers the pages as pictures: the offer taken, the save dialog for them is
// cancelled, and the job stays recorded with its title.
TEST_F(ProgramPrinting, APreviewsPrintPrintsTheViewItShowsWhicheverIsActive) {
  if (Kymora::PrinterInstalled()) GTEST_SKIP() << "a printer is installed: Print goes to it";
  session_->host().application().SetInteractive(true);
  Service().ResetJobs();
  Command(Kymora::kPrintPreview);
  ASSERT_EQ(Service().Jobs().size(), 1u);
  const std::wstring analysisTitle = Service().LastJob().title;
  ASSERT_EQ(program_->Printing().OpenPreviews().size(), 1u);
  HWND window = program_->Printing().OpenPreviews()[0]->Handle();
  // Another view active: the Classifier View, whose printout has a title of its own.
  ASSERT_TRUE(ProgramMenus::Choose(program_->Handle(), L"&Classifier View"));
  Pump();
  ZefStandIn::OpenedView* classifier = program_->ActiveView();
  ASSERT_NE(classifier, nullptr);
  Service().ResetJobs();
  Command(Kymora::kPrintPreview);
  ASSERT_EQ(Service().Jobs().size(), 1u);
  ASSERT_NE(Service().LastJob().title, analysisTitle);
  ASSERT_EQ(program_->Printing().OpenPreviews().size(), 2u);
  ::DestroyWindow(program_->Printing().OpenPreviews()[1]->Handle());
  ASSERT_EQ(program_->ActiveView(), classifier);

  Told offer;
  bool askedForFile = false;
  {
    TestSupport::AllowDialogs allowed;
    TestSupport::ModalScript script({AnswerProgramBox(IDYES, offer), [&] {
                                       HWND dialog = TestSupport::FindDialog(kPicturesDialog);
                                       if (!dialog || ::GetDlgItem(dialog, 0xFFFF)) return false;
                                       askedForFile = true;
                                       ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                                       return true;
                                     }});
    Service().ResetJobs();
    ::SendMessageW(::GetDlgItem(window, PrintPreviewWindow::kPrintButton), BM_CLICK, 0, 0);
    Pump();
    EXPECT_TRUE(script.Finished());
  }
  EXPECT_EQ(offer.text, L"No printer is installed. Save the pages as PNG pictures instead?");
  EXPECT_TRUE(askedForFile);
  ASSERT_EQ(Service().Jobs().size(), 1u);
  EXPECT_FALSE(Service().LastJob().preview);
  EXPECT_EQ(Service().LastJob().title, analysisTitle) << "the view the preview shows printed";
  EXPECT_FALSE(::IsWindow(window)) << "the preview closes once its view prints";
}

// A preview closes with its view, whichever way the view goes (the user closing its frame, the
// host closing a document's views), and leaves the previews of other views as they are; a view
// that refuses to close keeps its preview. The view opened again is a new one, previewed anew:
// no earlier preview comes back to it, where one of the closed view would print nothing.
TEST_F(ProgramPrinting, APreviewClosesWithItsView) {
  session_->host().application().SetInteractive(true);
  // The active view's frame, and a preview of it.
  const auto previewActive = [&](const wchar_t* view, HWND& frame) {
    EXPECT_TRUE(ProgramMenus::Choose(program_->Handle(), view));
    Pump();
    frame = program_->ActiveView() ? program_->ActiveView()->Frame().FrameHandle() : nullptr;
    Command(Kymora::kPrintPreview);
    const std::vector<PrintPreviewWindow*> open = program_->Printing().OpenPreviews();
    return open.empty() || open.back()->ViewFrame() != frame ? nullptr : open.back()->Handle();
  };
  HWND tableFrame = nullptr, analysisFrame = nullptr;
  const HWND tablePreview = previewActive(L"&Table View", tableFrame);
  const HWND analysisPreview = previewActive(L"&Analysis View", analysisFrame);
  ASSERT_NE(tablePreview, nullptr);
  ASSERT_NE(analysisPreview, nullptr);
  const auto viewOfFrame = [&](HWND frame) -> const ZefStandIn::ZefHost::DocumentView* {
    for (const ZefStandIn::ZefHost::DocumentView& shown : session_->host().DocumentViews())
      if (shown.view->Frame().FrameHandle() == frame) return &shown;
    return nullptr;
  };
  ASSERT_NE(viewOfFrame(tableFrame), nullptr);
  struct Step {
    const char* name;
    std::function<void()> act;
    bool tableFrameOpen;
    std::vector<HWND> previews;  // those still open, the oldest first
  };
  const Step steps[] = {
      {"the Table View refuses to close",
       [&] {
         viewOfFrame(tableFrame)->view->Frame().SetMayClose(false);
         ::SendMessageW(tableFrame, WM_CLOSE, 0, 0);
         if (viewOfFrame(tableFrame)) viewOfFrame(tableFrame)->view->Frame().SetMayClose(true);
       },
       true, {tablePreview, analysisPreview}},
      {"the Table View closed by the user", [&] { ::SendMessageW(tableFrame, WM_CLOSE, 0, 0); }, false,
       {analysisPreview}},
      {"the Table View opened again", [&] { ProgramMenus::Choose(program_->Handle(), L"&Table View"); }, false,
       {analysisPreview}},
      {"the views of the document closed by the host",
       [&] { session_->host().CloseViewsOf(viewOfFrame(analysisFrame)->document); }, false, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    Pump();
    EXPECT_EQ(::IsWindow(tableFrame) != FALSE, step.tableFrameOpen);
    std::vector<HWND> open;
    for (PrintPreviewWindow* preview : program_->Printing().OpenPreviews()) open.push_back(preview->Handle());
    EXPECT_EQ(open, step.previews);
    for (HWND preview : {tablePreview, analysisPreview})
      EXPECT_EQ(::IsWindow(preview) != FALSE,
                std::find(step.previews.begin(), step.previews.end(), preview) != step.previews.end());
    // A preview left open can print its view.
    for (HWND preview : step.previews)
      EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(preview, PrintPreviewWindow::kPrintButton)));
  }
}

}  // namespace
