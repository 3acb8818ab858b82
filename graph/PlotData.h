#pragma once
// Plot-data sources: the interfaces plotters read their numbers through, the hover hints they
// answer, the pixel cell map of point plots, and event labels.
#include <windows.h>

#include <cfloat>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/owl/Geometry.h"

namespace MGraph1 {

// A [min, max] pair of data values; unbounded at construction.
struct Extent {
  double min = -DBL_MAX;
  double max = DBL_MAX;
};

// One hover hint: the drawer fills the mouse position and rectangles, a source or overlay the
// values, the text and the valid flag. Every field starts at zero.
struct HintRecord {
  int x = 0;  // mouse, window pixels
  int y = 0;
  int plotX = 0;  // mouse relative to the plot area's top left, for point sources
  int plotY = 0;
  OWL::TRect plot;
  OWL::TRect area;
  double valueX = 0.0;  // the hint's data position
  double valueY = 0.0;
  double mouseX = 0.0;  // the mouse in data units
  double mouseY = 0.0;
  std::wstring text;
  int reserved = 0;
  int pointIndex = 0;
  bool valid = false;
};
using HintList = std::vector<HintRecord>;

// A labelled event mark: a line at the x position in the colour, with the text beside it.
struct EventLabel {
  double position = 0.0;
  double value = 0.0;
  COLORREF colour = 0;
  std::wstring text;
};

class PlotData {
 public:
  virtual ~PlotData() = default;
};

class PlotDataBase : public PlotData {
 public:
  // The hover hint for the mouse position held in the record; false when there is none.
  virtual bool GetHint(int series, HintRecord* hint);
  virtual bool IsModified() const { return modified_; }
  // True also marks the data for redrawing.
  virtual void SetModified(bool modified);
  // Clears the modified flag; the redraw flag stays.
  virtual void ClearModified() { modified_ = false; }

  // The data changed since a plotter last fetched it.
  bool NeedsRedraw() const { return redraw_; }
  void ClearRedraw() { redraw_ = false; }

  Extent xExtent;
  Extent zExtent;
  Extent yExtent;

 private:
  bool modified_ = false;
  bool redraw_ = false;
};

// Waveforms: series of y values at equal x steps.
class YCPlotData : public PlotDataBase {
 public:
  // The waveform hover hint: the nearest sample to the record's mouse x.
  bool GetHint(int series, HintRecord* hint) override;
  // False when the series is not available. colours: one per sample, or null for colour.
  virtual bool GetSeries(int series, int* count, double* x0, double* step, const float** values,
                         const COLORREF** colours, COLORREF* colour) = 0;

  // The hint's x is the nearest sample's (set) or the mouse's own (clear).
  bool snapToSample = true;
};

// Flag of GetSeriesEx: mark every sample with a cross.
constexpr uint32_t kSeriesMarkEverySample = 0x08000000;

class YCPlotDataEx : public YCPlotData {
 public:
  bool GetSeries(int series, int* count, double* x0, double* step, const float** values, const COLORREF** colours,
                 COLORREF* colour) override;
  virtual bool GetSeriesEx(int series, int* count, double* x0, double* step, const float** values,
                           const COLORREF** colours, COLORREF* colour, uint32_t* flags) = 0;
};

// Point sources: the pixel cell map that answers which point lies under the mouse.
class XYCPlotDataBase : public PlotDataBase {
 public:
  struct CellRecord {
    int tag = -1;
    double x = 0.0;
    double y = 0.0;
    int pointIndex = 0;
    uint32_t pass = 0;
    COLORREF colour = 0;
  };
  // Radius in pixels within which the point hover hint finds a point.
  static constexpr int kHintRadius = 20;

  // The point nearest the record's plot-relative mouse position within kHintRadius.
  bool GetHint(int series, HintRecord* hint) override;
  // Opens the map for a drawing of the plot area's size (a new size empties it). False for an
  // empty size or a map already open.
  virtual bool BeginCellMap(int width, int height, int* out);
  virtual void EndCellMap() { mapOpen_ = false; }
  virtual void ClearCellMap() { cells_.clear(); }
  // The stored cell nearest (x, y) at a distance below radius; ties go to the first in row
  // then column order.
  virtual bool FindNearest(int x, int y, int radius, CellRecord* out) const;
  virtual bool GetCell(int cx, int cy, CellRecord* out) const;
  virtual void SetCellValues(int cx, int cy, double x, double y, int pointIndex, COLORREF colour, uint32_t pass);
  virtual void SetCell(int cx, int cy, const CellRecord* record);
  // Stores a copy only when the cell is empty.
  virtual void InsertCell(int cx, int cy, const CellRecord* record);

  bool IsCellMapOpen() const { return mapOpen_; }
  int CellMapWidth() const { return mapWidth_; }
  int CellMapHeight() const { return mapHeight_; }
  size_t CellCount() const { return cells_.size(); }

  // Legend and highlight of the point plotter.
  int legendRow = -1;
  struct LegendExtent {
    int left = 2147483647;
    int right = -2147483647;
    int top = 2147483647;
    int bottom = -2147483647;
    int rowHeight = -2147483647;
  } legendExtent;
  double highlightX = 2147483647.0;  // no highlight
  double highlightY = 2147483647.0;
  int highlightSize = 0;
  COLORREF highlightColour = 0;
  std::wstring seriesName;

 private:
  bool Inside(int cx, int cy) const { return cx >= 0 && cx < mapWidth_ && cy >= 0 && cy < mapHeight_; }
  int64_t Key(int cx, int cy) const { return static_cast<int64_t>(mapWidth_) * cy + cx; }

  bool mapOpen_ = false;
  std::unordered_map<int64_t, CellRecord> cells_;
  int mapWidth_ = -1;
  int mapHeight_ = -1;
};

// The value types of point sources: float x and y, 32-bit colours.
class XYCPlotDataCore {
 public:
  using XValue = float;
  using YValue = float;
  using Colour = COLORREF;
  virtual ~XYCPlotDataCore() = default;
};

class XYCPlotData : public XYCPlotDataCore, public XYCPlotDataBase {
 public:
  // False when the series is not available. firstIndex numbers the series' first point among
  // the source's points; flags are the plotter's marker flags.
  virtual bool GetSeries(int series, int* count, uint32_t* firstIndex, const float** x, const float** y,
                         const COLORREF** colours, COLORREF* colour, uint32_t* flags) = 0;
  virtual bool IsSeriesReady(int series);
};

// Labelled event marks.
class EventPlotData : public PlotDataBase {
 public:
  bool GetHint(int series, HintRecord* hint) override;
  // The labels between xMin and xMax. This default is a demonstration: four labels spread
  // over the interval.
  virtual bool GetEvents(double xMin, double xMax, int series, int* count, const EventLabel** labels);

 protected:
  std::vector<EventLabel> labels_;
};

}  // namespace MGraph1
