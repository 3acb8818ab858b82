#pragma once
// Reads a run of one channel's samples from the host's data object into a float vector, for
// the views' plots.
#include <cstdint>
#include <vector>

#include "platform/zef/include/Zef.h"

namespace Vasora {

class KymoBuffer {
 public:
  // The channel's samples (range code 0xC0001100) of the data object (not counted).
  KymoBuffer(ZEF::IHostDataObject* data, LONG channel) : data_(data), channel_(channel) {}

  // Fills values from sample start of record on. Entries before sample 0 (a negative start)
  // are 0; what the host cannot read stays as the host's reader gives it (NaN past the end).
  void Read(std::vector<float>& values, std::int32_t start, std::int32_t record) const;

 private:
  ZEF::IHostDataObject* data_;
  LONG channel_;
};

}  // namespace Vasora
