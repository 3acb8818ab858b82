#pragma once
// The host's trace view of an opened recording (the "Kymo View"), plain Win32 and GDI: one
// strip per channel with its title, unit and vertical range (the channel's display range,
// fitted to the data when the view opens, changed from the strip's menu), a time axis in
// seconds from the recording's start, the record boundaries, the recording's comments as
// marks in their colours with their texts (under the traces, where they cover no other text;
// a tip under the mouse reads those of the marks there), and the user's selection (drag with
// the mouse, Shift extends). It scrolls horizontally and zooms through the compressions 1, 2,
// 5, 10, 20, ... samples per pixel, and follows live data as they come.
//
// The module's document reaches it through the host's objects: the selection and the
// compression of the host view, scroll requests of the host document's trace display (the
// time is centred), the display ranges of the recording, and the comment a module asks the
// host to show (highlighted, and centred when it lies outside the view). Refresh takes what
// changed there.
#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/zef/HostRecording.h"
#include "platform/zef/include/ZefCalc.h"

namespace ZefStandIn {
class HostFileChain;
}

namespace Kymora {

class TraceView {
 public:
  // The view in a new frame of parent (the main window's workspace), over the chain's
  // recording, host view and trace display; the chain outlives the view.
  TraceView(HWND parent, ZefStandIn::HostFileChain& chain);
  ~TraceView();
  TraceView(const TraceView&) = delete;
  TraceView& operator=(const TraceView&) = delete;

  static constexpr wchar_t kClassName[] = L"KymoraTraceView";

  HWND Frame() const { return frame_; }
  HWND Window() const { return window_; }

  // Samples per pixel (of the first record's sample interval).
  double Compression() const { return static_cast<double>(compression_); }
  void ZoomIn();
  void ZoomOut();
  // Seconds from the recording's start at the view's left edge; the time put in the middle.
  double LeftTime() const { return left_; }
  void CentreOn(double seconds);
  // Live data: the view shows the end of the recording and keeps it in view as the data
  // grow, until the user scrolls away from it (scrolling back to the end follows again).
  void FollowNewest();
  bool Following() const { return following_; }
  // Takes what the module changed since the last call (selection, comments, data, scroll
  // requests) and repaints when anything did; the host runs it when its queue is empty.
  void Refresh();
  // Fits a channel's display range to its data.
  void FitRange(LONG channel);
  // Highlights the comment of the recording's number and brings it into view (centred when
  // it lies outside); a number no comment has highlights nothing.
  void ShowComment(ULONG id);
  // The recording's number of the highlighted comment (0: none).
  ULONG HighlightedComment() const { return highlighted_; }
  // The colour behind the highlighted comment's mark and text.
  static constexpr COLORREF kHighlightColour = RGB(255, 236, 64);
  // The comment texts the view shows (by the recording's numbers) and where: a few lines at
  // the top of each strip, under the traces, none over another; a text with no room at its
  // place is left out at that zoom. A comment of every channel shows its text once, in the
  // first strip.
  struct ShownText {
    ULONG id;
    RECT area;
  };
  std::vector<ShownText> ShownTexts() const;
  // The texts of the comments whose marks lie under a point (one a line), as the tip under
  // the mouse shows them; the tip window (null before the mouse came) and what it shows.
  std::wstring CommentsAt(POINT point) const;
  HWND Tip() const { return tip_; }
  const std::wstring& TipText() const { return tipText_; }

  // The geometry the view draws with, in client pixels.
  RECT StripRect(LONG channel) const;
  int XOfTime(double seconds) const;
  int YOfValue(LONG channel, double value) const;
  double TimeOfX(int x) const;
  // The recording's time of a position, and the position of a time (clamped to the data).
  double TimeOf(const ZEF::SamplePosition& position) const;
  ZEF::SamplePosition PositionOf(double seconds) const;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Paint(HDC dc, const RECT& area) const;
  void PaintStrip(HDC dc, LONG channel) const;
  void PaintTimeAxis(HDC dc, const RECT& area) const;
  void PaintComments(HDC dc) const;
  std::vector<ShownText> PlaceCommentTexts(HDC dc) const;
  void ShowTip(POINT point);
  // The band behind the highlighted comment's mark, under the traces.
  void PaintHighlight(HDC dc) const;
  // The highlighted comment, or null when it is gone.
  const ZefStandIn::HostRecording::StoredComment* Highlighted() const;
  void DragTo(int x, bool start, bool extend);
  void Scroll(WPARAM request);
  void UpdateScrollBar();
  // The end of the data at the right edge of the strips.
  void ShowEnd();
  void ShowStripMenu(LONG channel, POINT screen);
  double SecondsPerPixel() const;
  double Duration() const;
  // The display range of a channel (top, bottom).
  void RangeOf(LONG channel, double& top, double& bottom) const;
  LONG StripAt(int y) const;

  // What Refresh compares.
  struct Snapshot {
    ZEF::SamplePosition start{}, end{};
    std::size_t comments = 0;
    unsigned long dataVersion = 0;
    LONG records = 0;
    LONG lastLength = 0;
    std::size_t scrolls = 0;
    bool operator==(const Snapshot& other) const;
  };
  Snapshot Take() const;

  ZefStandIn::HostFileChain& chain_;
  HWND frame_ = nullptr;
  HWND window_ = nullptr;
  long long compression_ = 1;
  double left_ = 0;
  ZEF::SamplePosition anchor_{};
  bool dragging_ = false;
  bool following_ = false;
  HWND tip_ = nullptr;
  std::wstring tipText_;
  ULONG highlighted_ = 0;
  Snapshot seen_;
};

}  // namespace Kymora
