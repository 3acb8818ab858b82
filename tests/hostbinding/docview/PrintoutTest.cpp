// The printout base driven by the stand-in's print driver, as the host prints and previews:
// pages drawn onto a printer-like bitmap and read back.
#include <gtest/gtest.h>

#include "hostbinding/docview/Printout.h"
#include "platform/zef/HostPrintDocument.h"
#include "platform/zef/PrintDriver.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kInk = RGB(0, 0, 128);
// Each page fills one band of the page: a tenth of the rectangle's width, band n on page n.
constexpr int kBands = 10;

// Paints its band with integer widths and keeps one entry in previewing for each page run, so a
// test can tell from colours which page was drawn, and from the vector's length how many ran.
class BandPrintout : public ZEFPrintout {
 public:
  BandPrintout(const MVN::String& title, ULONG pages, IUnknown* held = nullptr)
      : ZEFPrintout(title, held), pages_(pages) {}
  ~BandPrintout() override { ++destroyed; }

  void PrintPage(ULONG page, OWL::TDC& dc, const OWL::TRect& rect) override {
    int width = rect.Width() / kBands;
    dc.SelectObject(brush_);  // left selected: the base puts the original back
    dc.SelectStockObject(NULL_PEN);
    // Pages count from zero: with a rectangle from 0 to 100, page 2 starts at 20. GDI draws a
    // rectangle one pixel smaller each way with the null pen, so the added 1 makes the fill cover
    // 20 to 29 in full.
    int left = rect.left + static_cast<int>(page) * width;
    ::Rectangle(dc, left, rect.top, left + width + 1, rect.bottom + 1);
    // A printer context apart from the one drawn on is present in a preview; direct printing has
    // none.
    previewing.push_back(PrinterDC() != nullptr);
    // Read here because the base puts the old brush back once this method returns.
    selectedDuringPage = ::GetCurrentObject(dc, OBJ_BRUSH);
  }
  ULONG LayoutPages() override { return pages_; }

  // Shared by all tests in the program, so a test compares it with a value read beforehand, not
  // with a fixed number.
  static inline int destroyed = 0;
  std::vector<bool> previewing;
  HGDIOBJ selectedDuringPage = nullptr;

 private:
  OWL::TBrush brush_{kInk};
  ULONG pages_;
};

// One page with the default layout.
class PlainPrintout : public ZEFPrintout {
 public:
  PlainPrintout() : ZEFPrintout(MVN::String(), nullptr) {}
  void PrintPage(ULONG, OWL::TDC&, const OWL::TRect&) override {}
};

// A new printout starts without references. This takes the first one, which the test gives back
// with Release, and that deletes the object if nothing else holds it.
template <class P>
P* Made(P* printout) {
  printout->AddRef();
  return printout;
}

// The colour at the middle of band n of a page image.
COLORREF BandColour(const ZefStandIn::PageImage& page, int band) {
  // Samples the middle of the band, away from edges that scaling may shift: a page 1000 wide has
  // bands of 100, and band 2 is read at 250.
  int width = page.Width() / kBands;
  return page.Pixel(band * width + width / 2, page.Height() / 2);
}

TEST(PrintoutTest, PrintingRunsEveryPageOntoThePrinter) {
  BandPrintout* printout = Made(new BandPrintout(L"Bands", 3));
  ZefStandIn::PrintJob job = ZefStandIn::PrintDriver::Print(printout);
  EXPECT_EQ(job.result, S_OK);
  EXPECT_EQ(job.title, L"Bands");
  EXPECT_EQ(job.pageCount, 3u);
  ASSERT_EQ(job.pages.size(), 3u);
  for (int page = 0; page < 3; ++page)
    for (int band = 0; band < kBands; ++band)
      EXPECT_EQ(BandColour(job.pages[page], band), band == page ? kInk : kWhite) << page << " " << band;
  // Comparing whole vectors also checks that PrintPage ran exactly once for each of the three
  // pages.
  EXPECT_EQ(printout->previewing, (std::vector<bool>{false, false, false}));
  EXPECT_NE(printout->selectedDuringPage, nullptr);
  printout->Release();
}

TEST(PrintoutTest, PreviewMapsThePrinterPageOntoThePreviewArea) {
  BandPrintout* printout = Made(new BandPrintout(L"Bands", 2));
  ZefStandIn::PrintJob job = ZefStandIn::PrintDriver::Preview(printout);
  EXPECT_EQ(job.result, S_OK);
  ASSERT_EQ(job.pages.size(), 2u);
  const ZefStandIn::PageImage& second = job.pages[1];
  EXPECT_EQ(second.Width(), job.pageRect.right / ZefStandIn::PrintDriver::kPreviewScale);
  // The band drawn in printer units lands at the same fraction of the smaller preview page.
  EXPECT_EQ(BandColour(second, 1), kInk);
  EXPECT_EQ(BandColour(second, 0), kWhite);
  EXPECT_EQ(BandColour(second, 2), kWhite);
  EXPECT_EQ(printout->previewing, (std::vector<bool>{true, true}));
  printout->Release();
}

TEST(PrintoutTest, ThePageRestoresTheDeviceContextsSelections) {
  BandPrintout* printout = Made(new BandPrintout(L"", 1));
  HDC dc = CreateCompatibleDC(nullptr);
  // Taken before BeginPrinting, so it is the brush the context had before the printout touched it.
  HGDIOBJ original = GetCurrentObject(dc, OBJ_BRUSH);
  RECT page = {0, 0, 100, 100};
  ASSERT_EQ(printout->BeginPrinting(&page, dc, nullptr), S_OK);
  ULONG count = 0;
  printout->GetPageCount(&count);
  // The cast is needed because BandPrintout's three-argument PrintPage hides the interface's
  // two-argument one from name lookup.
  EXPECT_EQ(static_cast<ZEF::IZEFPrintout*>(printout)->PrintPage(0, &page), S_OK);
  // Shows that the page really changed the brush; without this the next check would also pass if
  // nothing had been selected.
  EXPECT_NE(printout->selectedDuringPage, original);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), original);
  // The printout goes before the context it was given is deleted.
  printout->Release();
  DeleteDC(dc);
}

TEST(PrintoutTest, ASecondBeginPrintingLetsTheFirstContextsGo) {
  BandPrintout* printout = Made(new BandPrintout(L"", 1));
  HDC preview = CreateCompatibleDC(nullptr);
  HDC printer = CreateCompatibleDC(nullptr);
  HDC plain = CreateCompatibleDC(nullptr);
  RECT area = {0, 0, 50, 40};
  ASSERT_EQ(printout->BeginPrinting(&area, preview, printer), S_OK);
  // A preview needs a scaling map mode, since the page is laid out in printer units but drawn on a
  // smaller area.
  EXPECT_EQ(GetMapMode(preview), MM_ANISOTROPIC);
  ASSERT_EQ(printout->BeginPrinting(&area, plain, nullptr), S_OK);
  EXPECT_EQ(GetMapMode(preview), MM_TEXT);  // the preview context was undone
  EXPECT_EQ(GetMapMode(plain), MM_TEXT);
  printout->Release();
  for (HDC dc : {preview, printer, plain}) DeleteDC(dc);
}

TEST(PrintoutTest, InterfaceAnswers) {
  PlainPrintout* printout = Made(new PlainPrintout);
  ULONG flags = 0;
  EXPECT_EQ(printout->GetFlags(&flags), S_OK);
  EXPECT_EQ(flags, 3u);
  // Must be a real BSTR, because GetTitle frees the string it finds in the variable before storing
  // its own.
  BSTR title = SysAllocString(L"old");
  EXPECT_EQ(printout->GetTitle(&title), S_OK);  // frees the old text
  EXPECT_EQ(title, nullptr);                    // an empty title gives none
  EXPECT_EQ(printout->GetTitle(nullptr), S_OK);
  RECT page = {0, 0, 10, 10};
  EXPECT_EQ(static_cast<ZEF::IZEFPrintout*>(printout)->PrintPage(0, &page), E_UNEXPECTED);  // before BeginPrinting
  ULONG count = 0;
  EXPECT_EQ(printout->GetPageCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(printout->HasPage(0), S_OK);
  // S_FALSE is a success code too, so the exact value is compared; SUCCEEDED would not tell a
  // missing page from an existing one.
  EXPECT_EQ(printout->HasPage(1), S_FALSE);
  EXPECT_EQ(printout->Slot13(0, 0), E_NOTIMPL);
  ZEF::IZEFPrintout* asPrintout = nullptr;
  EXPECT_EQ(printout->QueryInterface(IID_IZEFPrintout, reinterpret_cast<void**>(&asPrintout)), S_OK);
  EXPECT_EQ(static_cast<void*>(asPrintout), static_cast<ZEF::IZEFPrintoutEx*>(printout));
  asPrintout->Release();
  // Starts as a non-null value that is never dereferenced, so the check shows that the call wrote
  // null and did not just leave the variable alone.
  IUnknown* held = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(printout->GetHeldInterface(&held), S_OK);
  EXPECT_EQ(held, nullptr);
  // Zero proves that the queries above left no reference behind.
  EXPECT_EQ(printout->Release(), 0u);
}

TEST(PrintoutTest, TheHeldInterfaceLivesAsLongAsThePrintout) {
  auto* owner = new ZefStandIn::HostPrintDocument;
  owner->AddRef();
  // The owner now has two references, the test's and the printout's. GetHeldInterface adds a
  // third, which held->Release gives back, so the owner's own Release below leaves 1.
  BandPrintout* printout = Made(new BandPrintout(L"Held", 1, owner));
  IUnknown* held = nullptr;
  printout->GetHeldInterface(&held);
  EXPECT_EQ(held, static_cast<IUnknown*>(owner));
  held->Release();
  int destroyedBefore = BandPrintout::destroyed;
  EXPECT_EQ(owner->Release(), 1u);  // the printout's reference remains
  // This may take the owner with it, so the owner is not used afterwards.
  printout->Release();
  EXPECT_EQ(BandPrintout::destroyed, destroyedBefore + 1);
}

TEST(PrintoutTest, TheHostsPrintServiceRunsTheDriver) {
  auto* service = new ZefStandIn::HostPrintDocument;
  service->AddRef();
  BandPrintout* printout = Made(new BandPrintout(L"Service", 2));
  ZEF::IHostPrintDocument* print = service;
  EXPECT_EQ(print->Print(printout, 1), S_OK);
  EXPECT_FALSE(service->LastJob().preview);
  EXPECT_EQ(service->LastJob().pages.size(), 2u);
  EXPECT_EQ(print->PrintOther(printout), S_OK);
  EXPECT_TRUE(service->LastJob().preview);
  // PrintOther takes no mode, so the 1 from the earlier Print call is still there.
  EXPECT_EQ(service->lastMode, 1u);
  printout->Release();
  service->Release();
}

// A presenter that keeps what it was asked and answers with jobs of its own.
class RecordingPresenter : public ZefStandIn::PrintPresenter {
 public:
  ZefStandIn::PrintJob Print(ZEF::IZEFPrintout* printout, ULONG mode) override {
    // Keeps the bare pointer without a reference; it is good for comparison while the test holds
    // the printout.
    asked.push_back({printout, mode, false});
    ZefStandIn::PrintJob job;
    job.title = L"presented";
    return job;
  }
  ZefStandIn::PrintJob Preview(ZEF::IZEFPrintout* printout) override {
    asked.push_back({printout, 0, true});
    ZefStandIn::PrintJob job;
    job.preview = true;
    // Differs from the S_OK that Print's job yields, so the test can see that the service passes
    // on the presenter's own result.
    job.result = S_FALSE;
    return job;
  }
  struct Request {
    ZEF::IZEFPrintout* printout;
    ULONG mode;
    bool preview;
  };
  std::vector<Request> asked;
};

TEST(PrintoutTest, APresenterOfTheServiceMakesEveryJobUntilItIsTakenAway) {
  auto* service = new ZefStandIn::HostPrintDocument;
  service->AddRef();
  BandPrintout* printout = Made(new BandPrintout(L"Presented", 2));
  // Lives on the stack while the service is given only its address, so it has to outlast its use
  // there.
  RecordingPresenter presenter;
  service->SetPresenter(&presenter);
  EXPECT_EQ(service->Print(printout, 1), S_OK);
  EXPECT_EQ(service->PrintOther(printout), S_FALSE);
  ASSERT_EQ(presenter.asked.size(), 2u);
  EXPECT_EQ(presenter.asked[0].printout, printout);
  EXPECT_EQ(presenter.asked[0].mode, 1u);
  EXPECT_FALSE(presenter.asked[0].preview);
  EXPECT_TRUE(presenter.asked[1].preview);
  // The presenter's jobs are the ones recorded; the printout itself was not run.
  ASSERT_EQ(service->Jobs().size(), 2u);
  EXPECT_EQ(service->Jobs()[0].title, L"presented");
  EXPECT_EQ(service->Jobs()[0].mode, 1u);
  EXPECT_TRUE(printout->previewing.empty());
  service->SetPresenter(nullptr);
  service->Print(printout, 1);
  // Still two requests: the third job went to the driver, which ran the printout's two pages.
  EXPECT_EQ(presenter.asked.size(), 2u);
  EXPECT_EQ(service->LastJob().pages.size(), 2u);
  printout->Release();
  service->Release();
}

TEST(PrintoutTest, AContextThatIsNoPrinterRefusesTheDocumentAndNoPageRuns) {
  BandPrintout* printout = Made(new BandPrintout(L"Nowhere", 2));
  HDC memory = ::CreateCompatibleDC(nullptr);
  ZefStandIn::PrintJob job = ZefStandIn::PrintDriver::PrintOn(printout, memory);
  // A memory context cannot start a print document. Only failure is checked, not a particular
  // code, whereas the null context below must give exactly E_POINTER.
  EXPECT_TRUE(FAILED(job.result));
  EXPECT_EQ(job.title, L"Nowhere");
  EXPECT_TRUE(printout->previewing.empty());
  ::DeleteDC(memory);
  EXPECT_EQ(ZefStandIn::PrintDriver::PrintOn(printout, nullptr).result, E_POINTER);
  printout->Release();
}

}  // namespace
