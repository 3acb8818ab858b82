#pragma once
// ClampedSkip: the Skip of a source over items it already knows the count of. The position
// moves by the count (back for a negative one) and stops at both ends, so it skips fewer than
// asked there.
#include <windows.h>

#include <algorithm>

namespace ZefStandIn {

// Moves position by count within [0, size] and gives how far it moved.
template <class Position>
LONG ClampedSkip(Position& position, LONG count, LONGLONG size) {
  const LONGLONG target = std::clamp<LONGLONG>(static_cast<LONGLONG>(position) + count, 0, size);
  const LONG moved = static_cast<LONG>(target - static_cast<LONGLONG>(position));
  position = static_cast<Position>(target);
  return moved;
}

}  // namespace ZefStandIn
