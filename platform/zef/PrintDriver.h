#pragma once
// The host's print driver: runs a module's printout page by page, as the host does when it
// prints or previews, onto a printer-like device (no printer exists here). The "printer" is
// a memory device context of the display: its page is the device's whole area (HORZRES by
// VERTRES), and each printed page is read back as pixels. A preview records each page as an
// enhanced metafile through the printout's preview context (the printer's page mapped one to
// one, the printer's context answering the device's questions), so that a preview window
// draws it again as printed or at its own resolution; the pages' pixels are those
// recordings on a bitmap smaller than the page.
//
// On a real printer the same calls run on the printer's device context, each page between
// StartPage and EndPage of one document (StartDoc, EndDoc), nothing read back.
//
// The calls: GetTitle, GetHeldInterface (of an IZEFPrintoutEx), BeginPrinting (page rectangle, context, printer context or null),
// GetPageCount, then HasPage and PrintPage for pages 0, 1, ... while HasPage answers S_OK.
// PrintPage is given the printer's page rectangle, in the printer's device units, in both
// modes; in preview BeginPrinting comes before each page, with the page's recording context
// and the printer's page as its rectangle.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/zef/include/Zef.h"

namespace ZefStandIn {

// The pixels of one page, top row first.
class PageImage {
 public:
  PageImage(int width, int height, std::vector<COLORREF> pixels)
      : width_(width), height_(height), pixels_(std::move(pixels)) {}
  int Width() const { return width_; }
  int Height() const { return height_; }
  COLORREF Pixel(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  // The pixels as a 32-bit top-down DIB holds them: blue, green, red, unused.
  std::vector<uint32_t> DibPixels() const;

 private:
  int width_;
  int height_;
  std::vector<COLORREF> pixels_;
};

// The format of a 32-bit top-down DIB of that size: blue, green, red, unused; top row first.
BITMAPINFO TopDownDib(int width, int height);

// A memory context of the display with a white 32-bit bitmap of its own (what the pages are
// drawn on and read back from).
class PageSurface {
 public:
  PageSurface(int width, int height);
  ~PageSurface();
  PageSurface(const PageSurface&) = delete;
  PageSurface& operator=(const PageSurface&) = delete;

  HDC Handle() const { return dc_; }
  RECT Area() const { return RECT{0, 0, width_, height_}; }
  // White, whatever mapping a printout left on the context.
  void Clear();
  // The pixels as drawn so far, as TopDownDib holds them; null when there was no memory for
  // the bitmap.
  const uint32_t* Bits() const;
  PageImage Snapshot() const;

 private:
  HDC dc_;
  int width_;
  int height_;
  HBITMAP bitmap_ = nullptr;
  void* bits_ = nullptr;
  HGDIOBJ original_ = nullptr;
};

// A page recorded as an enhanced metafile in the printer's units: drawn again at any size,
// its texts and lines are made at the resolution they are drawn at. Copies share it.
class PageRecording {
 public:
  explicit PageRecording(HENHMETAFILE metafile);
  // The page fitted into rect of dc; false when nothing was recorded or the play failed.
  bool PlayOnto(HDC dc, const RECT& rect) const;
  // The recording itself, for a reader of its records (it stays this page's).
  HENHMETAFILE Handle() const { return metafile_.get(); }

 private:
  std::shared_ptr<std::remove_pointer_t<HENHMETAFILE>> metafile_;
};

// The client area of a window as the screen shows it, painted first where it waits for paint
// (the host reads the views it reports on this way).
PageImage WindowImage(HWND window);

struct PrintJob {
  bool preview = false;
  std::wstring title;
  RECT pageRect = {};     // the printer's page, in its device units
  RECT previewArea = {};  // in preview: the area of the preview bitmap the pages go onto
  ULONG pageCount = 0;    // what GetPageCount answered
  ULONG mode = 0;         // the print request's mode word (none for a preview)
  IUnknown* heldInterface = nullptr;  // what the printout's op 14 gave: an identity, not counted
  std::vector<PageImage> pages;
  std::vector<PageRecording> recordings;  // in preview: each page as drawn, in the printer's units
  HRESULT result = S_OK;  // the first failure of a call, S_OK when there was none
};

class PrintDriver {
 public:
  // A printout that keeps answering HasPage stops here.
  static constexpr ULONG kMaxPages = 64;
  // A preview page's pixels are the printer's page shrunk by this factor.
  static constexpr int kPreviewScale = 4;

  static PrintJob Print(ZEF::IZEFPrintout* printout);
  static PrintJob Preview(ZEF::IZEFPrintout* printout);
  // On the printer of this context (the caller keeps it); a page the spooler refuses ends
  // the document there, its failure in the job's result.
  static PrintJob PrintOn(ZEF::IZEFPrintout* printout, HDC printer);
};

}  // namespace ZefStandIn
