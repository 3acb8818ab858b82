/*
 * Paints the time axis of a trace pane, ticks with centred time labels, and keeps the font and
 * label size they need. TimeScale measures its font when it is built and again around printing,
 * and selects it into the target before its base class paints. TimeLabelDrawer::Draw sets no font
 * or alignment itself, so it counts on that state. It takes the spacing from the data pane's tick
 * record, places the labels anew for the strip and then walks tick by tick to the strip's right
 * edge.
 */
#include "tracepane/TimeScale.h"

#include <cmath>
#include <cstring>

#include "foundation/LocaleInfo.h"
#include "foundation/XMVN.h"
#include "hostbinding/framework/ComPtr.h"
#include "hostbinding/util/GuiFont.h"
#include "tracepane/ShellDlgFont.h"

namespace KymoDraw {

static_assert(sizeof(TimeDescription) == sizeof(ZEF::BlockTimeDescription) &&
                  offsetof(TimeDescription, origin) == offsetof(ZEF::BlockTimeDescription, origin),
              "the plain time description mirrors the SDK's");

namespace {
constexpr wchar_t kWidestLabel[] = L"10:00:00.0000 a.m.";
constexpr wchar_t kMillisecondsCaption[] = L"(ms)";
constexpr int kMaxTicks = 1000000;  // a bound on one strip's tick loop
}  // namespace

TimeDescription PlainTimeDescription(const ZEF::BlockTimeDescription& d) {
  TimeDescription plain;
  plain.start = {d.start.whole, d.start.offset};
  plain.reference = {d.reference.whole, d.reference.offset};
  plain.origin = d.origin;
  return plain;
}

// The drawer takes this snapshot once, when it is built, and a clone copies it, so a later change
// of the regional settings does not reach the labels of an existing drawer.
TimeLocale UserTimeLocale() {
  const MVN::LocaleInfo& info = MVN::LocaleInfo::Instance();
  TimeLocale locale;
  locale.timeSeparator = info.timeSeparator;
  locale.decimalSeparator = info.decimalSeparator;
  locale.amText = info.amText;
  locale.pmText = info.pmText;
  locale.clock24Hour = info.clock24Hour;
  locale.numbers = info.UserLocale();
  return locale;
}

// ---- The label drawer.

TimeLabelDrawer::TimeLabelDrawer(TimeScale* scale)
    : DrawerBase(1, 0, -1, ZEF::kPaneChannelSelector, kIdentityOfChannel1, kIdentityOfChannel2),
      locale(UserTimeLocale()),
      scale_(scale) {
  record_.formatFlags = kModeElapsed;
  record_.firstLabelX = -1.0;
  record_.labelTime.formatFlags = kModeElapsed;
  record_.labelTime.decimals = 6;
  record_.ticksBeforeFirstLabel = -1;
}

// A clone gets no scale, because the pointer is not owned and the scale could be gone first. Its
// GetKind then answers margins of 0.
TimeLabelDrawer::TimeLabelDrawer(const TimeLabelDrawer& other)
    : DrawerBase(other), locale(other.locale), record_(other.record_), scale_(nullptr) {}

HRESULT STDMETHODCALLTYPE TimeLabelDrawer::GetKind(LONG, ULONG* kind, LONG* leftMargin, LONG* rightMargin) {
  // Labels are centred on their ticks, so one at the edge reaches out by half its width: a label
  // width of 91 asks for 45 pixels on either side.
  const LONG half = scale_ ? scale_->LabelWidth() / 2 : 0;
  return AnswerKind(kind, leftMargin, rightMargin, 0, half, half);
}

HRESULT STDMETHODCALLTYPE TimeLabelDrawer::GetText(ULONG, LONG, MVN::String*, SHORT*) { return S_FALSE; }
HRESULT STDMETHODCALLTYPE TimeLabelDrawer::OnScaleChanged(ULONG, const ZEF::DragScaleTransform*, IUnknown*) {
  return S_FALSE;
}
HRESULT STDMETHODCALLTYPE TimeLabelDrawer::Refresh(ULONG) { return S_OK; }
HRESULT STDMETHODCALLTYPE TimeLabelDrawer::GetExtent(ULONG, ULONG, LONGLONG, LONGLONG, ZEF::DragScaleInterval*) {
  return S_FALSE;
}

HRESULT STDMETHODCALLTYPE TimeLabelDrawer::Clone(ULONG, IKymoRecordDrawer** out) {
  if (!out) return S_OK;
  auto* copy = new TimeLabelDrawer(*this);
  copy->AddRef();
  *out = copy;
  return S_OK;
}

HRESULT TimeLabelDrawer::Draw(OWL::TDC& dc, LONGLONG P, LONGLONG Q, const ZEF::RecordOffset& S, int x0,
                              const RECT& clip, ULONG, TimeTickRecord* ticks, const ZEF::BlockTimeDescription*) {
  const RECT& pane = PaneRect();
  const int paneHeight = pane.bottom - pane.top;
  const LONGLONG xr64 = (Q - P) + x0;
  const int xr = static_cast<int>(std::min<LONGLONG>(xr64, clip.right + 1));
  // 1. The strip's background; a later block's from its own first column, so that it leaves
  // the labels of the blocks before it.
  const LONGLONG blockX = S.offset < 0 ? x0 - S.offset : x0;
  const LONG whiteLeft = S.record ? static_cast<LONG>(std::max<LONGLONG>(clip.left, blockX)) : clip.left;
  const LONG whiteRight = std::min<LONG>(xr, clip.right);
  if (whiteLeft < whiteRight) {
    const RECT white = {whiteLeft, 0, whiteRight, paneHeight};
    ::FillRect(dc, &white, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  }
  // From here on, missing information ends the paint with S_OK and just the white background.
  // These returns come before the pen and colours are changed, so there is nothing to restore.
  if (!ticks) return S_OK;
  // 2. The data pane's spacing; the placement below is this drawer's own.
  record_.firstLabelTime = ticks->firstLabelTime;
  // The loop below counts down in this drawer's copy, so the data pane's record keeps its values.
  record_.firstTickX = ticks->firstTickX;
  record_.minorCountdown = ticks->minorCountdown;
  record_.majorCountdown = ticks->majorCountdown;
  record_.labelInterval = ticks->labelInterval;
  record_.minorSpacing = ticks->minorSpacing;
  record_.subdivisions = ticks->subdivisions;
  record_.stepsPerLabel = ticks->stepsPerLabel;
  record_.formatFlags = ticks->formatFlags;
  // 3. The host record's time description, t0 and seconds per column.
  auto host = MVN::COMPtr<ZEF::IHostTraceRecord>::Query(Record());
  if (!host) return S_OK;
  ZEF::BlockTimeDescription description = {};
  double t0 = 0, X = 0;
  if (host->GetTimeDescription(kTimeDescriptionFlags, P, &S, &description, &t0, &X) != S_OK) return S_OK;
  TEXTMETRICW metrics = {};
  const int average = dc.GetTextMetrics(metrics) ? metrics.tmAveCharWidth : 0;
  if (!PrepareTimeLabels(record_, PlainTimeDescription(description), t0, X, locale, average)) return S_OK;
  // 4. Labels stop short of the following block.
  bool limited = false;
  double limit = 0;
  LONGLONG extent = 0;
  if (host->GetBlockExtent(S.record + 1, &extent) == S_OK) {
    limited = true;
    // Counts in pixels from this block's start: with P 500 and offset 100 the block began at 400,
    // so an extent of 900 gives a limit of 500.
    limit = static_cast<double>(S.offset - P + extent);
  }
  // 5. Tick lengths and the label row.
  const double f = VerticalPrintScale(DataPane());
  const int longTick = static_cast<int>(6 * f);
  const int shortTick = longTick / 2;
  const int labelTop = static_cast<int>(8 * f - 1);
  HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ previousPen = ::SelectObject(dc, pen);
  const COLORREF previousText = ::SetTextColor(dc, RGB(0, 0, 0));
  const COLORREF previousBack = ::SetBkColor(dc, RGB(255, 255, 255));
  // 6. The tick loop.
  const double minor = record_.minorSpacing;
  const int k = record_.ticksBeforeFirstLabel;
  // i = 0 is the first label's tick: with k 3, a spacing of 10 and firstLabelX 42 the ticks fall
  // at 12, 22, 32 and 42. Multiplying instead of adding up keeps rounding errors from growing
  // along the strip.
  for (int i = -k, count = 0; count < kMaxTicks; ++i, ++count) {
    const double xf = i * minor + record_.firstLabelX;
    const double xRounded = std::floor(xf + 0.5) - static_cast<double>(S.offset) + x0;
    // Written as a negation so that a NaN position ends the loop too.
    if (!(xRounded < xr)) break;
    const int x = static_cast<int>(xRounded);
    record_.firstTickX += minor;
    --record_.minorCountdown;
    bool major = false;
    std::wstring label;
    bool hasLabel = false;
    // With 5 subdivisions and 2 steps per label, each fifth tick is a long one and each second
    // long tick carries a label.
    if (record_.minorCountdown <= 0) {
      record_.minorCountdown = record_.subdivisions;
      --record_.majorCountdown;
      major = true;
      if (record_.majorCountdown <= 0) {
        label = FormatTime(record_.labelTime, locale);
        hasLabel = true;
        AddSeconds(record_.labelTime, record_.labelInterval);
        record_.majorCountdown = record_.stepsPerLabel;
      }
    }
    // Ticks before the block's start are dropped only after the counters and the label time have
    // advanced; leaving earlier would shift the long ticks and labels that follow.
    if (xf < -0.5) continue;
    if (hasLabel) {
      SIZE size = {};
      ::GetTextExtentPoint32W(dc, label.c_str(), static_cast<int>(label.size()), &size);
      // The full text width must fit before the limit: with a limit of 500 and a text 60 wide, a
      // label at 439 is drawn and one at 440 is not.
      if (!limited || limit - xf > size.cx)
        ::TextOutW(dc, x, labelTop, label.c_str(), static_cast<int>(label.size()));
    }
    if (clip.left <= x && x < clip.right) {
      ::MoveToEx(dc, x, 0, nullptr);
      ::LineTo(dc, x, major ? longTick : shortTick);
    }
  }
  // 7. The previous pen back.
  ::SetBkColor(dc, previousBack);
  ::SetTextColor(dc, previousText);
  ::SelectObject(dc, previousPen);
  ::DeleteObject(pen);
  return S_OK;
}

// ---- The time scale.

TimeScale::TimeScale(ChildPaneOwner* owner) : ChildPaneBase(owner, -1) {
  leftUnitsFound = 1;  // HasUnits answers true
  ComputeFontAndSize();
  EnsureLabelDrawer();  // never without its drawer, from the start
}

TimeScale::~TimeScale() = default;

// While the owner reports printing and supplies a print context, font and size come from that
// context, otherwise from the screen. The text is measured on the same kind of device it is drawn
// on, since widths differ between them.
void TimeScale::ComputeFontAndSize() {
  HDC printContext = nullptr;
  if (IDrawPrintable* printable = owner_->Printable()) {
    if (printable->IsPrinting(nullptr) == S_OK && owner_->DrawerDataPane())
      owner_->DrawerDataPane()->GetPrintContext(&printContext);
  }
  if (printContext) {
    std::unique_ptr<ScaledGuiFont> scaled(MakeScaledGuiFont(printContext, 10, false));
    LOGFONTW description = {};
    ::GetObjectW(scaled->Handle(), sizeof description, &description);
    font_ = std::make_unique<OWL::TFont>(description);
  } else {
    font_.reset(CreateLabelFont());
  }
  OWL::TScreenDC screen;
  HDC measure = printContext ? printContext : screen.GetHDC();
  HGDIOBJ previous = ::SelectObject(measure, font_->GetHandle());
  SIZE size = {};
  ::GetTextExtentPoint32W(measure, kWidestLabel, static_cast<int>(wcslen(kWidestLabel)), &size);
  ::SelectObject(measure, previous);
  const double f = VerticalPrintScale(owner_->DrawerDataPane());
  // At print scale 1 and a text height of 16 this gives 26: labels start at 7 and end at 23, which
  // leaves a little room below.
  labelHeight_ = static_cast<int>(10 * f + size.cy);
  labelWidth_ = size.cx;
  marginsStale = 1;
}

// The context passed in is not used. The owner must already report printing here, and no longer do
// so at EndPrint, for the right font to be chosen.
HRESULT TimeScale::BeginPrint(HDC) {
  ComputeFontAndSize();
  return S_OK;
}

HRESULT TimeScale::EndPrint() {
  ComputeFontAndSize();
  return S_OK;
}

HRESULT TimeScale::SetRect(LONG tag, POINT anchor_, const RECT& r, int leftWidth, int rightWidth, int gap) {
  ChildPaneBase::SetRect(tag, anchor_, r, leftWidth, rightWidth, gap);
  for (ULONG i = 0; i < drawers_.Count(); ++i) drawers_.At(i)->SetPaneRect(paneTag, &rect);
  return S_OK;
}

HRESULT TimeScale::RemoveDrawers(ULONG kindMask, ULONG id1, ULONG id2) {
  ChildPaneBase::RemoveDrawers(kindMask, id1, id2);
  EnsureLabelDrawer();
  return S_OK;
}

// Does nothing while a drawer exists, so it can follow any removal. The local pointer holds the
// new drawer until the pane has taken it.
void TimeScale::EnsureLabelDrawer() {
  if (drawers_.Count()) return;
  MVN::COMPtr<IKymoRecordDrawer> drawer(new TimeLabelDrawer(this));
  AddDrawer(0, drawer.get(), 255);
  drawer->SetRecord(0, owner_->HostRecord());
}

HRESULT TimeScale::SetRecordOfDrawers(LONG tag, IUnknown* record) {
  if (tag >= 0) {
    // The record argument plays no part on this path: the new drawer is bound to the owner's host
    // record.
    ChildPaneBase::RemoveDrawers(0, kIdentityOfChannel1, kIdentityOfChannel2);
    EnsureLabelDrawer();
    return S_OK;
  }
  for (ULONG i = 0; i < drawers_.Count(); ++i) drawers_.At(i)->SetRecord(tag, record);
  return S_OK;
}

HRESULT TimeScale::OnBlockStarted(LONG block, SHORT flag) {
  ChildPaneBase::OnBlockStarted(block, flag ? -1 : 0);
  InvalidatePane();
  return S_OK;
}

HRESULT TimeScale::Paint(OWL::TDC* dc, LONGLONG first, LONGLONG end, const ZEF::RecordOffset& locator, int x0,
                         const RECT& update, ULONG flags, TimeTickRecord* ticks,
                         const ZEF::BlockTimeDescription* context, const MVN::Bitset& layers) {
  // Font and alignment must sit on the context that is painted into: the first layer's picture
  // when it is asked for and exists, else dc, which may be null.
  OWL::TDC* target = (flags & kPaintIntoPicture) && layers_[0].picture ? layers_[0].picture.get() : dc;
  HGDIOBJ previousFont = nullptr;
  UINT previousAlign = 0;
  if (target) {
    previousFont = ::SelectObject(*target, font_->GetHandle());
    previousAlign = ::SetTextAlign(*target, TA_CENTER);
  }
  const HRESULT result = ChildPaneBase::Paint(dc, first, end, locator, x0, update, flags, ticks, context, layers);
  // Composite gets no tick record and decides by these flags; a paint without ticks keeps the
  // former ones.
  if (ticks) lastFormatFlags_ = ticks->formatFlags;
  if (target) {
    ::SetTextAlign(*target, previousAlign);
    ::SelectObject(*target, previousFont);
  }
  return result;
}

void TimeScale::Load(MVN::IBinInStream& in) {
  std::int32_t version = 0;
  in.ReadLong(&version);
  if (version > kTimeScaleVersion) throw XMVN(MVN::kVersionTooNew);
}

void TimeScale::Save(MVN::IBinOutStream& out) { out.WriteLong(kTimeScaleVersion); }

void TimeScale::Composite(const OWL::TDC& dc, int x, bool drawLine) {
  ChildPaneBase::Composite(dc, x, drawLine);
  // Elapsed time in milliseconds (0x20000002) gets the caption, time of day (0x20000003) does not.
  if (!(lastFormatFlags_ & kFormatMilliseconds) || (lastFormatFlags_ & kTimeModeMask) == kModeTimeOfDay) return;
  HGDIOBJ previousFont = ::SelectObject(dc, font_->GetHandle());
  SIZE size = {};
  const int length = static_cast<int>(wcslen(kMillisecondsCaption));
  ::GetTextExtentPoint32W(dc, kMillisecondsCaption, length, &size);
  // The opaque box covers any label beneath the caption and starts just under the long ticks of
  // print scale 1. With a right edge of 500 and a text 20 wide it spans 471 to 500, and the text
  // begins at 478.
  const RECT box = {rect.right - size.cx - 9, rect.top + 6, rect.right, rect.bottom};
  const COLORREF text = ::SetTextColor(dc, RGB(0, 0, 0));
  const COLORREF back = ::SetBkColor(dc, RGB(255, 255, 255));
  const UINT align = ::SetTextAlign(dc, TA_LEFT | TA_TOP);
  ::ExtTextOutW(dc, rect.right - size.cx - 2, rect.top + 7, ETO_OPAQUE, &box, kMillisecondsCaption, length, nullptr);
  ::SetTextAlign(dc, align);
  ::SetBkColor(dc, back);
  ::SetTextColor(dc, text);
  ::SelectObject(dc, previousFont);
}

}  // namespace KymoDraw
