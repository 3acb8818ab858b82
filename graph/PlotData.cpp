/*
 * Answers hover hints from plot data and supplies event labels. Waveforms compute the sample index
 * from the mouse x and the equal step. Point sources look in a sparse map from plot pixels to
 * points, which BeginCellMap must size before the setters can store anything in it.
 */
#include "graph/PlotData.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "graph/PixelMath.h"

namespace MGraph1 {

bool PlotDataBase::GetHint(int, HintRecord*) { return false; }

void PlotDataBase::SetModified(bool modified) {
  modified_ = modified;
  if (modified) redraw_ = true;
}

bool YCPlotData::GetHint(int series, HintRecord* hint) {
  // Modified data gives no hint until the flag is cleared.
  if (!hint || IsModified()) return false;
  int count = 0;
  double x0 = 0.0, step = 0.0;
  const float* values = nullptr;
  const COLORREF* colours = nullptr;
  COLORREF colour = 0;
  if (!GetSeries(series, &count, &x0, &step, &values, &colours, &colour)) return false;
  const double h = hint->mouseX;
  if (std::isnan(h)) return false;
  // True with valid clear means there is a text to show but no value. The extent is unbounded
  // until set, so by default this branch is not reached for finite positions.
  if (h < xExtent.min || h > xExtent.max) {
    hint->text = L" Series " + std::to_wstring(series) + L" out of range";
    hint->valid = false;
    return true;
  }
  // Half a step is added so that flooring picks the nearest sample. With x0 10 and step 2, 12.9
  // gives 1.95, index 1, and 13 gives index 2. Flooring keeps 8.5 at -1, before the first sample,
  // where truncation would give 0.
  const int i = FloorToInt((h - x0 + 0.5 * step) / step);
  hint->valueX = snapToSample ? x0 + i * step : h;
  if (i >= 0 && i < count && values) {
    hint->valueY = values[i];
    hint->valid = true;
  } else {
    hint->valueY = 0.0;
    hint->valid = false;
  }
  return true;
}

// Reports no series, so the inherited GetHint finds nothing unless a derived class overrides this
// as well as GetSeriesEx.
bool YCPlotDataEx::GetSeries(int, int*, double*, double*, const float**, const COLORREF**, COLORREF*) {
  return false;
}

bool XYCPlotDataBase::GetHint(int, HintRecord* hint) {
  if (!hint) return false;
  hint->valid = false;
  CellRecord found;
  found.tag = -1;
  if (!FindNearest(hint->plotX, hint->plotY, kHintRadius, &found)) return false;
  hint->valueX = found.x;
  hint->valueY = found.y;
  hint->pointIndex = found.pointIndex;
  hint->valid = true;
  return true;
}

bool XYCPlotDataBase::BeginCellMap(int width, int height, int* out) {
  if (width <= 0 || height <= 0 || mapOpen_) return false;
  // Cell keys are width * cy + cx, so cells kept from another width would answer for the wrong
  // pixels. At an unchanged size the earlier cells stay.
  if (width != mapWidth_ || height != mapHeight_) {
    ClearCellMap();
    mapWidth_ = width;
    mapHeight_ = height;
  }
  if (out) *out = 0;
  mapOpen_ = true;
  return true;
}

bool XYCPlotDataBase::FindNearest(int x, int y, int radius, CellRecord* out) const {
  if (cells_.empty()) return false;
  // 64-bit sums keep x + r and the squares from overflowing near the int limits.
  const int64_t r = radius;
  const int64_t columnEnd = std::min<int64_t>(int64_t{x} + r, mapWidth_);
  const int64_t rowEnd = std::min<int64_t>(int64_t{y} + r, mapHeight_);
  const int64_t limit = r * r;
  int64_t best = INT_MAX;
  // Clipping to the map also keeps keys unique: at width 100, (100, 0) would share key 100 with
  // (0, 1).
  for (int64_t cy = std::max<int64_t>(int64_t{y} - r, 0); cy < rowEnd; ++cy) {
    for (int64_t cx = std::max<int64_t>(int64_t{x} - r, 0); cx < columnEnd; ++cx) {
      const int64_t d = (cx - x) * (cx - x) + (cy - y) * (cy - y);
      // The distance test comes before the lookup to save hashing. At radius 20 the limit is 400,
      // so an offset of (12, 16) is out and (12, 15), 369, is in. An equal distance does not
      // replace the earlier find.
      if (d >= limit || d >= best) continue;
      auto found = cells_.find(Key(static_cast<int>(cx), static_cast<int>(cy)));
      if (found == cells_.end()) continue;
      if (out) *out = found->second;
      best = d;
    }
  }
  return best != INT_MAX;
}

bool XYCPlotDataBase::GetCell(int cx, int cy, CellRecord* out) const {
  if (!Inside(cx, cy)) return false;
  auto found = cells_.find(Key(cx, cy));
  if (found == cells_.end()) return false;
  if (out) *out = found->second;
  return true;
}

void XYCPlotDataBase::SetCellValues(int cx, int cy, double x, double y, int pointIndex, COLORREF colour,
                                    uint32_t pass) {
  CellRecord record;
  record.x = x;
  record.y = y;
  record.pointIndex = pointIndex;
  record.pass = pass;
  record.colour = colour;
  SetCell(cx, cy, &record);
}

void XYCPlotDataBase::SetCell(int cx, int cy, const CellRecord* record) {
  // A later point on the same pixel replaces the earlier one, unlike in InsertCell.
  if (record && Inside(cx, cy)) cells_[Key(cx, cy)] = *record;
}

void XYCPlotDataBase::InsertCell(int cx, int cy, const CellRecord* record) {
  if (record && Inside(cx, cy)) cells_.emplace(Key(cx, cy), *record);
}

bool XYCPlotData::IsSeriesReady(int) { return true; }

bool EventPlotData::GetHint(int, HintRecord*) { return false; }

bool EventPlotData::GetEvents(double xMin, double xMax, int, int* count, const EventLabel** labels) {
  constexpr size_t kDemoLabels = 5;
  constexpr int kReported = 4;
  if (labels_.size() != kDemoLabels) labels_.resize(kDemoLabels);
  const double d = xMax - xMin;
  const struct {
    double position;
    COLORREF colour;
  } demo[kReported] = {{xMin + 0.25 * d, 0xFF}, {xMin + 0.45 * d, 0xFF00}, {xMin + 0.5 * d, 0xFF0000}, {xMax, 0xFF00FF}};
  // For 0 to 10 the marks fall at 2.5, 4.5, 5 and 10. The texts are left untouched.
  for (int i = 0; i < kReported; ++i) {
    labels_[i].position = demo[i].position;
    labels_[i].colour = demo[i].colour;
    labels_[i].value = 0.0;
  }
  if (count) *count = kReported;
  // Points into this object's own storage, which the next call overwrites.
  if (labels) *labels = labels_.data();
  return true;
}

}  // namespace MGraph1
