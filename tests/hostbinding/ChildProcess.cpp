#include "tests/hostbinding/ChildProcess.h"

#include <cstdio>
#include <sstream>
#include <string>

#include "tests/support/InternationalSettings.h"

namespace ChildProcess {
namespace {

// Starts tried before a child counts as not started, and the first wait between two (doubled
// after each, 3.5 s in all). Under a loaded machine the system now and then refuses a start
// that succeeds a moment later.
constexpr int kStartAttempts = 4;
constexpr DWORD kFirstStartRetryWaitMs = 500;

// A refusal that no second try changes: the program is not there, judged by the file itself
// rather than by the refusal's code.
bool StartCannotSucceed(const std::wstring& program) {
  const DWORD attributes = GetFileAttributesW(program.c_str());
  return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

Result Run(const std::wstring& program, const std::wstring& arguments, DWORD timeoutMs) {
  Result result;
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return result;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process = {};
  std::wstring commandLine = L"\"" + program + L"\" " + arguments;
  DWORD refused = 0;
  BOOL started = FALSE;
  for (int attempt = 0; attempt < kStartAttempts && !started; ++attempt) {
    if (attempt) {
      std::printf("the child process did not start (system error %lu); starting it again\n", refused);
      Sleep(kFirstStartRetryWaitMs << (attempt - 1));
    }
    started = CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                             &process);
    refused = started ? 0 : GetLastError();
    if (!started && StartCannotSucceed(program)) break;
  }
  CloseHandle(writeEnd);
  std::string output;
  if (started) {
    // Reads until the child has ended: helper processes of the system may keep the pipe open,
    // so the end of the pipe cannot be waited for.
    auto drain = [&] {
      DWORD available = 0;
      while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
        char buffer[4096];
        DWORD read = 0;
        if (!ReadFile(readEnd, buffer, sizeof buffer < available ? sizeof buffer : available, &read, nullptr)) break;
        output.append(buffer, read);
      }
    };
    constexpr DWORD kPollMs = 10;
    DWORD waited = 0;
    while (WaitForSingleObject(process.hProcess, kPollMs) == WAIT_TIMEOUT) {
      drain();
      if ((waited += kPollMs) >= timeoutMs) {
        TerminateProcess(process.hProcess, 0xDEAD);
        WaitForSingleObject(process.hProcess, INFINITE);
      }
    }
    drain();
    GetExitCodeProcess(process.hProcess, &result.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  } else {
    // Said in the output, so that a test's failure shows why the child never ran.
    output = "the child process did not start: system error " + std::to_string(refused) + "\n";
    result.exitCode = 0xFFFFFFFE;
  }
  CloseHandle(readEnd);

  std::istringstream stream(output);
  std::string line;
  while (std::getline(stream, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    int length = MultiByteToWideChar(CP_ACP, 0, line.data(), static_cast<int>(line.size()), nullptr, 0);
    std::wstring wide(length, L'\0');
    MultiByteToWideChar(CP_ACP, 0, line.data(), static_cast<int>(line.size()), &wide[0], length);
    result.lines.push_back(wide);
  }
  return result;
}

std::wstring BuildPath(const char* path) {
  std::wstring wide;
  for (const char* c = path; *c; ++c) wide += static_cast<wchar_t>(*c == '/' ? '\\' : *c);
  return path[0] == '/' ? L"Z:" + wide : wide;
}

ScratchFolder::ScratchFolder() {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  for (unsigned n = GetTickCount();; ++n) {
    path_ = std::wstring(temp) + L"vasora-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(n);
    if (CreateDirectoryW(path_.c_str(), nullptr)) break;
  }
}

ScratchFolder::~ScratchFolder() {
  // Every file in it, the copies and what the test wrote there.
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((path_ + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW((path_ + L"\\" + found.cFileName).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(path_.c_str());
}

std::wstring ScratchFolder::Copy(const std::wstring& file) {
  std::wstring target = path_ + L"\\" + file.substr(file.find_last_of(L"\\/") + 1);
  CopyFileW(file.c_str(), target.c_str(), FALSE);
  return target;
}

Result RunUnderCommaDecimals(const std::wstring& filter, const wchar_t* childVariable) {
  Result result;
  {
    TestSupport::InternationalSettings international;
    international.Set(L"sDecimal", L",");
    international.Set(L"sThousand", L".");
    international.Set(L"sList", L";");
    SetEnvironmentVariableW(childVariable, L"1");
    result = Run(TestSupport::ThisProgram(), L"--gtest_filter=" + filter);
    SetEnvironmentVariableW(childVariable, nullptr);
  }
  for (const std::wstring& line : result.lines) std::printf("  %ls\n", line.c_str());
  return result;
}

}  // namespace ChildProcess
