/*
 * Moves scalars, byte blocks and strings between memory and a std::streambuf. Transfers funnel
 * through ReadRaw and WriteRaw, which do nothing once the error state is set, so a caller can
 * process a whole record and test the state at the end. ReadHeader has to run before the first
 * string is read, because the version it finds selects the string form. Calls on the buffer go
 * through BufferCall, which turns an exception into a failure value.
 */
#include "foundation/BinStream.h"

#include <cstring>
#include <string>

#include "foundation/XMVN.h"

namespace MVN {

namespace {
// Header: magic 0xAAAA in the low half, the version in byte 2, 0x55 in byte 3.
constexpr std::uint32_t kHeaderMask = 0xFF00FFFFu;
constexpr std::uint32_t kHeaderMagic = 0x5500AAAAu;
constexpr long kHeaderlessVersion = 1;
// A string's text is read in steps of this many bytes when the data left is not known.
constexpr std::size_t kPayloadStep = 64 * 1024;
}  // namespace

BinStream::BinStream(std::streambuf* buffer, bool ownsBuffer) : buffer_(buffer), ownsBuffer_(ownsBuffer) {
  // With this state set from the start, the methods here do not call through the null pointer.
  if (!buffer_) state_ = kNoBuffer;
}

BinStream::~BinStream() {
  ReleaseAttached();
  if (ownsBuffer_) delete buffer_;
}

// The new object gets its reference before the old one is released, so attaching the same object
// again cannot destroy it in between.
void BinStream::AttachObject(IUnknown* object) {
  if (object) object->AddRef();
  ReleaseAttached();
  attached_ = object;
}

// The position is still asked for after a failed transfer, but the result then reports that
// earlier error.
HRESULT BinStream::Tell(std::ios_base::openmode side, long* position) {
  if (!position) return E_POINTER;
  std::streamoff at =
      state_ != kNoBuffer ? std::streamoff(BufferCall([&] { return buffer_->pubseekoff(0, std::ios_base::cur, side); }))
                          : -1;
  if (at < 0) Fail(kTransferFailed);
  *position = static_cast<long>(at);
  return Status();
}

void BinStream::ReleaseAttached() {
  if (attached_) attached_->Release();
  attached_ = nullptr;
}

BinIStream::BinIStream(std::streambuf* buffer, bool ownsBuffer) : BinStream(buffer, ownsBuffer) {}

BinIStream::~BinIStream() = default;

bool BinIStream::ReadRaw(void* target, std::size_t size) {
  if (state_ != kGood) return false;
  if (size == 0) return true;
  // A scalar goes through a copy, so that a short read leaves it as it was.
  char scalar[8];
  // Larger targets are filled directly, so a short read can leave them partly overwritten.
  char* bytes = size <= sizeof scalar ? scalar : static_cast<char*>(target);
  std::streamsize wanted = static_cast<std::streamsize>(size);
  if (BufferCall([&] { return buffer_->sgetn(bytes, wanted); }) != wanted) {
    Fail(kTransferFailed);
    return false;
  }
  if (bytes == scalar) std::memcpy(target, scalar, size);
  return true;
}

BinIStream& BinIStream::operator>>(bool& value) {
  // Goes through a temporary, so value changes only when all four bytes have arrived; any nonzero
  // number counts as true.
  std::int32_t stored = 0;
  if (ReadRaw(&stored, sizeof stored)) value = stored != 0;
  return *this;
}

void BinIStream::ReadHeader() {
  if (state_ != kGood) {
    version_ = 0;
    return;
  }
  std::uint32_t header = 0;
  if (!ReadRaw(&header, sizeof header)) {
    version_ = kHeaderlessVersion;
    return;
  }
  // The mask leaves out byte 2, so every version matches: 0x550AAAAA passes and gives version 10,
  // the first with marker strings.
  if ((header & kHeaderMask) == kHeaderMagic) {
    version_ = static_cast<long>((header >> 16) & 0xFF);
    return;
  }
  version_ = kHeaderlessVersion;
  // The four bytes were data, so the position goes back over them. A stream without a header
  // therefore needs a buffer that can seek.
  if (BufferCall([&] { return buffer_->pubseekoff(-4, std::ios_base::cur, std::ios_base::in); }) ==
      std::streampos(std::streamoff(-1)))
    Fail(kTransferFailed);
}

bool BinIStream::ReadPayload(std::size_t size, std::string& bytes) {
  std::size_t done = 0;
  while (done < size) {
    // The text grows only after the previous step has arrived: 150000 bytes are read as 65536,
    // 65536 and 18928.
    std::size_t step = size - done < kPayloadStep ? size - done : kPayloadStep;
    bytes.resize(done + step);
    if (!ReadRaw(&bytes[done], step)) return false;
    done += step;
  }
  return true;
}

void BinIStream::ReadString(String& target) {
  std::int32_t marker = 0, count = 0, check = 0;
  bool wide = false;
  if (version_ >= kMarkerStringVersion) {
    *this >> marker >> count >> check;
    // Added as unsigned numbers, where wrapping is defined: count 6 and check -6 give 0. If
    // nothing could be read, all three values are still 0 and pass, and the state test below ends
    // the call.
    if (static_cast<std::uint32_t>(count) + static_cast<std::uint32_t>(check) != 0) throw XMVN(kMalformedStreamString);
    // Without the top bit the marker announces 8-bit text, one byte per unit as in the legacy
    // form.
    wide = (static_cast<std::uint32_t>(marker) & 0x80000000u) != 0;
  } else {
    *this >> count;
    if (count > kMaximumLegacyCount) throw XMVN(kMalformedStreamString);
  }
  // A failed stream empties the target, whereas a scalar would keep its old value.
  if (state_ != kGood) {
    target.Clear();
    return;
  }
  // A count that no real text can have is rejected before anything is allocated for it.
  std::size_t units = static_cast<std::size_t>(count);
  // A negative count has become a huge unsigned number by now; the count < 0 test rejects it
  // before size is compared.
  std::size_t size = wide ? 2 * units : units;
  std::int64_t left = BytesLeft();
  if (count < 0 || units >= StringRep::kMaximumCapacity || (left >= 0 && static_cast<std::int64_t>(size) > left))
    throw XMVN(kMalformedStreamString);

  std::string bytes;
  if (!ReadPayload(size, bytes)) {
    target.Clear();
    return;
  }
  if (wide) {
    target = String(reinterpret_cast<const wchar_t*>(bytes.data()), count);
  } else {
    target = String(bytes.c_str());  // the terminator is added when missing
  }
}

HRESULT BinIStream::ReadChar(char* value) {
  if (!value) return E_POINTER;
  // After an earlier error *value is left alone; only a read that fails in this call stores 0xFF.
  if (state_ != kGood) return Status();
  if (!ReadRaw(value, 1)) *value = static_cast<char>(0xFF);  // the end of the data
  return Status();
}

HRESULT BinIStream::ReadBytes(void* target, long count) {
  // Tested before the pointer, so a null target is accepted when there is nothing to read.
  if (count <= 0) return Status();
  if (!target) return E_POINTER;
  ReadRaw(target, static_cast<std::size_t>(count));
  return Status();
}

HRESULT BinIStream::ReadStringInterface(IMVNString** text) {
  if (!text) return E_POINTER;
  *text = nullptr;
  // ReadString throws on malformed text, hence the guard; *text is already null by then.
  return GuardedCall([&] {
    String read;
    ReadString(read);
    read.CopyTo(text);
    return Status();
  });
}

HRESULT BinIStream::GetVersion(long* version) {
  if (!version) return E_POINTER;
  *version = version_;
  return Status();
}

BinOStream::BinOStream(std::streambuf* buffer, bool ownsBuffer) : BinStream(buffer, ownsBuffer) {}

BinOStream::~BinOStream() = default;

bool BinOStream::WriteRaw(const void* source, std::size_t size) {
  if (state_ != kGood) return false;
  if (size == 0) return true;
  std::streamsize wanted = static_cast<std::streamsize>(size);
  // A short write counts as a failure, although part of the bytes may already have gone out.
  if (BufferCall([&] { return buffer_->sputn(static_cast<const char*>(source), wanted); }) != wanted) {
    Fail(kTransferFailed);
    return false;
  }
  return true;
}

BinOStream& BinOStream::operator<<(bool value) {
  std::int32_t stored = value ? 1 : 0;
  WriteRaw(&stored, sizeof stored);
  return *this;
}

// The text "abc" has count 4 and takes 20 bytes: marker, 4, -4, then 8 bytes of UTF-16. This form
// is written whatever the version, so the reader must have found version 10 or later to take it
// back.
void BinOStream::WriteString(const String& text) {
  // The count is the length field: the terminator is written too.
  std::int32_t count = text.Length() + 1;
  *this << kWideStringMarker << count << -count;
  WriteRaw(text.c_str(), 2 * static_cast<std::size_t>(count));
}

HRESULT BinOStream::SeekTo(long position) {
  auto seek = [&] { return buffer_->pubseekoff(position, std::ios_base::beg, std::ios_base::out); };
  if (state_ == kGood && BufferCall(seek) == std::streampos(std::streamoff(-1)))
    Fail(kTransferFailed);
  return Status();
}

HRESULT BinOStream::WriteBytes(const void* source, long count) {
  if (count <= 0) return Status();
  if (!source) return E_POINTER;
  WriteRaw(source, static_cast<std::size_t>(count));
  return Status();
}

HRESULT BinOStream::WriteStringInterface(IMVNString* text) {
  if (!text) return E_POINTER;
  return GuardedCall([&] {
    String copy;
    copy.AssignFrom(text);
    WriteString(copy);
    return Status();
  });
}

IBinOutStream* BinOStream::Flush() {
  // Fail keeps the first error, so a stream already in state 2 stays there. Otherwise the new
  // state also stops Tell and Reset from using the buffer.
  if (state_ == kNoBuffer || BufferCall([&] { return buffer_->pubsync(); }) == -1) Fail(kNoBuffer);
  return this;
}

// Only the position goes back and the attached object is let go; an error already recorded stays
// in force.
void BinOStream::Reset() {
  if (state_ != kNoBuffer &&
      BufferCall([&] { return buffer_->pubseekpos(0, std::ios_base::out); }) == std::streampos(std::streamoff(-1)))
    Fail(kTransferFailed);
  ReleaseAttached();
}

}  // namespace MVN
