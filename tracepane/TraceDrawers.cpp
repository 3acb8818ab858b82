/*
 * Draws one channel as separate two-point line pieces, fetched in batches from a point enumerator,
 * with a variant that fetches without painting. When the record has no point source, a kept
 * enumerator carries on where the last strip ended; otherwise Draw starts from the block and makes
 * an enumerator if none is held. recordLength_ plus the enumerator's position is the place reached
 * so far, on which Draw and OnDataAppended both rely. The enumerator is built from the record,
 * transform and style, so a change to one of these must go with a DiscardCache.
 */
#include "tracepane/TraceDrawers.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "hostbinding/framework/ComPtr.h"
#include "hostbinding/util/ColorPalettes.h"
#include "hostbinding/util/WindowUtils.h"

namespace KymoDraw {

namespace {

constexpr ULONG kTraceKind = kKindTrace | kKindNeedsDamage;
constexpr ULONG kExtentCode = 0x80000100;
constexpr ULONG kExtentFlags = 0x10000;
constexpr ULONG kTraceColourFlags = 0x80000000;
constexpr ULONG kPointRangeKinds = 0xC0000000;
constexpr DWORD kFlatPen = PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT;
constexpr ULONG kPlainStyle = 1;
constexpr double kGreyedFraction = 50.0 / 180.0;

// Every polyline of a batch has two points: one table for every trace drawer.
const DWORD* PolylineCounts() {
  static const std::array<DWORD, kPointsPerBatch / 2> counts = [] {
    std::array<DWORD, kPointsPerBatch / 2> twos;
    twos.fill(2);
    return twos;
  }();
  return counts.data();
}

template <class I>
void Drop(I*& held) {
  if (held) held->Release();
  held = nullptr;
}

}  // namespace

COLORREF PaletteColour(LONG channel) {
  if (!colorPalettes.initialised) InitColorPalettes(false);
  // A channel of -1 would turn into 4294967295 as a ULONG, so negative channels take the colour of
  // channel 0.
  return colorPalettes.ChannelColor(static_cast<ULONG>(std::max<LONG>(channel, 0)));
}

PolyLineTraceDrawer::PolyLineTraceDrawer(std::optional<OWL::TColor> colour, LONG axis, ULONG style, LONG order,
                                         LONG channel, ULONG selector, ULONG identity1, ULONG identity2)
    : DrawerBase(order, 0x1000, channel, selector, identity1, identity2),
      style_(style),
      colour_(colour ? static_cast<COLORREF>(*colour) : PaletteColour(channel)),
      axis_(axis) {
  PolylineCounts();
}

PolyLineTraceDrawer::~PolyLineTraceDrawer() {
  Drop(enumerator_);
  Drop(pointSource_);
}

// Whether the record offers a point source decides which way Draw goes, so it is asked for once
// here. The enumerator still reads the old record and must go; the length stays 0 until Refresh
// reads it.
HRESULT STDMETHODCALLTYPE PolyLineTraceDrawer::SetRecord(LONG index, IUnknown* record) {
  DrawerBase::SetRecord(index, record);
  Drop(pointSource_);
  if (record) pointSource_ = MVN::COMPtr<ZEF::ITracePointSource>::Query(record).Detach();
  DiscardCache(0);
  recordLength_ = 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE PolyLineTraceDrawer::GetKind(LONG, ULONG* kind, LONG* leftMargin, LONG* rightMargin) {
  return AnswerKind(kind, leftMargin, rightMargin, kTraceKind, 1, 0);
}

HRESULT PolyLineTraceDrawer::ReadText(ULONG selector, ULONG axis, LONG block, MVN::String* text, SHORT* status) {
  if (!text) return E_POINTER;
  // A foreign axis, a missing channel or missing data gives an empty text and S_FALSE, and leaves
  // status untouched.
  if (channelIndex < 0 || static_cast<LONG>(axis) != axis_ || !Data()) {
    *text = MVN::String(L"");
    return S_FALSE;
  }
  if (status) *status = 0;
  BSTR read = nullptr;
  const HRESULT result = Data()->GetText(selector, block, channelIndex, &read, status);
  *text = MVN::String(read ? read : L"");
  ::SysFreeString(read);
  return result;
}

HRESULT STDMETHODCALLTYPE PolyLineTraceDrawer::GetText(ULONG axis, LONG block, MVN::String* text, SHORT* status) {
  return ReadText(Selector(), axis, block, text, status);
}

HRESULT STDMETHODCALLTYPE PolyLineTraceDrawer::GetUnits(ULONG axis, LONG block, MVN::String* text, SHORT* status,
                                                        ZEF::DragScaleTransform* conversion,
                                                        ZEF::DragScaleInterval* range) {
  const ULONG selector = UnitsSelector(selectorBase, channelSelector);
  const HRESULT result = ReadText(selector, axis, block, text, status);
  // S_OK from ReadText also proves that Data() exists, so the call below needs no check. A channel
  // object without the interface leaves conversion and range as they were.
  if (result != S_OK || (!conversion && !range)) return result;
  MVN::COMPtr<IUnknown> object;
  Data()->GetChannelObject(selector, block, channelIndex, object.Out());
  if (auto channel = MVN::COMPtr<ZEF::ITraceChannelObject>::Query(object.get())) {
    if (conversion) channel->GetConversion(conversion);
    if (range) channel->GetRange(range);
  }
  return result;
}

HRESULT STDMETHODCALLTYPE PolyLineTraceDrawer::OnScaleChanged(ULONG axis, const ZEF::DragScaleTransform* transform,
                                                              IUnknown*) {
  if (static_cast<LONG>(axis) != axis_) return S_FALSE;
  // A null transform keeps the one in use. The enumerator is dropped either way, since it was
  // created with the former transform.
  if (transform) transform_ = *transform;
  DiscardCache(0);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE PolyLineTraceDrawer::Refresh(ULONG) {
  if (!DataChanged()) return S_OK;
  // The enumerator's position is counted on top of this length, so the two are renewed together;
  // keeping the old enumerator would count columns twice.
  if (auto host = MVN::COMPtr<ZEF::IHostTraceRecord>::Query(Record())) host->GetLength(&recordLength_);
  DiscardCache(0);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE PolyLineTraceDrawer::OnBlockEnded(LONG block, LONG reserved) {
  DrawerBase::OnBlockEnded(block, reserved);
  DiscardCache(0);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE PolyLineTraceDrawer::DiscardCache(LONG) {
  Drop(enumerator_);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE PolyLineTraceDrawer::OnDataAppended(LONGLONG, LONGLONG, LONGLONG* first) {
  if (!first) return E_POINTER;
  LONGLONG position = 0;
  // With a length of 1000 and the enumerator 40 further, the answer is 1040; without an enumerator
  // it is 1000.
  if (enumerator_) enumerator_->GetPosition(&position);
  *first = recordLength_ + position;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE PolyLineTraceDrawer::GetExtent(ULONG flags, ULONG axis, LONGLONG first, LONGLONG last,
                                                         ZEF::DragScaleInterval* extent) {
  if (static_cast<LONG>(axis) != axis_ || channelIndex < 0 || !Data()) return S_FALSE;
  return Data()->GetExtent(Selector() | flags, channelIndex, kExtentCode, kExtentFlags, first, last, extent);
}

HRESULT STDMETHODCALLTYPE PolyLineTraceDrawer::GetAxis(LONG* axis) {
  if (!axis) return E_POINTER;
  *axis = axis_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE PolyLineTraceDrawer::ApplySettings(IUnknown* settings, LONG, LONG channel) {
  if ((channel != -1 && channel != channelIndex) || (channelSelector & 0xFF) == kTraceSettingsSkipped) return S_OK;
  if (auto style = MVN::COMPtr<ZEF::ITraceStyleSettings>::Query(settings)) {
    style->GetStyle(channelIndex, &style_);
    style->GetTraceColour(kTraceColourFlags, channelIndex, channelSelector, &colour_);
    style->GetLineWidth(channelIndex, &lineWidth_);
  }
  DiscardCache(0);
  return S_OK;
}

// Draw calls these steps only where it starts from the block, not where it continues from the last
// strip, and AdjustStart only with a point source.
void PolyLineTraceDrawer::BeforeTrace(OWL::TDC&, const ZEF::RecordOffset&) {}
void PolyLineTraceDrawer::AfterTrace(OWL::TDC&) {}
void PolyLineTraceDrawer::AdjustStart(const ZEF::RecordOffset&, LONGLONG*) {}

COLORREF PolyLineTraceDrawer::TraceColour(COLORREF* out, ULONG, COLORREF colour) {
  if (out) *out = colour;
  return colour;
}

HRESULT PolyLineTraceDrawer::Draw(OWL::TDC& dc, LONGLONG first, LONGLONG end, const ZEF::RecordOffset& locator, int x0,
                                  const RECT& clip, ULONG flags, TimeTickRecord*,
                                  const ZEF::BlockTimeDescription* context) {
  if (flags & kPaintOtherBlock) DiscardCache(0);
  ZEF::RecordOffset start = locator;
  ClipScope scope(dc, true);
  bool fresh = true;
  if (enumerator_ && !pointSource_) {
    // Continuing the block being recorded where the last strip ended.
    LONGLONG position = 0;
    enumerator_->GetPosition(&position);
    // d is how far the strip starts past the place reached. With that place at 1040, a strip from
    // 1040 goes straight on and one from 1045 skips 5. One from 1039 overlaps by a column that has
    // already been read, so it gives that column up and starts at 1040.
    const LONGLONG d = first - (recordLength_ + position);
    fresh = false;
    if (d == -1) {
      ++x0;
      ++first;
    } else if (d != 0) {
      LONG skipped = 0;
      enumerator_->Skip(static_cast<LONG>(d), &skipped);
      // After an incomplete skip the enumerator no longer matches the strip, so the block is
      // started afresh. This also covers a strip further back that the enumerator cannot return
      // to.
      if (skipped != d) {
        DiscardCache(0);
        fresh = true;
      }
    }
    if (!fresh) DrawTrace(dc, end - first, x0, 0, start.record);
  }
  if (fresh) {
    if (start.offset < 0) {
      // The strip begins before the block: first 500, x0 100 and offset -20 become 520, 120 and 0.
      // The clip is narrowed too, so that a wide line cannot spill into the columns before the
      // block.
      first -= start.offset;
      x0 = static_cast<int>(x0 - start.offset);
      start.offset = 0;
      if (first >= end) return S_OK;
      scope.Intersect(RECT{x0, clip.top, clip.right, clip.bottom});
    }
    if (!enumerator_ && Data()) {
      ZEF::BlockDescription description = {0, 0, 1, start.record};
      if (auto host = MVN::COMPtr<ZEF::IHostTraceRecord>::Query(Record()))
        host->GetBlockDescription(start.record, &description);
      Data()->CreatePointEnumerator(Selector(), channelIndex, &description, &start, -1, 0x7FFFFFFF, &transform_, style_,
                                    &enumerator_);
    }
    if (enumerator_) {
      LONGLONG width = end - first;
      int x = x0;
      LONGLONG points = 0;
      bool drawn = true;
      if (pointSource_) {
        // The enumerator moves to the strip's first position with data.
        double blockStart = 0, interval = 0, rangeFirst = 0, rangeEnd = 0;
        pointSource_->GetPointCount(start.record, &points);
        pointSource_->GetTiming(start.record, &blockStart, &interval);
        const double startTime = blockStart - (context ? context->origin : 0.0);
        LONGLONG delta = 0;
        AdjustStart(start, &delta);
        start.offset += delta;
        drawn = std::isfinite(startTime) &&
                pointSource_->GetRange(kPointRangeKinds, start.record, first, end, &rangeFirst, &rangeEnd) == S_OK;
        // Columns are whole, so the start of the data is rounded up: first 500 and a range from
        // 503.2 give a gap of 4, by which enumerator, x and width all move. Data that begins
        // earlier needs no skip.
        const LONGLONG gap = drawn ? static_cast<LONGLONG>(std::ceil(rangeFirst)) - first : 0;
        if (drawn && gap > 0) {
          LONG skipped = 0;
          enumerator_->Skip(static_cast<LONG>(gap), &skipped);
          x = static_cast<int>(x + gap);
          width -= gap;
        }
        drawn = drawn && width > 0;
      }
      if (drawn) {
        BeforeTrace(dc, start);
        DrawTrace(dc, width, x, points, start.record);
        AfterTrace(dc);
      }
    }
  }
  // Only the block being recorded keeps its enumerator for the next strip.
  if (!(flags & kPaintRecordingBlock)) DiscardCache(0);
  return S_OK;
}

void PolyLineTraceDrawer::DrawTrace(OWL::TDC& dc, LONGLONG columns, int x, LONGLONG, LONG blockFlag) {
  if (!enumerator_) return;
  VARIANT_BOOL noLayers = VARIANT_FALSE;
  if (DataPane()) DataPane()->GetNoLayers(&noLayers);
  const bool flat = noLayers != VARIANT_FALSE;
  const double printScale = VerticalPrintScale(DataPane());
  // Without layers the pen is geometric and grows with the print scale, but stays at least 1 wide,
  // as a line width of 1 at scale 0.5 truncates to 0. With layers it is a cosmetic pen of one
  // pixel.
  const LONG width = flat ? static_cast<LONG>(lineWidth_ * printScale) : 1;
  COLORREF colour = colour_;
  if (pointSource_) {
    // With a point source the record's low byte picks the colour: 3 asks TraceColour, 2 takes
    // black, or a lightened black in the plain style, and passes it through the pane's contrast
    // colour. Other values keep the drawer's own.
    const ULONG kind = static_cast<ULONG>(blockFlag) & 0xFF;
    if (kind == 3) {
      colour = TraceColour(nullptr, 0, colour);
    } else if (kind == 2) {
      colour = style_ == kPlainStyle ? LightenColor(RGB(0, 0, 0), kGreyedFraction) : RGB(0, 0, 0);
      if (DataPane()) DataPane()->GetContrastColour(colour, &colour);
    }
  }
  const LOGBRUSH brush = {BS_SOLID, colour, 0};
  HPEN pen = flat ? ::ExtCreatePen(kFlatPen, std::max<LONG>(width, 1), &brush, 0, nullptr)
                  : ::ExtCreatePen(PS_COSMETIC | PS_SOLID, 1, &brush, 0, nullptr);
  HGDIOBJ previous = ::SelectObject(dc, pen);
  POINT points[kPointsPerBatch];
  LONGLONG remaining = columns;
  LONG written = 0;
  do {
    LONG consumed = 0;
    written = 0;
    enumerator_->Fill(kPointsPerBatch, points, static_cast<LONG>(std::min<LONGLONG>(remaining, 0x7FFFFFFF)), x,
                      &written, &consumed);
    // Points are drawn in pairs, so an odd last one is dropped (7 becomes 6), and a count beyond
    // the array is cut before the loop indexes with it.
    written = std::clamp<LONG>(written, 0, kPointsPerBatch) & ~1;
    if (written > 0) {
      // Under flat caps a vertical piece whose ends coincide has no length, so its second end is
      // moved by the scale less 1: y 10 at scale 4 becomes 13.
      if (flat && style_ != kPlainStyle)
        for (LONG i = 0; i + 1 < written; i += 2)
          if (points[i].x == points[i + 1].x)
            points[i + 1].y = static_cast<LONG>(std::trunc(points[i + 1].y + (printScale - 1)));
      ::PolyPolyline(dc, points, PolylineCounts(), static_cast<DWORD>(written / 2));
    }
    if (consumed <= 0) break;  // no progress, no more batches
    // The loop goes on only after a full batch, since a shorter one means that the enumerator had
    // no more points for these columns.
    x += consumed;
    remaining -= consumed;
  } while (written == kPointsPerBatch && remaining > 0);
  ::SelectObject(dc, previous);
  ::DeleteObject(pen);
}

HRESULT STDMETHODCALLTYPE NullTraceDrawer::GetKind(LONG, ULONG* kind, LONG* leftMargin, LONG* rightMargin) {
  return AnswerKind(kind, leftMargin, rightMargin, kTraceKind, 0, 0);
}

HRESULT STDMETHODCALLTYPE NullTraceDrawer::OnDataAppended(LONGLONG newEnd, LONGLONG change, LONGLONG* first) {
  const HRESULT result = PolyLineTraceDrawer::OnDataAppended(newEnd, change, first);
  // The base answers E_POINTER for a null first, hence the test before the start is moved back by
  // kLag.
  if (first) *first -= kLag;
  return result;
}

// Reads the points and throws them away: reading moves the enumerator on, and Draw measures the
// next strip against its position.
void NullTraceDrawer::DrawTrace(OWL::TDC&, LONGLONG columns, int x, LONGLONG, LONG) {
  if (!enumerator_) return;
  POINT points[kPointsPerBatch];
  for (LONGLONG remaining = columns; remaining > 0;) {
    // A read stops at the wrap width: with 800, x 790 and 30 columns, a read of 10 brings x to 0
    // and the other 20 follow. An x at or past the width still asks for one column, so that the
    // loop can move on.
    const LONG span = static_cast<LONG>(std::min<LONGLONG>(remaining, wrapWidth_ - static_cast<LONGLONG>(x)));
    LONG written = 0, consumed = 0;
    enumerator_->Fill(kPointsPerBatch, points, std::max<LONG>(span, 1), x, &written, &consumed);
    if (consumed <= 0) break;  // no progress (and neither points nor columns)
    remaining -= consumed;
    const LONGLONG next = static_cast<LONGLONG>(x) + consumed;
    x = static_cast<int>(next >= wrapWidth_ ? next - wrapWidth_ : next);
  }
}

}  // namespace KymoDraw
