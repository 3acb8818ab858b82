#pragma once
// The data-pane tests' pane: a DataPane whose window services are recorders (no window), with
// channel i of pane i, an injected tick count and its optional callbacks reachable; recorders
// of the scroll bar and the zoom control the pane makes through its factories; the pane
// attached to a window; a recording interactive object; and a recording opened as the host
// program opens a file.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/ComObject.h"
#include "platform/zef/HostFileChain.h"
#include "tracepane/DataPane.h"
#include "tracepane/ZoomRatios.h"

namespace PaneTest {

// Where the pane placed a control and whether it enabled it.
template <class Control>
class RecordingWindow : public Control {
 public:
  void MoveWindow(const RECT& rect) override { moves.push_back(rect); }
  bool IsWindowEnabled() override { return enabled; }
  bool EnableWindow(bool enable) override { return std::exchange(enabled, enable); }

  bool enabled = true;
  std::vector<RECT> moves;
};

// What the pane did with a control.
class RecordingScrollBar : public RecordingWindow<KymoDraw::ScrollBar> {
 public:
  int GetPosition() override { return info.nPos; }
  void SetPosition(int position, bool) override { info.nPos = position; }
  void GetScrollInfo(SCROLLINFO* out) override { *out = info; }
  void SetScrollInfo(SCROLLINFO* in, bool) override {
    if (in->fMask & SIF_RANGE) {
      info.nMin = in->nMin;
      info.nMax = in->nMax;
    }
    if (in->fMask & SIF_PAGE) info.nPage = in->nPage;
    if (in->fMask & SIF_POS) info.nPos = in->nPos;
    masks.push_back(in->fMask);
  }
  int GetLineMagnitude() override { return line; }
  int GetPageMagnitude() override { return page; }
  void SetLineMagnitude(int magnitude) override { line = magnitude; }
  void SetPageMagnitude(int magnitude) override { page = magnitude; }
  void Invalidate() override {}

  SCROLLINFO info = {sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  int line = 0, page = 0;
  std::vector<UINT> masks;
};

class RecordingZoomControl : public KymoDraw::ZoomControl {
 public:
  void MoveWindow(const RECT& rect) override { moves.push_back(rect); }
  bool IsWindowEnabled() override { return true; }
  bool EnableWindow(bool) override { return true; }
  void FormatRatio(MVN::String& text, LONGLONG numerator, LONGLONG denominator) override {
    text = MVN::String(KymoDraw::RatioText(numerator, denominator).c_str());
  }
  void SetRatio(LONGLONG numerator, LONGLONG denominator) override { ratios.push_back({numerator, denominator}); }
  void GetDesiredSize(SIZE& size) override { size = desired; }
  void SetRatioText(const MVN::String&) override {}
  void SetAutoScaleTip(const MVN::String&) override {}
  void SetScrollButtonState(bool on) override { buttonStates.push_back(on); }
  void GetMenuRatio(KymoDraw::Rational& ratio, int id) override { ratio = KymoDraw::MenuRatio(id); }
  void Invalidate() override {}

  SIZE desired = {60, 16};
  std::vector<RECT> moves;
  std::vector<std::pair<LONGLONG, LONGLONG>> ratios;
  std::vector<bool> buttonStates;
};

// A pane of class Base whose window services are recorders.
template <class Base>
class RecorderPane : public Base {
 public:
  explicit RecorderPane(IUnknown* source = nullptr) : Base(source) {}
  ~RecorderPane() override { this->DetachWindow(); }

  // Window services.
  void Invalidate(bool) override { ++invalidations; }
  void InvalidateRect(const RECT& rect, bool erase) override {
    invalidatedRects.push_back(rect);
    Base::InvalidateRect(rect, erase);
  }
  int ScrollWindow(LONGLONG dx, const RECT* rect) override {
    scrolls.push_back({dx, rect ? *rect : RECT{}});
    return 1;
  }
  std::unique_ptr<KymoDraw::ScrollBar> CreateScrollBar(KymoDraw::DataPane&) override {
    auto bar = std::make_unique<RecordingScrollBar>();
    scrollBar = bar.get();
    return bar;
  }
  std::unique_ptr<KymoDraw::ZoomControl> CreateZoomControl(KymoDraw::DataPane&, ULONG) override {
    auto zoom = std::make_unique<RecordingZoomControl>();
    zoomControl = zoom.get();
    return zoom;
  }
  bool MoveWindow(int x, int y, int width, int height, bool) override {
    windowMoves.push_back({x, y, x + width, y + height});
    return true;
  }
  void UpdateWindow() override { ++updates; }
  ULONG TickCount() override { return ticks; }

  struct Scroll {
    LONGLONG dx;
    RECT rect;
  };
  int invalidations = 0;
  int updates = 0;
  std::vector<RECT> invalidatedRects;
  std::vector<Scroll> scrolls;
  std::vector<RECT> windowMoves;
  RecordingScrollBar* scrollBar = nullptr;
  RecordingZoomControl* zoomControl = nullptr;
  ULONG ticks = 100000;
};

class TestPane : public RecorderPane<KymoDraw::DataPane> {
 public:
  explicit TestPane(IUnknown* source = nullptr) : RecorderPane(source) {}

  // Channel pane i shows channel i of the recording.
  ZEF::TraceChannel ChannelOfPane(int pane) override {
    return pane >= 0 && static_cast<ULONG>(pane) < PaneCount() ? ZEF::TraceChannel{ULONG(pane), 0x40000000}
                                                               : ZEF::TraceChannel{0x80000000, 0xC0000000};
  }
  ULONG CheckPaneIndex(int pane) override {
    return pane >= 0 && static_cast<ULONG>(pane) < PaneCount() ? ULONG(pane) : 0x80000000;
  }
  ZEF::TraceChannel CheckChannel(const ZEF::TraceChannel& channel) override { return channel; }
  ZEF::TraceChannel CheckDrawnChannel(const ZEF::TraceChannel& channel) override { return channel; }

  using DataPane::channelEventHandler;
  using DataPane::channelPaneHook;
  using DataPane::scrollWhileSamplingHandler;
  using DataPane::timeLocale;
  using DataPane::viewChangedHandler;
};

// A pane attached to a hidden parent window (its channel pane and its controls made, with the
// host's scale window), detached again at the end.
class Attached {
 public:
  explicit Attached(KymoDraw::DataPane& pane);
  Attached(const Attached&) = delete;
  Attached& operator=(const Attached&) = delete;
  ~Attached();

 private:
  KymoDraw::DataPane& pane_;
  HWND parent_;
};

// An interactive object that writes down what it hears, as "name event".
class RecordingObject : public MVN::SimpleUnknownImp1<KymoDraw::IInteractiveObject> {
 public:
  RecordingObject(std::string name, std::vector<std::string>& heard) : name_(std::move(name)), heard_(heard) {}
  void OnMouse(UINT message, UINT, POINT) override { Hear("mouse " + std::to_string(message)); }
  void OnMouseLeave() override { Hear("leave"); }
  void OnTimer(UINT id) override { Hear("timer " + std::to_string(id)); }
  bool OnNotify(WPARAM, LPARAM) override { return Hear("notify"), takesNotify; }
  bool OnSetCursor(HWND, UINT, UINT, bool* goOn) override {
    Hear("cursor");
    if (setsCursor) *goOn = goesOn;
    return setsCursor;
  }
  void PaintBegun(const RECT&) override { Hear("paint"); }
  void PaintEnded(HDC, const RECT&) override { Hear("painted"); }
  void ScrollBegun() override { Hear("scroll"); }
  void ScrollEnded(LONGLONG dx, ULONG flags) override { Hear("scrolled " + std::to_string(dx) + " " + std::to_string(flags)); }
  void ScrollBarUpdated() override { Hear("bar"); }
  bool TakeLayout(const RECT&) override { return Hear("layout"), takesLayout; }
  void PaneRectangle(int index, const RECT&) override { Hear("pane " + std::to_string(index)); }
  void SetRecordMap(ZEF::IRecordDataPixMap*) override { Hear("map"); }
  void Attached() override { Hear("attached"); }
  void SamplingStarted(ULONG) override { Hear("sampling"); }
  void SamplingStopped() override { Hear("stopped"); }
  void DataAppended() override { Hear("data"); }
  void DisplaySettings(IUnknown*, LONG, LONG) override { Hear("settings"); }
  void DisplayMode(LONG, LONG mode) override { Hear("mode " + std::to_string(mode)); }
  void InvalidateAll(ULONG) override { Hear("invalidate"); }
  void SaveState(MVN::IBinOutStream& out) override {
    Hear("save");
    out.WriteLong(state);
  }
  void LoadState(MVN::IBinInStream& in) override {
    Hear("load");
    std::int32_t value = 0;
    in.ReadLong(&value);
    state = value;
  }
  bool Check(LONG argument) override { return Hear("check " + std::to_string(argument)), passes; }
  void ObjectEvent(int kind, LONG value) override { Hear("event " + std::to_string(kind) + " " + std::to_string(value)); }
  void Relay(LONG, LONG, LONG) override { Hear("relay"); }

  bool takesLayout = false;
  bool takesNotify = false;
  bool setsCursor = false, goesOn = false;  // the cursor's answer and whether to go on
  bool passes = true;
  LONG state = 0;

 private:
  void Hear(const std::string& what) { heard_.push_back(name_ + " " + what); }
  std::string name_;
  std::vector<std::string>& heard_;
};

// A recording opened in the host: ramps or a synthetic pressure signal in records.
struct OpenedRecording {
  explicit OpenedRecording(ZefStandIn::Rec::RecordingData data);
  ZefStandIn::CallLog log;
  ZefStandIn::HostFileChain chain;
  // What the settings preview gives a pane: the document's data object.
  IUnknown* Source() const { return static_cast<ZEF::IHostDataObject*>(&chain.Site()); }
};

// Records of lengths at rate (Hz) on one channel "Pressure" (mmHg): a left-ventricular
// pressure of the project's generator, continuous across the records.
ZefStandIn::Rec::RecordingData SyntheticPressureRecords(const std::vector<int>& lengths, double rate);
// One channel whose sample i of record r is value(r, i).
template <class Value>
ZefStandIn::Rec::RecordingData RecordsOf(const std::vector<int>& lengths, double rate, Value value) {
  ZefStandIn::Rec::RecordingData data;
  data.channels = {{"Pressure", "mmHg"}};
  double start = 0;
  for (size_t r = 0; r < lengths.size(); ++r) {
    std::vector<float> samples(static_cast<size_t>(lengths[r]));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(value(int(r), int(i)));
    data.records.push_back({1.0 / rate, start, {samples}});
    start += lengths[r] / rate;
  }
  return data;
}

}  // namespace PaneTest
