/*
 * Puts a stream buffer on a COM IStream, and on that the binary streams that write or read a
 * header as soon as they attach. One buffer_ serves as get area or put area, not both at once.
 * position_ is where the IStream itself stands: the end of the get area while reading, the start
 * of the put area while writing. Refills, changes of direction and seeks outside the buffer go
 * through sync, which writes pending output or moves the IStream back over unread input. Attach
 * must succeed before reads, writes or seeks can.
 */
#include "foundation/StorageStream.h"

#include <algorithm>

namespace MVN {

namespace {

const std::streampos kInvalidPosition(std::streamoff(-1));

DWORD OriginOf(std::ios_base::seekdir way) {
  if (way == std::ios_base::beg) return STREAM_SEEK_SET;
  if (way == std::ios_base::cur) return STREAM_SEEK_CUR;
  return STREAM_SEEK_END;
}

long AttachState(StorageStreamBuf::AttachResult result) {
  switch (result) {
    case StorageStreamBuf::AttachResult::kAttached: return BinStream::kGood;
    case StorageStreamBuf::AttachResult::kAlreadyAttached: return BinStream::kTransferFailed;
    default: return BinStream::kNoBuffer;
  }
}

}  // namespace

StorageStreamBuf::AttachResult StorageStreamBuf::Attach(IStream* stream) {
  if (stream_) return AttachResult::kAlreadyAttached;
  if (!stream) return AttachResult::kFailed;
  STATSTG status = {};
  if (FAILED(stream->Stat(&status, STATFLAG_NONAME))) return AttachResult::kFailed;
  // A write-only stream cannot be read. STGM_READ is 0, which is also what memory streams
  // report although they are writable (Wine's HGlobal streams do): such a stream is written
  // all the same, and one that really is read-only refuses in Write, which shows in the state.
  DWORD access = status.grfMode & (STGM_WRITE | STGM_READWRITE);
  canRead_ = access != STGM_WRITE;
  // A move by zero only asks where the stream stands, so that work starts at the caller's position
  // and not at the beginning.
  LARGE_INTEGER none = {};
  ULARGE_INTEGER at = {};
  if (FAILED(stream->Seek(none, STREAM_SEEK_CUR, &at))) return AttachResult::kFailed;
  // The reference is taken after the last step that can fail, so a failed attach holds none.
  stream->AddRef();
  stream_ = stream;
  position_ = at.QuadPart;
  high_ = 0;
  EmptyAreas();
  return AttachResult::kAttached;
}

void StorageStreamBuf::EmptyAreas() {
  setg(nullptr, nullptr, nullptr);
  setp(nullptr, nullptr);
}

void StorageStreamBuf::Close() {
  if (!stream_) return;
  sync();
  stream_->Release();
  stream_ = nullptr;
  EmptyAreas();
}

int StorageStreamBuf::sync() {
  if (!stream_) return -1;
  // After a seek back inside the buffer the put pointer stands below bytes already written, so the
  // larger extent counts: with the pointer at 5 and high_ at 20, 20 bytes go out.
  std::size_t pending = std::max(static_cast<std::size_t>(pptr() - pbase()), high_);
  high_ = 0;
  if (pending == 0) {
    std::size_t unread = static_cast<std::size_t>(egptr() - gptr());
    EmptyAreas();
    if (unread == 0) return 0;
    // The IStream goes back to the logical read position.
    LARGE_INTEGER back;
    // Of 100 bytes read ahead with 30 consumed, 70 are unread, so the move is -70.
    back.QuadPart = -static_cast<LONGLONG>(unread);
    ULARGE_INTEGER at = {};
    if (FAILED(stream_->Seek(back, STREAM_SEEK_CUR, &at))) return -1;
    position_ = at.QuadPart;
    return 0;
  }
  ULONG written = 0;
  HRESULT result = stream_->Write(pbase(), static_cast<ULONG>(pending), &written);
  position_ += written;
  // Output that could not be written is dropped: retrying would only fail again.
  EmptyAreas();
  return SUCCEEDED(result) && written == pending ? 0 : -1;
}

StorageStreamBuf::int_type StorageStreamBuf::underflow() {
  if (!stream_ || !canRead_) return traits_type::eof();
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  // Pending output must be written first, since the read below reuses the same buffer.
  if (sync() == -1) return traits_type::eof();
  ULONG read = 0;
  HRESULT result = stream_->Read(buffer_, kBufferBytes, &read);
  if (FAILED(result) || read == 0) return traits_type::eof();
  position_ += read;
  setg(buffer_, buffer_, buffer_ + read);
  return traits_type::to_int_type(*gptr());
}

StorageStreamBuf::int_type StorageStreamBuf::overflow(int_type c) {
  if (!stream_) return traits_type::eof();
  // An eof argument brings no character to store: it is answered with success, and nothing is
  // flushed.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  if (sync() == -1) return traits_type::eof();
  setp(buffer_, buffer_ + kBufferBytes);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

StorageStreamBuf::pos_type StorageStreamBuf::SeekStream(off_type offset, std::ios_base::seekdir way) {
  // Pending output belongs at the old position, so it is written before the stream moves.
  if (!stream_ || sync() == -1) return kInvalidPosition;
  LARGE_INTEGER move;
  move.QuadPart = offset;
  ULARGE_INTEGER at = {};
  if (FAILED(stream_->Seek(move, OriginOf(way), &at))) return kInvalidPosition;
  position_ = at.QuadPart;
  return pos_type(off_type(position_));
}

StorageStreamBuf::pos_type StorageStreamBuf::SeekOutput(off_type offset, std::ios_base::seekdir way) {
  if (!stream_) return kInvalidPosition;
  off_type put = pptr() - pbase();
  off_type current = static_cast<off_type>(position_) + put;
  if (way == std::ios_base::cur && offset == 0) return pos_type(current);
  if (way != std::ios_base::end && pbase()) {
    // A target among the bytes still in the buffer only moves the put position; the bytes
    // written beyond it are kept and written at the next sync.
    off_type target = way == std::ios_base::beg ? offset : current + offset;
    std::size_t written = std::max(static_cast<std::size_t>(put), high_);
    off_type first = static_cast<off_type>(position_);
    // With position_ 100 and 20 bytes written, targets 100 to 120 qualify; 105 sets high_ to 20
    // and the put pointer to 5. The upper end is included, so that a writer can return to where it
    // left off.
    if (target >= first && target <= first + static_cast<off_type>(written)) {
      high_ = written;
      setp(pbase(), epptr());
      pbump(static_cast<int>(target - first));
      return pos_type(target);
    }
  }
  return SeekStream(offset, way);
}

StorageStreamBuf::pos_type StorageStreamBuf::SeekInput(off_type offset, std::ios_base::seekdir way) {
  if (!stream_) return kInvalidPosition;
  off_type current = static_cast<off_type>(position_) - (egptr() - gptr());
  if (way == std::ios_base::cur && offset == 0) return pos_type(current);
  if (way != std::ios_base::end && eback()) {
    off_type target = way == std::ios_base::beg ? offset : current + offset;
    off_type first = static_cast<off_type>(position_) - (egptr() - eback());
    // With position_ 100 and 40 bytes in the get area, targets 60 to 100 only move the read
    // pointer; 70 puts it 10 bytes past eback().
    if (target >= first && target <= static_cast<off_type>(position_)) {
      setg(eback(), eback() + (target - first), egptr());
      return pos_type(target);
    }
  }
  return SeekStream(offset, way);
}

StorageStreamBuf::pos_type StorageStreamBuf::seekoff(off_type offset, std::ios_base::seekdir way,
                                                    std::ios_base::openmode) {
  // The direction_ member decides which pointer moves; the openmode argument is ignored.
  return direction_ == Direction::kInput ? SeekInput(offset, way) : SeekOutput(offset, way);
}

StorageStreamBuf::pos_type StorageStreamBuf::seekpos(pos_type position, std::ios_base::openmode which) {
  return seekoff(off_type(position), std::ios_base::beg, which);
}

std::int64_t StorageStreamBuf::BytesLeft() {
  if (!stream_) return -1;
  STATSTG status = {};
  if (FAILED(stream_->Stat(&status, STATFLAG_NONAME))) return -1;
  // Bytes read ahead but not consumed still count as left: with size 1000, position_ 400 and 100
  // unread, the result is 700.
  std::int64_t readPosition = static_cast<std::int64_t>(position_) - (egptr() - gptr());
  std::int64_t left = static_cast<std::int64_t>(status.cbSize.QuadPart) - readPosition;
  return left > 0 ? left : 0;
}

bool StorageStreamBuf::Truncate() {
  if (!stream_) return false;
  // Buffered bytes are dropped, not written, since the whole content is being discarded.
  high_ = 0;
  EmptyAreas();
  ULARGE_INTEGER none = {};
  LARGE_INTEGER start = {};
  if (FAILED(stream_->SetSize(none)) || FAILED(stream_->Seek(start, STREAM_SEEK_SET, nullptr))) return false;
  position_ = 0;
  return true;
}

StorageBinOStreamLite::StorageBinOStreamLite(IStream* stream) : BinOStream(&storage_) {
  Fail(AttachState(storage_.Attach(stream)));
  WriteHeader();
}

StorageBinOStreamLite::~StorageBinOStreamLite() { storage_.Close(); }

void StorageBinOStreamLite::WriteHeader() { *this << kStorageStreamHeader; }

void StorageBinOStreamLite::Reset() {
  // Without a buffer there is nothing to empty. Otherwise the content goes first, so that the new
  // header lands at position 0.
  if (state_ != kNoBuffer && !storage_.Truncate()) Fail(kTransferFailed);
  ReleaseAttached();
  WriteHeader();
}

StorageBinIStreamLite::StorageBinIStreamLite(IStream* stream) : BinIStream(&storage_) {
  Fail(AttachState(storage_.Attach(stream)));
  ReadHeader();
}

StorageBinIStreamLite::~StorageBinIStreamLite() { storage_.Close(); }

}  // namespace MVN
