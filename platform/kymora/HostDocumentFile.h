#pragma once
// The host document file (.kymodoc), one form for the batch and the interactive mode: a COM
// compound file holding the host's own stream ("Kymora Host") and one stream per module
// document, named by its document class's display name and written by the document's
// IPersistStreamInit.
//
// The host stream, little-endian:
//   "KYMH", u32 version (1),
//   u32 n, n UTF-16 units: the recording's path, relative to the document file's folder when
//       the recording lies in it or below, else absolute,
//   u32 m, m × {i32 channel, f64 top, f64 bottom}: the channels' display ranges,
//   u32 k (0): formula and calculation channels, none stored in version 1.
// A file without the host stream (the batch's before it wrote one) opens by asking for its
// recording.
#include <windows.h>
#include <ocidl.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace Kymora {

struct HostStream {
  std::wstring recording;
  struct Range {
    LONG channel;
    double top, bottom;
  };
  std::vector<Range> ranges;
};

struct DocumentStream {
  std::wstring name;  // the document class's display name
  std::vector<std::uint8_t> bytes;
};

// A host document file that cannot be made or read, with what went wrong.
class HostDocumentFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a host document file holds.
struct HostDocumentFile {
  enum class HostPart { kPresent, kMissing, kDamaged };
  HostPart hostPart = HostPart::kMissing;
  HostStream host;
  std::vector<DocumentStream> documents;
};

// The name of the host's stream in the file.
constexpr wchar_t kHostStreamName[] = L"Kymora Host";

// The file's bytes, made in memory so that the caller writes them as its other outputs.
std::string HostDocumentFileBytes(const HostStream& host, const std::vector<DocumentStream>& documents);
// Reads a file; throws HostDocumentFileError when it is no compound file.
HostDocumentFile ReadHostDocumentFile(const std::wstring& path);
// The bytes a module document's persistence object saves (clearDirty: it counts as saved).
std::vector<std::uint8_t> SavedDocumentBytes(IPersistStreamInit* persistence, bool clearDirty);
// The recording's path as the host stream keeps it for a document file, and back.
std::wstring StoredRecordingPath(const std::wstring& documentFile, const std::wstring& recording);
std::wstring ResolvedRecordingPath(const std::wstring& documentFile, const std::wstring& stored);

}  // namespace Kymora
