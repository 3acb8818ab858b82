// The machine's floor for touching a recording, the yardstick of the whole-process benchmark
// (scripts/bench --whole): reads a one-signal format-16 WFDB record once, decodes every sample
// to its physical value and prints their sum. Built natively, it does nothing else: no
// checks beyond its own needs, no Wine, no analysis.
//
//   vasora_floor_sum HEADER
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vasora_floor_sum HEADER\n");
    return 1;
  }
  const std::string header = argv[1];
  std::ifstream in(header);
  std::string recordLine, signalLine;
  std::getline(in, recordLine);
  std::getline(in, signalLine);
  std::istringstream signal(signalLine);
  std::string file, format, gainField;
  signal >> file >> format >> gainField;
  if (format != "16") {
    std::fprintf(stderr, "vasora_floor_sum: format %s is not 16\n", format.c_str());
    return 1;
  }
  // "100(0)/mmHg": the gain and the baseline.
  const double gain = std::stod(gainField);
  const size_t open = gainField.find('(');
  const double baseline = open == std::string::npos ? 0 : std::stod(gainField.substr(open + 1));
  const size_t slash = header.find_last_of('/');
  std::ifstream data(slash == std::string::npos ? file : header.substr(0, slash + 1) + file, std::ios::binary);
  std::vector<char> bytes(std::size_t{1} << 20);
  double sum = 0;
  std::uint64_t samples = 0;
  while (data.read(bytes.data(), static_cast<std::streamsize>(bytes.size())) || data.gcount() > 0) {
    const std::size_t n = static_cast<std::size_t>(data.gcount()) / 2;
    for (std::size_t i = 0; i < n; ++i) {
      const auto digital = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                                     static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
      sum += (digital - baseline) / gain;
    }
    samples += n;
  }
  std::printf("%llu samples, sum %.17g\n", static_cast<unsigned long long>(samples), sum);
  return 0;
}
