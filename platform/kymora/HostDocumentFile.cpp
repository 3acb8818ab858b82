/*
 * Converts a host document between its parts in memory and a compound file. For writing, the host
 * stream is encoded with Writer and stored beside the module documents in a storage built over
 * memory, whose content is returned. For reading, the storage's streams are listed, the host's is
 * decoded with Reader and the others are handed on as raw bytes. Writer and Reader must agree
 * field by field, because the format carries no field tags. Compound file errors are mostly
 * thrown, while a host stream that does not parse is reported in the result.
 */
#include "platform/kymora/HostDocumentFile.h"

#include <objbase.h>

#include <cstdio>
#include <cstring>
#include <cwctype>

#include "platform/kymora/MemoryLockBytes.h"
#include "platform/kymora/SystemPaths.h"
#include "platform/zef/HostPtr.h"

namespace Kymora {

namespace {

using ZefStandIn::HostPtr;

constexpr char kHostMagic[4] = {'K', 'Y', 'M', 'H'};
constexpr std::uint32_t kHostVersion = 2;
// The first form: no added channels.
constexpr std::uint32_t kHostVersionWithoutChannels = 1;
// COM opens a stream inside a storage only in exclusive mode, so this flag goes with the streams
// as well as the storages.
constexpr DWORD kShareExclusive = STGM_SHARE_EXCLUSIVE;
// Stream names of the compound file are at most 31 characters.
constexpr size_t kStreamNameCapacity = 32;

std::string Hex(HRESULT result) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
  return text;
}

void Check(HRESULT result, const char* what) {
  if (FAILED(result)) throw HostDocumentFileError(std::string(what) + " failed (" + Hex(result) + ")");
}

// The host stream's bytes.
class Writer {
 public:
  void Bytes(const void* data, size_t size) {
    const auto* at = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), at, at + size);
  }
  // Stores the bytes as they lie in memory, so the byte order is the machine's; callers cast
  // integers to a fixed width first, which keeps the layout independent of LONG and size_t.
  template <class T>
  void Value(T value) {
    Bytes(&value, sizeof value);
  }
  // The count is in UTF-16 units, not bytes: "AB" becomes 02 00 00 00 41 00 42 00.
  void Text(const std::wstring& text) {
    Value(static_cast<std::uint32_t>(text.size()));
    for (wchar_t c : text) Value(static_cast<std::uint16_t>(c));
  }
  void Block(const std::vector<std::uint8_t>& bytes) {
    Value(static_cast<std::uint32_t>(bytes.size()));
    Bytes(bytes.data(), bytes.size());
  }
  std::vector<std::uint8_t>& Result() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Reads the host stream's bytes; every count is bounded by what is left, so a damaged stream
// fails instead of asking for more than it holds.
class Reader {
 public:
  // Keeps a reference, not a copy, so the vector must outlive the reader.
  explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  bool Bytes(void* out, size_t size) {
    // Compared with what is left rather than as at_ + size, which could wrap; at_ never passes the
    // end, so the subtraction cannot.
    if (size > bytes_.size() - at_) return false;
    std::memcpy(out, bytes_.data() + at_, size);
    at_ += size;
    return true;
  }
  template <class T>
  bool Value(T& value) {
    return Bytes(&value, sizeof value);
  }
  bool Text(std::wstring& text) {
    std::uint32_t length = 0;
    // Each unit takes two bytes, so 7 bytes left allow at most 3 units. After this test the reads
    // in the loop cannot run out, which is why their results are not looked at.
    if (!Value(length) || length > Left() / 2) return false;
    text.clear();
    for (std::uint32_t i = 0; i < length; ++i) {
      std::uint16_t c = 0;
      Value(c);
      text += static_cast<wchar_t>(c);
    }
    return true;
  }
  bool Block(std::vector<std::uint8_t>& bytes) {
    std::uint32_t size = 0;
    // Tested before the resize, so a damaged size cannot cause a huge allocation.
    if (!Value(size) || size > Left()) return false;
    bytes.resize(size);
    return Bytes(bytes.data(), size);
  }
  size_t Left() const { return bytes_.size() - at_; }

 private:
  const std::vector<std::uint8_t>& bytes_;
  size_t at_ = 0;
};

// Builds the body apart from its entry, so that its size is known and can be written in front of
// it; the parser steps over a body it cannot use by that size.
std::vector<std::uint8_t> AddedChannelBytes(const HostStream::AddedChannel& channel) {
  Writer out;
  if (channel.kind == HostStream::AddedChannel::Kind::kFormula) {
    out.Text(channel.formula);
    out.Text(channel.unit);
  } else {
    out.Value(static_cast<std::uint32_t>(channel.calculationClass));
    out.Value(static_cast<std::uint32_t>(channel.settingsType));
    out.Block(channel.settings);
  }
  // Result returns a reference, so without the move the vector would be copied.
  return std::move(out.Result());
}

std::vector<std::uint8_t> HostStreamBytes(const HostStream& host) {
  Writer out;
  out.Bytes(kHostMagic, sizeof kHostMagic);
  out.Value(kHostVersion);
  out.Text(host.recording);
  out.Value(static_cast<std::uint32_t>(host.ranges.size()));
  for (const HostStream::Range& range : host.ranges) {
    out.Value(static_cast<std::int32_t>(range.channel));
    out.Value(range.top);
    out.Value(range.bottom);
  }
  out.Value(static_cast<std::uint32_t>(host.channels.size()));
  for (const HostStream::AddedChannel& channel : host.channels) {
    out.Value(static_cast<std::uint32_t>(channel.kind));
    out.Value(static_cast<std::int32_t>(channel.channel));
    out.Block(AddedChannelBytes(channel));
  }
  return std::move(out.Result());
}

// One added channel's body, by its kind; false when it does not hold what its kind holds
// (the reason in why).
bool ParseAddedChannel(std::uint32_t kind, const std::vector<std::uint8_t>& body, HostStream::AddedChannel& channel,
                       std::wstring& why) {
  // This reader sees one body only, so a damaged entry cannot read into the next one.
  Reader in(body);
  using Kind = HostStream::AddedChannel::Kind;
  bool read = false;
  if (kind == static_cast<std::uint32_t>(Kind::kFormula)) {
    channel.kind = Kind::kFormula;
    read = in.Text(channel.formula) && in.Text(channel.unit) && !channel.formula.empty();
  } else if (kind == static_cast<std::uint32_t>(Kind::kCalculation)) {
    channel.kind = Kind::kCalculation;
    std::uint32_t calculationClass = 0, settingsType = 0;
    read = in.Value(calculationClass) && in.Value(settingsType) && in.Block(channel.settings);
    channel.calculationClass = calculationClass;
    channel.settingsType = settingsType;
  } else {
    why = L"a kind of channel this program does not know (" + std::to_wstring(kind) + L")";
    return false;
  }
  // The body must be used up exactly: bytes left over count as damage just as missing ones do. An
  // empty formula was already refused above, while an empty unit is accepted.
  if (!read || in.Left() != 0) why = L"its entry is damaged";
  return read && in.Left() == 0;
}

// False means the header, the recording or the ranges did not parse, and host may then be partly
// filled, so the caller has to discard it. True can still come with entries in host.damaged.
bool ParseHostStream(const std::vector<std::uint8_t>& bytes, HostStream& host) {
  Reader in(bytes);
  char magic[4] = {};
  std::uint32_t version = 0, ranges = 0, added = 0;
  if (!in.Bytes(magic, sizeof magic) || std::memcmp(magic, kHostMagic, sizeof magic) != 0) return false;
  if (!in.Value(version) || (version != kHostVersion && version != kHostVersionWithoutChannels)) return false;
  if (!in.Text(host.recording)) return false;
  // The fields are written one by one without padding, so this is 20 and not sizeof(Range), which
  // may be larger. With 50 bytes left at most 2 ranges pass, and the reads in the loop cannot
  // fail.
  constexpr size_t kRangeBytes = 4 + 8 + 8;
  if (!in.Value(ranges) || ranges > in.Left() / kRangeBytes) return false;
  for (std::uint32_t i = 0; i < ranges; ++i) {
    std::int32_t channel = 0;
    HostStream::Range range = {};
    in.Value(channel);
    in.Value(range.top);
    in.Value(range.bottom);
    range.channel = channel;
    host.ranges.push_back(range);
  }
  if (!in.Value(added)) return false;
  // The older form still carries the count, which has to be zero.
  if (version == kHostVersionWithoutChannels) return added == 0;
  // The recording and the ranges are good from here on: a damaged channel loses only itself,
  // or, when its own header is damaged, the channels after it.
  constexpr size_t kEntryHeaderBytes = 4 + 4 + 4;
  // The count is not bounded beforehand, unlike the ranges: if it is too large, the loop stops at
  // the first entry that does not fit and records a single damaged channel with number -1.
  for (std::uint32_t i = 0; i < added; ++i) {
    std::uint32_t kind = 0;
    std::int32_t channel = 0;
    std::vector<std::uint8_t> body;
    if (in.Left() < kEntryHeaderBytes || !in.Value(kind) || !in.Value(channel) || !in.Block(body)) {
      host.damaged.push_back({-1, L"the list of added channels is damaged"});
      break;
    }
    HostStream::AddedChannel entry;
    entry.channel = channel;
    std::wstring why;
    if (ParseAddedChannel(kind, body, entry, why))
      host.channels.push_back(std::move(entry));
    else
      host.damaged.push_back({channel, why});
  }
  return true;
}

// Reads from the stream's current position, so a stream that was just written has to be rewound
// first.
std::vector<std::uint8_t> StreamBytes(IStream* stream) {
  STATSTG stat = {};
  Check(stream->Stat(&stat, STATFLAG_NONAME), "reading a stream's size");
  // The bound keeps the size within size_t and ULONG, so the casts below lose nothing.
  if (stat.cbSize.QuadPart > 0x7FFFFFFF) throw HostDocumentFileError("a stream of the document is too large");
  std::vector<std::uint8_t> bytes(static_cast<size_t>(stat.cbSize.QuadPart));
  ULONG read = 0;
  if (!bytes.empty()) Check(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read), "reading a stream");
  // Read may succeed with fewer bytes than asked for; the rest of the buffer would be zeros that
  // were never in the stream.
  bytes.resize(read);
  return bytes;
}

// STGM_CREATE replaces a stream that already has this name, so a later write under the same name
// wins.
void WriteStream(IStorage* storage, const std::wstring& name, const std::vector<std::uint8_t>& bytes) {
  HostPtr<IStream> stream;
  Check(storage->CreateStream(name.c_str(), STGM_CREATE | STGM_READWRITE | kShareExclusive, 0, 0, stream.Out()),
        "creating a stream of the document");
  ULONG written = 0;
  if (!bytes.empty()) Check(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written), "writing a stream");
  if (written != bytes.size()) throw HostDocumentFileError("a stream of the document was not written whole");
}

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

// Keeps the trailing separator, so a file name can be appended directly and a prefix comparison
// ends at a folder boundary. A bare file name gives an empty string.
std::wstring FolderOf(const std::wstring& path) {
  size_t cut = path.find_last_of(L"\\/");
  return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
}

bool IsAbsolute(const std::wstring& path) {
  return (path.size() > 1 && path[1] == L':') || (!path.empty() && (path[0] == L'\\' || path[0] == L'/'));
}

// A "\\?\" path is whole as it stands: made full again it would lose a name's trailing dot.
std::wstring FullPath(const std::wstring& path) {
  if (path.compare(0, 4, L"\\\\?\\") == 0) return path;
  const std::wstring full = FullPathName(path);
  return full.empty() ? path : full;
}

}  // namespace

std::vector<std::uint8_t> SavedDocumentBytes(IPersistStreamInit* persistence, bool clearDirty) {
  HostPtr<IStream> stream;
  Check(CreateStreamOnHGlobal(nullptr, TRUE, stream.Out()), "making a memory stream");
  Check(persistence->Save(stream.get(), clearDirty ? TRUE : FALSE), "saving the module's document");
  LARGE_INTEGER zero = {};
  // Save leaves the position behind the last byte written, and StreamBytes would read nothing from
  // there.
  Check(stream->Seek(zero, STREAM_SEEK_SET, nullptr), "reading the memory stream");
  return StreamBytes(stream.get());
}

std::string HostDocumentFileBytes(const HostStream& host, const std::vector<DocumentStream>& documents) {
  HostPtr<ILockBytes> bytes;
  *bytes.Out() = NewMemoryLockBytes();
  {
    // The inner block releases the storage, after its commit, before the content is taken from the
    // memory beneath it.
    HostPtr<IStorage> storage;
    Check(StgCreateDocfileOnILockBytes(bytes.get(), STGM_CREATE | STGM_READWRITE | kShareExclusive, 0, storage.Out()),
          "making the host document");
    WriteStream(storage.get(), kHostStreamName, HostStreamBytes(host));
    for (const DocumentStream& document : documents) {
      // The capacity includes the terminator: 31 characters pass and 32 are refused. The host's
      // own name is refused because that document would replace the host stream.
      if (document.name.empty() || document.name.size() >= kStreamNameCapacity || document.name == kHostStreamName)
        throw HostDocumentFileError("a document class's name cannot name a stream");
      WriteStream(storage.get(), document.name, document.bytes);
    }
    Check(storage->Commit(STGC_DEFAULT), "writing the host document");
  }
  return MemoryLockBytesContent(bytes.get());
}

// The host part stays kMissing unless a stream with its name turns up. A module stream that cannot
// be opened is left out without an error, while the host's is marked damaged, so the documents
// remain usable without it.
HostDocumentFile ReadHostDocumentFile(const std::wstring& path) {
  HostPtr<IStorage> storage;
  HRESULT opened = StgOpenStorage(path.c_str(), nullptr, STGM_READ | kShareExclusive, nullptr, 0, storage.Out());
  if (FAILED(opened)) throw HostDocumentFileError("it is not a host document (" + Hex(opened) + ")");
  HostDocumentFile file;
  HostPtr<IEnumSTATSTG> entries;
  Check(storage->EnumElements(0, nullptr, 0, entries.Out()), "listing the document's streams");
  STATSTG entry = {};
  while (entries->Next(1, &entry, nullptr) == S_OK) {
    std::wstring name = entry.pwcsName ? entry.pwcsName : L"";
    // The enumerator allocates each name for the caller, so it is freed before the type test,
    // which skips elements that are not streams.
    CoTaskMemFree(entry.pwcsName);
    if (entry.type != STGTY_STREAM) continue;
    HostPtr<IStream> stream;
    if (FAILED(storage->OpenStream(name.c_str(), nullptr, STGM_READ | kShareExclusive, 0, stream.Out()))) {
      if (name == kHostStreamName) file.hostPart = HostDocumentFile::HostPart::kDamaged;
      continue;
    }
    std::vector<std::uint8_t> bytes = StreamBytes(stream.get());
    if (name == kHostStreamName) {
      file.hostPart = ParseHostStream(bytes, file.host) ? HostDocumentFile::HostPart::kPresent
                                                        : HostDocumentFile::HostPart::kDamaged;
      // Drops whatever was parsed before the damage, so that no half-read recording or ranges
      // reach the caller.
      if (file.hostPart == HostDocumentFile::HostPart::kDamaged) file.host = HostStream();
    } else {
      file.documents.push_back({name, std::move(bytes)});
    }
  }
  return file;
}

std::wstring StoredRecordingPath(const std::wstring& documentFile, const std::wstring& recording) {
  const std::wstring folder = FolderOf(FullPath(documentFile));
  const std::wstring full = FullPath(recording);
  if (!folder.empty() && full.size() > folder.size() && Lower(full.substr(0, folder.size())) == Lower(folder))
    return full.substr(folder.size());
  return full;
}

// A relative path is joined to the document's folder, not the current directory, so document and
// recording can be moved together. Empty and absolute paths come back unchanged.
std::wstring ResolvedRecordingPath(const std::wstring& documentFile, const std::wstring& stored) {
  if (stored.empty() || IsAbsolute(stored)) return stored;
  return FullPath(FolderOf(FullPath(documentFile)) + stored);
}

}  // namespace Kymora
