#pragma once
// The binary stream format of everything the module stores: raw little-endian scalars, a
// self-checking string encoding, and a sticky error state instead of exceptions (callers test
// it after a whole record). Only a malformed string throws (XMVN kMalformedStreamString).
//
// Other code reaches the streams through IBinInStream and IBinOutStream. They are not
// reference counted: the stream belongs to the code that made it and is only lent out during
// a call (QueryInterface answers E_NOTIMPL, AddRef and Release 1).
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <streambuf>
#include <string>
#include <type_traits>

#include "foundation/ComEntry.h"
#include "foundation/MVNInterfaces.h"
#include "foundation/String.h"

namespace MVN {

struct IBinInStream : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetStatus() = 0;                              // 3
  virtual HRESULT STDMETHODCALLTYPE GetPosition(long* position) = 0;              // 4
  virtual HRESULT STDMETHODCALLTYPE Seek(long position) = 0;                      // 5 (not offered)
  virtual HRESULT STDMETHODCALLTYPE ReadChar(char* value) = 0;                    // 6
  virtual HRESULT STDMETHODCALLTYPE ReadShort(std::int16_t* value) = 0;           // 7
  virtual HRESULT STDMETHODCALLTYPE ReadLong(std::int32_t* value) = 0;            // 8
  virtual HRESULT STDMETHODCALLTYPE ReadFloat(float* value) = 0;                  // 9
  virtual HRESULT STDMETHODCALLTYPE ReadDouble(double* value) = 0;                // 10
  virtual HRESULT STDMETHODCALLTYPE ReadBytes(void* target, long count) = 0;      // 11
  virtual HRESULT STDMETHODCALLTYPE Reserved12() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved13() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved14() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved15() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved16() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved17() = 0;
  virtual HRESULT STDMETHODCALLTYPE ReadStringInterface(IMVNString** text) = 0;   // 18
  virtual HRESULT STDMETHODCALLTYPE GetVersion(long* version) = 0;                // 19
  virtual HRESULT STDMETHODCALLTYPE ReadUShort(std::uint16_t* value) = 0;         // 20
  virtual HRESULT STDMETHODCALLTYPE ReadULong(std::uint32_t* value) = 0;          // 21
  virtual HRESULT STDMETHODCALLTYPE ReadInt64(std::int64_t* value) = 0;           // 22
  virtual HRESULT STDMETHODCALLTYPE ReadUInt64(std::uint64_t* value) = 0;         // 23

  // Another name of ReadLong.
  HRESULT ReadInt32(std::int32_t* value) { return ReadLong(value); }
};

struct IBinOutStream : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetStatus() = 0;                              // 3
  virtual HRESULT STDMETHODCALLTYPE GetPosition(long* position) = 0;              // 4
  virtual HRESULT STDMETHODCALLTYPE SeekTo(long position) = 0;                    // 5
  virtual HRESULT STDMETHODCALLTYPE Reserved6() = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteChar(char value) = 0;                    // 7
  virtual HRESULT STDMETHODCALLTYPE WriteShort(std::int16_t value) = 0;           // 8
  virtual HRESULT STDMETHODCALLTYPE WriteLong(std::int32_t value) = 0;            // 9
  virtual HRESULT STDMETHODCALLTYPE WriteFloat(float value) = 0;                  // 10
  virtual HRESULT STDMETHODCALLTYPE WriteDouble(double value) = 0;                // 11
  virtual HRESULT STDMETHODCALLTYPE WriteBytes(const void* source, long count) = 0;  // 12
  virtual HRESULT STDMETHODCALLTYPE Reserved13() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved14() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved15() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved16() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved17() = 0;
  virtual HRESULT STDMETHODCALLTYPE Reserved18() = 0;
  virtual HRESULT STDMETHODCALLTYPE WriteStringInterface(IMVNString* text) = 0;   // 19
  virtual HRESULT STDMETHODCALLTYPE WriteInt64(std::int64_t value) = 0;           // 20
  // Writes what is buffered through to the underlying stream; a failure sets error state 4.
  virtual IBinOutStream* STDMETHODCALLTYPE Flush() = 0;                           // 21
  // Starts writing afresh at the beginning.
  virtual void STDMETHODCALLTYPE Reset() = 0;                                     // 22

  // Another name of WriteLong.
  HRESULT WriteInt32(std::int32_t value) { return WriteLong(value); }
};

// The common part of both directions: the byte stream buffer and the sticky error state.
class BinStream {
 public:
  enum ErrorState : long {
    kGood = 0,
    kTransferFailed = 2,  // a transfer or seek failed
    kNoBuffer = 4,        // no usable stream buffer, or a flush failed
  };

  virtual ~BinStream();
  long State() const { return state_; }
  bool Good() const { return state_ == kGood; }

 protected:
  BinStream(std::streambuf* buffer, bool ownsBuffer);
  BinStream(const BinStream&) = delete;
  BinStream& operator=(const BinStream&) = delete;
  // The first failure is the one that stays.
  void Fail(long state) {
    if (state_ == kGood) state_ = state;
  }
  HRESULT Status() const { return state_ == kGood ? S_OK : E_FAIL; }
  // Runs a call on the stream buffer; a buffer that throws has failed, as if it answered -1.
  template <class Call>
  auto BufferCall(Call&& call) noexcept {
    using Result = decltype(call());
    return GuardedValue(Result(-1), call);
  }
  // The position of one side of the buffer into *position (-1, and a failure, when it cannot
  // be had).
  HRESULT Tell(std::ios_base::openmode side, long* position);
  // Releases the attached object (see AttachObject).
  void ReleaseAttached();

  std::streambuf* buffer_;
  long state_ = kGood;
  bool ownsBuffer_;
  IUnknown* attached_ = nullptr;  // an object that lives as long as the stream needs it

 public:
  // Keeps a reference to object until the stream is destroyed (or, writing, reset).
  void AttachObject(IUnknown* object);
};

// The IUnknown part of the stream interfaces: the stream is lent out, not shared.
template <class Interface>
class Uncounted : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOTIMPL; }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
};

template <class T>
constexpr bool kIsBinaryScalar = std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, long double>;

class BinIStream : public Uncounted<IBinInStream>, public BinStream {
 public:
  // Units of the legacy 8-bit string form at the most.
  static constexpr std::int32_t kMaximumLegacyCount = 64000;
  // Streams from this version on carry strings in the marker form.
  static constexpr long kMarkerStringVersion = 10;

  explicit BinIStream(std::streambuf* buffer, bool ownsBuffer = false);
  ~BinIStream() override;

  // Reads the 4-byte header and takes the format version from it; without a header the
  // version is 1 and the bytes are read again as data.
  void ReadHeader();
  long Version() const { return version_; }

  // Copies size bytes into target. On failure (now or earlier) a scalar target (8 bytes at
  // most) stays as it was.
  bool ReadRaw(void* target, std::size_t size);
  // Throws XMVN kMalformedStreamString when the count and its check disagree, or when the
  // count is negative, too large or beyond the data left (nothing is allocated for it).
  void ReadString(String& target);

  template <class T, std::enable_if_t<kIsBinaryScalar<T>, int> = 0>
  BinIStream& operator>>(T& value) {
    ReadRaw(&value, sizeof value);
    return *this;
  }
  // A bool is stored as a 32-bit integer.
  BinIStream& operator>>(bool& value);
  BinIStream& operator>>(String& value) {
    ReadString(value);
    return *this;
  }

  HRESULT STDMETHODCALLTYPE GetStatus() override { return Status(); }
  HRESULT STDMETHODCALLTYPE GetPosition(long* position) override { return Tell(std::ios_base::in, position); }
  HRESULT STDMETHODCALLTYPE Seek(long) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ReadChar(char* value) override;
  HRESULT STDMETHODCALLTYPE ReadShort(std::int16_t* value) override { return ReadInto(value); }
  HRESULT STDMETHODCALLTYPE ReadLong(std::int32_t* value) override { return ReadInto(value); }
  HRESULT STDMETHODCALLTYPE ReadFloat(float* value) override { return ReadInto(value); }
  HRESULT STDMETHODCALLTYPE ReadDouble(double* value) override { return ReadInto(value); }
  HRESULT STDMETHODCALLTYPE ReadBytes(void* target, long count) override;
  HRESULT STDMETHODCALLTYPE Reserved12() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved13() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved14() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved15() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved16() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved17() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ReadStringInterface(IMVNString** text) override;
  HRESULT STDMETHODCALLTYPE GetVersion(long* version) override;
  HRESULT STDMETHODCALLTYPE ReadUShort(std::uint16_t* value) override { return ReadInto(value); }
  HRESULT STDMETHODCALLTYPE ReadULong(std::uint32_t* value) override { return ReadInto(value); }
  HRESULT STDMETHODCALLTYPE ReadInt64(std::int64_t* value) override { return ReadInto(value); }
  HRESULT STDMETHODCALLTYPE ReadUInt64(std::uint64_t* value) override { return ReadInto(value); }

 protected:
  // The bytes left to read, when the buffer knows them; -1 when it does not.
  virtual std::int64_t BytesLeft() { return -1; }

 private:
  template <class T>
  HRESULT ReadInto(T* value) {
    if (!value) return E_POINTER;
    ReadRaw(value, sizeof *value);
    return Status();
  }
  // Reads size bytes of a string's text into bytes, in steps, so that a count the data cannot
  // satisfy costs no more memory than the data present.
  bool ReadPayload(std::size_t size, std::string& bytes);

  long version_ = 0;
};

class BinOStream : public Uncounted<IBinOutStream>, public BinStream {
 public:
  // The marker that starts a string in UTF-16 form.
  static constexpr std::uint32_t kWideStringMarker = 0x80000001u;

  explicit BinOStream(std::streambuf* buffer, bool ownsBuffer = false);
  ~BinOStream() override;

  // Writes size bytes; nothing while the error state is set.
  bool WriteRaw(const void* source, std::size_t size);
  void WriteString(const String& text);

  template <class T, std::enable_if_t<kIsBinaryScalar<T>, int> = 0>
  BinOStream& operator<<(T value) {
    WriteRaw(&value, sizeof value);
    return *this;
  }
  // A bool is stored as a 32-bit integer (write a one-byte flag as a char).
  BinOStream& operator<<(bool value);
  BinOStream& operator<<(const String& value) {
    WriteString(value);
    return *this;
  }

  HRESULT STDMETHODCALLTYPE GetStatus() override { return Status(); }
  HRESULT STDMETHODCALLTYPE GetPosition(long* position) override { return Tell(std::ios_base::out, position); }
  HRESULT STDMETHODCALLTYPE SeekTo(long position) override;
  HRESULT STDMETHODCALLTYPE Reserved6() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE WriteChar(char value) override { return WriteValue(value); }
  HRESULT STDMETHODCALLTYPE WriteShort(std::int16_t value) override { return WriteValue(value); }
  HRESULT STDMETHODCALLTYPE WriteLong(std::int32_t value) override { return WriteValue(value); }
  HRESULT STDMETHODCALLTYPE WriteFloat(float value) override { return WriteValue(value); }
  HRESULT STDMETHODCALLTYPE WriteDouble(double value) override { return WriteValue(value); }
  HRESULT STDMETHODCALLTYPE WriteBytes(const void* source, long count) override;
  HRESULT STDMETHODCALLTYPE Reserved13() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved14() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved15() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved16() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved17() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved18() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE WriteStringInterface(IMVNString* text) override;
  HRESULT STDMETHODCALLTYPE WriteInt64(std::int64_t value) override { return WriteValue(value); }
  IBinOutStream* STDMETHODCALLTYPE Flush() override;
  void STDMETHODCALLTYPE Reset() override;

 private:
  template <class T>
  HRESULT WriteValue(T value) {
    WriteRaw(&value, sizeof value);
    return Status();
  }
};

}  // namespace MVN
