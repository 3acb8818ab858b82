#pragma once
// Binary streams over a COM IStream (the host's document stream): a 1024-byte buffer between
// the binary stream and the IStream, and the 4-byte header that carries the format version.
#include <windows.h>
#include <objidl.h>

#include <cstdint>
#include <streambuf>

#include "foundation/BinStream.h"

namespace MVN {

class StorageStreamBuf : public std::streambuf {
 public:
  static constexpr std::size_t kBufferBytes = 1024;
  enum class AttachResult { kAttached, kAlreadyAttached, kFailed };

  StorageStreamBuf(const StorageStreamBuf&) = delete;
  StorageStreamBuf& operator=(const StorageStreamBuf&) = delete;
  ~StorageStreamBuf() override { Close(); }

  // Holds stream (one reference) from its current position on; a write-only stream is not read.
  AttachResult Attach(IStream* stream);
  // Writes what is pending, leaves the IStream at the logical position and lets it go.
  void Close();
  // The bytes from the read position to the end of the IStream; -1 when unknown.
  std::int64_t BytesLeft();
  // Drops buffered output and empties the IStream, leaving it at its start.
  bool Truncate();

 protected:
  int_type underflow() override;
  int_type overflow(int_type c) override;
  int sync() override;
  pos_type seekoff(off_type offset, std::ios_base::seekdir way, std::ios_base::openmode) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

  enum class Direction { kInput, kOutput };
  explicit StorageStreamBuf(Direction direction) : direction_(direction) {}

 private:
  pos_type SeekOutput(off_type offset, std::ios_base::seekdir way);
  pos_type SeekInput(off_type offset, std::ios_base::seekdir way);
  // Syncs, then moves the IStream itself.
  pos_type SeekStream(off_type offset, std::ios_base::seekdir way);
  void EmptyAreas();

  Direction direction_;
  IStream* stream_ = nullptr;
  bool canRead_ = false;
  std::uint64_t position_ = 0;  // of the IStream after the last transfer
  std::size_t high_ = 0;        // output written into the buffer beyond a backwards seek
  char buffer_[kBufferBytes];
};

// The two directions differ only in how they seek.
class StorageInStreamBuf : public StorageStreamBuf {
 public:
  StorageInStreamBuf() : StorageStreamBuf(Direction::kInput) {}
};

class StorageOutStreamBuf : public StorageStreamBuf {
 public:
  StorageOutStreamBuf() : StorageStreamBuf(Direction::kOutput) {}
};

// The header the module writes: magic 0xAAAA, format version 20, 0x55.
constexpr std::uint32_t kStorageStreamHeader = 0x5514AAAAu;

// Writes a stream with header over an IStream; what is still buffered is written when the
// stream goes. Savers call Flush() and check GetStatus() before they report success.
class StorageBinOStreamLite : public BinOStream {
 public:
  explicit StorageBinOStreamLite(IStream* stream);
  ~StorageBinOStreamLite() override;
  // Empties the IStream and writes the header again, so what follows is a complete stream.
  void STDMETHODCALLTYPE Reset() override;

 private:
  void WriteHeader();
  StorageOutStreamBuf storage_;
};

class StorageBinIStreamLite : public BinIStream {
 public:
  explicit StorageBinIStreamLite(IStream* stream);
  ~StorageBinIStreamLite() override;

 protected:
  std::int64_t BytesLeft() override { return storage_.BytesLeft(); }

 private:
  StorageInStreamBuf storage_;
};

}  // namespace MVN
