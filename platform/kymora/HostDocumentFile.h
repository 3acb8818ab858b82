#pragma once
// The host document file (.kymodoc), one form for the batch and the interactive mode: a COM
// compound file holding the host's own stream ("Kymora Host") and one stream per module
// document, named by its document class's display name and written by the document's
// IPersistStreamInit.
//
// The host stream, little-endian:
//   "KYMH", u32 version (2; 1 is still read),
//   u32 n, n UTF-16 units: the recording's path, relative to the document file's folder when
//       the recording lies in it or below, else absolute,
//   u32 m, m × {i32 channel, f64 top, f64 bottom}: the channels' display ranges,
//   u32 k, k × {u32 kind, i32 channel, u32 size, size bytes}: the channels added to the
//       recording, in channel order (none in version 1). A formula channel (kind 1) holds
//       two texts (u32 n, n UTF-16 units): its formula and its unit; a calculated channel
//       (kind 2) the id of its calculation class, the type id of its settings and the
//       settings as their own Save wrote them (u32 n, n bytes).
// Each added channel carries its size, so that one of a kind this host does not know, or
// one that is damaged, is skipped and the others are read.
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
  struct AddedChannel {
    enum class Kind : std::uint32_t { kFormula = 1, kCalculation = 2 };
    Kind kind = Kind::kFormula;
    LONG channel = 0;
    std::wstring formula, unit;                    // kFormula
    ULONG calculationClass = 0, settingsType = 0;  // kCalculation
    std::vector<std::uint8_t> settings;
  };
  std::vector<AddedChannel> channels;
  // The added channels that could not be read, each with why (the channel is -1 when the
  // entry's own header is damaged: nothing after it was read).
  struct DamagedChannel {
    LONG channel;
    std::wstring reason;
  };
  std::vector<DamagedChannel> damaged;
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
