#pragma once
// The events a grid sends through its subject, and their data blocks (int32 words, read by
// observers as const int32_t*).
#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace TVF_Grid {

constexpr ULONG kEventLeftColumnChanged = 0x8014000B;  // {column}
constexpr ULONG kEventColumnResized = 0x80140007;      // {column, width}
constexpr ULONG kEventColumnMoved = 0x8014000A;        // {from, to}
constexpr ULONG kEventBackgroundClicked = 0x8014000D;  // no data

struct LeftColumnEvent {
  int32_t column;
};
struct ColumnResizedEvent {
  int32_t column;
  int32_t width;
};
struct ColumnMovedEvent {
  int32_t from;
  int32_t to;
};
static_assert(sizeof(LeftColumnEvent) == 4, "one int32 word");
static_assert(sizeof(ColumnResizedEvent) == 8 && offsetof(ColumnResizedEvent, width) == 4, "two int32 words");
static_assert(sizeof(ColumnMovedEvent) == 8 && offsetof(ColumnMovedEvent, to) == 4, "two int32 words");

// The grid's toolbar command: the "always show latest row" toggle.
constexpr UINT kCmdToggleShowLatest = 1006;

}  // namespace TVF_Grid
