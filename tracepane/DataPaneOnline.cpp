// The data pane as the host's online-data sink: the record map hears of every event first,
// then the time scale and every channel pane; while the host samples the view ends at the
// newest data, the strips scroll by what came, and the interactive objects hear of new data
// at most every 300 ms. Each entry point is guarded: nothing escapes into the host.
#include "tracepane/DataPane.h"

#include <climits>

#include "foundation/ComEntry.h"

namespace KymoDraw {

namespace {
constexpr ULONG kObjectNoticeMilliseconds = 300;
constexpr ULONG kSinkQueryAnswer = 100;
}  // namespace

ULONG DataPane::TickCount() { return ::GetTickCount(); }

HRESULT STDMETHODCALLTYPE DataPane::CheckBeforeStart(BSTR* message, VARIANT_BOOL* allow) {
  return MVN::GuardedCall([&] {
    // The string belongs to the caller on entry: it is freed and the pointer set to null, so no
    // message goes back. The answer in allow is yes whatever the pane's state.
    if (message) {
      ::SysFreeString(*message);
      *message = nullptr;
    }
    if (allow) *allow = VARIANT_TRUE;
  });
}

HRESULT STDMETHODCALLTYPE DataPane::SamplingStarted(ULONG word) {
  return MVN::GuardedCall([&] {
    // Set before the map and the children are told, because a child that asks IsSampling while
    // handling the event must already get true.
    sampling = VARIANT_TRUE;
    firstDataPending = 1;
    InvalidatePanes();
    if (map_) {
      map_->SamplingStarted(word);
      map_->GetTotalLength(&liveEnd);
    }
    ForEachChild([&](ChildPaneBase& child) { child.OnSamplingStarted(static_cast<LONG>(word)); });
    ForEachObject([&](IInteractiveObject& object) { object.SamplingStarted(word); });
    RefreshChannelPanes();
  });
}

HRESULT STDMETHODCALLTYPE DataPane::BlockStarted(LONG block, ULONG, double time, ULONG w1, ULONG w2, ULONG w3,
                                                 ULONG w4, ULONG w5, ULONG w6, ULONG w7, VARIANT_BOOL flag) {
  return MVN::GuardedCall([&] {
    blockActive = 1;
    // Any nonzero flag becomes VARIANT_TRUE, so the map and the children receive the same
    // normalised value.
    blockFlag = flag ? VARIANT_TRUE : VARIANT_FALSE;
    blockArgument = block;
    if (map_) map_->BeginScan(block, time, w1, w2, w3, w4, w5, w6, w7, blockFlag);
    ForEachChild([&](ChildPaneBase& child) { child.OnBlockStarted(block, blockFlag); });
  });
}

HRESULT STDMETHODCALLTYPE DataPane::DataAppended(ULONG word) {
  return MVN::GuardedCall([&] {
    // Starts at the present edge, so without a map the delta below is 0 and the view stays where
    // it is.
    LONGLONG newEnd = rightEdge;
    if (map_) map_->TakeNewData(0, word, &newEnd);
    firstDataPending = 0;
    // Outside sampling the map has still taken the data, but the edge, the strips and the scroll
    // bar are left alone. The return leaves only the lambda.
    if (!sampling) return;
    // Old edge less new: going from 1000 to 1012 gives -12, a shift to the left. It must be
    // computed before rightEdge is overwritten, and rightEdge is updated before the children hear,
    // since EndPosition answers from it.
    const LONGLONG delta = rightEdge - newEnd;
    rightEdge = newEnd;
    ForEachChild([&](ChildPaneBase& child) {
      LONGLONG furthest = LLONG_MIN;
      child.OnDataAppended(newEnd, delta, &furthest, appendOption);
    });
    const ULONG now = TickCount();
    // Unsigned subtraction survives the wrap of the tick count: from 0xFFFFFF00 to 0x40 it gives
    // 0x140, that is 320 ms, and the objects are told. Exactly 300 does not pass.
    if (now - lastObjectNotice > kObjectNoticeMilliseconds) {
      ForEachObject([](IInteractiveObject& object) { object.DataAppended(); });
      lastObjectNotice = now;
    }
    UpdateScrollBar();
  });
}

HRESULT STDMETHODCALLTYPE DataPane::BlockEnded(ULONG a, ULONG b) {
  return MVN::GuardedCall([&] {
    // The map gets only the first word; the children get both.
    if (map_) map_->EndScan(a);
    ForEachChild([&](ChildPaneBase& child) { child.OnBlockEnded(static_cast<LONG>(a), static_cast<LONG>(b)); });
    blockActive = 0;
  });
}

HRESULT STDMETHODCALLTYPE DataPane::SamplingStopped(ULONG flag) {
  return MVN::GuardedCall([&] {
    // Asked before liveX and sampling change below, so the answer describes the pane as it was
    // during sampling.
    const bool repaint = liveMarker && IsLiveScrolling();
    liveX = DataWidth();
    if (repaint) InvalidatePanes();
    sampling = VARIANT_FALSE;
    const VARIANT_BOOL stopped = flag ? VARIANT_TRUE : VARIANT_FALSE;
    if (map_) map_->SamplingStopped(stopped);
    ForEachChild([&](ChildPaneBase& child) { child.OnSamplingStopped(stopped); });
    ForEachObject([](IInteractiveObject& object) { object.SamplingStopped(); });
    UpdateScrollBar();
  });
}

HRESULT STDMETHODCALLTYPE DataPane::Slot9(ULONG a, ULONG b) {
  return MVN::GuardedCall([&] {
    if (map_) map_->RelaySinkEvent(a, b);
    ForEachChild([&](ChildPaneBase& child) { child.OnOnlineNotice(static_cast<LONG>(a), static_cast<LONG>(b)); });
  });
}

// The callback is neither kept nor referenced.
HRESULT STDMETHODCALLTYPE DataPane::SetCallback(IUnknown*) { return S_OK; }

HRESULT STDMETHODCALLTYPE DataPane::GetInterval(ULONG* value) {
  if (value) *value = kSinkQueryAnswer;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DataPane::Slot14(ULONG, ULONG, ULONG, ULONG* out) {
  if (out) *out = kSinkQueryAnswer;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DataPane::CommentsChanged(ULONG, ULONG, ULONG, ULONG, ULONG, ULONG) {
  return MVN::GuardedCall([] {});
}

}  // namespace KymoDraw
