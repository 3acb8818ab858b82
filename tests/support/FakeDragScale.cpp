/*
 * Keeps a control's rectangle, interval, units and style in memory and derives the rest from them.
 * Getters prefer a value scripted by the test; otherwise RuleTransform and StripLength supply the
 * transform, ticks and grid. Calls on the main, axis and drawing interfaces go to the log before
 * any work is done, so refused calls show there too. SetVisibleInterval stores first and then
 * notifies the observers synchronously. Range, limits and minimum span are logged without effect.
 * The factory gives the caller the first reference to a new control and keeps a plain pointer in
 * last.
 */
#include "tests/support/FakeDragScale.h"

#include <cfloat>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>

namespace DragScaleTest {

namespace {

// Default stream formatting gives six significant digits: 50.0 is logged as "50" and DBL_MAX as
// "1.79769e+308". Expected log texts must use this form.
std::string Format(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

}  // namespace

// The reference count starts at one and belongs to the creator.
FakeDragScale::FakeDragScale(bool isHorizontal, ULONG id) : horizontal(isHorizontal), childId(id) {}

FakeDragScale::~FakeDragScale() = default;

// The casts matter because each interface is a separate base with its own pointer. IUnknown goes
// out through IDragScale, so repeated queries give the same identity. With drawing off,
// IDragScaleDrawing ends in E_NOINTERFACE.
HRESULT STDMETHODCALLTYPE FakeDragScale::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDragScale))
    *out = static_cast<ZEF::IDragScale*>(this);
  else if (IsEqualIID(iid, IID_IDragScaleAxis))
    *out = static_cast<ZEF::IDragScaleAxis*>(this);
  else if (IsEqualIID(iid, IID_IDragScaleDrawing) && drawing)
    *out = static_cast<ZEF::IDragScaleDrawing*>(this);
  else if (IsEqualIID(iid, IID_IOleWindow))
    *out = static_cast<IOleWindow*>(this);
  else
    return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

ULONG STDMETHODCALLTYPE FakeDragScale::Release() {
  // Copied to a local because the member is gone after the delete.
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

void FakeDragScale::Record(const std::string& call) { log_.push_back(call); }

// Returns the log and leaves it empty, so the next take shows just the calls made since.
std::vector<std::string> FakeDragScale::TakeLog() { return std::exchange(log_, {}); }

// Zero before SetRect; a reversed rectangle gives a negative length, which the callers guard
// against.
LONG FakeDragScale::StripLength() const {
  if (!rect) return 0;
  return horizontal ? rect->right - rect->left : rect->bottom - rect->top;
}

// A pixel is (value + offset) * scale. For 10 to 50 on 200 horizontal pixels this gives scale 5
// and offset -10; on 150 vertical pixels it gives scale -3.75 and offset -50, which puts the
// maximum at the top.
ZEF::DragScaleTransform FakeDragScale::RuleTransform() const {
  // At least one pixel, so that an empty strip does not make the scale zero.
  const double length = std::max<LONG>(StripLength(), 1);
  double span = interval.max - interval.min;
  // An equal, inverted, overflowing or NaN span becomes 1: the interval 5 to 5 on 200 pixels gets
  // scale 200.
  if (!std::isfinite(span) || span <= 0.0) span = 1.0;
  // SetVisibleInterval lets no non-finite bound in, but a test can write the public field
  // directly.
  const double min = std::isfinite(interval.min) ? interval.min : 0.0;
  const double max = std::isfinite(interval.max) ? interval.max : min + span;
  if (horizontal) return {length / span, -min};
  return {-length / span, -max};
}

HRESULT STDMETHODCALLTYPE FakeDragScale::SetUnits(const ZEF::DragScaleTransform* conversion, MVN::IMVNString* text) {
  Record("SetUnits(" + (conversion ? Format(conversion->scale) + "," + Format(conversion->offset) : "null") + "," +
         (text ? "text" : "null") + ")");
  // A null conversion keeps the earlier units; of the text, just its presence is logged.
  if (conversion) units = *conversion;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeDragScale::GetUnits(ZEF::DragScaleTransform* conversion, MVN::IMVNString** text) {
  Record("GetUnits");
  if (conversion) *conversion = units;
  if (text) *text = nullptr;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeDragScale::SetVisibleInterval(const ZEF::DragScaleInterval* value) {
  Record("SetVisibleInterval(" + Format(value->max) + "," + Format(value->min) + ")");
  // A non-finite interval is logged and answered with S_OK, but neither stored nor announced.
  // DBL_MAX is finite and passes.
  if (!std::isfinite(value->max) || !std::isfinite(value->min)) return S_OK;
  interval = *value;
  // Worked out after the interval is stored and by the same expression as in GetTransform, so an
  // observer that asks back gets equal values.
  ZEF::DragScaleTransform now = transform.value_or(RuleTransform());
  // Loops over a copy so that an observer may add or remove observers during the call; one removed
  // meanwhile is still called in this round.
  for (ZEF::IDragScaleObserver* observer : std::vector<ZEF::IDragScaleObserver*>(observers_))
    observer->ScalingChanged(childId, 0, &now);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeDragScale::GetVisibleInterval(ZEF::DragScaleInterval* value) {
  Record("GetVisibleInterval");
  *value = interval;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeDragScale::SetRect(const RECT* strip) {
  Record("SetRect(" + std::to_string(strip->left) + "," + std::to_string(strip->top) + "," +
         std::to_string(strip->right) + "," + std::to_string(strip->bottom) + ")");
  // Changes the rule's transform without notifying the observers.
  rect = *strip;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeDragScale::GetTransform(ULONG* word, ZEF::DragScaleTransform* value) {
  Record("GetTransform");
  if (word) *word = 0;
  *value = transform.value_or(RuleTransform());
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeDragScale::Measure(LONG spacing, HDC, ULONG, LONG* out) {
  Record("Measure(" + std::to_string(spacing) + ")");
  *out = thickness;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeDragScale::GetGrid(ULONG* word, double* distance, double* step) {
  Record("GetGrid");
  // The outputs are left untouched on this failure.
  if (!gridAnswers) return E_FAIL;
  if (word) *word = 0;
  if (grid) {
    *distance = grid->first;
    *step = grid->second;
  } else {
    // The distance is the last multiple of the spacing inside the strip: a length of 200 gives 199
    // / 25 * 25 = 175, and steps of -25 lead back to 0.
    const LONG length = StripLength();
    *distance = length > 0 ? (length - 1) / kTickSpacing * kTickSpacing : 0;
    *step = -static_cast<double>(kTickSpacing);
  }
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeDragScale::SetTitle(ULONG, MVN::IMVNString* title) {
  Record(std::string("SetTitle(") + (title ? "text" : "null") + ")");
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeDragScale::SetOption(VARIANT_BOOL on) {
  // VARIANT_TRUE is -1, so switching on is logged as "SetOption(-1)".
  Record("SetOption(" + std::to_string(on) + ")");
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeDragScale::Draw(HDC dc, HDC attribute, VARIANT_BOOL screen) {
  Record(std::string("Draw(") + (attribute ? "attribute" : "null") + "," + std::to_string(screen) + ")");
  // Without a rectangle or DC nothing is painted and the call still succeeds.
  if (rect && dc) {
    HBRUSH brush = ::CreateSolidBrush(RGB(0, 0, 0));
    ::FrameRect(dc, &*rect, brush);
    ::DeleteObject(brush);
  }
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeDragScale::AddObserver(ZEF::IDragScaleObserver* observer) {
  Record("AddObserver");
  // Held without AddRef, so an observer must be removed before it is destroyed. One added twice is
  // called twice.
  if (observer) observers_.push_back(observer);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeDragScale::RemoveObserver(ZEF::IDragScaleObserver* observer) {
  Record("RemoveObserver");
  // Drops every entry of this observer, duplicates included; an unknown observer changes nothing.
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeDragScale::SetRange(const ZEF::DragScaleInterval* range) {
  Record("SetRange(" + Format(range->max) + "," + Format(range->min) + ")");
  return S_OK;
}

// Not stored: GetLimits goes on answering the full double range, and intervals are not clamped.
HRESULT STDMETHODCALLTYPE FakeDragScale::SetLimits(double max, double min) {
  Record("SetLimits(" + Format(max) + "," + Format(min) + ")");
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeDragScale::SetLimitsWithFlag(ULONG flag, double max, double min) {
  Record("SetLimitsWithFlag(" + std::to_string(flag) + "," + Format(max) + "," + Format(min) + ")");
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeDragScale::GetLimits(double* max, double* min) {
  Record("GetLimits");
  if (!max || !min) return E_POINTER;
  *max = DBL_MAX;
  *min = -DBL_MAX;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeDragScale::SetMinSpan(double span, double second) {
  Record("SetMinSpan(" + Format(span) + "," + Format(second) + ")");
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeDragScale::GetStyle(ULONG* out) {
  Record("GetStyle");
  *out = style;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeDragScale::SetStyle(ULONG value) {
  Record("SetStyle(" + std::to_string(value) + ")");
  // Changes what GetStyle answers, not the control's direction, which is fixed at construction.
  style = value;
  return S_OK;
}

// The caller gets a reference of its own. Unless a snapshot is scripted, it is the live control,
// so later changes show through it.
HRESULT STDMETHODCALLTYPE FakeDragScale::GetDragSnapshot(ULONG, ZEF::IDragScale** out) {
  Record("GetDragSnapshot");
  *out = snapshot ? snapshot : Main();
  (*out)->AddRef();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeDragScale::GetTickCount(LONG* count) {
  Record("GetTickCount");
  if (ticks) {
    *count = static_cast<LONG>(ticks->size());
  } else {
    // Ticks stand at 0, 25, 50 and so on below the length: 200 pixels give 199 / 25 + 1 = 8 ticks,
    // the last at 175.
    const LONG length = StripLength();
    *count = length > 0 ? (length - 1) / kTickSpacing + 1 : 0;
  }
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeDragScale::GetTicks(LONG count, ZEF::DragScaleTick* out, LONG* filled) {
  Record("GetTicks(" + std::to_string(count) + ")");
  LONG available = 0;
  GetTickCount(&available);
  // Removes the entry that the nested GetTickCount just logged, so the log shows what the caller
  // asked for.
  log_.pop_back();
  // A negative count becomes 0, and a count beyond the available ticks is cut to them.
  const LONG n = std::max<LONG>(0, std::min(count, available));
  for (LONG i = 0; i < n; ++i) out[i] = {ticks ? (*ticks)[i] : i * kTickSpacing, 0};
  *filled = n;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeDragScale::GetRect(RECT* strip) {
  Record("GetRect");
  // A scripted rectangle wins even when rectAnswers is off.
  if (rectAnswer) {
    *strip = *rectAnswer;
    return S_OK;
  }
  if (!rectAnswers || !rect) return E_FAIL;
  *strip = *rect;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeDragScale::GetWindow(HWND* out) {
  *out = window;
  // Fails with a null handle unless CreateScaleWindow or a test has set a window.
  return window ? S_OK : E_FAIL;
}

HRESULT STDMETHODCALLTYPE FakeDragScaleFactory::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Counts refused interfaces too, but not calls with a null out.
  ++queries;
  if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDragScaleFactory)) return E_NOINTERFACE;
  *out = static_cast<ZEF::IDragScaleFactory*>(this);
  AddRef();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeDragScaleFactory::CreateScaleWindow(HWND parent, LONG a, LONG b, ULONG creationWord,
                                                                  ULONG childId, ZEF::IDragScale** out) {
  calls.push_back("CreateScaleWindow(" + std::to_string(a) + "," + std::to_string(b) + "," +
                  std::to_string(creationWord) + "," + std::to_string(childId) + ")");
  *out = nullptr;
  if (refuse) return E_FAIL;
  // Bit 0 of the creation word picks the horizontal direction. The pointer in last holds no
  // reference and dangles once the caller releases the control.
  last = new FakeDragScale((creationWord & 0x1) != 0, childId);
  // For a child window the menu argument carries the child id, the same id that observers receive.
  // The control's destructor leaves this window alone.
  last->window = ::CreateWindowExW(0, L"STATIC", L"axis", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent,
                                   reinterpret_cast<HMENU>(static_cast<UINT_PTR>(childId)), nullptr, nullptr);
  *out = last->Main();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeDragScaleFactory::CreateScale(ZEF::IDragScale** out, LONG a, LONG b, ULONG style) {
  calls.push_back("CreateScale(" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(style) + ")");
  *out = nullptr;
  if (refuse) return E_FAIL;
  // No window is made, so GetWindow fails, and observers get child id 0.
  last = new FakeDragScale((style & 0x1) != 0);
  *out = last->Main();
  return S_OK;
}

}  // namespace DragScaleTest
