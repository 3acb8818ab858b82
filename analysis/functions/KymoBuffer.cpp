/*
 * Fills a plot buffer in two parts: zeros for the entries before the record's first sample, then
 * samples from a host reader opened at the matching time.
 */
#include "analysis/functions/KymoBuffer.h"

#include <algorithm>

#include "hostbinding/framework/ComPtr.h"

namespace Vasora {
namespace {
constexpr ULONG kChannelSamples = 0xC0001100;
}  // namespace

void KymoBuffer::Read(std::vector<float>& values, std::int32_t start, std::int32_t record) const {
  // A start of -3 with 10 values gives 3 leading zeros and 7 samples read from sample 0. Widening
  // to 64 bits keeps the negation from overflowing at the lowest start.
  std::size_t leading = start < 0 ? static_cast<std::size_t>(-static_cast<std::int64_t>(start)) : 0;
  if (values.size() <= leading) return;
  std::fill(values.begin(), values.begin() + leading, 0.0f);
  // Zeroed up front so that the early returns below leave a flat line, not old values.
  std::fill(values.begin() + leading, values.end(), 0.0f);
  if (!data_) return;
  ZEF::SamplePosition position = {start < 0 ? 0 : start, record};
  ZEF::HostTime time = {0, 0};
  if (FAILED(data_->PositionToTime(&position, &time))) return;
  MVN::COMPtr<IUnknown> reader;
  data_->CreateReader(kChannelSamples, &time, &ZEF::kEndOfData, channel_, 0, reader.Out());
  MVN::COMPtr<ZEF::IHostDataReader> samples = MVN::COMPtr<ZEF::IHostDataReader>::Query(reader.get());
  if (!samples) return;
  samples->Read(static_cast<ULONG>(values.size() - leading), values.data() + leading);
}

}  // namespace Vasora
