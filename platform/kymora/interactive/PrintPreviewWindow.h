#pragma once
// The host program's print preview, plain Win32 and GDI: a window owned by the main window
// (opened over most of the screen) that shows a printout's preview pages one at a time, the
// page fitted into the window on grey, with a bar of Print..., Previous, Next and Close and
// the text "Page n of N". Page Down and Page Up turn the pages, Escape closes. The pages are
// kept as their recordings (drawn again at the window's resolution whenever it paints, so
// the texts stay readable at any size), or as pixels where there are none; either way the
// window outlives the printout and the view that made it. Print posts the owner a command
// (the host program's File > Print).
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/zef/PrintDriver.h"

namespace Kymora {

class PrintPreviewWindow {
 public:
  // The buttons of the bar.
  enum Control : int { kPrintButton = 1, kPreviousButton, kNextButton, kCloseButton, kPageText };

  // Shown and active; pages must not be empty. recordings: the same pages recorded, one for
  // each page, or none.
  PrintPreviewWindow(HWND owner, const std::wstring& title, const std::vector<ZefStandIn::PageImage>& pages,
                     UINT printCommand, std::vector<ZefStandIn::PageRecording> recordings = {});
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
  struct PagePixels {
    int width, height;
    std::vector<uint32_t> pixels;  // blue, green, red, unused; top row first
  };
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Layout();
  void Paint(HDC dc) const;
  // The page's pixels stretched onto place.
  void PaintPixels(HDC dc, const RECT& place) const;
  void Command(int control);

  HWND owner_;
  UINT printCommand_;
  HWND window_ = nullptr;
  std::vector<PagePixels> pages_;
  std::vector<ZefStandIn::PageRecording> recordings_;
  size_t page_ = 0;
};

}  // namespace Kymora
