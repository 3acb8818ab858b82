#pragma once
// The host program's print preview, plain Win32 and GDI: a window owned by the main window
// (opened over most of the screen) that shows the preview pages of one or more printouts
// (those one command handed over, in order) one at a time, the page fitted into the window
// on grey, with a bar of Print..., Previous, Next and Close and the text "Page n of N"; the
// caption names the printout of the page shown. Page Down and Page Up turn the pages, Escape
// closes. The pages are kept as their recordings, or as pixels where there are none; either
// way the window outlives the printouts and the view that made them. A recorded page smaller
// than the printer's page is drawn as printed (at the printer's size) and shrunk by averaging
// (PageShrinking.h), so that every figure and letter reads as on paper; a larger one is drawn
// again at the window's resolution. Print posts the owner a command (the host program's
// File > Print).
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/zef/PrintDriver.h"

namespace Kymora {

class PrintPreviewWindow {
 public:
  // The buttons of the bar.
  enum Control : int { kPrintButton = 1, kPreviousButton, kNextButton, kCloseButton, kPageText };

  // Shown and active; the jobs (previews, each with its title, printer's page and pages, and
  // the pages' recordings or none) must hold a page between them.
  PrintPreviewWindow(HWND owner, const std::vector<ZefStandIn::PrintJob>& jobs, UINT printCommand);
  ~PrintPreviewWindow();
  PrintPreviewWindow(const PrintPreviewWindow&) = delete;
  PrintPreviewWindow& operator=(const PrintPreviewWindow&) = delete;

  static constexpr wchar_t kClassName[] = L"KymoraPrintPreview";

  // Null once the window was closed.
  HWND Handle() const { return window_; }
  size_t Page() const { return page_; }
  size_t PageCount() const { return pages_.size(); }
  void ShowPage(size_t page);
  // Where the page is drawn, in client pixels.
  RECT PageRect() const;

 private:
  struct PreviewedPage {
    std::wstring title;
    int width, height;             // the page as printed, in printer pixels
    int pixelsWidth, pixelsHeight;  // its pixels'
    std::vector<uint32_t> pixels;  // blue, green, red, unused; top row first
    std::optional<ZefStandIn::PageRecording> recording;
  };
  // The page shown last, as shown: which, how large, its pixels.
  struct Shown {
    size_t page = 0;
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
  };
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Layout();
  void Paint(HDC dc);
  // The page shown, onto place; throws when there is no memory for it at this size.
  void PaintPage(HDC dc, const RECT& place);
  // The page's pixels at the size of place: a recording drawn as printed and shrunk, or the
  // pixels shrunk; kept until another page or size is shown.
  const std::vector<uint32_t>& ShrunkPage(const RECT& place);
  // The page's pixels stretched onto place by whole pixels.
  void PaintPixels(HDC dc, const RECT& place) const;
  void Command(int control);

  HWND owner_;
  UINT printCommand_;
  HWND window_ = nullptr;
  std::vector<PreviewedPage> pages_;
  size_t page_ = 0;
  Shown shown_;
};

}  // namespace Kymora
