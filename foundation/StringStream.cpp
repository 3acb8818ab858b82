/*
 * Streams wide text straight into a string's buffer. There is no put or get area at first, so the
 * first write, read or seek goes through Attach, which lays both over the string's memory. Writes
 * then move the stream pointers until overflow has to grow the buffer. Commit saves the offsets,
 * sets the string's length and takes the areas down; a later Attach resumes at those offsets.
 */
#include "foundation/StringStream.h"

#include <climits>
#include <cstring>

namespace MVN {

namespace {
// When fewer units than this remain after a commit, resuming output doubles the buffer.
constexpr std::size_t kResumeReserve = 8;
constexpr std::size_t kLargestCapacity = StringRep::kMaximumCapacity;
}  // namespace

wchar_t* StringStreamBuf::GetMemory(std::size_t* capacity, std::size_t* used) {
  target_.SetCapacity(target_.Capacity());
  *capacity = target_.Capacity();
  *used = static_cast<std::size_t>(target_.Length());
  return const_cast<wchar_t*>(target_.c_str());
}

wchar_t* StringStreamBuf::GrowMemory(std::size_t newCapacity, std::size_t* capacity) {
  // Writes through the put area bypass the string's length field, so it is brought up to date
  // before the capacity changes.
  StringRep::OfText(target_.c_str())->SetCharacters(static_cast<ULONG>(Written()));
  target_.SetCapacity(static_cast<ULONG>(newCapacity));
  *capacity = target_.Capacity();
  return const_cast<wchar_t*>(target_.c_str());
}

std::size_t StringStreamBuf::Written() const {
  // After 10 units, a seek to 4 and 2 more units, the put offset is 6 but the mark stays 10, so
  // seeking back does not shorten the text.
  std::size_t put = attached_ ? static_cast<std::size_t>(pptr() - pbase()) : put_;
  return put > high_ ? put : high_;
}

void StringStreamBuf::Rebase(wchar_t* memory, std::size_t capacity) {
  // The last unit stays free for the terminator that Commit writes.
  setp(memory, memory + capacity - 1);
  // setp leaves the write pointer at the start, so put_ must be current before Rebase is called.
  pbump(static_cast<int>(put_));
  setg(memory, memory + get_, memory + high_);
  attached_ = true;
}

void StringStreamBuf::Attach() {
  std::size_t capacity = 0;
  wchar_t* memory;
  if (committed_) {
    // The text handed out keeps its buffer: growing makes ours a private copy.
    std::size_t current = target_.Capacity();
    // With capacity 16, a put offset of 9 leaves 7 units and asks for 32; an offset of 8 leaves 8
    // and keeps 16.
    std::size_t wanted = current - put_ < kResumeReserve ? 2 * current : current;
    memory = GrowMemory(wanted, &capacity);
    committed_ = false;
  } else {
    std::size_t used = 0;
    memory = GetMemory(&capacity, &used);
    put_ = high_ = used;
    get_ = 0;
  }
  Rebase(memory, capacity);
}

StringStreamBuf::int_type StringStreamBuf::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  if (!attached_) Attach();
  if (pptr() == epptr()) {
    std::size_t size = static_cast<std::size_t>(epptr() - pbase()) + 1;  // the whole buffer
    if (size >= kLargestCapacity) return traits_type::eof();
    // A full buffer of 16 becomes 32; above half the limit, doubling would pass it, so the limit
    // itself is taken.
    std::size_t grown = size > kLargestCapacity / 2 ? kLargestCapacity : 2 * size;
    // The offsets are saved first because the old pointers may be stale once the memory is
    // regrown.
    put_ = static_cast<std::size_t>(pptr() - pbase());
    high_ = Written();
    get_ = static_cast<std::size_t>(gptr() - eback());
    std::size_t capacity = 0;
    wchar_t* memory = GrowMemory(grown, &capacity);
    Rebase(memory, capacity);
  }
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

StringStreamBuf::int_type StringStreamBuf::underflow() {
  if (!attached_) Attach();
  high_ = Written();
  if (gptr() < eback() + high_) {
    setg(eback(), gptr(), eback() + high_);
    return traits_type::to_int_type(*gptr());
  }
  return traits_type::eof();
}

void StringStreamBuf::Commit() {
  if (!attached_) return;
  high_ = Written();
  put_ = static_cast<std::size_t>(pptr() - pbase());
  get_ = static_cast<std::size_t>(gptr() - eback());
  // There is always room: the put area leaves the last unit of the buffer free. A NUL the
  // caller wrote last serves as the terminator.
  std::size_t characters = high_ > 0 && eback()[high_ - 1] == L'\0' ? high_ - 1 : high_;
  StringRep::OfText(target_.c_str())->SetCharacters(static_cast<ULONG>(characters));
  // With no areas, the next write has to enter overflow and Attach instead of changing text
  // already handed out.
  setp(nullptr, nullptr);
  setg(nullptr, nullptr, nullptr);
  attached_ = false;
  committed_ = true;
}

String StringStreamBuf::Str() {
  Commit();
  return target_;
}

StringStreamBuf::pos_type StringStreamBuf::seekoff(off_type offset, std::ios_base::seekdir way,
                                                   std::ios_base::openmode which) {
  const pos_type invalid(off_type(-1));
  bool in = (which & std::ios_base::in) != 0, out = (which & std::ios_base::out) != 0;
  // A move from the current position is refused for both areas at once, as their positions can
  // differ.
  if ((!in && !out) || (in && out && way == std::ios_base::cur)) return invalid;
  if (!attached_) Attach();
  high_ = Written();
  off_type base = 0;
  if (way == std::ios_base::cur) base = in ? gptr() - eback() : pptr() - pbase();
  if (way == std::ios_base::end) base = static_cast<off_type>(high_);
  off_type target = base + offset;
  if (target < 0 || target > static_cast<off_type>(high_)) return invalid;
  if (in) setg(eback(), eback() + target, eback() + high_);
  if (out) {
    setp(pbase(), epptr());
    pbump(static_cast<int>(target));
  }
  return pos_type(target);
}

StringStreamBuf::pos_type StringStreamBuf::seekpos(pos_type position, std::ios_base::openmode which) {
  return seekoff(off_type(position), std::ios_base::beg, which);
}

}  // namespace MVN
