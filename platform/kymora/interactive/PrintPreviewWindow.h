#pragma once
// The host program's print preview, plain Win32 and GDI: a window owned by the main window
// (opened over most of the screen) that shows the preview pages of one or more printouts
// (those one command handed over, in order) one at a time, the page fitted into the window
// on grey, with a bar of Print..., Previous, Next and Close and the text "Page n of N"; the
// caption names the printout of the page shown. Page Down and Page Up turn the pages, Escape
// closes. The pages are kept as their recordings, or as pixels where there are none, so that
// the window needs no printout once it is open; it shows the printouts of one view, whose
// frame it keeps, and its owner closes it with that view and with the view's document. A recorded page smaller
// than the printer's page is drawn as printed (at the printer's size) and shrunk by averaging
// (PageShrinking.h), so that every figure and letter reads as on paper; a larger one is drawn
// again at the window's resolution. Print asks the owner to print the view shown
// (PrintMessage): the owner prints it and closes the preview, or says why it cannot.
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
  // the pages' recordings or none) must hold a page between them. viewFrame: the frame of the
  // view whose printouts they are (null: none known, and Print is greyed).
  PrintPreviewWindow(HWND owner, const std::vector<ZefStandIn::PrintJob>& jobs, HWND viewFrame);
  ~PrintPreviewWindow();
  PrintPreviewWindow(const PrintPreviewWindow&) = delete;
  PrintPreviewWindow& operator=(const PrintPreviewWindow&) = delete;

  static constexpr wchar_t kClassName[] = L"KymoraPrintPreview";

  // What Print posts the owner: wParam the preview's window.
  static UINT PrintMessage();

  // Null once the window was closed.
  HWND Handle() const { return window_; }
  // The frame of the view shown (its window may be gone since).
  HWND ViewFrame() const { return viewFrame_; }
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
  HWND viewFrame_;
  HWND window_ = nullptr;
  std::vector<PreviewedPage> pages_;
  size_t page_ = 0;
  Shown shown_;
};

}  // namespace Kymora
