#pragma once
// The command line of the batch mode:
//   analyze RECORDING --channel N --type arterial|ventricular [--set NAME=VALUE]...
//           [--interval SECONDS] [--no-views] [--picture-size WxH] [--group N] --out DIR
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Kymora {

// Input the batch mode cannot use; what() is the reason shown to the user.
class BadInput : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class PressureKind { kVentricular, kArterial };

// A path as the user gave it, which messages show, and the absolute one the batch works
// with. Under Wine, a path that starts with "/" is a Linux path; one whose names Windows reads
// otherwise (WindowsNames.h) is worked with in Wine's form of the whole Linux path.
struct UserPath {
  std::wstring given;
  std::wstring absolute;

  // The path as given (UTF-8).
  std::string Shown() const;
  // A file in this folder, in the given form and absolute.
  UserPath Child(const std::wstring& name) const;
  // Made absolute once, against the current folder; throws BadInput for a Linux path with a
  // backslash inside a name, which no Windows path reaches.
  static UserPath Resolve(const std::wstring& given);
};

struct BatchOptions {
  UserPath recording;
  int channel = 0;  // from 1, as the formula language counts
  PressureKind type = PressureKind::kArterial;
  std::vector<std::pair<std::string, std::string>> settings;  // in the order given
  double sampleInterval = 0;  // seconds per sample of a text recording without a time column
  UserPath outFolder;
  // The pictures of the Analysis View and the Classifier View: drawn unless --no-views, of
  // this view size in pixels, with this group (from 1) current; 0: the first, not asked for.
  bool drawViews = true;
  int pictureWidth = 1000;
  int pictureHeight = 700;
  int group = 0;
};

// The arguments after the mode's own, their paths made absolute; throws BadInput.
BatchOptions ParseBatchOptions(const std::vector<std::wstring>& arguments);

// ", which is beyond the range of a number" when the text is a number no double holds (1e400,
// 1e-400), for the message that refuses it; empty otherwise.
std::string BeyondTheRange(const std::string& text);

// The UTF-8 of a wide text, and the wide text of UTF-8.
std::string Utf8(const std::wstring& text);
std::wstring Wide(const std::string& utf8);

}  // namespace Kymora
