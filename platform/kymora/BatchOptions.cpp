/*
 * Turns the words after "analyze" into one checked BatchOptions, and holds the path and text
 * helpers this needs. ParseBatchOptions walks the arguments once, sends paths through
 * UserPath::Resolve, and reports the first bad argument by throwing BadInput. A UserPath carries
 * two forms side by side: the text as typed, and the absolute form. Under Wine a Linux path is
 * first tried by its names, then by Wine's own mapping, and last by the ordinary Windows call.
 */
#include "platform/kymora/BatchOptions.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cwchar>
#include <iterator>

#include "platform/kymora/WindowsNames.h"
#include "platform/zef/recording/RecordingFiles.h"
#include "platform/zef/recording/SampleInterval.h"

namespace Kymora {
namespace {

const char kUsage[] =
    "usage: Kymora.exe analyze RECORDING --channel N --type arterial|ventricular [--set NAME=VALUE]... "
    "[--interval SECONDS] [--no-views] [--picture-size WxH] [--group N] --out DIR";

// The view pictures' sides in pixels: room for the views' axes, and a bitmap that fits in memory.
constexpr int kSmallestPictureSide = 100;
constexpr int kLargestPictureSide = 8000;

// The options that take a value, the next argument.
const std::wstring kValueOptions[] = {L"--channel", L"--type",  L"--set", L"--interval",
                                      L"--picture-size", L"--group", L"--out"};

// Never returns, so code after a failed check can rely on the value being good.
[[noreturn]] void Fail(const std::string& reason) { throw BadInput(reason + "\n" + kUsage); }

// A whole number, nothing else in the text.
bool ParseInt(const std::wstring& text, int& value) {
  if (text.empty()) return false;
  wchar_t* end = nullptr;
  // wcstol sets errno only on failure, so an old error has to be cleared first.
  errno = 0;
  long parsed = std::wcstol(text.c_str(), &end, 10);
  // On Windows long is as wide as int, so errno is what catches an overflow there. A character
  // left at end refuses "7x" and a lone "-"; value is written only on success.
  if (errno || *end || parsed < INT_MIN || parsed > INT_MAX) return false;
  value = static_cast<int>(parsed);
  return true;
}

// "WxH", two whole numbers within the picture sides.
bool ParsePictureSize(const std::wstring& text, int& width, int& height) {
  // "800x600" splits at index 3 into 800 and 600. "800x" fails on its empty second half, and
  // "800x600x2" fails because "600x2" is not a number.
  size_t cross = text.find_first_of(L"xX");
  if (cross == std::wstring::npos) return false;
  if (!ParseInt(text.substr(0, cross), width) || !ParseInt(text.substr(cross + 1), height)) return false;
  const auto fits = [](int side) { return side >= kSmallestPictureSide && side <= kLargestPictureSide; };
  return fits(width) && fits(height);
}

// Wine's mapping of a Linux path to a Windows one (kernel32's wine_get_dos_file_name),
// or null outside Wine.
using DosFileName = WCHAR* (*)(const char*);
DosFileName WineDosFileName() {
  // Looked up once and kept, null included; callers also use the null as the test for not running
  // under Wine.
  static const auto function =
      reinterpret_cast<DosFileName>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
  return function;
}

// Wine's mapping of a Windows path to a Linux one (wine_get_unix_file_name), or null outside Wine.
using UnixFileName = char* (*)(const WCHAR*);
UnixFileName WineUnixFileName() {
  static const auto function =
      reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  return function;
}

// Under Wine, a path in the Linux form: "/" first, or relative with a "/" in it or no "\" at
// all (UserPath::Child joins such paths with "/"); not one with a drive or a leading "\".
bool IsLinuxForm(const std::wstring& given) {
  // This test comes first so that "C:/data" stays a Windows path in spite of its slash. A bare
  // "rec.txt" counts as Linux form.
  if ((given.size() > 1 && given[1] == L':') || given[0] == L'\\') return false;
  return given[0] == L'/' || given.find(L'/') != std::wstring::npos || given.find(L'\\') == std::wstring::npos;
}

// The current folder as a Linux path; empty when Wine cannot map it.
std::wstring UnixCurrentFolder() {
  // With no buffer the call returns the size including the final null; the second call returns the
  // length without it, so the resize drops the null.
  DWORD size = GetCurrentDirectoryW(0, nullptr);
  std::wstring folder(size, L'\0');
  folder.resize(size ? GetCurrentDirectoryW(size, folder.data()) : 0);
  char* unixFolder = folder.empty() ? nullptr : WineUnixFileName()(folder.c_str());
  if (!unixFolder) return std::wstring();
  std::wstring text = Wide(unixFolder);
  // Wine allocates the name on the process heap, so it is freed there, after Wide has copied it.
  HeapFree(GetProcessHeap(), 0, unixFolder);
  return text;
}

// A Linux path whose names Windows reads otherwise, as Wine reaches it whole ("\\?\unix\...",
// its "." and ".." taken away as in the Windows form); empty when Windows reads every name as
// written. Throws BadInput for a name that holds a backslash, which no form reaches.
std::wstring ThroughLinuxPath(const std::wstring& given) {
  const std::wstring folder = given[0] == L'/' ? std::wstring() : UnixCurrentFolder();
  if (given[0] != L'/' && folder.empty()) return std::wstring();
  const std::wstring path = given[0] == L'/' ? given : folder + L"/" + given;
  std::vector<std::wstring> names;
  bool otherwise = false;
  // Running while start equals the size lets the last name be seen even when empty. For "/a/b" the
  // names are "", "a" and "b"; then start is 5, past the size of 4, and the loop ends.
  for (size_t start = 0; start <= path.size();) {
    size_t end = std::min(path.find(L'/', start), path.size());
    const std::wstring name = path.substr(start, end - start);
    start = end + 1;
    if (name.find(L'\\') != std::wstring::npos)
      throw BadInput(Utf8(given) + ": \"" + Utf8(name) +
                     "\" is a name Windows cannot use: the character \\, which Windows reads as a folder separator");
    // Judged before "." and ".." are worked out, so a name that a later ".." removes still counts.
    otherwise = otherwise || !WindowsReadsOtherwise(name).empty();
    if (name.empty() || name == L".") continue;
    if (name == L"..") {
      if (!names.empty()) names.pop_back();
      continue;
    }
    names.push_back(name);
  }
  if (!otherwise) return std::wstring();
  std::wstring whole = L"\\\\?\\unix";
  for (const std::wstring& name : names) whole += L"\\" + name;
  return whole;
}

}  // namespace

std::string UserPath::Shown() const { return Utf8(given); }

// Extends both forms together: the typed one keeps the user's kind of separator, the absolute one
// gets a backslash unless it already ends in a separator. "out/run" with "a.csv" shows as
// "out/run/a.csv". The name does not go through Resolve.
UserPath UserPath::Child(const std::wstring& name) const {
  const bool slashes = given.find(L'/') != std::wstring::npos || (WineDosFileName() && given.find(L'\\') == std::wstring::npos);
  const bool ends = !given.empty() && (given.back() == L'/' || given.back() == L'\\');
  std::wstring dir = absolute;
  if (!dir.empty() && dir.back() != L'\\' && dir.back() != L'/') dir += L'\\';
  return {given + (ends ? L"" : slashes ? L"/" : L"\\") + name, dir + name};
}

// Falls back to the given text as the absolute form when Windows cannot resolve it. Throws
// BadInput when ThroughLinuxPath refuses a name.
UserPath UserPath::Resolve(const std::wstring& given) {
  if (given.empty()) return {given, given};
  if (WineDosFileName() && WineUnixFileName() && IsLinuxForm(given)) {
    const std::wstring whole = ThroughLinuxPath(given);
    if (!whole.empty()) return {given, whole};
  }
  if (given[0] == L'/' && WineDosFileName()) {
    if (WCHAR* dos = WineDosFileName()(Utf8(given).c_str())) {
      std::wstring absolute(dos);
      HeapFree(GetProcessHeap(), 0, dos);
      return {given, absolute};
    }
  }
  DWORD size = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
  std::wstring absolute(size, L'\0');
  DWORD length = size ? GetFullPathNameW(given.c_str(), size, absolute.data(), nullptr) : 0;
  // A result that fits is shorter than the size, which counts the null: "C:\a" has size 5 and
  // length 4. A length of size or more means the buffer was too small.
  if (length == 0 || length >= size) return {given, given};
  absolute.resize(length);
  return {given, absolute};
}

// Gives an ending to append to an error message, empty unless the number is out of range.
std::string BeyondTheRange(const std::string& text) {
  return ZefStandIn::Rec::Files::NumberOutOfRange(text) == ZefStandIn::Rec::Files::OutOfRange::kNo
             ? std::string()
             : ", which is beyond the range of a number";
}

// The first call measures, the second fills. Passing the length keeps a final null out of the
// count; the empty text returns early because Windows treats a length of 0 as an error.
std::string Utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), size);
  return out;
}

namespace {

// A path of the command line resolved; a name Windows cannot reach is refused, naming what it is.
UserPath Resolved(const std::wstring& given, const std::string& what) {
  try {
    return UserPath::Resolve(given);
  } catch (const BadInput& failure) {
    // Puts the option's name before the reason; unlike Fail, it adds no usage text.
    throw BadInput(what + failure.what());
  }
}

}  // namespace

// A repeated option overwrites the earlier value, except --set, whose pairs add up in order.
// Required options are checked only after the whole walk, so their order is free.
BatchOptions ParseBatchOptions(const std::vector<std::wstring>& arguments) {
  BatchOptions options;
  bool haveChannel = false, haveType = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::wstring& argument = arguments[i];
    // A lone "--" or a single-dash word is not an option here and is taken as the recording.
    bool isOption = argument.size() > 2 && argument.compare(0, 2, L"--") == 0;
    if (argument == L"--no-views") {
      options.drawViews = false;
      continue;
    }
    if (!isOption) {
      if (!options.recording.given.empty()) Fail("more than one recording given: " + Utf8(argument));
      options.recording = Resolved(argument, "the recording ");
      continue;
    }
    // Tested before the value is fetched, so an unknown last word is reported as unknown. An
    // option added to kValueOptions also needs a branch below, or it and its value are passed over
    // silently.
    if (std::find(std::begin(kValueOptions), std::end(kValueOptions), argument) == std::end(kValueOptions))
      Fail("unknown option " + Utf8(argument));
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
      // Splits at the first "=", so "a=b=c" gives "a" and "b=c". An empty value is accepted, an
      // empty name is not.
      size_t equals = value.find(L'=');
      if (equals == std::wstring::npos || equals == 0)
        Fail("--set takes NAME=VALUE, not \"" + Utf8(value) + "\"");
      options.settings.emplace_back(Utf8(value.substr(0, equals)), Utf8(value.substr(equals + 1)));
    } else if (argument == L"--interval") {
      wchar_t* end = nullptr;
      options.sampleInterval = std::wcstod(value.c_str(), &end);
      // wcstod also reads "inf" and "nan" and returns infinity on overflow; the isfinite test
      // refuses them all.
      if (value.empty() || *end || !std::isfinite(options.sampleInterval) || options.sampleInterval <= 0)
        Fail("--interval takes the seconds per sample, a number above 0, not \"" + Utf8(value) + "\"" +
             BeyondTheRange(Utf8(value)));
      if (!ZefStandIn::Rec::IsUsableSampleInterval(options.sampleInterval))
        Fail("--interval " + Utf8(value) + " is outside what the analysis takes (" +
             ZefStandIn::Rec::SampleIntervalRange() + ")");
    } else if (argument == L"--picture-size") {
      if (!ParsePictureSize(value, options.pictureWidth, options.pictureHeight))
        Fail("--picture-size takes WIDTHxHEIGHT in pixels, each from " + std::to_string(kSmallestPictureSide) +
             " to " + std::to_string(kLargestPictureSide) + ", not \"" + Utf8(value) + "\"");
    } else if (argument == L"--group") {
      if (!ParseInt(value, options.group) || options.group < 1)
        Fail("--group takes a group number from 1, not \"" + Utf8(value) + "\"");
    } else if (argument == L"--out") {
      options.outFolder = Resolved(value, "--out ");
    }
  }
  if (options.recording.given.empty()) Fail("no recording given");
  if (!haveChannel) Fail("no --channel given");
  if (!haveType) Fail("no --type given");
  if (options.outFolder.given.empty()) Fail("no --out folder given");
  return options;
}

}  // namespace Kymora
