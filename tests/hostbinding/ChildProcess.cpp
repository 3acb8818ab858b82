#include "tests/hostbinding/ChildProcess.h"

#include <cstdio>
#include <cwchar>
#include <sstream>
#include <utility>
#include <vector>

namespace ChildProcess {
namespace {

constexpr wchar_t kInternational[] = L"Control Panel\\International";

std::wstring ThisProgram() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return path;
}

// Sets values of the user's regional settings (the International key), and puts the old ones
// back when it goes.
class InternationalSettings {
 public:
  InternationalSettings() {
    RegCreateKeyExW(HKEY_CURRENT_USER, kInternational, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
  }
  ~InternationalSettings() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
      RegSetValueExW(key_, it->first.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(it->second.c_str()),
                     static_cast<DWORD>((it->second.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key_);
  }
  InternationalSettings(const InternationalSettings&) = delete;
  InternationalSettings& operator=(const InternationalSettings&) = delete;
  void Set(const wchar_t* name, const wchar_t* value) {
    wchar_t old[256] = {};
    DWORD size = sizeof old - sizeof(wchar_t), type = 0;
    RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(old), &size);
    saved_.emplace_back(name, old);
    RegSetValueExW(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   static_cast<DWORD>((std::wcslen(value) + 1) * sizeof(wchar_t)));
  }

 private:
  HKEY key_ = nullptr;
  std::vector<std::pair<std::wstring, std::wstring>> saved_;
};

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
  BOOL started = CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                &startup, &process);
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

DWORD RunUnderCommaDecimal(const wchar_t* childVariable, const std::wstring& filter) {
  Result result;
  {
    InternationalSettings settings;
    settings.Set(L"sDecimal", L",");
    settings.Set(L"sThousand", L".");
    settings.Set(L"sList", L";");
    SetEnvironmentVariableW(childVariable, L"1");
    result = Run(ThisProgram(), L"--gtest_filter=" + filter);
    SetEnvironmentVariableW(childVariable, nullptr);
  }
  for (const std::wstring& line : result.lines) std::printf("  %ls\n", line.c_str());
  return result.exitCode;
}

}  // namespace ChildProcess
