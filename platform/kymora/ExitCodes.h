#pragma once
// The exit codes of every mode of the host program.
namespace Kymora {

enum ExitCode : int {
  kDone = 0,
  kBadInput = 1,         // the command line or the recording cannot be used, or an output cannot be
                         // written; the reason is printed
  kInternalFailure = 2,  // OLE, the module (it did not load, or failed) or the host itself
  kSelfTestsFailed = 3,
  kInterrupted = 130,  // a batch run stopped by Ctrl-C (SIGINT) or by its starter, as shells count
                       // SIGINT (128 + 2); the line printed says what the output folder holds
};

}  // namespace Kymora
