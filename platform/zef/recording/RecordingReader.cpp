#include "platform/zef/recording/RecordingReader.h"

#include <cctype>

#include "platform/zef/recording/DelimitedText.h"
#include "platform/zef/recording/RecordingFiles.h"
#include "platform/zef/recording/WfdbRecord.h"

namespace ZefStandIn::Rec {

RecordingData ReadRecordingFile(const std::filesystem::path& file, const ReadOptions& options) {
  std::string extension = Files::PathText(file.extension());
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".hea") return ReadWfdbRecord(file, options);
  if (extension == ".csv" || extension == ".txt" || extension == ".tsv") return ReadDelimitedText(file, options);
  throw RecordingFileError(Files::PathText(file) + ": " + Files::Shown(extension) +
                           " is not a recording file this reader knows (.hea, .csv, .txt, .tsv)");
}

}  // namespace ZefStandIn::Rec
