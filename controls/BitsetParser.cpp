/*
 * Reads a typed number list into a bit set with a small Spirit grammar whose semantic actions set
 * the bits while the text is matched. ParseBitsetText first looks for the all keyword and
 * otherwise runs Parse; single numbers and ranges both end in SetPosition, which enforces the
 * limit.
 */
#include "controls/BitsetParser.h"

#include <windows.h>

#include <boost/spirit/include/classic_core.hpp>

#include <algorithm>
#include <cwchar>
#include <string>

#include "foundation/LocaleInfo.h"

namespace MVN {

namespace {

namespace spirit = boost::spirit::classic;
using Scanner = spirit::scanner<const wchar_t*>;
// A rule has no attribute, so the actions attached to it get the matched text.
using Rule = spirit::rule<Scanner>;

// Decimal digits whose value fits a signed 32-bit number: a longer number does not match, so
// reading stops in front of it.
const spirit::uint_parser<int, 10, 1, -1> kNumber;

// |n - 1| of the digits (which the grammar has kept within 32 bits).
int PositionOf(const wchar_t* first, const wchar_t* last) {
  long long n = 0;
  for (const wchar_t* digit = first; digit != last; ++digit) n = n * 10 + (*digit - L'0');
  return static_cast<int>(n >= 1 ? n - 1 : 1 - n);
}

std::wstring LowerCase(const wchar_t* text) {
  std::wstring lower(text ? text : L"");
  if (!lower.empty()) ::CharLowerBuffW(lower.data(), static_cast<DWORD>(lower.size()));
  return lower;
}

}  // namespace

template <class BitsetT>
void bitsetparser<BitsetT>::set_bitpos::operator()(const wchar_t* first, const wchar_t* last) const {
  const int position = PositionOf(first, last);
  if (position_) *position_ = position;
  parser_.SetPosition(position);
}

template <class BitsetT>
void bitsetparser<BitsetT>::set_range::operator()(const wchar_t* first, const wchar_t* last) const {
  int from = 0;
  int to = 0;
  Rule number = kNumber;
  // The matched range is parsed a second time, now with actions that set both ends and store their
  // positions: "5-7" gives from 4 and to 6.
  spirit::parse(first, last, number[set_bitpos(parser_, &from)] >> L'-' >> number[set_bitpos(parser_, &to)]);
  const int end = std::min(to, parser_.Limit());
  // Fills only the inside, so "5-7" adds bit 5 here, and "7-5" adds nothing.
  for (int position = from + 1; position < end; ++position) parser_.SetPosition(position);
}

template <class BitsetT>
int bitsetparser<BitsetT>::Parse(const wchar_t* text, const wchar_t* separator) {
  if (!text) return 0;
  Rule number = kNumber;
  Rule range = (number >> L'-' >> number)[set_range(*this)];
  // The range must be tried first: the alternative takes the first match, so a leading number
  // would accept the 5 of "5-7" and stop at the hyphen.
  Rule item = range | number[set_bitpos(*this)];
  Rule list = item >> *(spirit::str_p(separator ? separator : L",") >> item);
  const spirit::parse_info<const wchar_t*> read = spirit::parse(text, text + std::wcslen(text), list);
  // A partial match is a hit too: "1,3," gives 3, as the last separator has no item after it.
  return read.hit ? static_cast<int>(read.length) : 0;
}

template <class BitsetT>
void bitsetparser<BitsetT>::SetPosition(int position) {
  if (position < 0 || position >= limit_) return;
  if (position / 32 >= bits_.WordCount() && bits_.FillSet()) return;
  bits_.SetBit(position);
}

// The member templates are defined in this source file, so another bit set type needs its own
// instantiation here.
template class bitsetparser<Bitset>;

}  // namespace MVN

MVN::Bitset ParseBitsetText(const wchar_t* text, const wchar_t* allKeyword, const wchar_t* separator, int limit) {
  MVN::Bitset bits;
  const std::wstring keyword = MVN::LowerCase(allKeyword);
  // An empty keyword must be ruled out first, because find would locate it in any text and set all
  // bits.
  if (!keyword.empty() && MVN::LowerCase(text).find(keyword) != std::wstring::npos) {
    bits.SetAll();
    return bits;
  }
  MVN::bitsetparser<MVN::Bitset>(bits, limit).Parse(text, separator);
  return bits;
}

MVN::Bitset ParseBitsetText(const wchar_t* text, const wchar_t* allKeyword, int limit) {
  return ParseBitsetText(text, allKeyword, MVN::LocaleInfo::Instance().listSeparator, limit);
}
