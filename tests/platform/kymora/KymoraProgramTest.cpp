// Kymora.exe itself in its interactive mode, started under Wine as a user starts it and
// driven from this process with real window messages: its main window, the recording named
// on the command line, the reader's message for a file it cannot read, and the exit.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/hostbinding/ChildProcess.h"
#include "tests/platform/kymora/SampleRecording.h"

namespace {

constexpr DWORD kStartLimitMs = 60000;
constexpr DWORD kExitLimitMs = 30000;
constexpr DWORD kPollMs = 50;

std::wstring ClassOf(HWND window) {
  wchar_t name[128] = {};
  ::GetClassNameW(window, name, 128);
  return name;
}

std::wstring TextOf(HWND window) {
  wchar_t text[512] = {};
  ::GetWindowTextW(window, text, 512);
  return text;
}

// The host program running in a child process; ended when the test has not ended it.
class RunningProgram {
 public:
  explicit RunningProgram(const std::wstring& arguments) {
    // The program finds the module of the build through VASORA_MODULE, as scripts/run sets it.
    ::SetEnvironmentVariableW(L"VASORA_MODULE", ChildProcess::BuildPath(VASORA_DLL).c_str());
    const std::wstring program = ChildProcess::BuildPath(KYMORA_EXE);
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    started_ = ::CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                &startup, &process_) != 0;
    ::SetEnvironmentVariableW(L"VASORA_MODULE", nullptr);
  }
  ~RunningProgram() {
    if (!started_) return;
    if (::WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
      ::TerminateProcess(process_.hProcess, 0xDEAD);
      ::WaitForSingleObject(process_.hProcess, INFINITE);
    }
    ::CloseHandle(process_.hThread);
    ::CloseHandle(process_.hProcess);
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  bool Started() const { return started_; }
  // The program's first top-level window of the class, waited for; null when none came.
  HWND WaitForWindow(const wchar_t* className) const {
    for (DWORD waited = 0; waited < kStartLimitMs; waited += kPollMs) {
      if (HWND found = WindowOfClass(className)) return found;
      if (::WaitForSingleObject(process_.hProcess, kPollMs) != WAIT_TIMEOUT) return nullptr;
    }
    return nullptr;
  }
  // The exit code once the program ended; STILL_ACTIVE when it did not in time.
  DWORD WaitForExit() const {
    DWORD code = STILL_ACTIVE;
    if (::WaitForSingleObject(process_.hProcess, kExitLimitMs) == WAIT_OBJECT_0)
      ::GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }

 private:
  HWND WindowOfClass(const wchar_t* className) const {
    struct Search {
      DWORD process;
      const wchar_t* className;
      HWND found;
    } search = {process_.dwProcessId, className, nullptr};
    ::EnumWindows(
        [](HWND window, LPARAM parameter) {
          auto& wanted = *reinterpret_cast<Search*>(parameter);
          DWORD owner = 0;
          ::GetWindowThreadProcessId(window, &owner);
          if (owner != wanted.process || ClassOf(window) != wanted.className || !::IsWindowVisible(window))
            return TRUE;
          wanted.found = window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  PROCESS_INFORMATION process_ = {};
  bool started_ = false;
};

// The frames in the main window's workspace (its first child), with their captions.
std::vector<std::wstring> FrameCaptions(HWND main) {
  std::vector<std::wstring> captions;
  HWND workspace = ::FindWindowExW(main, nullptr, L"KymoraWorkspace", nullptr);
  for (HWND frame = workspace ? ::GetWindow(workspace, GW_CHILD) : nullptr; frame;
       frame = ::GetWindow(frame, GW_HWNDNEXT))
    captions.push_back(TextOf(frame));
  return captions;
}

TEST(KymoraProgram, AnUnknownOptionStillEndsWithCodeOne) {
  ChildProcess::Result result = ChildProcess::Run(ChildProcess::BuildPath(KYMORA_EXE), L"--bogus");
  EXPECT_EQ(result.exitCode, 1u);
}

TEST(KymoraProgram, StartedWithARecordingItShowsItsTraceViewAndEndsWithCodeZeroWhenClosed) {
  ChildProcess::ScratchFolder folder;
  const std::filesystem::path header = SampleRecording::Write(std::filesystem::path(folder.Path()), "started", 20.0);
  RunningProgram program(L"\"" + header.wstring() + L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.WaitForWindow(L"KymoraProgramMain");
  ASSERT_NE(main, nullptr) << "no main window";
  // The window shows first; the recording opens in it right after.
  for (DWORD waited = 0; waited < kStartLimitMs && TextOf(main) == L"Kymora"; waited += kPollMs) ::Sleep(kPollMs);
  EXPECT_EQ(TextOf(main), L"Kymora - started.hea");
  EXPECT_EQ(FrameCaptions(main), std::vector<std::wstring>{L"Kymo View - started.hea"});
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitForExit(), 0u);
}

TEST(KymoraProgram, ARecordingThatCannotBeReadShowsTheReadersMessageAndLeavesAnEmptyMainWindow) {
  ChildProcess::ScratchFolder folder;
  const std::wstring missing = folder.Path() + L"\\missing.csv";
  RunningProgram program(L"\"" + missing + L"\"");
  ASSERT_TRUE(program.Started());
  HWND box = program.WaitForWindow(L"#32770");
  ASSERT_NE(box, nullptr) << "no message";
  std::wstring text;
  ::EnumChildWindows(
      box,
      [](HWND child, LPARAM target) {
        if (ClassOf(child) == L"Static") *reinterpret_cast<std::wstring*>(target) += TextOf(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&text));
  EXPECT_NE(text.find(L"missing.csv"), std::wstring::npos) << std::string(text.begin(), text.end());
  ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  HWND main = program.WaitForWindow(L"KymoraProgramMain");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(TextOf(main), L"Kymora");
  EXPECT_TRUE(FrameCaptions(main).empty());
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitForExit(), 0u);
}

}  // namespace
