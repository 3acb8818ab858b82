/*
 * Reads parameter numbers with a stream loop and sets up the writer's stream to match.
 */
#include "analysis/functions/ParameterText.h"

#include <locale>
#include <sstream>

namespace Vasora {

std::vector<double> ReadParameterNumbers(MVN::IMVNString* text, size_t max) {
  std::vector<double> numbers;
  const wchar_t* chars = text ? text->GetText() : nullptr;
  if (!chars) return numbers;
  std::wistringstream in(chars);
  in.imbue(std::locale::classic());
  // With max 2, "3 4 5" gives 3 and 4; "3 x 5" gives 3 alone, as the failed read ends the loop.
  double value = 0.0;
  while (numbers.size() < max && in >> value) numbers.push_back(value);
  return numbers;
}

ParameterWriter::ParameterWriter() { stream_.imbue(std::locale::classic()); }

}  // namespace Vasora
