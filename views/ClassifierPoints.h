#pragma once
// The Classifier Plot's own copy of the document's cycle points: only those whose duration
// and height are finite, each with the number of its cycle. A cycle with a gap is so neither
// drawn nor picked, and a picked point still names its cycle in the document. The copy
// hands itself to a scatter plotter as one series.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "analysis/document/Doc.h"

namespace Vasora::Views {

struct FinitePoints {
  std::vector<float> durations;
  std::vector<float> heights;
  std::vector<std::uint32_t> colours;
  std::vector<std::uint32_t> cycles;  // the document's cycle of each point

  // Replaces the copy with the finite points of the document's.
  void Take(const ClassifierPointDescriptor& points);
  std::int32_t Count() const { return static_cast<std::int32_t>(cycles.size()); }
  // The points as a scatter plotter's series: their number, values and colours (null when
  // there are none).
  void AsSeries(int* count, std::uint32_t* firstIndex, const float** x, const float** y,
                const COLORREF** pointColours) const;
};

}  // namespace Vasora::Views
