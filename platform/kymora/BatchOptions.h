#pragma once
// The command line of the batch mode:
//   analyze RECORDING --channel N --type arterial|ventricular [--set NAME=VALUE]...
//           [--interval SECONDS] --out DIR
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

struct BatchOptions {
  std::wstring recording;
  int channel = 0;  // from 1, as the formula language counts
  PressureKind type = PressureKind::kArterial;
  std::vector<std::pair<std::string, std::string>> settings;  // in the order given
  double sampleInterval = 0;  // seconds per sample of a text recording without a time column
  std::wstring outFolder;
};

// The arguments after the mode's own; throws BadInput.
BatchOptions ParseBatchOptions(const std::vector<std::wstring>& arguments);

// The UTF-8 of a wide text.
std::string Utf8(const std::wstring& text);

}  // namespace Kymora
