#pragma once
// Where the files of one output set wait before they take their final names, and how a later
// run finishes what a killed one left. The folder lies inside the output folder, named
// ".kymora-run.<process id>" (so the moves to the final names stay on one volume; where another
// entry holds that name, ".kymora-run.<process id><n>" for n from 1 to 9), and holds:
// - the new files, under their final names, all written before the switch begins;
// - while the set switches, each earlier file under "earlier.<name>": every earlier file is
//   moved aside before the first new one moves in, so a file that cannot be moved stops the
//   switch with the earlier set whole;
// - "record.txt", which the run holds open (others may read it, not write or remove it) from
//   the folder's making to its removal: a title line, "new <identity> <name>" for each new file
//   once all are written, closed by "every new file named", "placing <name>" before each new
//   file moves in, and "done" once every one is in place. (Records of runs before the identities
//   were written lack those lines, and records of runs before the closing line lack it.) A line
//   counts once its end is written: one cut short by a kill was not acted on. Identities without
//   their closing line count where they name every new file in the folder; otherwise the run was
//   killed as it wrote them, before it moved anything, and the record is finished as one
//   without identities. A record cut short in its title goes with its folder when that holds
//   nothing else.
// The run's own entries are these alone: the outputs' names (of every run into the output folder,
// with the views or without, and those the record's identities name), "earlier." and each of
// them, and the record. Anything else in the folder another program put there (a network share's
// ".nfsXXXX" for a file it holds open, say): it is never moved or removed.
// A run's folder whose record can be opened is a dead run's. Finishing it: without "done" the
// earlier files go back under their names and the new files placed where none was before are
// removed; with "done" what is left of the earlier files is removed; then the folder goes. A
// failed switch is finished the same way at once. An earlier file goes back over nothing but the
// run's own new file, told by its identity; where its name holds anything else, or where an
// earlier file cannot be removed, the file stays in the folder with the record, for the next run
// into the output folder to try again. (A record without identities is finished as before: the
// earlier files go back over what holds their names.) A folder that holds what another program
// put there once the run's files are gone stays for it, with the record alone, which then ends
// with "kept for what no run wrote": each later finish finds nothing of the run's to do, and
// removes the folder once that is gone. The output folder's other entries are never touched,
// whatever their names, but for an empty folder of a run's folder's name (a folder of its own,
// ".kymora-run." and digits): a run killed before it made its record left it, and it goes.
//
// Every move aside and removal acts on the file of its name itself (FolderEntry.h): a link, a
// folder or a device that took an output's name stops the switch, undone, and is left as it is;
// so does one put under the name between the check and the move, which lands in this folder and
// goes back, but for a link, which no call of Wine's moves: it stays, named, for the user.
//
// For tests of a run killed during the switch: with KYMORA_BATCH_STOP_AT_STEP set to N, the
// process ends at once, as if killed, before the N-th step of its switch (counted from 1 over
// the moves aside, the moves in and the removals of the earlier files); with
// KYMORA_BATCH_STOP_AT_LINE set to N, once the N-th line of its record is written, and with
// KYMORA_BATCH_STOP_IN_LINE, with half of that line written. For tests of what
// happens meanwhile: with KYMORA_BATCH_PAUSE_AT_STEP set to N, the run says on standard error
// that it paused before that step and waits while the file KYMORA_BATCH_PAUSE_WHILE names is
// there (2 minutes at most), or until it is told not to go on; with KYMORA_BATCH_PAUSE_IN_STEP
// set to N, it pauses so inside the N-th step's move aside, between its check and its rename;
// with KYMORA_BATCH_PAUSE_IN_PUT_BACK set to N, inside the N-th move of a finish that takes the
// run's own new file off a name (a dead run's too).
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/kymora/FolderEntry.h"

namespace Kymora {

// A step that failed: the system's error code and the output (the final name) it moved or put
// back; error 0: none failed. A switch told not to go on fails with ERROR_CANCELLED; one that
// found no file of its own under an output's name, or not the one it checked (kFile), with
// kNotAFileOfItsOwn and what it found. An earlier file that cannot go back since its name holds
// something else fails with ERROR_ALREADY_EXISTS and what is there.
struct StepFailure {
  DWORD error = 0;
  std::wstring name;
  std::wstring run;  // the run's folder, its name in the output folder
  EntryKind found = EntryKind::kFile;
  // A file of the run's folder that could not be removed once nothing was left to put back (its
  // name there); empty for a failure of the switch or of a put back.
  std::wstring unremoved = {};
};

// Told of each run's folder that a finish leaves for what another program put in it: the
// folder's name in the output folder and those entries' names.
using KeptFolderNotice = std::function<void(const std::wstring& run, const std::vector<std::wstring>& entries)>;

class StagingFolder {
 public:
  // Finishes the folders of dead runs in the output folder (absolute), whose own entries are
  // these outputs' names and theirs (above); the first failure, which leaves that run's folder
  // as it is for a later try. `kept` hears of each folder left for what no run wrote.
  static StepFailure FinishDeadRuns(const std::wstring& folder, const std::vector<std::wstring>& outputs,
                                    const KeptFolderNotice& kept);

  // This run's folder in the output folder (absolute), with the outputs' names and the notice as
  // FinishDeadRuns takes them.
  StagingFolder(std::wstring folder, std::vector<std::wstring> outputs, KeptFolderNotice kept);
  ~StagingFolder() { Finish(); }
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

  // Makes the folder and its record under the first of its names that is free; the error code
  // (ERROR_ALREADY_EXISTS: every name holds something else, the first one Name()), or 0.
  DWORD Make();
  // The last of the names the folder may take, for a message.
  std::wstring LastName() const;
  // Where the new file of this name is written.
  std::wstring PathOf(const std::wstring& name) const { return path_ + L"\\" + name; }
  // The run's folder, its name in the output folder.
  const std::wstring& Name() const { return name_; }
  // Moves every earlier file of these names aside, the new ones in, and removes the earlier
  // ones; a failure before the last new file is in place is undone, and returned (what the undo
  // could not put back waits in the folder, kept). An earlier file that cannot be removed keeps
  // the folder too: its failure, with `unremoved`. Before each step until the last move in,
  // `goOn` says whether the switch goes on; when it says no, the switch is undone and fails with
  // ERROR_CANCELLED.
  StepFailure Switch(const std::vector<std::wstring>& names, const std::function<bool()>& goOn);
  // Where an earlier file waits during the switch (and after a failure to put it back).
  std::wstring EarlierPathOf(const std::wstring& name) const;
  // Finishes the folder as a dead run's: the earlier set put back unless the switch was done,
  // then the folder removed. An earlier file that cannot be put back or removed, or a new one
  // that cannot be removed, leaves the folder and its record for the next run into the output
  // folder: the first such failure.
  StepFailure Finish();

 private:
  // Makes the folder and its record at path_: the error code, or 0.
  DWORD MakeHere();
  bool Append(const std::string& line);
  // Counts a step (the test hooks act at theirs); whether the switch goes on.
  bool Step(const std::function<bool()>& goOn);
  // The test hook's pause, when `at` is this step.
  void Pause(int at, const char* where, const std::function<bool()>& goOn) const;

  std::wstring folder_;
  std::vector<std::wstring> outputs_;
  KeptFolderNotice kept_;
  std::wstring name_;
  std::wstring path_;
  HANDLE record_ = INVALID_HANDLE_VALUE;
  int steps_ = 0;
  int lines_ = 0;
  int stopAt_ = 0;
  int stopAtLine_ = 0;
  int stopInLine_ = 0;
  int pauseAt_ = 0;
  int pauseInAt_ = 0;
  std::wstring pauseWhile_;
};

}  // namespace Kymora
