#pragma once
// The formula language of the calculation engine, parsed into a tree. Plain C++.
//
//   formula := expr
//   expr    := call | channel | number
//   call    := name ws "(" ws [ expr ws { "," ws expr ws } ] ")"
//   channel := "Ch" digits, not followed by "(" (the channel's index + 1)
//   number  := [ "+" | "-" ] ( digits [ "." digits* ] | "." digits ) [ ("e" | "E") [ "+" | "-" ] digits ]
//   name    := letter { letter | digit | "_" }
//   ws      := { " " | tab }
//
// Names and the "Ch" prefix are matched without regard to case. Numbers are read in the
// classic locale; exponents of any width ("1e-5", "1e-005") are accepted, non-finite texts
// ("nan", "inf", "1.#QNAN") are not numbers.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace ZefStandIn::Engine {

struct FormulaNode {
  enum class Kind { Call, Channel, Number };
  Kind kind = Kind::Number;
  std::wstring name;  // of a call, as written
  int channel = 0;    // of a channel: the number written after "Ch" (1-based)
  double number = 0;  // of a number
  size_t offset = 0;  // where the node starts in the text
  std::vector<FormulaNode> arguments;
};

// A text that is no formula: what is wrong and where.
class FormulaError : public std::runtime_error {
 public:
  FormulaError(const std::string& what, size_t offset) : std::runtime_error(what), offset_(offset) {}
  size_t Offset() const { return offset_; }

 private:
  size_t offset_;
};

// Calls nest at most this deep: deeper texts are refused, not parsed into a deep stack.
constexpr int kMaxFormulaDepth = 64;

FormulaNode ParseFormula(const std::wstring& text);

// A name in lower case (ASCII letters only: the language's names are ASCII).
std::wstring FoldCase(const std::wstring& name);

// Round-trip text of a number in the classic locale (the shortest of 15 or 17 digits).
std::wstring NumberText(double value);

}  // namespace ZefStandIn::Engine
