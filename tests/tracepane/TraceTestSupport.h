#pragma once
// The trace-pane tests' owner of child panes (the data pane's services recorded) and a
// recording drawer.
#include <functional>
#include <string>
#include <vector>

#include "tracepane/ChildPane.h"

namespace TraceTest {

// Describes an idle screen of 96 pixels per inch without print scaling. The layer and area calls
// answer E_NOTIMPL, so a pane that uses them here meets a failure. The background and contrast
// answers both follow the background field.
class TestDataPane : public MVN::SimpleUnknownImp1<KymoDraw::IDrawerDataPane> {
 public:
  // S_FALSE passes a SUCCEEDED test, so a caller must look at the pointer, or compare with S_OK,
  // to see that there is no print context.
  HRESULT STDMETHODCALLTYPE GetPrintContext(HDC* dc) override {
    *dc = nullptr;
    return S_FALSE;
  }
  // An inch is 25.4 mm, so 96 pixels per inch come to about 3.78 pixels per millimetre.
  HRESULT STDMETHODCALLTYPE GetPixelsPerMillimetreX(double* p) override {
    *p = 96 / 25.4;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPixelsPerMillimetreY(double* p) override {
    *p = 96 / 25.4;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPrintScale(double* x, double* y) override {
    *x = *y = 1.0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetNoLayers(VARIANT_BOOL* on) override {
    *on = VARIANT_FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetLayerArea(LONG, LONG, const RECT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetLayerAlpha(LONG, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDrawArea(LONG, RECT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InvalidateArea(const RECT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsIdle(VARIANT_BOOL* idle) override {
    *idle = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE IsIdleForDrawing(VARIANT_BOOL* idle) override { return IsIdle(idle); }
  HRESULT STDMETHODCALLTYPE GetBackgroundColour(COLORREF* c) override {
    *c = background;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetContrastColour(COLORREF colour, COLORREF* out) override {
    *out = KymoDraw::ContrastColour(colour, background);
    return S_OK;
  }
  COLORREF background = RGB(255, 255, 255);
};

class TestOwner : public KymoDraw::ChildPaneOwner {
 public:
  // The pane is a member and must not be deleted by its reference count. This reference is not
  // given back, so balanced AddRef and Release calls by users cannot bring the count to zero.
  TestOwner() { dataPane.AddRef(); }
  void InvalidateRect(const RECT& r) override { invalidated.push_back(r); }
  void ScrollRect(const RECT& r, LONGLONG dx) override { scrolled.push_back({r, dx}); }
  bool IsSweeping() override { return sweeping; }
  int SweepPosition() override { return 0; }
  bool LayeredDrawing() override { return layered; }
  bool NoLayersOption() override { return noLayers; }
  bool IsSampling() override { return sampling; }
  LONGLONG EndPosition() override { return endPosition; }
  int RightDataEdge() override { return rightEdge; }
  void FlushDirtyState() override { ++flushes; }
  KymoDraw::IDrawerDataPane* DrawerDataPane() override { return &dataPane; }
  // The pane id goes into the first member, so panes with different ids get different channels;
  // the second member is the same for all.
  ZEF::TraceChannel ChannelOfPane(int paneId) override { return {static_cast<ULONG>(paneId), 0x40000000}; }
  // Both ends are written even when visibleAnswer is a failure, so a caller that ignores the
  // result still gets plausible numbers.
  HRESULT GetVisibleInterval(LONGLONG* first, LONGLONG* last) override {
    *first = visibleFirst;
    *last = visibleLast;
    return visibleAnswer;
  }
  LONG BlockAt(LONGLONG) override { return 0; }
  IUnknown* HostRecord() override { return record; }
  // The question is recorded whether or not a callback is claimed.
  bool AutoScaleCallback(ULONG side, const ZEF::TraceChannel& channel) override {
    autoScaleCalls.push_back({side, channel.index});
    return hasAutoScaleCallback;
  }
  ZEF::ISubject* Subject() override { return subject; }
  ULONG OptionFlags() override { return options; }
  void ScaleDragFinished(int paneId, ULONG side, ULONG word, ZEF::IDragScaleWindow* window) override {
    dragsFinished.push_back({paneId, side, word, window});
  }

  struct Scroll {
    RECT rect;
    LONGLONG dx;
  };
  struct DragFinished {
    int paneId;
    ULONG side, word;
    // A plain pointer without a reference: compare it, but call through it only while the test
    // keeps the window alive.
    ZEF::IDragScaleWindow* window;
  };
  TestDataPane dataPane;
  std::vector<RECT> invalidated;
  std::vector<Scroll> scrolled;
  std::vector<std::pair<ULONG, ULONG>> autoScaleCalls;
  std::vector<DragFinished> dragsFinished;
  bool sweeping = false, layered = false, noLayers = false, sampling = false, hasAutoScaleCallback = false;
  LONGLONG endPosition = 0;
  int rightEdge = 0;
  int flushes = 0;
  LONGLONG visibleFirst = 0, visibleLast = 100;
  HRESULT visibleAnswer = S_OK;
  IUnknown* record = nullptr;
  ZEF::ISubject* subject = nullptr;
  ULONG options = 0;
};

// A drawer that records its Draw calls and answers as scripted.
class RecordingDrawer : public KymoDraw::DrawerBase {
 public:
  explicit RecordingDrawer(LONG order, ULONG kind = 0, LONG left = 0, LONG right = 0, LONG channel = 0)
      : DrawerBase(order, 0x1000, channel, 0x40000000, KymoDraw::kIdentityOfChannel1, KymoDraw::kIdentityOfChannel2),
        kind_(kind), left_(left), right_(right) {}
  struct Identity {
    ULONG word1, word2;
  };
  // The pair of words has a type of its own so that RecordingDrawer(1, {3, 4}) cannot be taken for
  // an order and a kind. Kind, left and right are zero here, and the channel is 5.
  RecordingDrawer(LONG order, Identity identity)
      : DrawerBase(order, 0x1000, 5, 0x40000000, identity.word1, identity.word2), kind_(0), left_(0), right_(0) {}

  HRESULT STDMETHODCALLTYPE GetKind(LONG, ULONG* kind, LONG* l, LONG* r) override {
    *kind = kind_;
    *l = left_;
    *r = right_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetText(ULONG axis, LONG block, MVN::String* text, SHORT* status) override {
    // Recorded before the answer is chosen, so refused requests count too. A refusal leaves text
    // and status untouched.
    texts.push_back({axis, block});
    if (textAnswer != S_OK) return textAnswer;
    *text = MVN::String(unitsText.c_str());
    *status = statusAnswer;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetUnits(ULONG axis, LONG block, MVN::String* text, SHORT* status,
                                     ZEF::DragScaleTransform* conversion, ZEF::DragScaleInterval*) override {
    // One call here adds to unitsCalls and, through GetText, to texts as well. The conversion is
    // written even if textAnswer then makes the call fail.
    ++unitsCalls;
    if (conversion) *conversion = unitsConversion;
    return GetText(axis, block, text, status);
  }
  HRESULT STDMETHODCALLTYPE OnScaleChanged(ULONG axis, const ZEF::DragScaleTransform* t, IUnknown* scale) override {
    scaleChanges.push_back({axis, *t, scale});
    // Runs after the change is recorded and before the answer goes back, so a hook that looks at
    // scaleChanges already finds this call there.
    if (onScaleChanged) onScaleChanged();
    return scaleAnswer;
  }
  HRESULT STDMETHODCALLTYPE Refresh(ULONG) override { return S_OK; }
  HRESULT Draw(OWL::TDC& dc, LONGLONG first, LONGLONG end, const ZEF::RecordOffset& locator, int x, const RECT& clip,
               ULONG flags, KymoDraw::TimeTickRecord*, const ZEF::BlockTimeDescription*) override {
    draws.push_back({first, end, locator.offset, locator.record, x, clip, flags, dc.GetHDC()});
    if (fill != CLR_INVALID) {
      // One pixel per position: x 10, first 100 and end 130 fill columns 10 to 39 over the height
      // of clip.
      const RECT r = {x, clip.top, static_cast<LONG>(x + (end - first)), clip.bottom};
      HBRUSH brush = ::CreateSolidBrush(fill);
      ::FillRect(dc, &r, brush);
      ::DeleteObject(brush);
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetExtent(ULONG flags, ULONG axis, LONGLONG first, LONGLONG last,
                                      ZEF::DragScaleInterval* extent) override {
    extents.push_back({flags, axis, first, last});
    if (!extentAnswer) return S_FALSE;
    *extent = *extentAnswer;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnDataAppended(LONGLONG, LONGLONG, LONGLONG* first) override {
    if (!appendedAnswer) return S_FALSE;
    *first = *appendedAnswer;
    return S_OK;
  }

  struct DrawCall {
    LONGLONG first, end, offset;
    LONG record;
    int x;
    RECT clip;
    ULONG flags;
    // Kept for comparison; the context may be gone once Draw has returned.
    HDC dc;
  };
  struct ScaleChange {
    ULONG axis;
    ZEF::DragScaleTransform transform;
    IUnknown* scale;
  };
  struct ExtentCall {
    ULONG flags, axis;
    LONGLONG first, last;
  };
  std::vector<DrawCall> draws;
  std::vector<ScaleChange> scaleChanges;
  std::vector<ExtentCall> extents;
  std::vector<std::pair<ULONG, LONG>> texts;
  int unitsCalls = 0;
  HRESULT scaleAnswer = S_OK;
  HRESULT textAnswer = S_OK;
  std::wstring unitsText = L"mmHg";
  SHORT statusAnswer = 1;
  ZEF::DragScaleTransform unitsConversion = {1, 0};
  // Borrowed from the test, which must keep the interval alive while the drawer can be asked. Null
  // answers S_FALSE and leaves the output alone; appendedAnswer works the same way.
  const ZEF::DragScaleInterval* extentAnswer = nullptr;
  const LONGLONG* appendedAnswer = nullptr;
  COLORREF fill = CLR_INVALID;
  std::function<void()> onScaleChanged;  // runs inside OnScaleChanged

 private:
  ULONG kind_;
  LONG left_, right_;
};

}  // namespace TraceTest
