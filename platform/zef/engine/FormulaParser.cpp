/*
 * Parses formula text by recursive descent into a tree of FormulaNode, and converts names and
 * numbers between their text forms. Formula() starts at Expression, which goes to NameOrChannel or
 * Number by the first character; a name before "(" goes on to Call, which comes back to Expression
 * for its arguments. These methods share one cursor, pos_, and each leaves it just after what it
 * consumed. A text that breaks the grammar ends the parse with a FormulaError carrying an offset
 * into the text, so no partial tree is returned.
 */
#include "platform/zef/engine/FormulaParser.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace ZefStandIn::Engine {

namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

// Error texts are narrow strings, so a character outside printable ASCII becomes one '?'; the
// length stays the same.
std::string Narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
  return out;
}

// Keeps a reference to the text, not a copy, so the string must outlive the parser. One parser
// serves one Formula() call, since pos_ is not set back.
class Parser {
 public:
  explicit Parser(const std::wstring& text) : text_(text) {}

  FormulaNode Formula() {
    SkipBlanks();
    if (AtEnd()) throw FormulaError("the formula is empty", pos_);
    FormulaNode node = Expression(0);
    SkipBlanks();
    if (!AtEnd()) throw Unexpected("after the end of the formula");
    return node;
  }

 private:
  bool AtEnd() const { return pos_ >= text_.size(); }
  // The L'\0' at the end matches no letter, digit or punctuation tested here, so callers need no
  // end test of their own.
  wchar_t Peek() const { return AtEnd() ? L'\0' : text_[pos_]; }
  void SkipBlanks() {
    while (!AtEnd() && (text_[pos_] == L' ' || text_[pos_] == L'\t')) ++pos_;
  }
  // Builds the error without throwing it; the callers throw. Positions count from 0.
  FormulaError Unexpected(const std::string& where) const {
    if (AtEnd()) return FormulaError("the formula ends too early " + where, pos_);
    std::string shown = Narrow(std::wstring(1, text_[pos_]));
    return FormulaError("unexpected '" + shown + "' at position " + std::to_string(pos_) + " " + where, pos_);
  }

  // Blanks must be skipped before the call: a blank here counts as an unexpected character.
  FormulaNode Expression(int depth) {
    wchar_t c = Peek();
    if (IsLetter(c)) return NameOrChannel(depth);
    if (IsDigit(c) || c == L'-' || c == L'+' || c == L'.') return Number();
    throw Unexpected("where a function, a channel or a number was expected");
  }

  FormulaNode NameOrChannel(int depth) {
    FormulaNode node;
    node.offset = pos_;
    size_t start = pos_;
    while (!AtEnd() && (IsLetter(text_[pos_]) || IsDigit(text_[pos_]) || text_[pos_] == L'_')) ++pos_;
    node.name = text_.substr(start, pos_ - start);
    // Blanks may stand between a name and its "(", so the test looks past them. When no "("
    // follows, the cursor returns here.
    size_t afterName = pos_;
    SkipBlanks();
    if (Peek() == L'(') return Call(std::move(node), depth);
    std::wstring folded = FoldCase(node.name);
    // Needs at least one digit after the prefix: "Ch" alone and "Chan" both fail, "cH12" passes.
    bool channel = folded.size() > 2 && folded.compare(0, 2, L"ch") == 0;
    for (size_t i = 2; channel && i < folded.size(); ++i) channel = IsDigit(folded[i]);
    if (!channel) {
      pos_ = afterName;
      throw FormulaError("'" + Narrow(node.name) + "' at position " + std::to_string(start) +
                             " is neither a channel (Ch1, Ch2, ...) nor a call",
                         start);
    }
    pos_ = afterName;
    std::wstring digits = folded.substr(2);
    // At most six digits keep std::stoi within int; leading zeros count towards the six. "Ch0" is
    // refused because channels count from 1.
    if (digits.size() > 6 || std::stoi(digits) < 1)
      throw FormulaError("no such channel '" + Narrow(node.name) + "' at position " + std::to_string(start), start);
    node.kind = FormulaNode::Kind::Channel;
    node.channel = std::stoi(digits);
    return node;
  }

  FormulaNode Call(FormulaNode node, int depth) {
    if (depth + 1 >= kMaxFormulaDepth)
      throw FormulaError("calls nest more than " + std::to_string(kMaxFormulaDepth) + " deep", node.offset);
    node.kind = FormulaNode::Kind::Call;
    ++pos_;  // "("
    SkipBlanks();
    // The empty list is accepted only here. After a comma the loop demands an expression, so
    // "f(1,)" is refused at the ")".
    if (Peek() == L')') {
      ++pos_;
      return node;
    }
    for (;;) {
      SkipBlanks();
      node.arguments.push_back(Expression(depth + 1));
      SkipBlanks();
      if (Peek() == L',') {
        ++pos_;
        continue;
      }
      if (Peek() == L')') {
        ++pos_;
        return node;
      }
      throw Unexpected("in the arguments of '" + Narrow(node.name) + "' (a ',' or ')' was expected)");
    }
  }

  FormulaNode Number() {
    FormulaNode node;
    node.offset = pos_;
    size_t start = pos_;
    if (Peek() == L'-' || Peek() == L'+') ++pos_;
    // Counts digits on both sides of the point together: "5." and ".5" pass, "." and "-" do not.
    size_t digits = 0;
    while (IsDigit(Peek())) ++pos_, ++digits;
    if (Peek() == L'.') {
      ++pos_;
      while (IsDigit(Peek())) ++pos_, ++digits;
    }
    if (digits == 0) throw Unexpected("in a number");
    if (Peek() == L'e' || Peek() == L'E') {
      ++pos_;
      if (Peek() == L'-' || Peek() == L'+') ++pos_;
      size_t exponent = 0;
      while (IsDigit(Peek())) ++pos_, ++exponent;
      if (exponent == 0) throw Unexpected("in the exponent of a number");
    }
    // Stops a number from running into other text: "1.2.3", "2Ch1" and "1.#QNAN" are refused here
    // instead of being read in part.
    if (IsLetter(Peek()) || Peek() == L'#' || Peek() == L'.') throw Unexpected("after a number");
    // The characters are already checked, so what can still fail is the range, as with "1e999".
    // The classic locale keeps "." the decimal point whatever the global locale is.
    std::istringstream in(Narrow(text_.substr(start, pos_ - start)));
    in.imbue(std::locale::classic());
    double value = 0;
    in >> value;
    if (!in || !std::isfinite(value))
      throw FormulaError("the number at position " + std::to_string(start) + " is out of range", start);
    node.kind = FormulaNode::Kind::Number;
    node.number = value;
    return node;
  }

  const std::wstring& text_;
  size_t pos_ = 0;
};

}  // namespace

FormulaNode ParseFormula(const std::wstring& text) { return Parser(text).Formula(); }

std::wstring FoldCase(const std::wstring& name) {
  std::wstring folded = name;
  for (wchar_t& c : folded)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  return folded;
}

std::wstring NumberText(double value) {
  // Tries 15 digits and keeps them if they read back to the same double: 0.1 gives "0.1". The sum
  // 0.1 + 0.2 reads back differently from "0.3", so it is written with 17 digits as
  // "0.30000000000000004".
  for (int precision : {15, 17}) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(precision);
    out << value;
    std::string text = out.str();
    std::istringstream back(text);
    back.imbue(std::locale::classic());
    double read = 0;
    back >> read;
    if (read == value || precision == 17) return std::wstring(text.begin(), text.end());
  }
  return L"0";
}

}  // namespace ZefStandIn::Engine
