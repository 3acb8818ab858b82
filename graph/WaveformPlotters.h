#pragma once
// Plotters of continuous data: waveforms (a series of y values at equal x steps, drawn as a
// poly-line, optionally with a cross at every sample) and labelled vertical event marks.
#include <windows.h>

#include "graph/GraphLayers.h"

namespace MGraph1 {

// What one waveform drawing needs, built from the source for each drawing.
struct WaveformRecord {
  OWL::TRect area;
  OWL::TRect clip;
  int count = 0;
  const float* values = nullptr;
  double x0 = 0.0;
  double step = 0.0;
  COLORREF colour = 0;
  uint32_t word = 0xFFFF;
  const COLORREF* colours = nullptr;  // the first sample's colour
  int colourStride = 0;               // 1: a colour per sample; 0: one colour for all
  bool marks = false;                 // a cross at every sample
  int crossHalfWidth = 1;
  int crossHalfHeight = 1;
};

class YCPlotter : public Plotter {
 public:
  // More pending points than this are sent to GDI in one PolyPolyline call.
  static constexpr size_t kBatchPoints = 128;
  // Crosses appear while samples lie more than this many pixels apart.
  static constexpr int kMarkSpacing = 4;

  void OnDraw(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip) override;
  bool NeedsRedraw() override;
  virtual void DrawSeries(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip);
  // The waveform core: pens switch when the colour changes; with one colour for all samples
  // the segments go out in PolyPolyline batches.
  virtual void DrawRecord(HDC dc, HDC attributeDc, WaveformRecord* record);

 protected:
  // Copies the plotter's extents into the source when they are valid and differ.
  void ShareExtents(PlotDataBase& source);
  // Completes a record fetched from source (its count, values and marks set) and draws it.
  void DrawFetched(HDC dc, HDC attributeDc, const OWL::TRect& area, const OWL::TRect& clip, PlotDataBase& source,
                   WaveformRecord& record, const COLORREF* colours, const COLORREF& single);
  // The cross size of the device (the target when there is no attribute device).
  void SetCrossSize(HDC dc, HDC attributeDc, WaveformRecord& record) const;
};

class YCPlotterEx : public YCPlotter {
 public:
  void DrawSeries(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip) override;
  // A second core: one pen in the first sample's colour, clipped to the area, repeated
  // points dropped.
  virtual void DrawClipped(HDC dc, HDC attributeDc, WaveformRecord* record);
};

class EventPlotter : public Plotter {
 public:
  static constexpr int kLabelPoints = 9;
  static constexpr COLORREF kFirstPenColour = 0xFFFF00;

  void OnDraw(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip) override;
  void OnXExtentChanged() override;
  void OnYExtentChanged() override;

  int rasterOperation = R2_COPYPEN;
};

}  // namespace MGraph1
