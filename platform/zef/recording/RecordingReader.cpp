/*
 * Picks the reader for a recording by its lower-cased extension alone, never by content, and lists
 * the files such a read touches; both entry points share one extension test, so they agree on what
 * is a WFDB header.
 */
#include "platform/zef/recording/RecordingReader.h"

#include <cctype>

#include "platform/zef/recording/DelimitedText.h"
#include "platform/zef/recording/RecordingFiles.h"
#include "platform/zef/recording/WfdbRecord.h"

namespace ZefStandIn::Rec {
namespace {

// The file's extension in lower case (".hea").
std::string LowerExtension(const std::filesystem::path& file) {
  std::string extension = Files::PathText(file.extension());
  // The cast matters: tolower is undefined for negative values, which UTF-8 bytes above 0x7F
  // become where char is signed.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

}  // namespace

RecordingData ReadRecordingFile(const std::filesystem::path& file, const ReadOptions& options) {
  const std::string extension = LowerExtension(file);
  if (extension == ".hea") return ReadWfdbRecord(file, options);
  if (extension == ".csv" || extension == ".txt" || extension == ".tsv") return ReadDelimitedText(file, options);
  throw RecordingFileError(Files::PathText(file) + ": " + Files::Shown(extension) +
                           " is not a recording file this reader knows (.hea, .csv, .txt, .tsv)");
}

// Parses a .hea header to find its signal files, so a malformed one throws here too; the signal
// files themselves are not opened.
std::vector<std::filesystem::path> RecordingFiles(const std::filesystem::path& file) {
  std::vector<std::filesystem::path> files = {file};
  if (LowerExtension(file) == ".hea")
    for (std::filesystem::path& signal : WfdbSignalFiles(file)) files.push_back(std::move(signal));
  return files;
}

}  // namespace ZefStandIn::Rec
