/*
 * Puts a horizontal and then a vertical control through one sequence of checks, reaching them
 * through their COM interfaces. The order matters because the steps build on each other: the
 * rectangle and interval come first, since the transform, ticks and drawing are checked against
 * them. Then come notification, drawing and the drag snapshot, and last the degenerate inputs,
 * which leave an empty rectangle behind. A stack-allocated observer reads the control back from
 * inside its own notification.
 */
#include "tests/support/DragScaleContract.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "hostbinding/framework/ComPtr.h"

namespace DragScaleTest {

namespace {

using ZEF::DragScaleInterval;
using ZEF::DragScaleTransform;

// Records every call; checks inside ScalingChanged that the control already answers the new
// interval and the transform it passes.
class ContractObserver : public ZEF::IDragScaleObserver {
 public:
  // The control is borrowed without AddRef, so it must outlive the observer.
  explicit ContractObserver(ZEF::IDragScale* control) : control_(control) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDragScaleObserver)) {
      *out = static_cast<ZEF::IDragScaleObserver*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The count is fixed because the observer lives on the stack of CheckOne; Release must not
  // delete it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE BeginDrag(ULONG, ULONG) override { return ++calls, S_OK; }
  HRESULT STDMETHODCALLTYPE EndDrag(ULONG, ULONG) override { return ++calls, S_OK; }
  // Reading the control back here shows whether it stored the new interval before notifying: a
  // control that notified first would leave the old interval in seen.
  HRESULT STDMETHODCALLTYPE ScalingChanged(ULONG, ULONG, const DragScaleTransform* transform) override {
    ++calls;
    ++scalings;
    control_->GetVisibleInterval(&seen);
    ULONG word = 0;
    DragScaleTransform now{1.0, 0.0};
    control_->GetTransform(&word, &now);
    // Compared exactly, without tolerance; a null transform counts as a mismatch.
    passedMatches = transform && transform->scale == now.scale && transform->offset == now.offset;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AutoScale(ULONG) override { return ++calls, S_OK; }
  HRESULT STDMETHODCALLTYPE GetDataRange(ULONG, DragScaleInterval*, VARIANT_BOOL*) override { return S_OK; }

  // Counts drag, scaling and auto-scale notifications together, so that silence after
  // RemoveObserver can be checked with one number.
  int calls = 0;
  int scalings = 0;
  DragScaleInterval seen{0, 0};
  bool passedMatches = false;

 private:
  ZEF::IDragScale* control_;
};

DragScaleTransform TransformOf(ZEF::IDragScale* control) {
  ULONG word = 0;
  DragScaleTransform t{1.0, 0.0};
  control->GetTransform(&word, &t);
  return t;
}

// Turning a pixel back into a value divides by the scale, so a zero scale is as useless as an
// infinite or NaN one.
void ExpectUsable(const DragScaleTransform& t, const char* what) {
  EXPECT_TRUE(std::isfinite(t.scale) && std::isfinite(t.offset)) << what;
  EXPECT_NE(t.scale, 0.0) << what;
}

void CheckOne(ZEF::IDragScale* control, bool horizontal) {
  SCOPED_TRACE(horizontal ? "horizontal control" : "vertical control");
  // Both strips start away from the origin, so their length (210 - 10 = 200, 160 - 10 = 150)
  // differs from their right or bottom edge.
  const RECT strip = horizontal ? RECT{10, 200, 210, 230} : RECT{0, 10, 40, 160};
  const double length = horizontal ? 200.0 : 150.0;
  control->SetRect(&strip);

  // The interval crosses maximum first.
  const DragScaleInterval interval{50.0, 10.0};
  control->SetVisibleInterval(&interval);
  DragScaleInterval got{0, 0};
  ASSERT_EQ(control->GetVisibleInterval(&got), S_OK);
  EXPECT_EQ(got.max, 50.0);
  EXPECT_EQ(got.min, 10.0);

  // The transform rule: min at 0 and max at the width (horizontal), max at 0 and min at the
  // height (vertical).
  const DragScaleTransform t = TransformOf(control);
  // Horizontally 200 pixels over a span of 40 give scale 5 and offset -10, so 10 maps to 0 and 50
  // to 200. Vertically the scale is -3.75 and the offset -50, so 50 maps to 0 and 10 to 150.
  auto pixel = [&](double v) { return (v + t.offset) * t.scale; };
  EXPECT_NEAR(pixel(horizontal ? 10.0 : 50.0), 0.0, 1e-9);
  EXPECT_NEAR(pixel(horizontal ? 50.0 : 10.0), length, 1e-9);

  // An observer is told synchronously, also when the interval did not change.
  ContractObserver observer(control);
  control->AddObserver(&observer);
  const DragScaleInterval next{80.0, 20.0};
  control->SetVisibleInterval(&next);
  EXPECT_EQ(observer.scalings, 1);
  EXPECT_EQ(observer.seen.max, 80.0);
  EXPECT_EQ(observer.seen.min, 20.0);
  EXPECT_TRUE(observer.passedMatches);
  control->SetVisibleInterval(&next);
  EXPECT_EQ(observer.scalings, 2);

  // Drawing: the rectangle, ticks inside the strip in order, a grid with a negative step.
  auto drawing = MVN::COMPtr<ZEF::IDragScaleDrawing>::Query(control);
  ASSERT_TRUE(drawing);
  RECT answered = {};
  EXPECT_EQ(drawing->GetRect(&answered), S_OK);
  LONG count = 0;
  drawing->GetTickCount(&count);
  if (count > 0) {
    // The sentinel marks untouched entries, and the four spare ones keep a small overrun inside
    // the vector.
    std::vector<ZEF::DragScaleTick> ticks(static_cast<size_t>(count) + 4, ZEF::DragScaleTick{-777, -777});
    LONG filled = 0;
    // Asks for one tick fewer than there are, so the entry at count - 1 must keep its sentinel;
    // with a single tick this asks for none.
    drawing->GetTicks(count - 1, ticks.data(), &filled);
    EXPECT_LE(filled, count - 1);
    EXPECT_EQ(ticks[static_cast<size_t>(count - 1)].position, -777);  // nothing written beyond
    drawing->GetTicks(count, ticks.data(), &filled);
    for (LONG i = 0; i < filled; ++i) {
      EXPECT_GE(ticks[i].position, 0);
      EXPECT_LT(ticks[i].position, length);
      if (i > 0) {
        EXPECT_GT(ticks[i].position, ticks[i - 1].position);
      }
    }
  }
  ULONG word = 0;
  double distance = 0.0, step = 0.0;
  // A control may decline to give a grid; the sign of the step is checked when it answers.
  if (SUCCEEDED(control->GetGrid(&word, &distance, &step))) {
    EXPECT_LT(step, 0.0);
  }

  // Drawing with no attribute DC, by both interfaces.
  HDC dc = ::CreateCompatibleDC(nullptr);
  HBITMAP bitmap = ::CreateCompatibleBitmap(dc, 300, 300);
  // Kept so that the bitmap can be deselected before it is deleted.
  HGDIOBJ previous = ::SelectObject(dc, bitmap);
  EXPECT_EQ(control->Draw(dc, nullptr, VARIANT_TRUE), S_OK);
  EXPECT_EQ(drawing->Draw(dc, nullptr, VARIANT_TRUE), S_OK);
  ::SelectObject(dc, previous);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);

  // The drag snapshot serves the graticule in the control's place.
  auto axis = MVN::COMPtr<ZEF::IDragScaleAxis>::Query(control);
  ASSERT_TRUE(axis);
  MVN::COMPtr<ZEF::IDragScale> snapshot;
  ASSERT_EQ(axis->GetDragSnapshot(0, snapshot.Out()), S_OK);
  ASSERT_TRUE(snapshot);
  EXPECT_TRUE(MVN::COMPtr<ZEF::IDragScaleDrawing>::Query(snapshot.get()));
  if (SUCCEEDED(snapshot->GetGrid(&word, &distance, &step))) {
    EXPECT_LT(step, 0.0);
  }

  // Degenerate cases keep the transform usable.
  const DragScaleInterval zero{5.0, 5.0}, inverted{1.0, 9.0};
  control->SetVisibleInterval(&zero);
  ExpectUsable(TransformOf(control), "zero span");
  control->SetVisibleInterval(&inverted);
  ExpectUsable(TransformOf(control), "inverted span");
  axis->SetLimits(DBL_MAX, -DBL_MAX);
  // The span overflows to infinity, and dividing the length by it would give a scale of 0.
  const DragScaleInterval wide{DBL_MAX, -DBL_MAX};
  control->SetVisibleInterval(&wide);
  ExpectUsable(TransformOf(control), "limits of DBL_MAX");
  const RECT empty = {0, 0, 0, 0};
  // A length of 0 over the span of 40 would also give a scale of 0.
  control->SetRect(&empty);
  control->SetVisibleInterval(&interval);
  ExpectUsable(TransformOf(control), "empty rectangle");

  // No call after the observer is gone.
  control->RemoveObserver(&observer);
  const int calls = observer.calls;
  control->SetVisibleInterval(&next);
  EXPECT_EQ(observer.calls, calls);
}

}  // namespace

// A failed ASSERT returns from CheckOne alone, so the vertical control is still checked after a
// horizontal failure.
void CheckDragScaleContract(ZEF::IDragScale* horizontal, ZEF::IDragScale* vertical) {
  CheckOne(horizontal, true);
  CheckOne(vertical, false);
}

}  // namespace DragScaleTest
