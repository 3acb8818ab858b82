// KymoraDesktopLauncher.exe, the start of a batch run that draws the views:
//
//   KymoraDesktopLauncher.exe analyze ARGUMENTS...
//
// runs Kymora.exe (beside it) with the same arguments on a new desktop of the run's own and
// exits with its exit code. Kymora.exe started elsewhere makes that desktop itself and starts
// itself again there, since a program meets its desktop as its window libraries load
// (RunDesktop.h); this program loads none, so the run's one Kymora.exe starts on its desktop
// at once. The system makes the desktop as the program's window library loads, with the name
// its start gives; where it does not, Kymora.exe finds itself elsewhere and moves as before.
// A Ctrl-C (SIGINT) that reaches this program goes on to Kymora.exe, which stops in order, and
// this one exits with its code (DesktopProcess.h).
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/kymora/ExitCodes.h"
#include "platform/kymora/SystemPaths.h"
#include "platform/kymora/batch/DesktopProcess.h"

namespace {

constexpr wchar_t kProgramName[] = L"Kymora.exe";

// The command line after its first word, the program's name, as the system splits it.
const wchar_t* Arguments(const wchar_t* commandLine) {
  const wchar_t* at = commandLine;
  if (*at == L'"') {
    for (++at; *at && *at != L'"'; ++at) {
    }
    if (*at) ++at;
  } else {
    for (; *at && *at != L' ' && *at != L'\t'; ++at) {
    }
  }
  return at;
}

}  // namespace

int main() {
  std::wstring program = Kymora::ModuleFileName(nullptr);
  program.resize(program.find_last_of(L'\\') + 1);
  program += kProgramName;
  const std::wstring commandLine = L"\"" + program + L"\"" + Arguments(::GetCommandLineW());
  int exitCode = Kymora::kInternalFailure;
  if (!Kymora::RunOnDesktop(program, commandLine, Kymora::RunDesktopName(::GetCurrentProcessId()), exitCode)) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILENAME_EXCED_RANGE)
      std::fprintf(stderr, "KymoraDesktopLauncher: %ls cannot be started: its path has %u characters, and no program "
                           "is started from a path of %u or more; put the programs in a shorter folder, or start "
                           "Kymora.exe itself (which then draws on the shared desktop)\n",
                   program.c_str(), static_cast<unsigned>(program.size()), static_cast<unsigned>(MAX_PATH));
    else
      std::fprintf(stderr, "KymoraDesktopLauncher: %ls cannot be started (error %lu)\n", program.c_str(),
                   static_cast<unsigned long>(error));
    return Kymora::kInternalFailure;
  }
  return exitCode;
}
