#pragma once
// Character-array streams for any character type (the standard library has them for char only):
// read a NUL-terminated text in place, write into a fixed caller buffer, or into storage that
// grows.
#include <climits>
#include <cstddef>
#include <istream>
#include <ostream>
#include <streambuf>

namespace MVN {

template <class CharT, class Traits = std::char_traits<CharT>>
class basic_strstreambuf : public std::basic_streambuf<CharT, Traits> {
  using Base = std::basic_streambuf<CharT, Traits>;

 public:
  using int_type = typename Traits::int_type;
  using pos_type = typename Traits::pos_type;
  using off_type = typename Traits::off_type;
  using Allocate = void* (*)(std::size_t bytes);
  using Free = void (*)(void* storage);

  // Dynamic storage, first allocated with room for minimumAllocation units (32 when 0).
  explicit basic_strstreambuf(std::streamsize minimumAllocation = 0) {
    if (minimumAllocation > 0) minimumAllocation_ = minimumAllocation;
    mode_ = kDynamic;
  }
  // Dynamic storage through the caller's allocation functions.
  basic_strstreambuf(Allocate allocate, Free free) : allocate_(allocate), free_(free) { mode_ = kDynamic; }
  // Over a caller buffer: get area [next, putStart) and put area [putStart, next + n) when
  // putStart is given, else only the get area [next, next + n). n = 0 means up to the NUL,
  // a negative n means unbounded.
  basic_strstreambuf(CharT* next, std::streamsize n, CharT* putStart = nullptr) { Init(next, n, putStart); }
  // Read-only over a constant text.
  basic_strstreambuf(const CharT* next, std::streamsize n) {
    Init(const_cast<CharT*>(next), n, nullptr);
    mode_ |= kConstant;
  }
  basic_strstreambuf(const basic_strstreambuf&) = delete;
  basic_strstreambuf& operator=(const basic_strstreambuf&) = delete;
  ~basic_strstreambuf() override {
    if ((mode_ & kAllocated) && !(mode_ & kFrozen)) Release(this->eback());
  }

  void freeze(bool frozen = true) {
    if (mode_ & kDynamic) mode_ = frozen ? (mode_ | kFrozen) : (mode_ & ~kFrozen);
  }
  // The storage; a dynamic buffer is frozen from now on (the caller owns it).
  CharT* str() {
    freeze();
    return this->eback();
  }
  std::streamsize pcount() const { return this->pptr() ? this->pptr() - this->pbase() : 0; }

 protected:
  int_type overflow(int_type c) override {
    if (Traits::eq_int_type(c, Traits::eof())) return Traits::not_eof(c);
    if (this->pptr() == this->epptr() && !Grow()) return Traits::eof();
    *this->pptr() = Traits::to_char_type(c);
    this->pbump(1);
    return c;
  }

  int_type underflow() override {
    // Written text can be read back up to the high-water mark.
    CharT* high = HighWater();
    if (this->gptr() && this->gptr() < high) {
      this->setg(this->eback(), this->gptr(), high);
      return Traits::to_int_type(*this->gptr());
    }
    return Traits::eof();
  }

  int_type pbackfail(int_type c) override {
    if (!this->gptr() || this->gptr() == this->eback()) return Traits::eof();
    bool eof = Traits::eq_int_type(c, Traits::eof());
    bool same = !eof && Traits::eq(Traits::to_char_type(c), this->gptr()[-1]);
    if (!eof && !same && (mode_ & kConstant)) return Traits::eof();
    this->gbump(-1);
    if (!eof && !same) *this->gptr() = Traits::to_char_type(c);
    return eof ? Traits::not_eof(c) : c;
  }

  pos_type seekoff(off_type offset, std::ios_base::seekdir way, std::ios_base::openmode which) override {
    const pos_type invalid(off_type(-1));
    bool in = (which & std::ios_base::in) != 0, out = (which & std::ios_base::out) != 0;
    if ((!in && !out) || (in && out && way == std::ios_base::cur)) return invalid;
    if ((in && !this->gptr()) || (out && !this->pptr())) return invalid;
    CharT* start = this->eback() ? this->eback() : this->pbase();
    CharT* high = HighWater();
    off_type base = 0;
    if (way == std::ios_base::cur) base = in ? this->gptr() - start : this->pptr() - start;
    if (way == std::ios_base::end) base = high - start;
    off_type target = base + offset;
    if (target < 0 || target > high - start) return invalid;
    if (in) this->setg(this->eback(), start + target, high);
    if (out) {
      if (start + target < this->pbase()) return invalid;
      this->setp(this->pbase(), this->epptr());
      this->pbump(static_cast<int>(start + target - this->pbase()));
    }
    return pos_type(target);
  }

  pos_type seekpos(pos_type position, std::ios_base::openmode which) override {
    return seekoff(off_type(position), std::ios_base::beg, which);
  }

 private:
  enum : int { kAllocated = 1, kConstant = 2, kDynamic = 4, kFrozen = 8 };
  static constexpr std::streamsize kDefaultAllocation = 32;
  static constexpr std::streamsize kLargestSize = INT_MAX;

  void Init(CharT* next, std::streamsize n, CharT* putStart) {
    mode_ = 0;
    if (n == 0) n = static_cast<std::streamsize>(Traits::length(next));
    if (n < 0) n = kLargestSize;
    CharT* end = next + n;
    if (putStart) {
      this->setg(next, next, putStart);
      this->setp(putStart, end);
    } else {
      this->setg(next, next, end);
    }
  }

  CharT* HighWater() {
    CharT* high = this->egptr();
    if (this->pptr() && this->pptr() > high) high = this->pptr();
    return high;
  }

  bool Grow() {
    if ((mode_ & (kDynamic | kFrozen | kConstant)) != kDynamic) return false;
    std::streamsize old = this->pptr() ? this->epptr() - this->eback() : 0;
    std::streamsize step = old / 2 > minimumAllocation_ ? old / 2 : minimumAllocation_;
    minimumAllocation_ = kDefaultAllocation;
    if (old >= kLargestSize) return false;
    std::streamsize size = old > kLargestSize - step ? kLargestSize : old + step;
    CharT* storage = allocate_ ? static_cast<CharT*>(allocate_(static_cast<std::size_t>(size) * sizeof(CharT)))
                               : new (std::nothrow) CharT[static_cast<std::size_t>(size)];
    if (!storage) return false;
    std::streamsize written = this->pptr() ? this->pptr() - this->eback() : 0;
    std::streamsize read = this->gptr() ? this->gptr() - this->eback() : 0;
    std::streamsize readable = this->egptr() ? this->egptr() - this->eback() : 0;
    if (old) Traits::copy(storage, this->eback(), static_cast<std::size_t>(old));
    if (mode_ & kAllocated) Release(this->eback());
    mode_ |= kAllocated;
    this->setg(storage, storage + read, storage + readable);
    this->setp(storage, storage + size);
    this->pbump(static_cast<int>(written));
    return true;
  }

  void Release(CharT* storage) {
    if (free_)
      free_(storage);
    else
      delete[] storage;
  }

  std::streamsize minimumAllocation_ = kDefaultAllocation;
  int mode_ = 0;
  Allocate allocate_ = nullptr;
  Free free_ = nullptr;
};

template <class CharT, class Traits = std::char_traits<CharT>>
class basic_istrstream : public std::basic_istream<CharT, Traits> {
 public:
  // Reads text up to its NUL in place, without copying.
  explicit basic_istrstream(const CharT* text) : std::basic_istream<CharT, Traits>(nullptr), buffer_(text, 0) {
    this->init(&buffer_);
  }
  basic_istrstream(const CharT* text, std::streamsize n)
      : std::basic_istream<CharT, Traits>(nullptr), buffer_(text, n) {
    this->init(&buffer_);
  }
  basic_strstreambuf<CharT, Traits>* rdbuf() const { return const_cast<basic_strstreambuf<CharT, Traits>*>(&buffer_); }

 private:
  basic_strstreambuf<CharT, Traits> buffer_;
};

template <class CharT, class Traits = std::char_traits<CharT>>
class basic_ostrstream : public std::basic_ostream<CharT, Traits> {
 public:
  // Writes into growing storage.
  basic_ostrstream() : std::basic_ostream<CharT, Traits>(nullptr) { this->init(&buffer_); }
  // Writes into a caller buffer of size units; writing past it fails and the rest is lost.
  basic_ostrstream(CharT* buffer, int size)
      : std::basic_ostream<CharT, Traits>(nullptr), buffer_(buffer, size > 0 ? size : 0, buffer) {
    this->init(&buffer_);
  }
  basic_strstreambuf<CharT, Traits>* rdbuf() const { return const_cast<basic_strstreambuf<CharT, Traits>*>(&buffer_); }
  std::streamsize pcount() const { return buffer_.pcount(); }
  CharT* str() { return buffer_.str(); }
  void freeze(bool frozen = true) { buffer_.freeze(frozen); }

 private:
  basic_strstreambuf<CharT, Traits> buffer_;
};

}  // namespace MVN
