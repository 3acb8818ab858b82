#pragma once
// The list grammar of the bit-set list edit: item numbers such as "1,3,5-7" read into a bit
// set, where the number n stands for bit |n - 1| (so 1 is bit 0, and 0 is bit 1).
//
//   list  = item, { separator, item }
//   item  = range | number
//   range = number "-" number
//   number = decimal digits, at most 2147483647
//
// No blanks are allowed anywhere; reading stops at the first character that does not fit,
// and what was set until then is the result. A text that holds the all keyword (in any case)
// sets every bit. Bits at or beyond the parser's limit are never set and range ends are
// clamped to it, so a typed "1-2000000000" costs no more memory than the list it edits.
#include "foundation/Bitset.h"

namespace MVN {

template <class BitsetT>
class bitsetparser {
 public:
  // Bits at or beyond limit are ignored.
  bitsetparser(BitsetT& bits, int limit) : bits_(bits), limit_(limit) {}

  // The action of a number: sets its bit; stores the position where asked.
  class set_bitpos {
   public:
    explicit set_bitpos(bitsetparser& parser, int* position = nullptr) : parser_(parser), position_(position) {}
    void operator()(const wchar_t* first, const wchar_t* last) const;

   private:
    bitsetparser& parser_;
    int* position_;
  };

  // The action of a range "a-b": sets both ends and every bit strictly between them (only
  // the ends when the first is not below the last).
  class set_range {
   public:
    explicit set_range(bitsetparser& parser) : parser_(parser) {}
    void operator()(const wchar_t* first, const wchar_t* last) const;

   private:
    bitsetparser& parser_;
  };

  // Reads the list from the start of text with the separator; the number of characters read.
  int Parse(const wchar_t* text, const wchar_t* separator);

  // Sets one bit, unless it lies at or beyond the limit, or beyond the stored words of a set
  // whose fill value already holds it.
  void SetPosition(int position);
  int Limit() const { return limit_; }

 private:
  BitsetT& bits_;
  int limit_;
};

}  // namespace MVN

// The bound a caller without a list of its own gets (8 KB of words).
constexpr int kBitsetTextPositionLimit = 65536;

// The set a typed list stands for, with the list separator of the user's locale; every bit
// (stored words and fill) when the text holds the keyword (an empty keyword never matches).
MVN::Bitset ParseBitsetText(const wchar_t* text, const wchar_t* allKeyword, int limit = kBitsetTextPositionLimit);
// The same with the separator given.
MVN::Bitset ParseBitsetText(const wchar_t* text, const wchar_t* allKeyword, const wchar_t* separator, int limit);
