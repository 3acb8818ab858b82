/*
 * Turns the samples of one channel of one block into pairs of points: a connector from the sample
 * before, where there is one, and a vertical segment over the column's finite values. Fill walks
 * on from column_, finds each column's samples through the scale, and stops when the columns asked
 * for, the block or the room for points runs out. Lengths are read from the view at each call, so
 * a growing block yields further columns. column_ and connectorGiven_ carry the place from one
 * fill to the next.
 */
#include "platform/zef/trace/PointEnumerator.h"

#include <algorithm>
#include <cmath>

#include "platform/zef/HostRecording.h"

namespace ZefStandIn {

namespace {
// Rows beyond these are outside every window (and within GDI's coordinates).
constexpr double kRowLimit = 1 << 20;
}  // namespace

// column_ is initialised through Columns(), which reads view_, scale_, block_, channel_,
// firstSample_ and firstColumn_, so the header must go on declaring column_ after them.
HostPointEnumerator::HostPointEnumerator(IUnknown* owner, const TraceView& view, const ColumnScale& scale, LONG block,
                                         int64_t firstSample, LONG channel, const ZEF::DragScaleTransform& transform,
                                         int64_t column)
    : owner_(HostPtr<IUnknown>::Query(owner)),
      view_(&view),
      scale_(scale),
      block_(block),
      firstSample_(firstSample),
      firstColumn_(scale.ColumnOf(firstSample)),
      channel_(channel),
      transform_(transform),
      column_(std::min(column, Columns())) {}

// The shorter of what the view shows and what is stored, and 0 without a recording, channel or
// shown block. Fill indexes the samples within this length.
int64_t HostPointEnumerator::ShownLength() const {
  const HostRecording* recording = view_->ShownRecording();
  const std::vector<float>* samples = recording ? recording->Samples(block_, channel_) : nullptr;
  if (!samples || block_ >= view_->ShownRecords()) return 0;
  return std::min<int64_t>(std::max<LONG>(view_->ShownLength(block_), 0), static_cast<int64_t>(samples->size()));
}

int64_t HostPointEnumerator::Columns() const { return scale_.ColumnOf(firstSample_ + ShownLength()) - firstColumn_; }

int64_t HostPointEnumerator::FirstSampleOfColumn(int64_t column, int64_t length) const {
  return std::clamp<int64_t>(scale_.FirstSampleOf(firstColumn_ + column) - firstSample_, 0, length);
}

int64_t HostPointEnumerator::ColumnOfSample(int64_t sample) const {
  return scale_.ColumnOf(firstSample_ + sample) - firstColumn_;
}

// Rounds to the nearest row, halves upwards: value 0.25 with offset 2 and scale 10 gives 22.5 and
// so row 23. The clamp comes before the cast because a double too large for a LONG has no defined
// result.
bool HostPointEnumerator::Row(float value, LONG* row) const {
  const double y = (static_cast<double>(value) + transform_.offset) * transform_.scale;
  if (!std::isfinite(y)) return false;
  *row = static_cast<LONG>(std::floor(std::clamp(y, -kRowLimit, kRowLimit) + 0.5));
  return true;
}

HRESULT STDMETHODCALLTYPE HostPointEnumerator::GetPosition(LONGLONG* position) {
  if (!position) return E_POINTER;
  *position = column_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostPointEnumerator::Skip(LONG count, LONG* skipped) {
  // The upper bound is at least column_, so a block that has become shorter does not pull a
  // forward skip backwards. At column 95 of 100, a skip by 10 moves 5 and returns S_FALSE.
  const int64_t target = std::clamp<int64_t>(column_ + count, 0, std::max(Columns(), column_));
  const LONG moved = static_cast<LONG>(target - column_);
  if (skipped) *skipped = moved;
  // The flag belongs to the column left behind; the new one still needs its own connector.
  if (moved) connectorGiven_ = false;
  column_ = target;
  return moved == count ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE HostPointEnumerator::Fill(LONG maxPoints, POINT* points, LONG columns, LONG x,
                                                    LONG* written, LONG* consumed) {
  if (!points || !written || !consumed) return E_POINTER;
  *written = 0;
  *consumed = 0;
  const HostRecording* recording = view_->ShownRecording();
  // A null here makes the length 0, so each column's sample range below is empty and the pointer
  // is not followed.
  const std::vector<float>* samples = recording ? recording->Samples(block_, channel_) : nullptr;
  const int64_t length = ShownLength();
  const int64_t end = std::min<int64_t>(column_ + std::max<LONG>(columns, 0), Columns());
  const int64_t start = column_;
  while (column_ < end) {
    POINT column[4];
    int count = 0;
    const LONG cx = static_cast<LONG>(x + (column_ - start));
    const int64_t i0 = FirstSampleOfColumn(column_, length), i1 = FirstSampleOfColumn(column_ + 1, length);
    bool connector = false;
    if (i1 > i0) {
      LONG from = 0, to = 0;
      if (!connectorGiven_ && i0 > 0 && Row((*samples)[i0 - 1], &from) && Row((*samples)[i0], &to)) {
        // The connector may begin left of x: with x 100, start 10 and the previous sample in
        // column 7, it begins at 97. This joins the line to what an earlier fill drew.
        column[count++] = {static_cast<LONG>(x + (ColumnOfSample(i0 - 1) - start)), from};
        column[count++] = {cx, to};
        connector = true;
      }
      LONG top = 0, bottom = 0;
      bool any = false;
      for (int64_t i = i0; i < i1; ++i) {
        LONG row = 0;
        if (!Row((*samples)[i], &row)) continue;
        top = any ? std::min(top, row) : row;
        bottom = any ? std::max(bottom, row) : row;
        any = true;
      }
      if (any) {
        column[count++] = {cx, top};
        column[count++] = {cx, bottom + 1};
      }
    }
    if (*written + count > maxPoints) {
      // No room for the whole column: its connector alone when that fills the batch, the
      // rest in the next fill.
      if (connector && *written + 2 == maxPoints) {
        std::copy(column, column + 2, points + *written);
        *written += 2;
        // With 254 of 256 points written, a column of four gives its connector now. column_ stays,
        // and the next fill writes just the vertical segment.
        connectorGiven_ = true;
      }
      if (*consumed > 0 || *written > 0) break;
    }
    // The count exceeds the room only when this fill has written and consumed nothing yet. The
    // mask then keeps whole pairs, since a single point would make no segment, and the column
    // still counts as consumed so that the caller gets on.
    const LONG room = std::min<LONG>(count, maxPoints - *written) & ~1;
    std::copy(column, column + room, points + *written);
    *written += room;
    ++*consumed;
    ++column_;
    connectorGiven_ = false;
    if (*written == maxPoints) break;
  }
  return *consumed > 0 ? S_OK : S_FALSE;
}

}  // namespace ZefStandIn
