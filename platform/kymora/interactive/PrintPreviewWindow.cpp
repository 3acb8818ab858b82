/*
 * Shows the pages of print jobs one at a time in a window with a bar of buttons. The constructor
 * flattens the jobs into one list of pages and makes the window, which stays unmade when there are
 * none. Messages come through Procedure to Handle; buttons and keys both end in Command, which
 * changes the page, posts a print request to the owner or closes. Painting places the page with
 * PageRect, and PaintPage then replays its recording, shrinks it by averaging or enlarges its
 * pixels. The shrunk pixels are kept until the page or the size changes.
 */
#include "platform/kymora/interactive/PrintPreviewWindow.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "platform/kymora/interactive/PageShrinking.h"

namespace Kymora {
namespace {

// The bar's height and its buttons' width, the space around the page and the page's shadow,
// in pixels.
constexpr int kBarHeight = 34;
constexpr int kButtonWidth = 84;
constexpr int kButtonHeight = 24;
constexpr int kGap = 6;
constexpr int kMargin = 16;
constexpr int kShadow = 4;
// The window's first size: this share of the screen's work area, each way.
constexpr double kScreenShare = 0.9;

struct Button {
  int id;
  const wchar_t* text;
};
// Both the constructor and Layout walk this table, so its order is the order of the buttons on the
// bar, from left to right.
constexpr Button kButtons[] = {{PrintPreviewWindow::kPrintButton, L"&Print..."},
                               {PrintPreviewWindow::kPreviousButton, L"P&revious"},
                               {PrintPreviewWindow::kNextButton, L"&Next"},
                               {PrintPreviewWindow::kCloseButton, L"&Close"}};

}  // namespace

// Registering a name gives the same number to everyone who asks for it in the session, so the
// window that receives the message can compare against this method's result.
UINT PrintPreviewWindow::PrintMessage() {
  static const UINT message = ::RegisterWindowMessageW(L"KymoraPrintPreviewedView");
  return message;
}

PrintPreviewWindow::PrintPreviewWindow(HWND owner, const std::vector<ZefStandIn::PrintJob>& jobs, HWND viewFrame)
    : owner_(owner), viewFrame_(viewFrame) {
  for (const ZefStandIn::PrintJob& job : jobs) {
    // The recordings go with the pages only when each page has one.
    const bool recorded = job.recordings.size() == job.pages.size();
    for (size_t i = 0; i < job.pages.size(); ++i) {
      const ZefStandIn::PageImage& image = job.pages[i];
      // A page starts out as large as its pixels and without a recording. Only a job with a
      // recording for each page and a page area that is not empty replaces the size by the
      // printer's, so width and pixelsWidth may differ from here on.
      PreviewedPage page{job.title, image.Width(), image.Height(), image.Width(), image.Height(), image.DibPixels(), {}};
      if (recorded && job.pageRect.right > job.pageRect.left && job.pageRect.bottom > job.pageRect.top) {
        page.width = job.pageRect.right - job.pageRect.left;
        page.height = job.pageRect.bottom - job.pageRect.top;
        page.recording = job.recordings[i];
      }
      pages_.push_back(std::move(page));
    }
  }
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSW windowClass = {};
  // The class stays registered for the process, so a second preview finds it and skips this.
  if (!::GetClassInfoW(instance, kClassName, &windowClass)) {
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = nullptr;  // painted whole
    windowClass.lpszClassName = kClassName;
    ::RegisterClassW(&windowClass);
  }
  // No pages, no window. PageRect, PaintPage and ShrunkPage index pages_ without a check and rely
  // on this.
  if (pages_.empty()) return;
  RECT screen = {};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &screen, 0);
  // A work area 1920 wide gives a window 1728 wide, placed (1920 - 1728) / 2 = 96 from its left
  // edge.
  const int width = static_cast<int>((screen.right - screen.left) * kScreenShare);
  const int height = static_cast<int>((screen.bottom - screen.top) * kScreenShare);
  window_ = ::CreateWindowExW(0, kClassName, L"Print Preview", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                              screen.left + (screen.right - screen.left - width) / 2,
                              screen.top + (screen.bottom - screen.top - height) / 2, width, height, owner, nullptr,
                              instance, this);
  if (!window_) return;
  HFONT font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  for (const Button& button : kButtons) {
    HWND control = ::CreateWindowExW(0, L"Button", button.text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0,
                                     0, 0, 0, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(button.id)), instance,
                                     nullptr);
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  HWND text = ::CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_CENTERIMAGE, 0, 0, 0, 0, window_,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPageText)), instance, nullptr);
  ::SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  ::EnableWindow(::GetDlgItem(window_, kPrintButton), viewFrame_ != nullptr);
  // The controls were made with no size; this gives them their places before the window is shown.
  Layout();
  ShowPage(0);
  ::ShowWindow(window_, SW_SHOW);
  ::UpdateWindow(window_);
}

PrintPreviewWindow::~PrintPreviewWindow() {
  // A window the user has closed already set window_ to null, so it is not destroyed twice.
  if (!window_) return;
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  ::DestroyWindow(window_);
}

LRESULT CALLBACK PrintPreviewWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The object arrives as the last argument of CreateWindowExW. window_ is set here because Handle
  // uses it for messages that come before that call has returned.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    static_cast<PrintPreviewWindow*>(create->lpCreateParams)->window_ = window;
  }
  auto* preview = reinterpret_cast<PrintPreviewWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  // Some messages come before WM_NCCREATE, and others after the destructor has cleared the
  // pointer; they get the default handling.
  if (!preview) return ::DefWindowProcW(window, message, wParam, lParam);
  // The last message a window gets. Both links are cut, so the object can outlive its window and
  // tell by the null window_ that it is gone.
  if (message == WM_NCDESTROY) {
    preview->window_ = nullptr;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
  return preview->Handle(message, wParam, lParam);
}

LRESULT PrintPreviewWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      Layout();
      ::InvalidateRect(window_, nullptr, FALSE);
      return 0;
    case WM_ERASEBKGND:
      // Reported as erased, since Paint covers the whole client area; erasing first would flicker.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = ::BeginPaint(window_, &paint);
      Paint(dc);
      ::EndPaint(window_, &paint);
      return 0;
    }
    case WM_PRINTCLIENT:
      // The caller brings its own device context here, so there is no BeginPaint.
      Paint(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_COMMAND:
      // The close button destroys the window inside this call, which leaves window_ null; hence
      // the test before the focus is set.
      Command(LOWORD(wParam));
      // The keys stay with the window, not with the button pressed.
      if (window_ && ::GetFocus() != window_) ::SetFocus(window_);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_NEXT) Command(kNextButton);
      if (wParam == VK_PRIOR) Command(kPreviousButton);
      if (wParam == VK_ESCAPE) Command(kCloseButton);
      return 0;
    default:
      return ::DefWindowProcW(window_, message, wParam, lParam);
  }
}

// The page limits are checked here and not left to the disabled buttons, because Page Up and Page
// Down arrive whatever state the buttons are in.
void PrintPreviewWindow::Command(int control) {
  switch (control) {
    case kPreviousButton:
      if (page_ > 0) ShowPage(page_ - 1);
      break;
    case kNextButton:
      if (page_ + 1 < pages_.size()) ShowPage(page_ + 1);
      break;
    case kPrintButton:
      // Posted, not sent, so the button's handler returns before the owner acts. The preview's
      // handle goes along to tell the owner which window asked.
      if (viewFrame_) ::PostMessageW(owner_, PrintMessage(), reinterpret_cast<WPARAM>(window_), 0);
      break;
    case kCloseButton:
      ::DestroyWindow(window_);
      break;
    default:
      break;
  }
}

void PrintPreviewWindow::ShowPage(size_t page) {
  if (page >= pages_.size()) return;
  page_ = page;
  const std::wstring caption = L"Print Preview - " + pages_[page_].title;
  ::SetWindowTextW(window_, caption.c_str());
  wchar_t text[64];
  // page_ counts from 0, the text from 1.
  std::swprintf(text, 64, L"Page %zu of %zu", page_ + 1, pages_.size());
  ::SetDlgItemTextW(window_, kPageText, text);
  ::EnableWindow(::GetDlgItem(window_, kPreviousButton), page_ > 0);
  ::EnableWindow(::GetDlgItem(window_, kNextButton), page_ + 1 < pages_.size());
  ::InvalidateRect(window_, nullptr, FALSE);
}

void PrintPreviewWindow::Layout() {
  // The buttons start at x = 6, 96, 186 and 276, each 84 wide with a gap of 6; the page text
  // follows at 372.
  int x = kGap;
  const int y = (kBarHeight - kButtonHeight) / 2;
  for (const Button& button : kButtons) {
    ::MoveWindow(::GetDlgItem(window_, button.id), x, y, kButtonWidth, kButtonHeight, TRUE);
    x += kButtonWidth + kGap;
  }
  ::MoveWindow(::GetDlgItem(window_, kPageText), x + kGap, y, kButtonWidth * 2, kButtonHeight, TRUE);
}

RECT PrintPreviewWindow::PageRect() const {
  RECT client = {};
  ::GetClientRect(window_, &client);
  const PreviewedPage& page = pages_[page_];
  // At least one pixel of room each way, so a tiny window still gives a scale above zero.
  const int roomWidth = std::max(1L, client.right - 2 * kMargin);
  const int roomHeight = std::max(1L, client.bottom - kBarHeight - 2 * kMargin);
  // A page fills the room; pixels without a recording go in whole pixels when they fit (their
  // lines stay sharp).
  double scale = std::min(static_cast<double>(roomWidth) / page.width, static_cast<double>(roomHeight) / page.height);
  // In a client area of 1000 x 734 the room is 968 x 668. Pixels of 300 x 200 would fit 3.22
  // times, are cut to 3 and take 900 x 600 at left 50, top 84.
  if (scale >= 1 && !page.recording) scale = static_cast<int>(scale);
  const int width = std::max(1, static_cast<int>(page.width * scale));
  const int height = std::max(1, static_cast<int>(page.height * scale));
  const int left = (client.right - width) / 2;
  const int top = kBarHeight + (client.bottom - kBarHeight - height) / 2;
  return RECT{left, top, left + width, top + height};
}

void PrintPreviewWindow::Paint(HDC target) {
  RECT client = {};
  ::GetClientRect(window_, &client);
  // Drawn off the screen first: the page is never seen half drawn.
  HDC dc = ::CreateCompatibleDC(target);
  // Made to match target, not dc: a new memory context holds a monochrome bitmap, and one matched
  // to it would have no colours.
  HBITMAP bitmap = ::CreateCompatibleBitmap(target, std::max(1L, client.right), std::max(1L, client.bottom));
  // The earlier bitmap is kept to be put back at the end, since a bitmap still selected into a
  // context cannot be deleted.
  HGDIOBJ previous = ::SelectObject(dc, bitmap);
  RECT bar = {0, 0, client.right, kBarHeight};
  ::FillRect(dc, &bar, ::GetSysColorBrush(COLOR_3DFACE));
  RECT area = {0, kBarHeight, client.right, client.bottom};
  ::FillRect(dc, &area, ::GetSysColorBrush(COLOR_APPWORKSPACE));
  const RECT place = PageRect();
  RECT shadow = {place.left + kShadow, place.top + kShadow, place.right + kShadow, place.bottom + kShadow};
  ::FillRect(dc, &shadow, ::GetSysColorBrush(COLOR_3DDKSHADOW));
  ::FillRect(dc, &place, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  // An exception caught here does not leave through the window procedure, and the clean-up below
  // still runs.
  try {
    PaintPage(dc, place);
  } catch (const std::exception&) {
    // No memory for the page at this size: it stays blank, the window goes on.
  }
  ::BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
  ::SelectObject(dc, previous);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
}

// The reference returned is to shown_, so it holds only until the next call that needs another
// page or size.
const std::vector<uint32_t>& PrintPreviewWindow::ShrunkPage(const RECT& place) {
  const int width = place.right - place.left, height = place.bottom - place.top;
  if (!shown_.pixels.empty() && shown_.page == page_ && shown_.width == width && shown_.height == height)
    return shown_.pixels;
  const PreviewedPage& page = pages_[page_];
  // The new key is stored with empty pixels before the work starts. If that throws, the test for
  // empty pixels above rejects the entry and the next paint tries again.
  shown_ = Shown{page_, width, height, {}};
  if (page.recording) {
    // Drawn as printed, at the printer's page size.
    const ZefStandIn::PageSurface printed(page.width, page.height);
    if (!printed.Bits()) throw std::runtime_error("no memory for the page's pixels");
    page.recording->PlayOnto(printed.Handle(), printed.Area());
    // The full-size surface goes when this block ends; only the small picture is kept.
    shown_.pixels = ShrinkByAveraging(printed.Bits(), page.width, page.height, width, height);
  } else {
    shown_.pixels = ShrinkByAveraging(page.pixels.data(), page.pixelsWidth, page.pixelsHeight, width, height);
  }
  return shown_.pixels;
}

// A recorded page 4000 wide is replayed straight onto the window at 4000 or more and averaged
// below that. A page with pixels alone, 600 wide, is averaged at 599 and goes to PaintPixels from
// 600 up.
void PrintPreviewWindow::PaintPage(HDC dc, const RECT& place) {
  const PreviewedPage& page = pages_[page_];
  const int width = place.right - place.left, height = place.bottom - place.top;
  if (page.recording && width >= page.width) {
    // Larger than printed: the page made again at this size, its texts at this resolution.
    page.recording->PlayOnto(dc, place);
  } else if (page.recording || width < page.pixelsWidth) {
    const std::vector<uint32_t>& pixels = ShrunkPage(place);
    // Top-down, because ShrinkByAveraging gives the top row first.
    const BITMAPINFO format = ZefStandIn::TopDownDib(width, height);
    ::SetDIBitsToDevice(dc, place.left, place.top, width, height, 0, 0, 0, height, pixels.data(), &format,
                        DIB_RGB_COLORS);
  } else {
    PaintPixels(dc, place);
  }
}

// PaintPage comes here only for pages without a recording that are not narrowed. PageRect has then
// cut the scale to a whole number, so at 3 each page pixel covers 3 x 3 on the screen.
void PrintPreviewWindow::PaintPixels(HDC dc, const RECT& place) const {
  const PreviewedPage& page = pages_[page_];
  const BITMAPINFO format = ZefStandIn::TopDownDib(page.pixelsWidth, page.pixelsHeight);
  // Each page pixel becomes whole pixels: thin lines keep their colour.
  ::SetStretchBltMode(dc, COLORONCOLOR);
  ::StretchDIBits(dc, place.left, place.top, place.right - place.left, place.bottom - place.top, 0, 0,
                  page.pixelsWidth, page.pixelsHeight, page.pixels.data(), &format, DIB_RGB_COLORS, SRCCOPY);
}

}  // namespace Kymora
