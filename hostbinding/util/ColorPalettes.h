#pragma once
// The colour palettes of channels and plots: one process-wide record, filled at start-up
// and refilled whenever another mode is asked for.
#include <windows.h>

struct ColorPaletteRecord {
  USHORT colorCount;
  UCHAR mode;         // 0 full colour, 1 basic
  UCHAR initialised;  // 1 once filled
  USHORT channelColorCount;
  USHORT secondRangeCount;
  USHORT channelColorStart;
  USHORT secondRangeStart;
  const COLORREF* primary;
  const USHORT* channelOrder;

  // primary[index mod colour count].
  COLORREF Color(ULONG index) const { return primary[index % colorCount]; }
  // primary[second range start + index mod second range count].
  COLORREF SecondRangeColor(ULONG index) const { return primary[secondRangeStart + index % secondRangeCount]; }
  // A channel's colour: with n channel colours from start b, primary[(order[(channel mod n) +
  // b] mod n) + b].
  COLORREF ChannelColor(ULONG channel) const {
    const ULONG slot = channel % channelColorCount + channelColorStart;
    return primary[channelOrder[slot] % channelColorCount + channelColorStart];
  }
};

extern ColorPaletteRecord colorPalettes;

// Fills the record for the screen's colour depth; nothing when it already holds the mode.
void InitColorPalettes(bool basicWanted);
// The same for a given colour depth (bits per pixel).
void FillColorPalettes(bool basicWanted, int bitsPerPixel);
