#pragma once
// How the views' plots fit an axis to their data: the full range takes the data's extent,
// and the visible interval follows it only while it shows the whole range, so that a zoom
// of the user's survives new data. Also the Classifier Plot's extent, which holds the
// scatter of cycles and the classification box.
#include "analysis/document/Doc.h"

namespace Vasora::Views {

// Equal within 1e-8 of the larger magnitude, or both magnitudes below 1e-30. (Not the
// analysis core's Vasora::NearlyEqual of floats.)
bool NearlyEqual(double a, double b);

struct Interval {
  double low;
  double high;
  bool operator==(const Interval& other) const { return low == other.low && high == other.high; }
};

// The interval widened to whole units: (floor(low), ceil(high)).
Interval RoundedOutwards(Interval interval);

struct AxisFit {
  Interval range;
  Interval visible;
  bool rangeChanged = false;
  bool visibleChanged = false;
};

// An axis showing visible of range, fitted to extent: the range becomes the extent when they
// differ at either end (exactly), and the visible interval with it when it equalled the range
// (nearly) at both ends. An extent that is not finite at either end, or is inverted (no
// finite data: low above high), changes nothing. With force, both take the extent.
AxisFit FitAxis(Interval range, Interval visible, Interval extent, bool force = false);

struct PlotExtent {
  Interval x;
  Interval y;
};

// The Classifier Plot's axes: the bounds of the points (durations across, heights up) joined
// with the box's, shown at twice their span around their centre. A span of zero takes a tenth
// of the upper bound, and 1.0 when that is not positive either. Points with a gap (a duration
// or height that is not finite) are left out.
PlotExtent ClassifierExtent(const ClassifierPointDescriptor& points, Interval boxDurations, Interval boxHeights);

}  // namespace Vasora::Views
