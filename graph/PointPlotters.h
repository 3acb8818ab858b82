#pragma once
// Point plotters: x-y-colour series drawn as pixels or marker shapes, optionally joined by
// lines, every point drawn registered in the source's cell map for the hover hints.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "graph/GraphLayers.h"

namespace MGraph1 {

// Series flags of a point source.
enum XYCSeriesFlag : uint32_t {
  kSeriesMarkers = 0x1,  // markers; clear: one pixel per point
  kSeriesLines = 0x2,
  kSeriesLegend = 0x4,
  kMarkerFilledUp = 0x8,
  kMarkerFilledRect = 0x10,
  kMarkerFilledDiamond = 0x20,
  kMarkerFilledDown = 0x40,
  kMarkerOutlinedUp = 0x80,
  kMarkerOutlinedSquare = 0x100,
  kMarkerOutlinedDiamond = 0x200,
  kMarkerOutlinedDown = 0x400,
  kSeriesNoCellMap = 0x1000,
};
constexpr uint32_t kMarkerShapes = 0x7F8;

struct XYCSeriesRecord {
  OWL::TRect plot;
  OWL::TRect clip;
  int count = 0;
  const float* y = nullptr;
  const float* x = nullptr;
  Extent xExtent;
  Extent yExtent;
  COLORREF colour = 0;
  const COLORREF* colours = nullptr;
  int colourStride = 0;
  int firstIndex = 0;
  XYCPlotDataBase* cellMap = nullptr;  // null: no cell map is being filled
  bool markers = false;
  bool lines = false;
  int markerWidth = 2;  // pixels
  int markerHeight = 2;
  uint32_t flags = 0;
};

class XYCPlotterBase : public Plotter {
 public:
  static constexpr int kMinMarkerPixels = 2;

  void OnXExtentChanged() override;
  void OnYExtentChanged() override;
  void OnDataChanged() override;
  bool AlwaysRedraw() override;
  bool NeedsRedraw() override;
  virtual XYCPlotDataBase* GetXYCData() const;

  double markerWidth = 2.0;  // points
  double markerHeight = 2.0;

 protected:
  class SeriesWalk;
  // Completes a record fetched from source (count, values, first index and flags set) and
  // draws it into the source's cell map.
  void DrawFetched(HDC dc, HDC attributeDc, const OWL::TRect& area, const OWL::TRect& clip, XYCPlotDataBase& source,
                   XYCSeriesRecord& record, const COLORREF* colours, COLORREF single);
  virtual void DrawRecord(HDC dc, XYCSeriesRecord& record) = 0;
  void ShareXExtent(PlotDataBase& source);
  void ShareYExtent(PlotDataBase& source);
};

// The drawing template of both point plotters, over the class of their data source: the
// source as that class, the record drawn as a series, and the drawing passes of every
// plotter of the class (each series drawn is a pass of its own, which the cell map tells
// apart).
template <class Data>
class XYCPlotterDrawCore : public XYCPlotterBase {
 public:
  Data* GetXYCData() const override { return dynamic_cast<Data*>(data_); }
  virtual void DrawSeries(HDC dc, XYCSeriesRecord& record) = 0;

  // The drawing passes so far, of every plotter of this class.
  static uint32_t PassCount() { return pass_; }

 protected:
  void DrawRecord(HDC dc, XYCSeriesRecord& record) override { DrawSeries(dc, record); }
  // Counts a new pass and gives its number.
  static uint32_t NextPass() { return ++pass_; }

 private:
  static inline uint32_t pass_ = 0;
};

class XYCPlotter : public XYCPlotterDrawCore<XYCPlotData> {
 public:
  void OnDraw(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip) override;
  void DrawSeries(HDC dc, XYCSeriesRecord& record) override;
};

// Readers of a series' values: each Read delivers up to count values into buffer and answers
// how many it delivered; a source hands them out positioned at the series' first point.
class GraphFloatIterator {
 public:
  virtual ~GraphFloatIterator() = default;
  virtual int Read(int count, float* buffer) = 0;
};
class GraphColorrefIterator {
 public:
  virtual ~GraphColorrefIterator() = default;
  virtual int Read(int count, COLORREF* buffer) = 0;
};

// Point sources that hand out their values through iterators (no colour iterator: one colour).
class XYCPlotData2 : public XYCPlotDataBase {
 public:
  virtual bool GetSeries(int series, int* count, uint32_t* firstIndex, GraphFloatIterator** x,
                         GraphFloatIterator** y, GraphColorrefIterator** colours, COLORREF* colour,
                         uint32_t* flags) = 0;
  virtual bool IsSeriesReady(int) { return true; }
};

// Draws an iterator series in blocks of kBlock values. Points are always registered in the
// cell map; a point whose y is not a number gets its marker like any other. A block that an
// iterator delivers short ends the drawing with the points it has values for.
class XYCPlotter2 : public XYCPlotterDrawCore<XYCPlotData2> {
 public:
  static constexpr int kBlock = 128;

  void OnDraw(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip) override;
  void DrawSeries(HDC dc, XYCSeriesRecord& record) override;

 private:
  GraphFloatIterator* xIterator_ = nullptr;
  GraphFloatIterator* yIterator_ = nullptr;
  GraphColorrefIterator* colourIterator_ = nullptr;
  std::vector<float> xs_, ys_;
  std::vector<COLORREF> colours_;
};

// One marker of the shape the flags name (the first shape bit set; a cross when none), centred
// on (x, y), w and h being the marker's size in pixels. Outlines and crosses use the selected
// pen.
void DrawMarker(HDC dc, const Plotter& plotter, int x, int y, int w, int h, COLORREF colour, uint32_t flags);
// The legend entry of the plotter's series at (left, top).
void DrawLegendEntry(HDC dc, const Plotter& plotter, int left, int top, int w, int h, COLORREF colour,
                     uint32_t flags);
// The outline around the source's highlighted point, when it has one.
void DrawHighlight(HDC dc, const Plotter& plotter, int w, int h, const OWL::TRect& plot);

}  // namespace MGraph1
