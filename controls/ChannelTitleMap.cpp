#include "controls/ChannelTitleMap.h"

#include <algorithm>

#include "hostbinding/framework/ComPtr.h"
#include "platform/zef/include/ZefHostData.h"

namespace {
// The range and kind words of a title query that names no particular range or kind.
constexpr ULONG kAnyChannelCode = 0xC0000000;
}  // namespace

std::unique_ptr<ChannelTitleMap> BuildChannelTitleMap(IUnknown* hostDocument, uint32_t minimum) {
  auto map = std::make_unique<ChannelTitleMap>();

  LONG count = 0;
  if (auto container = MVN::COMPtr<ZEF::IHostChannelContainer>::Query(hostDocument)) container->GetChannelCount(0, &count);
  // 64-bit, so that the largest minimum still counts one more.
  const uint64_t entries = std::max<uint64_t>(count > 0 ? static_cast<uint64_t>(count) : 0, uint64_t{minimum} + 1);

  auto info = MVN::COMPtr<ZEF::IHostChannelInfo>::Query(hostDocument);
  for (uint64_t i = 0; i < entries; ++i) {
    MVN::String title;
    if (info) info->GetChannelTitle(kAnyChannelCode, static_cast<LONG>(i), kAnyChannelCode, MVN::StringInterfaceOut(title));
    map->emplace_hint(map->end(), static_cast<uint32_t>(i), title);
  }
  return map;
}

void DeleteChannelTitleMap(ChannelTitleMap* map) { delete map; }
