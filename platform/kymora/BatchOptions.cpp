#include "platform/kymora/BatchOptions.h"

#include <windows.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cwchar>

namespace Kymora {
namespace {

const char kUsage[] =
    "usage: Kymora.exe analyze RECORDING --channel N --type arterial|ventricular [--set NAME=VALUE]... "
    "[--interval SECONDS] --out DIR";

[[noreturn]] void Fail(const std::string& reason) { throw BadInput(reason + "\n" + kUsage); }

// A whole number, nothing else in the text.
bool ParseInt(const std::wstring& text, int& value) {
  if (text.empty()) return false;
  wchar_t* end = nullptr;
  errno = 0;
  long parsed = std::wcstol(text.c_str(), &end, 10);
  if (errno || *end || parsed < INT_MIN || parsed > INT_MAX) return false;
  value = static_cast<int>(parsed);
  return true;
}

}  // namespace

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

BatchOptions ParseBatchOptions(const std::vector<std::wstring>& arguments) {
  BatchOptions options;
  bool haveChannel = false, haveType = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::wstring& argument = arguments[i];
    bool isOption = argument.size() > 2 && argument.compare(0, 2, L"--") == 0;
    if (!isOption) {
      if (!options.recording.empty()) Fail("more than one recording given: " + Utf8(argument));
      options.recording = argument;
      continue;
    }
    if (i + 1 >= arguments.size()) Fail("option " + Utf8(argument) + " needs a value");
    const std::wstring& value = arguments[++i];
    if (argument == L"--channel") {
      if (!ParseInt(value, options.channel) || options.channel < 1)
        Fail("--channel takes a channel number from 1, not \"" + Utf8(value) + "\"");
      haveChannel = true;
    } else if (argument == L"--type") {
      if (value == L"arterial")
        options.type = PressureKind::kArterial;
      else if (value == L"ventricular")
        options.type = PressureKind::kVentricular;
      else
        Fail("--type is arterial or ventricular, not \"" + Utf8(value) + "\"");
      haveType = true;
    } else if (argument == L"--set") {
      size_t equals = value.find(L'=');
      if (equals == std::wstring::npos || equals == 0)
        Fail("--set takes NAME=VALUE, not \"" + Utf8(value) + "\"");
      options.settings.emplace_back(Utf8(value.substr(0, equals)), Utf8(value.substr(equals + 1)));
    } else if (argument == L"--interval") {
      wchar_t* end = nullptr;
      options.sampleInterval = std::wcstod(value.c_str(), &end);
      if (value.empty() || *end || !std::isfinite(options.sampleInterval) || options.sampleInterval <= 0)
        Fail("--interval takes the seconds per sample, a number above 0, not \"" + Utf8(value) + "\"");
    } else if (argument == L"--out") {
      options.outFolder = value;
    } else {
      Fail("unknown option " + Utf8(argument));
    }
  }
  if (options.recording.empty()) Fail("no recording given");
  if (!haveChannel) Fail("no --channel given");
  if (!haveType) Fail("no --type given");
  if (options.outFolder.empty()) Fail("no --out folder given");
  return options;
}

}  // namespace Kymora
