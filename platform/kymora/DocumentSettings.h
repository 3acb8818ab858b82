#pragma once
// The module document's settings as the host sees them: the settings block at the start of
// the document's binary stream, after the stream's header (the stored form the host file
// keeps, version 3, 276 bytes), read and
// written by name. The values a user may set carry the ranges the module accepts when it
// loads the block; anything outside them is refused here, before the module sees it.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Kymora {

class DocumentSettings {
 public:
  // The document's stream as saved; throws std::runtime_error when it does not begin with a
  // settings block of the stored form.
  explicit DocumentSettings(std::vector<std::uint8_t> stream);

  // A user's NAME=VALUE; throws BadInput naming the valid names or the valid values.
  void Set(const std::string& name, const std::string& value);
  // The same checks without a stream.
  static void CheckValue(const std::string& name, const std::string& value);
  // Fields the host sets itself: the analysed channel (from 0) and pressure type. A new
  // pressure type shows the Table View columns of that type, as the module's settings dialog
  // sets them: an arterial table has no column for the four ventricular-only measurements.
  void SetChannel(std::int32_t channel) { Write(kChannel, channel); }
  void SetArterial(bool arterial);

  std::int32_t Int(const std::string& name) const;
  double Double(const std::string& name) const;
  bool Bool(const std::string& name) const { return Int(name) != 0; }
  // The analysed range: {record, sample} of its start and end.
  std::int32_t RangeStartRecord() const { return Read<std::int32_t>(kRangeStart); }
  std::int32_t RangeStartSample() const { return Read<std::int32_t>(kRangeStart + 4); }
  std::int32_t RangeEndRecord() const { return Read<std::int32_t>(kRangeEnd); }
  std::int32_t RangeEndSample() const { return Read<std::int32_t>(kRangeEnd + 4); }
  bool AnalysisPresent() const { return Read<std::int32_t>(kAnalysisPresent) != 0; }
  std::int32_t Channel() const { return Read<std::int32_t>(kChannel); }
  bool Arterial() const { return Read<std::int32_t>(kPressureType) == 1; }
  // Whether Analyze (and OK in the settings) analyses the whole channel, else the selection.
  bool WholeChannel() const { return Read<std::int32_t>(kWholeChannel) != 0; }

  const std::vector<std::uint8_t>& Stream() const { return stream_; }
  // "NAME (range): meaning", one line per name a user may set.
  static std::string Describe();

 private:
  // The block follows the binary stream's 32-bit header.
  static constexpr size_t kBlockStart = 4;
  static constexpr size_t kChannel = 4, kRangeStart = 8, kRangeEnd = 16, kAnalysisPresent = 24,
                          kPressureType = 36, kWholeChannel = 40, kColumnFlags = 204;
  // The Table View's flags of Min dP/dt, Tau, Pressure Time Index and IRP Average dP/dt.
  static constexpr size_t kVentricularOnlyColumnFlags[] = {6, 11, 12, 14};
  template <class T>
  T Read(size_t offset) const {
    T value;
    std::memcpy(&value, stream_.data() + kBlockStart + offset, sizeof value);
    return value;
  }
  template <class T>
  void Write(size_t offset, T value) {
    std::memcpy(stream_.data() + kBlockStart + offset, &value, sizeof value);
  }

  std::vector<std::uint8_t> stream_;
};

}  // namespace Kymora
