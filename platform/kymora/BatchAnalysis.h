#pragma once
// The batch mode of the host program: what a user does in the host, from the command line.
// It opens a recording, creates the module's document over it, sets the analysis settings,
// has the module analyse the channel, saves the host document with the module's stream,
// measures every group of cycles with the module's analysis formulas through the host's
// engine, and writes the table and a summary.
#include <string>
#include <vector>

namespace Kymora {

class HostSession;

// The arguments after "analyze"; the exit code (ExitCode), with the reason printed on failure.
int RunBatchAnalysis(HostSession& session, const std::wstring& modulePath, const std::vector<std::wstring>& arguments);

}  // namespace Kymora
