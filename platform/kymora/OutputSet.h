#pragma once
// The output files of one run, written so that a failed or killed run never leaves a
// half-written file or a mix of two runs under the final names: every file is written into a
// folder of the run's own inside the output folder, flushed, closed and checked, and only when
// every one was written does the set switch: the earlier files move aside, the new ones in,
// with a record that lets the next run into the folder put the earlier set back after a kill
// (StagingFolder.h). The output folder's other files stay as they are, and so does anything
// under an output's name that is not a file of its own (a symbolic link, a folder, a pipe or a
// device: FolderEntry.h), which the checks refuse, and what another program put in a run's
// folder, which keeps that folder, as standard error says. Runs into one folder take turns at
// writing into it, and a stop (RunInterruption.h) is taken up between the steps of the writes
// and the switch.
//
// For tests: with KYMORA_BATCH_STOP_AFTER set to a file's name, the process ends at once, as
// if killed, when that file's new copy is written; with KYMORA_BATCH_FAIL_FLUSH set to a file's
// name, the flush of its new copy fails as on a full disk.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/kymora/BatchOptions.h"
#include "platform/kymora/StagingFolder.h"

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
  // `everyOutput`: the names of every output a run into the folder may write (the set's own
  // are added), which tell a run's own files in a run's folder from what another program put
  // there.
  explicit OutputSet(UserPath folder, std::vector<std::wstring> everyOutput = {})
      : folder_(std::move(folder)), everyOutput_(std::move(everyOutput)) {}

  // A file of the set, in the order it is written.
  void Add(const std::wstring& name, std::string bytes);
  // The names of the set's files, in order.
  std::vector<std::wstring> Names() const;
  // A file no output may replace (an input of the run), and what it is for the refusal ("the
  // recording").
  void Keep(const std::wstring& path, std::string what);
  // The folder can be made (or is one); throws BadInput before anything is written.
  void CheckFolder() const;
  // Outputs of these names replace none of the kept files, the folder holds no file whose name
  // differs from one of them only in case (Windows would take it for the output and write into
  // it), and nothing but a file of its own stands under any of them (every other one is named);
  // throws BadInput before anything is written, once it has finished what dead runs left in the
  // folder (unless another run holds its turn at the folder, which finishes that itself).
  void CheckNames(const std::vector<std::wstring>& names) const;
  // Makes the folder when missing, waits for its turn at it, checks the names again, writes
  // every file and switches the set; throws BadInput naming the file, the system's reason and
  // what is left of earlier outputs. A stop meanwhile ends the run (RunInterruption::End), the
  // set switched or not.
  void Commit();
  // The final path of a file of the set.
  UserPath PathOf(const std::wstring& name) const { return folder_.Child(name); }

 private:
  struct File {
    std::wstring name;
    std::string bytes;
  };
  struct Kept {
    std::wstring path;
    std::string what;
  };
  // What is left in the folder after a failure: the earlier outputs, or none, and any earlier
  // one that waits in the run's folder for the next run to put it back.
  std::string Left(const StagingFolder& staging) const;
  // Why CheckNames refuses these names, or empty.
  std::string Refusal(const std::vector<std::wstring>& names) const;
  // Finishes the folders of dead runs in the folder; throws BadInput naming what one left that
  // cannot be put back or removed.
  void FinishDeadRuns() const;
  // The names of every output a run into the folder may write, the set's own among them.
  std::vector<std::wstring> EveryOutput() const;
  // Says on standard error of each run's folder that stays for what another program put in it,
  // once in a run (which may finish the folders of dead runs twice).
  KeptFolderNotice KeptSaid() const;

  UserPath folder_;
  std::vector<std::wstring> everyOutput_;
  mutable std::vector<std::wstring> keptSaid_;  // the runs' folders KeptSaid has said
  std::vector<File> files_;
  std::vector<Kept> kept_;
};

}  // namespace Kymora
