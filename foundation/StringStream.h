#pragma once
// Wide output streams that write straight into the buffer of an MVN::String: Str() hands the
// text out without copying, and later output goes to a private copy.
#include <cstddef>
#include <ostream>
#include <streambuf>

#include "foundation/String.h"

namespace MVN {

// A wide stream buffer whose memory belongs to someone else and is asked for, and grown, through
// two operations.
class MemStreamBufBase : public std::wstreambuf {
 protected:
  // The memory to write into: its start, its capacity and the units already in use.
  virtual wchar_t* GetMemory(std::size_t* capacity, std::size_t* used) = 0;
  // The memory after it has been made to hold exactly newCapacity units (the first units
  // written so far, counted from the put position, are kept).
  virtual wchar_t* GrowMemory(std::size_t newCapacity, std::size_t* capacity) = 0;
};

class StringStreamBuf : public MemStreamBufBase {
 public:
  StringStreamBuf() = default;
  // Ends the text: the target's length becomes what was written, and output written later goes
  // to a private copy, so Strings taken before stay as they are.
  void Commit();
  // Commits and returns the text, sharing the buffer.
  String Str();

 protected:
  wchar_t* GetMemory(std::size_t* capacity, std::size_t* used) override;
  wchar_t* GrowMemory(std::size_t newCapacity, std::size_t* capacity) override;
  int_type overflow(int_type c) override;
  int_type underflow() override;
  pos_type seekoff(off_type offset, std::ios_base::seekdir way, std::ios_base::openmode which) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

 private:
  // Sets up the areas over the target's buffer (first write or after a commit); false when
  // the buffer cannot be had.
  void Attach();
  // Lays the areas over memory, keeping the put and get offsets.
  void Rebase(wchar_t* memory, std::size_t capacity);
  std::size_t Written() const;  // units written so far (the high-water mark)

  String target_;
  bool attached_ = false;   // the areas lie over target_'s buffer
  bool committed_ = false;
  std::size_t put_ = 0;     // put offset while the areas are down
  std::size_t get_ = 0;     // get offset while the areas are down
  std::size_t high_ = 0;    // high-water mark of what was written
};

class OStringStream : public std::wostream {
 public:
  OStringStream() : std::wostream(nullptr) { init(&buffer_); }
  String Str() { return buffer_.Str(); }
  StringStreamBuf* rdbuf() { return &buffer_; }

 private:
  StringStreamBuf buffer_;
};

}  // namespace MVN
