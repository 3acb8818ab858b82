/*
 * Implements a draggable measurement scale as a COM object that either owns a child window or is
 * drawn by its host into a given DC. The scale model holds the visible interval and turns values
 * into pixels; geometry, unit and limit calls feed it, and Measured turns it into a Layout of
 * labelled ticks for drawing, thickness and tick reports alike. In the window, mouse messages
 * become drags that change the interval and tell the registered observers. A request to fit the
 * data goes to the observers first and is carried out when AutoScale or CompleteAutoScale is
 * called back. A strip must be set with SetRect before there are ticks, and reports follow the
 * resolution of the last drawing.
 */
#include "platform/zef/dragscale/DragScaleControl.h"

#include <windowsx.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>

#include "foundation/ComEntry.h"
#include "foundation/NumericText.h"
#include "foundation/TrueTypeFace.h"
#include "platform/zef/HostString.h"

namespace ZefStandIn {

namespace {

constexpr int kScreenDpi = 96;
constexpr int kMaxLabelPrecision = 15;  // significant digits
// A magnitude of exactly 1e-4 is still written in plain form, one of exactly 1e6 already in
// exponent form.
constexpr double kExponentFormBelow = 1e-4;
constexpr double kExponentFormFrom = 1e6;
constexpr COLORREF kInk = RGB(0, 0, 0);
constexpr COLORREF kBackground = RGB(255, 255, 255);
constexpr LONG kVerticalText = 900;  // tenths of a degree: reads upwards

// A null string, a failed call and a null BSTR all give the empty text. The length comes from the
// BSTR itself, so embedded null characters are kept.
std::wstring TextOf(MVN::IMVNString* text) {
  BSTR b = nullptr;
  if (!text || FAILED(text->GetBSTR(&b)) || !b) return std::wstring();
  std::wstring result(b, SysStringLen(b));
  SysFreeString(b);
  return result;
}

int DpiOf(HDC dc) {
  const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
  return dpi > 0 ? dpi : kScreenDpi;
}

SIZE TextSize(HDC dc, const std::wstring& text) {
  SIZE size = {0, 0};
  if (!text.empty()) GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size;
}

// Asks for the module that contains this very function, which in a DLL is not the host's
// executable. The reference count stays unchanged, so there is nothing to free.
HINSTANCE CodeInstance() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&CodeInstance), &module);
  return module;
}

}  // namespace

// The scale's font: the default GUI font's face, TrueType (its title turns upright, and it
// prints), at kFontPoints for a device's resolution, selected into a DC for the object's life.
class DragScaleControl::Font {
 public:
  // A negative height asks GDI for the character height without internal leading: 9 points at 96
  // dpi would give -12. Escapement and orientation get the same angle, since the default graphics
  // mode cannot turn them separately.
  Font(HDC dc, int dpi, LONG escapement) : dc_(dc) {
    LOGFONTW face = {};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof face, &face);
    face.lfHeight = -MulDiv(kFontPoints, dpi, 72);
    face.lfWidth = 0;
    face.lfEscapement = face.lfOrientation = escapement;
    MVN::UseTrueTypeFace(face);
    font_ = CreateFontIndirectW(&face);
    previous_ = SelectObject(dc_, font_);
  }
  // The earlier font goes back first, because a font still selected into a DC must not be deleted.
  // Fonts nested on one DC have to end in reverse order, as scopes make them do.
  ~Font() {
    SelectObject(dc_, previous_);
    DeleteObject(font_);
  }
  // A copy would delete the same font handle twice.
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ previous_;
};

// What one device needs to draw or report the scale: the labelled ticks with their texts.
struct DragScaleControl::Layout {
  struct Tick {
    // The unrounded place, used for sorting and for drawing; position is the same place rounded,
    // and it is what GetTicks reports.
    double pixel;
    LONG position;
    std::wstring label;
    SIZE size;
  };
  double scale = 1.0;  // device pixels per 96-dpi pixel
  int textHeight = 0;
  int widestLabel = 0;
  // Empty when the strip has no length or the model finds no step; there are no ticks then.
  std::optional<TickStep> step;
  std::vector<Tick> ticks;  // increasing pixel order, inside the strip

  // Never below 1, so thin lines and small gaps survive at low resolutions. A length of 5 at 144
  // dpi is 7.5 and becomes 8.
  int Scaled(int length) const { return std::max(1, static_cast<int>(std::lround(length * scale))); }
};

DragScaleControl::DragScaleControl(LONG a, LONG b, ULONG style, ULONG childId)
    : a_(a), b_(b), style_(style), childId_(childId) {
  UpdateGeometry();
}

DragScaleControl::~DragScaleControl() {
  // A window that went away with its parent has already set window_ to null in WM_NCDESTROY, and
  // nothing is left to do here.
  if (window_ && IsWindow(window_)) {
    SetWindowLongPtrW(window_, 0, 0);  // the window's last messages find no object
    DestroyWindow(window_);
  }
}

const wchar_t* DragScaleControl::WindowClass() {
  // The lambda runs once, on the first call, so the class is registered before the first window
  // needs it; later calls only return the name.
  static const wchar_t* const name = [] {
    const wchar_t* className = L"ZefDragScale";
    HINSTANCE instance = CodeInstance();
    WNDCLASSEXW existing = {};
    existing.cbSize = sizeof existing;
    // A class left behind by an earlier load of this binary points at code that is gone.
    if (GetClassInfoExW(instance, className, &existing) && existing.lpfnWndProc != &WindowProc)
      UnregisterClassW(className, instance);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    // Without this style Windows sends no WM_LBUTTONDBLCLK, and a double click could not ask for a
    // fit.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &WindowProc;
    // Room for the one pointer that WindowProc keeps at offset 0.
    wc.cbWndExtra = sizeof(DragScaleControl*);
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = className;
    RegisterClassExW(&wc);
    return className;
  }();
  return name;
}

bool DragScaleControl::CreateWindowIn(HWND parent) {
  // From here on QueryInterface lets IID_IDragScaleWindow through. The window starts with no size;
  // SetRect gives it its place.
  windowed_ = true;
  HWND made = CreateWindowExW(WS_EX_NOPARENTNOTIFY, WindowClass(), L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                              0, 0, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(childId_)), CodeInstance(),
                              this);
  // window_ is set by WindowProc during WM_NCCREATE, so the comparison also proves that the new
  // window reached this object.
  return made != nullptr && made == window_;
}

LRESULT CALLBACK DragScaleControl::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<DragScaleControl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(self));
    if (self) self->window_ = window;
  }
  auto* self = reinterpret_cast<DragScaleControl*>(GetWindowLongPtrW(window, 0));
  // Messages that come before WM_NCCREATE or after the slot was cleared find no object and get the
  // default handling.
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  // A C++ exception must not travel through the system's message dispatch, so a message that
  // throws falls back to the default handling.
  try {
    return self->OnMessage(message, wParam, lParam);
  } catch (...) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
}

HRESULT STDMETHODCALLTYPE DragScaleControl::QueryInterface(REFIID iid, void** out) {
  // A scale without a window denies the window interface, so a caller can tell the two kinds apart
  // by asking for it.
  if (!windowed_ && IsEqualIID(iid, IID_IDragScaleWindow)) {
    if (out) *out = nullptr;
    return out ? E_NOINTERFACE : E_POINTER;
  }
  return DragScaleControlBase::QueryInterface(iid, out);
}

long DragScaleControl::StripLength() const {
  // Before the first SetRect the length is 0, which Measured treats as a scale without ticks.
  return rectSet_ ? (Horizontal() ? rect_.right - rect_.left : rect_.bottom - rect_.top) : 0;
}

// A negative a_ reaches the model as a positive number, -12 as 12; zero or a positive a_ gives 0.
void DragScaleControl::UpdateGeometry() { model_.SetGeometry(StripLength(), Horizontal(), a_ < 0 ? -a_ : 0); }

// --- the scale model --------------------------------------------------------------------

template <class Call>
void DragScaleControl::ForEachObserver(Call call) {
  AddRef();  // an observer may let the control go during its call
  // Observers may add or remove themselves during a call. Walking a copy keeps the loop valid, and
  // the lookup before each call skips those removed meanwhile; those added meanwhile wait for the
  // next round.
  const std::vector<ZEF::IDragScaleObserver*> registered = observers_;
  for (ZEF::IDragScaleObserver* observer : registered)
    if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end()) call(observer);
  Release();
}

void DragScaleControl::NotifyScaling(ULONG kind) {
  // Taken once, so each observer of this round gets the same transform even if an earlier one
  // changes the scale in its callback. It is a local, valid only during the call.
  const ZEF::DragScaleTransform transform{model_.Scale(), model_.Offset()};
  ForEachObserver([&](ZEF::IDragScaleObserver* o) { o->ScalingChanged(childId_, kind, &transform); });
}

bool DragScaleControl::StoreInterval(const ZEF::DragScaleInterval* proposed, ULONG kind, bool* changed) {
  const std::optional<ScaleInterval> next = model_.Normalise({proposed->max, proposed->min});
  // A refused interval changes nothing: no repaint, no notification, and `changed` is left as the
  // caller set it.
  if (!next) return false;
  // Compared before the store and after normalising, so a proposal that normalises to the current
  // interval counts as unchanged. Observers are notified all the same.
  if (changed) *changed = next->max != model_.interval.max || next->min != model_.interval.min;
  // Stored before the notification, so an observer that reads the interval back gets the new one.
  model_.interval = *next;
  Repaint();
  NotifyScaling(kind);
  return true;
}

// The first observer with a usable range decides; the ones after it are not asked.
bool DragScaleControl::Fit() {
  for (ZEF::IDragScaleObserver* observer : std::vector<ZEF::IDragScaleObserver*>(observers_)) {
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) continue;
    // An observer that returns S_OK without filling in the range leaves NaN here and is passed
    // over.
    ZEF::DragScaleInterval range{std::nan(""), std::nan("")};
    VARIANT_BOOL sameScaling = 0;
    if (observer->GetDataRange(childId_, &range, &sameScaling) != S_OK) continue;
    // Equal ends are accepted, so a constant signal can be fitted; a maximum of 5 with a minimum
    // of 10 is not.
    if (!std::isfinite(range.max) || !std::isfinite(range.min) || range.max < range.min) continue;
    const std::optional<ScaleInterval> widened = model_.Normalise({range.max, range.min});
    const ScaleInterval fitted = model_.Clamped(*widened);
    const ZEF::DragScaleInterval store{fitted.max, fitted.min};
    return StoreInterval(&store, 0, nullptr);
  }
  return false;
}

HRESULT STDMETHODCALLTYPE DragScaleControl::SetUnits(const ZEF::DragScaleTransform* conversion,
                                                     MVN::IMVNString* text) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (conversion) {
      // Checked before anything is stored, so a bad conversion leaves the unit text untouched too.
      // A scale of 0 would show every value as the same number; a negative one is allowed.
      if (!std::isfinite(conversion->scale) || conversion->scale == 0.0 || !std::isfinite(conversion->offset))
        return E_INVALIDARG;
      model_.conversionScale = conversion->scale;
      model_.conversionOffset = conversion->offset;
    }
    // A null text keeps the present units, while an empty string removes them.
    if (text) units_ = TextOf(text);
    Repaint();
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE DragScaleControl::GetUnits(ZEF::DragScaleTransform* conversion, MVN::IMVNString** text) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (conversion) *conversion = {model_.conversionScale, model_.conversionOffset};
    if (text) {
      auto* made = new HostString(units_);
      // The reference that the caller takes over and has to release.
      made->AddRef();
      *text = made;
    }
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE DragScaleControl::SetVisibleInterval(const ZEF::DragScaleInterval* interval) {
  return SetVisibleIntervalChecked(interval, nullptr);
}

HRESULT STDMETHODCALLTYPE DragScaleControl::SetVisibleIntervalChecked(const ZEF::DragScaleInterval* interval,
                                                                      VARIANT_BOOL* changed) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!interval) return E_POINTER;
    bool didChange = false;
    const bool stored = StoreInterval(interval, 0, &didChange);
    if (changed) *changed = didChange ? VARIANT_TRUE : VARIANT_FALSE;
    // S_FALSE means that the interval was refused and the old one still stands; `changed` is then
    // VARIANT_FALSE.
    return stored ? S_OK : S_FALSE;
  });
}

HRESULT STDMETHODCALLTYPE DragScaleControl::GetVisibleInterval(ZEF::DragScaleInterval* interval) {
  if (!interval) return E_POINTER;
  *interval = {model_.interval.max, model_.interval.min};
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DragScaleControl::SetRect(const RECT* strip) {
  if (!strip) return E_POINTER;
  rect_ = *strip;
  rectSet_ = true;
  // The model needs the new length before the window moves, because the move can cause painting.
  UpdateGeometry();
  if (window_) {
    MoveWindow(window_, rect_.left, rect_.top, rect_.right - rect_.left, rect_.bottom - rect_.top, TRUE);
    // Tick places depend on the whole length, so all of the strip is redrawn, not only the part a
    // larger size uncovers.
    Repaint();
  }
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DragScaleControl::GetTransform(ULONG* word, ZEF::DragScaleTransform* transform) {
  if (!transform) return E_POINTER;
  if (word) *word = 0;
  *transform = {model_.Scale(), model_.Offset()};
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DragScaleControl::SetTitle(ULONG, MVN::IMVNString* title) {
  return MVN::GuardedCall([&]() -> HRESULT {
    title_ = TextOf(title);
    Repaint();
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE DragScaleControl::SetOption(VARIANT_BOOL on) {
  minorTicks_ = on != VARIANT_FALSE;
  Repaint();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DragScaleControl::AddObserver(ZEF::IDragScaleObserver* observer) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!observer) return E_POINTER;
    // The pointer is kept without a reference, so an observer has to remove itself before it goes
    // away. One registered twice is called twice, and RemoveObserver takes out one entry at a
    // time.
    observers_.push_back(observer);
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE DragScaleControl::RemoveObserver(ZEF::IDragScaleObserver* observer) {
  auto found = std::find(observers_.begin(), observers_.end(), observer);
  if (found == observers_.end()) return S_FALSE;
  observers_.erase(found);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DragScaleControl::SetRange(const ZEF::DragScaleInterval* range) {
  if (!range) return E_POINTER;
  range_ = *range;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DragScaleControl::SetLimits(double max, double min) {
  // NaN compares false with everything, so neither the swap nor later clamping could deal with it.
  if (std::isnan(max) || std::isnan(min)) return E_INVALIDARG;
  // The order of the arguments does not matter: (0, 300) gives a maximum of 300 and a minimum of
  // 0. The visible interval is not moved by new limits.
  if (max < min) std::swap(max, min);
  model_.limitMax = std::min(max, DBL_MAX);
  model_.limitMin = std::max(min, -DBL_MAX);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DragScaleControl::SetLimitsWithFlag(ULONG flag, double max, double min) {
  limitsFlag_ = flag;
  return SetLimits(max, min);
}

HRESULT STDMETHODCALLTYPE DragScaleControl::GetLimits(double* max, double* min) {
  if (!max || !min) return E_POINTER;
  *max = model_.limitMax;
  *min = model_.limitMin;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DragScaleControl::SetFullRange(const ZEF::DragScaleInterval* range) {
  if (!range) return E_POINTER;
  return SetLimits(range->max, range->min);
}

HRESULT STDMETHODCALLTYPE DragScaleControl::SetMinSpan(double span, double second) {
  // NaN, infinity, zero and negative spans all mean no minimum span and are stored as 0.
  model_.minSpan = std::isfinite(span) && span > 0.0 ? span : 0.0;
  minSpanSecond_ = second;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DragScaleControl::GetStyle(ULONG* style) {
  if (!style) return E_POINTER;
  *style = style_ & ~kDrawnInside;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DragScaleControl::SetStyle(ULONG style) {
  style_ = style;
  UpdateGeometry();
  Repaint();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DragScaleControl::GetDragSnapshot(ULONG, ZEF::IDragScale** out) {
  if (!out) return E_POINTER;
  AddRef();
  *out = this;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DragScaleControl::GetWindow(HWND* window) {
  if (!window) return E_POINTER;
  *window = window_;
  // For a scale without a window the caller gets a null handle along with E_FAIL.
  return window_ ? S_OK : E_FAIL;
}

HRESULT STDMETHODCALLTYPE DragScaleControl::Enable(VARIANT_BOOL on) {
  // A disabled scale keeps its line and ticks but loses labels and title, and it starts no new
  // drag; one already under way goes on to its end.
  enabled_ = on != VARIANT_FALSE;
  Repaint();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DragScaleControl::ShowSecondButton(ULONG, VARIANT_BOOL shown) {
  secondButton_ = shown != VARIANT_FALSE;
  Repaint();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DragScaleControl::AutoScale() {
  return MVN::GuardedCall([&]() -> HRESULT {
    // This call settles any request still open, so a CompleteAutoScale after it does not fit a
    // second time.
    fitPending_ = false;
    return Fit() ? S_OK : S_FALSE;
  });
}

HRESULT STDMETHODCALLTYPE DragScaleControl::CompleteAutoScale() {
  return MVN::GuardedCall([&]() -> HRESULT {
    // Pending only after a double click or a press on the second button, and only until the first
    // fit. The flag is cleared before Fit, whose notifications may call back into this object.
    if (fitPending_) {
      fitPending_ = false;
      Fit();
    }
    return S_OK;
  });
}

// --- ticks, measuring and drawing -------------------------------------------------------------

std::wstring DragScaleControl::Label(double value, const TickStep& step) const {
  const double display = model_.ToDisplay(value);
  const double magnitude = std::fabs(display);
  // The logarithm below has no finite value for zero.
  if (magnitude == 0.0) return MVN::DoubleToWString(1, 0.0);
  // The power of ten of the leading digit: 2 for 250, -1 for 0.25.
  const int decade = static_cast<int>(std::floor(std::log10(magnitude)));
  const bool exponentForm = magnitude < kExponentFormBelow || magnitude >= kExponentFormFrom;
  // Enough significant digits to tell neighbouring ticks apart. Plain form counts the digits
  // before the point plus the step's decimals: 250 with one decimal needs 2 + 1 + 1 = 4. Exponent
  // form counts from the leading digit down to the step's: 2.5e6 with step exponent 5 needs 6 - 5
  // + 1 = 2.
  const int precision = exponentForm ? decade - step.exponent + 1 : std::max(decade, 0) + 1 + step.Decimals();
  return MVN::DoubleToWString(std::clamp(precision, 1, kMaxLabelPrecision), display);
}

std::wstring DragScaleControl::TitleBand() const {
  // Title "Pressure" with units "mmHg" gives "Pressure (mmHg)"; either one alone stands without
  // brackets. An empty result means that no band is drawn or measured.
  if (units_.empty()) return title_;
  return title_.empty() ? units_ : title_ + L" (" + units_ + L")";
}

DragScaleControl::Layout DragScaleControl::Measured(HDC measuring, int dpi) const {
  Layout layout;
  layout.scale = static_cast<double>(dpi) / kScreenDpi;
  // Stays selected until the function returns, because the lambdas below measure their labels with
  // it.
  Font font(measuring, dpi, 0);
  TEXTMETRICW metrics = {};
  GetTextMetricsW(measuring, &metrics);
  layout.textHeight = metrics.tmHeight;
  const double digitWidth = TextSize(measuring, L"0").cx;
  const double room = kHorizontalLabelRoom * layout.scale;

  auto labelsOf = [&](const TickStep& step) {
    std::vector<Layout::Tick> ticks;
    for (double value : model_.TickValues(step.Value())) {
      const double pixel = model_.PixelOf(value);
      const LONG position = static_cast<LONG>(std::lround(pixel));
      // Tested after rounding: on a strip of length 100 a tick at -0.4 counts as pixel 0 and
      // stays, while one at 99.5 rounds to 100 and is dropped.
      if (position < 0 || position >= model_.Length()) continue;
      std::wstring label = Label(value, step);
      const SIZE size = TextSize(measuring, label);
      ticks.push_back({pixel, position, std::move(label), size});
    }
    // Rising values may run towards falling pixels, so the order is set here. GetGrid relies on it
    // when it takes the last tick as the farthest.
    std::sort(ticks.begin(), ticks.end(), [](const Layout::Tick& a, const Layout::Tick& b) { return a.pixel < b.pixel; });
    return ticks;
  };
  auto minSpacing = [&](const TickStep& step) -> double {
    // Labels of a vertical scale are stacked, so only their height counts and the answer is the
    // same for each step: 30 pixels for text 15 high.
    if (!Horizontal()) return 2.0 * layout.textHeight;
    // Cheap bound first: no label is narrower than one digit.
    if (model_.PixelSpacing(step.Value()) < digitWidth + room) return DBL_MAX;
    // Side by side, labels need their width, which changes with the step's digits, so the labels
    // of the step on trial are really laid out and measured.
    LONG widest = 0;
    for (const Layout::Tick& tick : labelsOf(step)) widest = std::max(widest, tick.size.cx);
    return widest + room;
  };
  // The text height is already known at this point, so Measure can give a thickness before any
  // strip is set.
  if (model_.Length() <= 0) return layout;
  layout.step = model_.ChooseStep(minSpacing);
  if (!layout.step) return layout;
  layout.ticks = labelsOf(*layout.step);
  for (const Layout::Tick& tick : layout.ticks)
    layout.widestLabel = std::max(layout.widestLabel, static_cast<int>(tick.size.cx));
  return layout;
}

DragScaleControl::Layout DragScaleControl::MeasuredForReports() const {
  // Reports follow the device of the last drawing, measured at its resolution.
  HDC measuring = CreateCompatibleDC(nullptr);
  // The memory DC only supplies text metrics; the resolution is the one DrawAt recorded, so after
  // printing the reports describe the printed ticks. Measured has put back the DC's own font by
  // the time the DC is deleted.
  const Layout layout = Measured(measuring, reportDpi_);
  DeleteDC(measuring);
  return layout;
}

HRESULT STDMETHODCALLTYPE DragScaleControl::GetTickCount(LONG* count) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!count) return E_POINTER;
    *count = static_cast<LONG>(MeasuredForReports().ticks.size());
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE DragScaleControl::GetTicks(LONG count, ZEF::DragScaleTick* ticks, LONG* filled) {
  return MVN::GuardedCall([&]() -> HRESULT {
    // A null array is fine when count is 0.
    if (!filled || (count > 0 && !ticks)) return E_POINTER;
    const Layout layout = MeasuredForReports();
    LONG written = 0;
    for (const Layout::Tick& tick : layout.ticks) {
      // Each report measures afresh, so there may be more ticks now than an earlier GetTickCount
      // said; the caller's count is the limit, and `filled` tells how many were written.
      if (written >= count) break;
      ticks[written++] = {tick.position, 0};
    }
    *filled = written;
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE DragScaleControl::GetGrid(ULONG* word, double* distance, double* step) {
  return MVN::GuardedCall([&]() -> HRESULT {
    // Three ticks at 10, 60 and 110 report a count of 3, a distance of 110 and a step of -50. With
    // fewer than two ticks the step is 0.
    if (!word || !distance || !step) return E_POINTER;
    const Layout layout = MeasuredForReports();
    *word = static_cast<ULONG>(layout.ticks.size());
    *distance = layout.ticks.empty() ? 0.0 : layout.ticks.back().position;
    *step = layout.ticks.size() >= 2 ? -model_.PixelSpacing(layout.step->Value()) : 0.0;
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE DragScaleControl::GetRect(RECT* strip) {
  if (!strip) return E_POINTER;
  *strip = rectSet_ ? rect_ : RECT{0, 0, 0, 0};
  return rectSet_ ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE DragScaleControl::Measure(LONG spacing, HDC dc, ULONG, LONG* thickness) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!thickness) return E_POINTER;
    HDC screen = nullptr;
    // Only a DC obtained here is released below; the caller's stays the caller's.
    if (!dc) dc = screen = GetDC(nullptr);
    const Layout layout = Measured(dc, DpiOf(dc));
    if (screen) ReleaseDC(nullptr, screen);
    // On a vertical scale the text height is the least width, which also covers a strip that has
    // no ticks yet.
    const int labels = Horizontal() ? layout.textHeight : std::max(layout.widestLabel, layout.textHeight);
    // The title takes one text height in both directions, since it is turned upright on a vertical
    // scale. With spacing 3, text height 14 and scaled ticks of 6, a horizontal scale with a title
    // needs 6 + 3 + 14 + (3 + 14) = 40.
    const int title = TitleBand().empty() ? 0 : spacing + layout.textHeight;
    *thickness = layout.Scaled(kMajorTickLength) + spacing + labels + title;
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE DragScaleControl::Draw(HDC dc, HDC attributeOrNull, VARIANT_BOOL screen) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!dc) return E_INVALIDARG;
    if (!rectSet_) return S_FALSE;
    // The attribute DC counts only when the target is not the screen; it then supplies resolution
    // and text sizes, while the output still goes to dc.
    HDC measuring = screen == VARIANT_FALSE && attributeOrNull ? attributeOrNull : dc;
    DrawAt(dc, measuring, rect_);
    return S_OK;
  });
}

void DragScaleControl::DrawAt(HDC dc, HDC measuring, const RECT& rect) {
  reportDpi_ = DpiOf(measuring);
  const Layout layout = Measured(measuring, reportDpi_);
  // The matching RestoreDC takes back clipping, text colour, background mode and alignment in one
  // go, so the caller's DC keeps its own settings.
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kInk);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  HPEN pen = CreatePen(PS_SOLID, layout.Scaled(1), kInk);
  HGDIOBJ previousPen = SelectObject(dc, pen);

  const bool horizontal = Horizontal(), dataBefore = (style_ & kDataBefore) != 0;
  // (along, across) from the strip's start and from its data side to device coordinates.
  auto point = [&](double along, int across) -> POINT {
    // Rounded before the strip's origin is added, so ticks keep their spacing wherever the strip
    // lies. Right and bottom edges are exclusive: with the data side at a bottom of 40, across 0
    // is row 39 and across 6 is row 33.
    const LONG a = static_cast<LONG>(std::lround(along));
    if (horizontal) return {rect.left + a, dataBefore ? rect.top + across : rect.bottom - 1 - across};
    return {dataBefore ? rect.left + across : rect.right - 1 - across, rect.top + a};
  };
  auto line = [&](double along0, int across0, double along1, int across1) {
    const POINT p0 = point(along0, across0), p1 = point(along1, across1);
    MoveToEx(dc, p0.x, p0.y, nullptr);
    LineTo(dc, p1.x, p1.y);
  };
  const long length = StripLength();
  // LineTo leaves out its end point, so with a one-pixel pen the line to `length` paints the last
  // pixel, length - 1.
  line(0, 0, length, 0);
  // Drawn before the major ticks, whose longer lines cover the minor ones wherever both share a
  // pixel.
  if (minorTicks_ && layout.step) {
    for (double value : model_.TickValues(layout.step->MinorValue())) {
      const double pixel = model_.PixelOf(value);
      if (pixel >= 0 && pixel < length) line(pixel, 0, pixel, layout.Scaled(kMinorTickLength));
    }
  }
  const int major = layout.Scaled(kMajorTickLength), gap = layout.Scaled(kLabelGap);
  for (const Layout::Tick& tick : layout.ticks) line(tick.pixel, 0, tick.pixel, major);

  if (enabled_) {
    // Built from the measuring device's resolution, like the font the label sizes were taken with,
    // so texts fit the places computed from them.
    Font font(dc, DpiOf(measuring), 0);
    for (const Layout::Tick& tick : layout.ticks) {
      const LONG w = tick.size.cx, h = tick.size.cy;
      // Centres the label on its tick: 30 wide at pixel 100, it starts at 85.
      LONG along = static_cast<LONG>(std::lround(tick.pixel)) - (horizontal ? w : h) / 2;
      // Labels near an end are pushed back into the strip: 30 wide at pixel 195 of 200 would start
      // at 180 and is moved to 170. One longer than the strip starts at 0.
      if (style_ & kLabelsInside) along = std::clamp(along, 0L, std::max(0L, length - (horizontal ? w : h)));
      // The label's edge corner: its edge towards the data side sits at major + gap.
      const POINT edge = point(along, major + gap);
      POINT origin;
      // TextOutW takes the upper left corner, but with the data below, the edge is the label's
      // last row. An edge at 30 and a height of 14 give 17, so the text covers rows 17 to 30.
      if (horizontal) origin = {edge.x, dataBefore ? edge.y : edge.y - h + 1};
      else origin = {dataBefore ? edge.x : edge.x - w + 1, edge.y};
      TextOutW(dc, origin.x, origin.y, tick.label.c_str(), static_cast<int>(tick.label.size()));
    }
    const std::wstring band = TitleBand();
    if (!band.empty()) {
      const int across = major + gap + (horizontal ? layout.textHeight : layout.widestLabel) + gap;
      if (horizontal) {
        const SIZE size = TextSize(dc, band);
        const POINT edge = point((length - size.cx) / 2.0, across);
        TextOutW(dc, edge.x, dataBefore ? edge.y : edge.y - size.cy + 1, band.c_str(), static_cast<int>(band.size()));
      } else {
        const LONG width = TextSize(dc, band).cx;  // measured unrotated
        // Lives inside the scope of the horizontal font and ends first, which puts that font back.
        // The upward text starts at its far end: 60 long on a strip of 200, it begins at 130 and
        // reaches 70.
        Font vertical(dc, DpiOf(measuring), kVerticalText);
        // Rotated text runs upwards from its origin, with its top towards the left.
        const POINT edge = point((length + width) / 2.0, across);
        const LONG left = dataBefore ? edge.x : edge.x - layout.textHeight + 1;
        TextOutW(dc, left, edge.y, band.c_str(), static_cast<int>(band.size()));
      }
    }
  }
  if (secondButton_ && window_) {
    RECT button = SecondButtonRect();
    DrawEdge(dc, &button, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  }
  // The pen has to leave the DC before it is deleted, and RestoreDC comes only after that.
  SelectObject(dc, previousPen);
  DeleteObject(pen);
  RestoreDC(dc, saved);
}

// --- the window ---------------------------------------------------------------------------

void DragScaleControl::Repaint() const {
  // Only marks the window, so several changes in a row can end in one paint. A scale without a
  // window is redrawn by its host calling Draw.
  if (window_) InvalidateRect(window_, nullptr, TRUE);
}

double DragScaleControl::AlongOf(LPARAM point) const {
  // The macros keep the sign: during a captured drag the pointer can be left of or above the
  // window, and -5 must not turn into 65531.
  return Horizontal() ? GET_X_LPARAM(point) : GET_Y_LPARAM(point);
}

// Shared by drawing and hit testing, so the two agree. The button sits at the strip's right or
// lower end, centred across it: size 12 in a client area of 200 by 40 gives (188, 14) to (200,
// 26).
RECT DragScaleControl::SecondButtonRect() const {
  RECT client = {};
  GetClientRect(window_, &client);
  const int size = kSecondButtonSize;
  if (Horizontal()) return {client.right - size, (client.bottom - size) / 2, client.right, (client.bottom + size) / 2};
  return {(client.right - size) / 2, client.bottom - size, (client.right + size) / 2, client.bottom};
}

bool DragScaleControl::InSecondButton(LPARAM point) const {
  const RECT button = SecondButtonRect();
  const POINT p = {GET_X_LPARAM(point), GET_Y_LPARAM(point)};
  return secondButton_ && PtInRect(&button, p);
}

void DragScaleControl::BeginDragAt(LPARAM point) {
  // DragTo works each move out from this pixel and the interval saved with it, not from the move
  // before, so rounding does not add up over a long drag.
  dragStartPixel_ = AlongOf(point);
  dragStart_ = model_.interval;
  dragKind_ = model_.KindAt(dragStartPixel_);
  SetCapture(window_);
  const ULONG kind = static_cast<ULONG>(dragKind_);
  ForEachObserver([&](ZEF::IDragScaleObserver* o) { o->BeginDrag(childId_, kind); });
}

void DragScaleControl::DragTo(LPARAM point) {
  const ScaleInterval next = model_.Dragged(dragKind_, dragStart_, dragStartPixel_, AlongOf(point));
  // Mouse messages that leave the interval as it is cause neither a repaint nor a notification.
  if (next.max == model_.interval.max && next.min == model_.interval.min) return;
  model_.interval = next;
  Repaint();
  NotifyScaling(static_cast<ULONG>(dragKind_));
}

void DragScaleControl::EndDragNow() {
  // Kept because the member is cleared before the observers hear which kind of drag has ended.
  const ULONG kind = static_cast<ULONG>(dragKind_);
  dragKind_ = DragKind::None;  // the capture change that follows finds no drag
  ForEachObserver([&](ZEF::IDragScaleObserver* o) { o->EndDrag(childId_, kind); });
  // If another window took the capture, it is no longer this window's to release.
  if (window_ && GetCapture() == window_) ReleaseCapture();
}

LRESULT DragScaleControl::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // The WM_NCDESTROY branch clears window_ and still needs the handle for the default handling.
  HWND window = window_;
  const bool dragging = dragKind_ != DragKind::None;
  switch (message) {
    case WM_ERASEBKGND: {
      RECT client = {};
      GetClientRect(window, &client);
      HBRUSH white = CreateSolidBrush(kBackground);
      FillRect(reinterpret_cast<HDC>(wParam), &client, white);
      DeleteObject(white);
      // Tells Windows that the background is done, so it does not erase again.
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      RECT client = {};
      GetClientRect(window, &client);
      // The client rectangle, not rect_: the paint DC starts at the window's own corner, while
      // rect_ is in the parent's coordinates.
      DrawAt(dc, dc, client);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_LBUTTONDOWN:
      if (!enabled_ || dragging) return 0;
      if (InSecondButton(lParam)) {
        // Set before the observers are called, so one that calls CompleteAutoScale from inside its
        // AutoScale callback finds the request.
        fitPending_ = true;
        ForEachObserver([&](ZEF::IDragScaleObserver* o) { o->AutoScale(childId_); });
        return 0;
      }
      BeginDragAt(lParam);
      return 0;
    case WM_MOUSEMOVE:
      if (dragging) DragTo(lParam);
      return 0;
    case WM_LBUTTONUP:
      if (dragging) EndDragNow();
      return 0;
    case WM_LBUTTONDBLCLK:
      // The first press of a double click has begun a drag and its release has ended it, so
      // normally no drag is open here. A double click anywhere on the strip asks for a fit.
      if (enabled_ && !dragging) {
        fitPending_ = true;
        ForEachObserver([&](ZEF::IDragScaleObserver* o) { o->AutoScale(childId_); });
      }
      return 0;
    case WM_CAPTURECHANGED:
      // lParam names the window that gets the capture; a drag ends only when that is a different
      // one.
      if (dragging && reinterpret_cast<HWND>(lParam) != window) EndDragNow();
      return 0;
    case WM_CANCELMODE:
      // Windows sends this when, for example, a message box opens, and no button release may
      // follow.
      if (dragging) EndDragNow();
      return 0;
    case WM_SETCURSOR:
      if (reinterpret_cast<HWND>(wParam) == window && LOWORD(lParam) == HTCLIENT) {
        POINT p = {};
        GetCursorPos(&p);
        ScreenToClient(window, &p);
        // Asks the model the same question as BeginDragAt, so the cursor shows the kind of drag a
        // press here would start.
        const DragKind kind = model_.KindAt(Horizontal() ? p.x : p.y);
        const LPCWSTR cursor = kind == DragKind::Scroll ? IDC_SIZEALL : Horizontal() ? IDC_SIZEWE : IDC_SIZENS;
        SetCursor(LoadCursorW(nullptr, cursor));
        return TRUE;
      }
      break;
    case WM_NCDESTROY:
      // Observers that saw BeginDrag still get their EndDrag when the window goes away in the
      // middle of a drag.
      if (dragging) EndDragNow();
      SetWindowLongPtrW(window, 0, 0);
      // The object can outlive its window while callers hold references; with a null handle
      // Repaint does nothing and the destructor has no window to destroy.
      window_ = nullptr;
      return DefWindowProcW(window, message, wParam, lParam);
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// --- the factory ------------------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE DragScaleFactory::CreateScaleWindow(HWND parent, LONG a, LONG b, ULONG creationWord,
                                                              ULONG childId, ZEF::IDragScale** out) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!out) return E_POINTER;
    *out = nullptr;
    // A child window shares its parent's message handling, so the parent must belong to the
    // calling thread, where the new window's messages will arrive.
    if (!parent || !IsWindow(parent) || GetWindowThreadProcessId(parent, nullptr) != GetCurrentThreadId())
      return E_INVALIDARG;
    auto* control = new DragScaleControl(a, b, creationWord, childId);
    control->AddRef();
    if (!control->CreateWindowIn(parent)) {
      // Drops the only reference; the destructor also removes a window that was made but not
      // accepted.
      control->Release();
      return E_FAIL;
    }
    *out = control;
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE DragScaleFactory::CreateScale(ZEF::IDragScale** out, LONG a, LONG b, ULONG style) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Without a window the child id is 0, and observers get that number in their calls.
    auto* control = new DragScaleControl(a, b, style, 0);
    control->AddRef();
    *out = control;
    return S_OK;
  });
}

}  // namespace ZefStandIn
