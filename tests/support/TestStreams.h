#pragma once
// COM streams for the binary stream tests: real memory streams from CreateStreamOnHGlobal, and
// a wrapper around one that can read in short pieces, fail, and record its writes.
#include <windows.h>
#include <objidl.h>

#include <cstdint>
#include <vector>

#include "foundation/ComObject.h"

namespace TestStreams {

// A new memory stream holding bytes, positioned at its start; the caller owns one reference.
IStream* MemoryStream(const std::vector<std::uint8_t>& bytes = {});
// Everything the stream holds.
std::vector<std::uint8_t> Contents(IStream* stream);
// The stream's current position.
std::uint64_t PositionOf(IStream* stream);

class ScriptedStream : public MVN::SimpleUnknownImp1<IStream> {
 public:
  explicit ScriptedStream(IStream* inner) : inner_(inner) { inner_->AddRef(); }
  ~ScriptedStream() override { inner_->Release(); }

  ULONG readPiece = 0xFFFFFFFF;      // most bytes one Read hands out
  ULONG writableBytes = 0xFFFFFFFF;  // bytes accepted before writes fail
  bool failStat = false;
  DWORD mode = STGM_READWRITE;       // the open mode Stat reports
  std::vector<ULONG> writes;         // sizes of the Write calls

  HRESULT STDMETHODCALLTYPE Read(void* target, ULONG size, ULONG* read) override;
  HRESULT STDMETHODCALLTYPE Write(const void* source, ULONG size, ULONG* written) override;
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* at) override {
    return inner_->Seek(move, origin, at);
  }
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override { return inner_->SetSize(size); }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* status, DWORD flags) override;
  HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

 private:
  IStream* inner_;
  ULONG accepted_ = 0;
};

}  // namespace TestStreams
