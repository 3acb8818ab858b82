#pragma once
// How a batch run ends when it is told to stop: by Ctrl-C (SIGINT under Wine, which hands it to
// the program as Ctrl-C, StopEvent.h; SIGTERM, which Wine does not catch, ends a Wine process at
// once), or by the stop of the program that started this one on its desktop (RunDesktop.h). The
// run stops within moments and never midway through a change of its output folder: a stop that
// comes while the outputs are written or switched is taken up by that work at its next step,
// which undoes what it began (or finishes a switch past its last move in) and ends the run; a
// stop at any other moment ends it at once. Either way the run prints that it was interrupted
// and which set the output folder holds, and exits with kInterrupted (ExitCodes.h).
#include <windows.h>

#include <string>

namespace Kymora {

namespace RunInterruption {

// From here on a stop ends the run so (one that came already, at once): this program's
// (StopEvent.h), or the one `starterStop` is, when not null (RunDesktop.h).
void Install(HANDLE starterStop);
// The output folder as the user gave it, for the line that says what it holds.
void SetFolder(const std::string& shown);

// Whether a stop was asked for: looked at between the steps of a change of the output folder.
bool Requested();

// A change of the output folder in progress on this thread: a stop waits for its end, or
// for End from within it.
class Change {
 public:
  Change();
  ~Change();
  Change(const Change&) = delete;
  Change& operator=(const Change&) = delete;
};

// Every new output is in its place: a later stop says that the folder holds them.
void Placed();
// Ends the run as interrupted, from within a Change that has undone or finished its work.
[[noreturn]] void End();

}  // namespace RunInterruption

}  // namespace Kymora
