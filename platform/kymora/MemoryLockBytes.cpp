/*
 * A growable byte string stands behind the COM interface through which a compound file reads and
 * writes its storage. Reads, writes and resizes all work on that one string, and growth fills with
 * zeros. The object counts its own references, and its content can be copied out as long as one is
 * held.
 */
#include "platform/kymora/MemoryLockBytes.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Kymora {

namespace {

class MemoryLockBytes final : public ILockBytes {
 public:
  MemoryLockBytes() = default;
  MemoryLockBytes(const MemoryLockBytes&) = delete;
  MemoryLockBytes& operator=(const MemoryLockBytes&) = delete;

  const std::string& Content() const { return bytes_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_ILockBytes) {
      *object = static_cast<ILockBytes*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because the member is gone after the delete.
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  HRESULT STDMETHODCALLTYPE ReadAt(ULARGE_INTEGER offset, void* data, ULONG count, ULONG* read) override {
    if (!data) return STG_E_INVALIDPOINTER;
    ULONG done = 0;
    if (offset.QuadPart < bytes_.size()) {
      const size_t start = static_cast<size_t>(offset.QuadPart);
      // A read across the end is cut short and still succeeds: with 10 bytes held, 5 asked for at
      // offset 8 give 2, and at offset 10 or beyond give 0. The caller learns this from the count
      // alone.
      done = static_cast<ULONG>(std::min<size_t>(count, bytes_.size() - start));
      std::memcpy(data, bytes_.data() + start, done);
    }
    if (read) *read = done;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE WriteAt(ULARGE_INTEGER offset, const void* data, ULONG count, ULONG* written) override {
    if (!data) return STG_E_INVALIDPOINTER;
    const ULONGLONG end = offset.QuadPart + count;
    if (end > kLargest) return STG_E_MEDIUMFULL;
    try {
      // A write beyond the end fills the gap with zeros: with 4 bytes held, 2 written at offset 10
      // make 12, and bytes 4 to 9 are zero.
      if (end > bytes_.size()) bytes_.resize(static_cast<size_t>(end), '\0');
    } catch (const std::bad_alloc&) {
      // The exception becomes a result code here, since none may cross a COM call.
      return STG_E_MEDIUMFULL;
    }
    std::memcpy(bytes_.data() + offset.QuadPart, data, count);
    if (written) *written = count;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Flush() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override {
    if (size.QuadPart > kLargest) return STG_E_MEDIUMFULL;
    try {
      // Shrinking drops the tail, so growing again brings zeros, not the old bytes.
      bytes_.resize(static_cast<size_t>(size.QuadPart), '\0');
    } catch (const std::bad_alloc&) {
      return STG_E_MEDIUMFULL;
    }
    return S_OK;
  }
  // No region locks: the storage is this process's alone.
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
    if (!stat) return STG_E_INVALIDPOINTER;
    *stat = {};
    stat->type = STGTY_LOCKBYTES;
    // The name stays null from the clearing above, so the caller has none to free.
    stat->cbSize.QuadPart = bytes_.size();
    return S_OK;
  }

 private:
  // A document larger than this is no host document: it would not be read back in one piece.
  static constexpr ULONGLONG kLargest = 0x7FFFFFFF;
  LONG references_ = 1;
  std::string bytes_;
};

}  // namespace

ILockBytes* NewMemoryLockBytes() { return new MemoryLockBytes; }

// The cast is unchecked, so only a pointer from NewMemoryLockBytes may come in. The result is a
// copy and outlives the object.
std::string MemoryLockBytesContent(ILockBytes* bytes) { return static_cast<MemoryLockBytes*>(bytes)->Content(); }

}  // namespace Kymora
