#pragma once
// The host's point enumerator over one channel of one block at a record map's scale: line
// segments in pixel coordinates, column by column, for the trace drawers' PolyPolyline. For
// each column with samples it gives the segment from the previous sample to the column's
// first and the vertical segment over the column's lowest and highest value (one pixel
// taller, so that a flat column shows); where the samples are fewer than the columns these
// are the straight segments between consecutive samples at their columns. A sample that is
// not finite breaks the line. Rows are (v + offset) x scale of the drawer's transform.
//
// Its position counts columns from the block's first column. The block's columns end at the
// column of the sample after the last one shown, so the newest column of a block still being
// recorded is given once it is complete. A fill with columns of the block left consumes at
// least one; it stops at 256 points only with every point of the columns it gave written (a
// column's vertical segment may follow in the next fill).
#include "platform/zef/HostObject.h"
#include "platform/zef/HostPtr.h"
#include "platform/zef/include/Zef.h"
#include "platform/zef/trace/ColumnScale.h"
#include "platform/zef/trace/TraceView.h"

namespace ZefStandIn {

class HostPointEnumerator : public HostObject<ZEF::ITracePointEnumerator> {
 public:
  // owner keeps the view alive; firstSample: the block's first sample from the recording's
  // start; column: the starting position.
  HostPointEnumerator(IUnknown* owner, const TraceView& view, const ColumnScale& scale, LONG block,
                      int64_t firstSample, LONG channel, const ZEF::DragScaleTransform& transform, int64_t column);

  HRESULT STDMETHODCALLTYPE GetPosition(LONGLONG* position) override;
  // Moves by count columns within [0, the block's columns]; *skipped says how far it went.
  HRESULT STDMETHODCALLTYPE Skip(LONG count, LONG* skipped) override;
  HRESULT STDMETHODCALLTYPE Fill(LONG maxPoints, POINT* points, LONG columns, LONG x, LONG* written,
                                 LONG* consumed) override;

 private:
  int64_t ShownLength() const;
  int64_t Columns() const;
  // The first sample of a column of the block, relative to the block, within [0, length].
  int64_t FirstSampleOfColumn(int64_t column, int64_t length) const;
  int64_t ColumnOfSample(int64_t sample) const;
  bool Row(float value, LONG* row) const;

  HostPtr<IUnknown> owner_;
  const TraceView* view_;
  ColumnScale scale_;
  LONG block_;
  int64_t firstSample_;
  int64_t firstColumn_;
  LONG channel_;
  ZEF::DragScaleTransform transform_;
  int64_t column_;
  bool connectorGiven_ = false;  // the current column's connector went out in the last fill
};

}  // namespace ZefStandIn
