#pragma once
// The arithmetic of the host's drag-scale control, free of windows and devices: the visible
// interval and its normalisation, the transform from values to pixels along the strip, the
// 1-2-5 tick steps, and the interval a scroll or zoom drag leads to. Every value here is in
// the control's data units; labels are in display units, (v + offset) x scale of the units
// conversion.
#include <functional>
#include <optional>
#include <vector>

namespace ZefStandIn {

struct ScaleInterval {
  double max = 1.0;
  double min = 0.0;
};

// The drag kinds reported with BeginDrag, ScalingChanged and EndDrag.
enum class DragKind : unsigned long { None = 0, Scroll = 1, ZoomMinEnd = 2, ZoomMaxEnd = 3 };

// A tick step in display units: mantissa (1, 2 or 5) x 10^exponent.
struct TickStep {
  int mantissa = 1;
  int exponent = 0;
  double Value() const;
  // The step of the unlabelled ticks between labelled ones: a fifth of a 1 or 5 step, half
  // of a 2 step.
  double MinorValue() const;
  // Digits after the decimal point that labels of this step need.
  int Decimals() const;
};

class DragScaleModel {
 public:
  static constexpr double kEqualEndsWidening = 0.1;   // of the value, on each side
  static constexpr double kZoomZone = 0.25;           // of the strip's length, at each end
  static constexpr double kZoomKeepAway = 4.0;        // pixels between the pointer and a fixed end
  static constexpr int kMaxTicks = 1000;              // bounds every tick walk

  // Normalises an interval as op 5 does: no answer for non-finite ends, inverted ends swapped,
  // equal ends widened (to the minimum span, else by 10 % each side, else to (-1, 1)).
  std::optional<ScaleInterval> Normalise(ScaleInterval proposed) const;

  // The strip: its length along the axis in pixels and its orientation.
  void SetGeometry(long length, bool horizontal, long inset);
  long Length() const { return length_; }
  bool Horizontal() const { return horizontal_; }

  ScaleInterval interval;
  double limitMax = 1.7976931348623157e308;
  double limitMin = -1.7976931348623157e308;
  double minSpan = 0.0;
  double conversionScale = 1.0;
  double conversionOffset = 0.0;

  // pixel = (v + offset) x scale from the strip's start (horizontal: min at the inset,
  // vertical: max at the inset). Always finite and non-zero.
  double Scale() const;
  double Offset() const;
  // Positions computed without the overflow of (v + offset) for huge values.
  double PixelOf(double value) const;
  double ValueAt(double pixel) const;

  double ToDisplay(double value) const { return (value + conversionOffset) * conversionScale; }
  double FromDisplay(double display) const { return display / conversionScale - conversionOffset; }

  // The smallest step whose labelled ticks lie at least minSpacing(step) pixels apart, or
  // nothing when the interval holds no finite display span.
  std::optional<TickStep> ChooseStep(const std::function<double(const TickStep&)>& minSpacing) const;
  // The data values of the multiples of a display step inside the interval, ascending.
  std::vector<double> TickValues(double displayStep) const;
  // Pixels between neighbouring ticks of a display step.
  double PixelSpacing(double displayStep) const;

  // Drags: the kind a press at this pixel starts, and the interval that the pointer at pixel
  // gives for a drag that began at startPixel with startInterval (limits and minimum span kept).
  DragKind KindAt(double pixel) const;
  ScaleInterval Dragged(DragKind kind, const ScaleInterval& start, double startPixel, double pixel) const;
  // Keeps an interval inside the limits (a fit or the full range).
  ScaleInterval Clamped(ScaleInterval proposed) const;

 private:
  double HalfSpan() const;
  double Usable() const;  // the strip's length less both insets, at least one pixel

  long length_ = 0;
  long inset_ = 0;
  bool horizontal_ = true;
};

}  // namespace ZefStandIn
