/*
 * Builds memory streams from bytes, reads back their contents and position, and implements the
 * ScriptedStream calls that limit, log or alter what passes to the wrapped stream.
 */
#include "tests/support/TestStreams.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace TestStreams {

IStream* MemoryStream(const std::vector<std::uint8_t>& bytes) {
  IStream* stream = nullptr;
  // TRUE hands the memory block to the stream, which frees it at its last Release.
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) throw std::runtime_error("CreateStreamOnHGlobal");
  if (!bytes.empty()) stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
  // Writing leaves the position at the end, so a reader would find nothing without this seek.
  LARGE_INTEGER start = {};
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  return stream;
}

std::vector<std::uint8_t> Contents(IStream* stream) {
  HGLOBAL memory = nullptr;
  STATSTG status = {};
  if (FAILED(GetHGlobalFromStream(stream, &memory)) || FAILED(stream->Stat(&status, STATFLAG_NONAME)))
    throw std::runtime_error("not a memory stream");
  // The size comes from Stat because the memory block may be larger than the stream's data.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(status.cbSize.QuadPart));
  if (!bytes.empty()) {
    std::memcpy(bytes.data(), GlobalLock(memory), bytes.size());
    GlobalUnlock(memory);
  }
  return bytes;
}

std::uint64_t PositionOf(IStream* stream) {
  LARGE_INTEGER none = {};
  ULARGE_INTEGER at = {};
  stream->Seek(none, STREAM_SEEK_CUR, &at);
  return at.QuadPart;
}

HRESULT ScriptedStream::Read(void* target, ULONG size, ULONG* read) {
  return inner_->Read(target, std::min(size, readPiece), read);
}

HRESULT ScriptedStream::Write(const void* source, ULONG size, ULONG* written) {
  // Logs the size asked for, even when less is taken below.
  writes.push_back(size);
  // The limit covers all writes together: with writableBytes 10 and 8 accepted, a write of 5
  // stores 2, reports 2 and returns STG_E_MEDIUMFULL.
  ULONG room = writableBytes - accepted_;
  ULONG taken = std::min(size, room);
  ULONG done = 0;
  HRESULT result = inner_->Write(source, taken, &done);
  accepted_ += done;
  if (written) *written = done;
  if (FAILED(result)) return result;
  return taken < size ? STG_E_MEDIUMFULL : S_OK;
}

HRESULT ScriptedStream::Stat(STATSTG* status, DWORD flags) {
  if (failStat) return STG_E_ACCESSDENIED;
  HRESULT result = inner_->Stat(status, flags);
  // Set after the inner call, which fills the whole structure and would overwrite it.
  status->grfMode = mode;
  return result;
}

}  // namespace TestStreams
