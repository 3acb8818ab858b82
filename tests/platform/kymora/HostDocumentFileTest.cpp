// The host's document file as the batch writes it: the same document gives the same bytes
// whatever the process's heap held before, and it reads back; the recording's path it keeps,
// relative to the document where the recording lies beside it or below, at any length.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kymora/HostDocumentFile.h"

namespace {

// Blocks of the sizes a compound file's sectors grow by, filled with `pattern` and freed, so
// that memory handed out next holds it.
void LeaveInTheHeap(unsigned char pattern) {
  std::vector<HGLOBAL> blocks;
  for (SIZE_T size = 512; size <= 256 * 1024; size *= 2)
    for (int i = 0; i < 8; ++i)
      if (HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, size)) {
        std::memset(::GlobalLock(block), pattern, size);
        ::GlobalUnlock(block);
        blocks.push_back(block);
      }
  for (HGLOBAL block : blocks) ::GlobalFree(block);
  std::vector<std::string> strings;
  for (size_t size = 512; size <= 256 * 1024; size *= 2) strings.emplace_back(size, static_cast<char>(pattern));
}

std::string DocumentBytes() {
  Kymora::HostStream host;
  host.recording = L"record.hea";
  // A module stream of a size that leaves slack in its last sector of the mini stream.
  std::vector<std::uint8_t> module(1000);
  for (size_t i = 0; i < module.size(); ++i) module[i] = static_cast<std::uint8_t>(i * 7);
  return Kymora::HostDocumentFileBytes(host, {{L"Vasora Document", module}});
}

TEST(HostDocumentFile, TheSameDocumentIsTheSameBytesWhateverTheHeapHeld) {
  ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  LeaveInTheHeap(0xA5);
  const std::string first = DocumentBytes();
  LeaveInTheHeap(0x5A);
  const std::string second = DocumentBytes();
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.size() % 512, 0u) << "whole sectors";
  size_t differing = 0;
  for (size_t i = 0; i < std::min(first.size(), second.size()); ++i) differing += first[i] != second[i];
  EXPECT_EQ(first.size(), second.size());
  EXPECT_EQ(differing, 0u) << "bytes of the two files";

  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("host-document-" + std::to_string(::GetCurrentProcessId()) + ".kymodoc");
  { std::ofstream(file, std::ios::binary) << first; }
  const Kymora::HostDocumentFile read = Kymora::ReadHostDocumentFile(file.wstring());
  std::filesystem::remove(file);
  EXPECT_EQ(read.host.recording, L"record.hea");
  ASSERT_EQ(read.documents.size(), 1u);
  EXPECT_EQ(read.documents[0].name, L"Vasora Document");
  EXPECT_EQ(read.documents[0].bytes.size(), 1000u);
  ::CoUninitialize();
}

// A folder path of about `length` characters on drive Z:, in names of 50.
std::wstring FolderOfLength(size_t length) {
  std::wstring folder = L"Z:";
  while (folder.size() < length) folder += L"\\" + std::wstring(50, L'n');
  return folder;
}

// The document's path as a caller may give it, unmade ("." and ".." in it), and the recording's:
// kept relative where the recording lies in the document's folder or below, and made whole
// again, also far beyond MAX_PATH characters.
TEST(HostDocumentFile, KeepsTheRecordingBesideTheDocumentRelativeAtAnyLength) {
  struct Case {
    const wchar_t* document;   // below the folder
    const wchar_t* recording;  // below the folder
    const wchar_t* stored;     // empty: absolute, the recording's whole path
  };
  const Case cases[] = {
      {L"document.kymodoc", L"rec.hea", L"rec.hea"},
      {L".\\document.kymodoc", L"rec.hea", L"rec.hea"},
      {L"out\\..\\document.kymodoc", L"sub\\rec.hea", L"sub\\rec.hea"},
      {L"out\\document.kymodoc", L"rec.hea", L""},
  };
  for (size_t length : {20u, 330u, 1000u}) {
    const std::wstring folder = FolderOfLength(length);
    for (const Case& c : cases) {
      const std::wstring document = folder + L"\\" + c.document, recording = folder + L"\\" + c.recording;
      const std::wstring stored = Kymora::StoredRecordingPath(document, recording);
      SCOPED_TRACE(testing::Message() << folder.size() << " characters, the document " << c.document);
      EXPECT_EQ(stored, *c.stored ? std::wstring(c.stored) : recording);
      EXPECT_EQ(Kymora::ResolvedRecordingPath(document, stored), recording);
    }
  }
}

}  // namespace
