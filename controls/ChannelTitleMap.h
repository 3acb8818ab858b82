#pragma once
// The titles of a recording's channels by channel index, for the lists in which the user
// picks a channel.
#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>

#include "foundation/String.h"

using ChannelTitleMap = std::map<uint32_t, MVN::String>;

// A new map with an entry for every channel index from 0 to the larger of the recording's
// channel count and minimum + 1, less one: so indexes up to minimum are always present, with
// whatever title the host gives for a channel it does not have (normally none: empty). The
// host document is asked for its channel container (count) and its channel information
// (titles); a host that answers neither gives empty titles. Result codes of the host are
// not examined.
std::unique_ptr<ChannelTitleMap> BuildChannelTitleMap(IUnknown* hostDocument, uint32_t minimum);

// Deletes a map that BuildChannelTitleMap made (for callers that hold it by plain pointer);
// null is allowed.
void DeleteChannelTitleMap(ChannelTitleMap* map);
