/*
 * Runs a printout's calls against a device context and gathers title, pages and first failure in a
 * PrintJob. Print draws on a white bitmap and copies its pixels after each page. Preview records
 * each page as a metafile and plays it onto a smaller bitmap. PrintOn sends the pages to a
 * caller's printer context as one spooled document. Print and PrintOn share the page loop in
 * RunPages, while Preview has its own because it needs a new context for each page.
 */
#include "platform/zef/PrintDriver.h"

#include <cstring>
#include <memory>
#include <utility>

namespace ZefStandIn {

namespace {

// Records one page: an enhanced metafile over a reference context, framed to the page (the
// frame in 0.01 mm, from the reference's millimetres per pixel).
class PageRecorder {
 public:
  PageRecorder(HDC reference, const RECT& page) {
    // Pixels become hundredths of a millimetre: with 1920 pixels across 508 mm, a page 1920 wide
    // gives 1920 * 50800 / 1920 = 50800, which is 508 mm. MulDiv keeps the product in 64 bits and
    // rounds.
    const RECT frame = {0, 0,
                        ::MulDiv(page.right, ::GetDeviceCaps(reference, HORZSIZE) * 100, ::GetDeviceCaps(reference, HORZRES)),
                        ::MulDiv(page.bottom, ::GetDeviceCaps(reference, VERTSIZE) * 100, ::GetDeviceCaps(reference, VERTRES))};
    dc_ = ::CreateEnhMetaFileW(reference, nullptr, &frame, nullptr);
  }
  PageRecorder(const PageRecorder&) = delete;
  PageRecorder& operator=(const PageRecorder&) = delete;
  ~PageRecorder() {
    // Reached with a context when Finish was not called, as for a preview without pages: the
    // metafile is closed and thrown away.
    if (dc_) ::DeleteEnhMetaFile(::CloseEnhMetaFile(dc_));
  }
  HDC Handle() const { return dc_; }
  // Clearing dc_ keeps the destructor from closing the context a second time. The recording now
  // owns the metafile, or holds null when the context could not be made.
  PageRecording Finish() { return PageRecording(dc_ ? ::CloseEnhMetaFile(std::exchange(dc_, nullptr)) : nullptr); }

 private:
  HDC dc_ = nullptr;
};

}  // namespace

BITMAPINFO TopDownDib(int width, int height) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

PageSurface::PageSurface(int width, int height) : dc_(::CreateCompatibleDC(nullptr)), width_(width), height_(height) {
  const BITMAPINFO info = TopDownDib(width, height);
  bitmap_ = ::CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
  // The bitmap first selected is kept because the destructor must select it back: a bitmap cannot
  // be deleted while a context holds it.
  original_ = ::SelectObject(dc_, bitmap_);
  Clear();
}

PageSurface::~PageSurface() {
  ::SelectObject(dc_, original_);
  ::DeleteObject(bitmap_);
  ::DeleteDC(dc_);
}

void PageSurface::Clear() {
  ::GdiFlush();
  // GDI may still hold batched drawing, so the flush comes before memory is touched directly.
  // Writing the bytes bypasses the context's mapping and clipping, and 0xFF in all four bytes is
  // white.
  if (bits_) std::memset(bits_, 0xFF, static_cast<size_t>(width_) * height_ * 4);
}

const uint32_t* PageSurface::Bits() const {
  ::GdiFlush();
  return static_cast<const uint32_t*>(bits_);
}

PageImage PageSurface::Snapshot() const {
  ::GdiFlush();
  std::vector<COLORREF> pixels(static_cast<size_t>(width_) * height_);
  const auto* source = static_cast<const BYTE*>(bits_);
  // Memory holds blue, green, red, unused, while RGB takes red first. Bytes 10 20 30 FF (hex)
  // become RGB(0x30, 0x20, 0x10), the COLORREF 0x00102030, which DibPixels turns back into
  // 0x00302010.
  for (size_t i = 0; i < pixels.size(); ++i, source += 4) pixels[i] = RGB(source[2], source[1], source[0]);
  return PageImage(width_, height_, std::move(pixels));
}

PageRecording::PageRecording(HENHMETAFILE metafile) : metafile_(metafile, [](HENHMETAFILE m) {
  // A shared_ptr built with its own deleter calls it even for a null pointer, so an empty
  // recording needs this test.
  if (m) ::DeleteEnhMetaFile(m);
}) {}

bool PageRecording::PlayOnto(HDC dc, const RECT& rect) const {
  return metafile_ && ::PlayEnhMetaFile(dc, metafile_.get(), &rect) != FALSE;
}

std::vector<uint32_t> PageImage::DibPixels() const {
  std::vector<uint32_t> pixels;
  pixels.reserve(pixels_.size());
  for (COLORREF colour : pixels_)
    pixels.push_back(static_cast<uint32_t>(GetBValue(colour)) | static_cast<uint32_t>(GetGValue(colour)) << 8 |
                     static_cast<uint32_t>(GetRValue(colour)) << 16);
  return pixels;
}

PageImage WindowImage(HWND window) {
  ::UpdateWindow(window);
  RECT client = {};
  ::GetClientRect(window, &client);
  PageSurface surface(client.right, client.bottom);
  HDC screen = ::GetDC(window);
  ::BitBlt(surface.Handle(), 0, 0, client.right, client.bottom, screen, 0, 0, SRCCOPY);
  ::ReleaseDC(window, screen);
  return surface.Snapshot();
}

namespace {

// The printer's page: the display device's whole area.
SIZE PrinterPageSize() {
  HDC screen = ::GetDC(nullptr);
  SIZE size = {::GetDeviceCaps(screen, HORZRES), ::GetDeviceCaps(screen, VERTRES)};
  ::ReleaseDC(nullptr, screen);
  return size;
}

void Note(PrintJob& job, HRESULT result) {
  // The first failure stays: E_FAIL after E_POINTER changes nothing. S_FALSE counts as success and
  // is not kept.
  if (FAILED(result) && SUCCEEDED(job.result)) job.result = result;
}

std::wstring TitleOf(ZEF::IZEFPrintout* printout) {
  BSTR title = nullptr;
  printout->GetTitle(&title);
  // The title's own length is used, so embedded nulls survive. The call's result is ignored, and
  // no string gives an empty title.
  std::wstring text = title ? std::wstring(title, SysStringLen(title)) : std::wstring();
  SysFreeString(title);
  return text;
}

// What a printout holds for the host (an IZEFPrintoutEx's op 14), as an identity.
IUnknown* HeldInterfaceOf(ZEF::IZEFPrintout* printout) {
  ZEF::IZEFPrintoutEx* extended = nullptr;
  if (FAILED(printout->QueryInterface(IID_IZEFPrintoutEx, reinterpret_cast<void**>(&extended))) || !extended)
    return nullptr;
  IUnknown* held = nullptr;
  extended->GetHeldInterface(&held);
  extended->Release();
  if (held) held->Release();  // the printout keeps it while it lives
  return held;
}

// Runs the pages after BeginPrinting, each between begin and end (false: stop here).
template <class Begin, class End>
void RunPages(ZEF::IZEFPrintout* printout, PrintJob& job, Begin begin, End end) {
  Note(job, printout->GetPageCount(&job.pageCount));
  // HasPage ends the loop, not the page count, which is just reported. A failed PrintPage is noted
  // and the next page is still tried, whereas begin or end returning false stops the run.
  for (ULONG page = 0; page < PrintDriver::kMaxPages && printout->HasPage(page) == S_OK; ++page) {
    if (!begin()) return;
    Note(job, printout->PrintPage(page, &job.pageRect));
    if (!end()) return;
  }
}

// Runs the pages after BeginPrinting, reading each back from surface.
void RunPages(ZEF::IZEFPrintout* printout, PageSurface& surface, PrintJob& job) {
  RunPages(
      printout, job,
      [&] {
        surface.Clear();
        return true;
      },
      [&] {
        job.pages.push_back(surface.Snapshot());
        return true;
      });
}

HRESULT LastError() {
  const DWORD error = ::GetLastError();
  // Error 0 would convert to S_OK and hide the failure, so it becomes E_FAIL.
  return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

}  // namespace

PrintJob PrintDriver::Print(ZEF::IZEFPrintout* printout) {
  PrintJob job;
  if (!printout) {
    job.result = E_POINTER;
    return job;
  }
  SIZE page = PrinterPageSize();
  PageSurface printer(page.cx, page.cy);
  job.title = TitleOf(printout);
  job.heldInterface = HeldInterfaceOf(printout);
  job.pageRect = printer.Area();
  // The null third argument tells the printout that there is no separate printer context, unlike
  // in Preview. A failure here is noted, but the pages are still asked for.
  Note(job, printout->BeginPrinting(&job.pageRect, printer.Handle(), nullptr));
  RunPages(printout, printer, job);
  return job;
}

PrintJob PrintDriver::Preview(ZEF::IZEFPrintout* printout) {
  PrintJob job;
  job.preview = true;
  if (!printout) {
    job.result = E_POINTER;
    return job;
  }
  SIZE page = PrinterPageSize();
  PageSurface printer(1, 1);  // answers the device's questions; nothing is drawn on it
  // A page of 1920 by 1080 gives a preview bitmap of 480 by 270. The printout still gets the full
  // page rectangle, and the shrinking happens when the recording is played.
  PageSurface preview(page.cx / kPreviewScale, page.cy / kPreviewScale);
  job.title = TitleOf(printout);
  job.heldInterface = HeldInterfaceOf(printout);
  job.pageRect = RECT{0, 0, page.cx, page.cy};
  job.previewArea = preview.Area();
  // Each page into a recording of its own. A recorder is closed only once the printout was
  // given the next one, so the printout never holds a context that is gone but the last.
  std::unique_ptr<PageRecorder> recorder = std::make_unique<PageRecorder>(printer.Handle(), job.pageRect);
  const auto keep = [&](PageRecorder& done) {
    // Finish must come before the play, since a metafile can be played only once its context is
    // closed.
    PageRecording recording = done.Finish();
    preview.Clear();
    recording.PlayOnto(preview.Handle(), job.previewArea);
    job.pages.push_back(preview.Snapshot());
    job.recordings.push_back(std::move(recording));
  };
  Note(job, printout->BeginPrinting(&job.pageRect, recorder->Handle(), printer.Handle()));
  Note(job, printout->GetPageCount(&job.pageCount));
  bool printed = false;  // the recorder at hand holds a page
  for (ULONG page = 0; page < kMaxPages && printout->HasPage(page) == S_OK; ++page) {
    // The first page uses the recorder already given to BeginPrinting. Before each later page the
    // printout gets the next context, and then the finished one is closed: three pages mean three
    // BeginPrinting calls.
    if (printed) {
      auto next = std::make_unique<PageRecorder>(printer.Handle(), job.pageRect);
      Note(job, printout->BeginPrinting(&job.pageRect, next->Handle(), printer.Handle()));
      keep(*recorder);
      recorder = std::move(next);
    }
    Note(job, printout->PrintPage(page, &job.pageRect));
    printed = true;
  }
  // The last page has no successor to trigger its closing, so it is kept here. Without pages there
  // is nothing to keep.
  if (printed) keep(*recorder);
  return job;
}

PrintJob PrintDriver::PrintOn(ZEF::IZEFPrintout* printout, HDC printer) {
  PrintJob job;
  if (!printout || !printer) {
    job.result = E_POINTER;
    return job;
  }
  job.title = TitleOf(printout);
  job.heldInterface = HeldInterfaceOf(printout);
  job.pageRect = RECT{0, 0, ::GetDeviceCaps(printer, HORZRES), ::GetDeviceCaps(printer, VERTRES)};
  DOCINFOW document = {};
  document.cbSize = sizeof document;
  // The name points into job.title, which must stay unchanged while StartDocW reads it.
  document.lpszDocName = job.title.empty() ? L"Printout" : job.title.c_str();
  if (::StartDocW(printer, &document) <= 0) {
    job.result = LastError();
    return job;
  }
  Note(job, printout->BeginPrinting(&job.pageRect, printer, nullptr));
  bool spooled = true;
  const auto spool = [&](int result) {
    if (result <= 0) {
      // The error is read straight after the spooler call, before another call can replace it. An
      // earlier failure of the printout stays the job's result.
      Note(job, LastError());
      spooled = false;
    }
    return spooled;
  };
  RunPages(
      printout, job, [&] { return spool(::StartPage(printer)); }, [&] { return spool(::EndPage(printer)); });
  // Only spooler refusals abort the document. A failure of the printout's own calls is in the
  // result, yet the pages are still sent.
  if (spooled)
    spool(::EndDoc(printer));
  else
    ::AbortDoc(printer);
  return job;
}

}  // namespace ZefStandIn
