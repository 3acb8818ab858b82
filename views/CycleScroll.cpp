/*
 * Turns cycle groups into scroll bar numbers that fit an int, and a group's cycles into status
 * text. Sums that could pass the int range are done in 64 bits and limited before they are
 * narrowed.
 */
#include "views/CycleScroll.h"

#include <algorithm>
#include <climits>
#include <sstream>

namespace Vasora::Views {

CycleScrollBar LayOutCycleScrollBar(int width, std::size_t groups, std::size_t current) {
  CycleScrollBar bar;
  // Zero groups would divide by zero below; the default bar has step 1 and range 0.
  if (groups == 0) return bar;
  const double g = static_cast<double>(groups);
  const double units = g * (static_cast<double>(std::max(width, 0)) / g);
  std::int64_t step = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::min(units, double(INT_MAX))));
  const std::int64_t count = static_cast<std::int64_t>(std::min<std::size_t>(groups, INT_MAX));
  // With width 1000 and 3,000,000 groups the product is 3,000,000,000, so the step drops to 715
  // and the range is 2,145,000,000.
  if (step * count > INT_MAX) step = std::max<std::int64_t>(1, INT_MAX / count);
  const std::int64_t range = std::min<std::int64_t>(step * count, INT_MAX);
  bar.step = static_cast<int>(step);
  bar.range = static_cast<int>(range);
  bar.position = static_cast<int>(std::min<std::int64_t>(static_cast<std::int64_t>(std::min<std::size_t>(current, INT_MAX)) * step, range));
  return bar;
}

MVN::String CycleStatusText(std::int32_t firstCycle, std::int32_t toAverage, std::int32_t used,
                            const MVN::String& note) {
  if (toAverage <= 0) return MVN::String();
  std::wostringstream text;
  // The index counts from 0 and the text from 1: first cycle 4 with 3 to average gives "Cycles 5 -
  // 7".
  const std::int64_t first = std::int64_t{firstCycle} + 1;
  if (toAverage == 1)
    text << L"Cycle " << first;
  else
    text << L"Cycles " << first << L" - " << std::int64_t{firstCycle} + toAverage;
  text << L" (using " << used << L" of " << toAverage << L"). " << note.c_str();
  return MVN::String(text.str().c_str());
}

}  // namespace Vasora::Views
