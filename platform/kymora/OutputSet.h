#pragma once
// The output files of one batch run, written so that a failed or killed run never leaves a
// half-written file or a mix of two runs under the final names: each file goes to a
// temporary name in the output folder (".<stem>.<process id>.tmp<extension>", the extension
// kept last), is flushed, closed and checked, and only when every file was written are they
// moved over the final names, one after another. Temporary files of runs that were killed
// are removed by the next run into the folder.
//
// For tests of a run killed between writes: with KYMORA_BATCH_STOP_AFTER set to a file's
// name, the process ends at once, as if killed, when that file's temporary copy is written.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/kymora/BatchOptions.h"

namespace Kymora {

// The system's text for an error code, one line, without its closing full stop.
std::string SystemReason(DWORD error);
// Writes bytes to a new file, flushed and closed; the error code, or 0.
DWORD WriteWhole(const std::wstring& path, const std::string& bytes);
// Writes bytes over a file through a temporary one beside it, moved into place when whole:
// a failure leaves the old file as it was; the error code, or 0.
DWORD ReplaceWhole(const std::wstring& path, const std::string& bytes);

class OutputSet {
 public:
  explicit OutputSet(UserPath folder) : folder_(std::move(folder)) {}

  // A file of the set, in the order it is written.
  void Add(const std::wstring& name, std::string bytes);
  // The folder can be made (or is one); throws BadInput before anything is written.
  void CheckFolder() const;
  // Makes the folder when missing, writes and moves every file; throws BadInput naming the
  // file, the system's reason and what is left of earlier outputs.
  void Commit();
  // The final path of a file of the set.
  UserPath PathOf(const std::wstring& name) const { return folder_.Child(name); }

 private:
  struct File {
    std::wstring name;
    std::string bytes;
    std::wstring temporary;  // absolute, once written
  };
  std::wstring TemporaryName(const std::wstring& name) const;
  void RemoveStaleTemporaries() const;
  void RemoveTemporaries();
  // What is left in the folder after a failure: the earlier outputs, or none.
  std::string Left(size_t replaced) const;

  UserPath folder_;
  std::vector<File> files_;
};

}  // namespace Kymora
