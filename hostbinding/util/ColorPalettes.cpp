/*
 * Fills the one shared palette record from constant tables. InitColorPalettes measures the
 * screen's colour depth and passes it to FillColorPalettes, which picks the table, the counts and
 * the range starts. The accessors of the record divide by those counts, so a fill must come before
 * the first colour is read.
 */
#include "hostbinding/util/ColorPalettes.h"

namespace {

constexpr COLORREF kBasicColors[21] = {
    0x0000FF, 0xFF0000, 0x008000, 0xFF00FF, 0x800000, 0x000080, 0x008080, 0x800080, 0x808000, 0x000000, 0x00FF00,
    0xFFFF00, 0x0080FF, 0x8000FF, 0xFF0080, 0x004080, 0xC08000, 0x00A0E0, 0xFF8000, 0xC08080, 0x00FFFF,
};
constexpr COLORREF kFullColors[37] = {
    0x0000D5, 0x0058EA, 0x0080AA, 0x00BFA8, 0x00AA55, 0x006A0E, 0x208000, 0x6AAA00, 0xAAAA00, 0xEA9300,
    0xFF4000, 0x950013, 0xD5006A, 0xBF00A8, 0x9F00D5, 0x5800EA, 0x6A6A6A, 0x000000, 0xFF55EA, 0xDA6AFF,
    0xAF80FF, 0x6A6AFF, 0x6AA3FF, 0x55D5FF, 0x6AFFED, 0x55FFAA, 0x2BFF45, 0x70FF40, 0xBFFF55, 0xFFFF40,
    0xFFC86A, 0xFF8F6A, 0xFF6A7D, 0xFF6AB5, 0xBFBFBF, 0x8A8A8A, 0x555555,
};
// A permutation of 0 to 17, the channel part of the full table: channel 19 gives slot 1, order 10
// and so 0xFF4000.
constexpr USHORT kFullChannelOrder[18] = {0, 10, 5, 14, 11, 7, 2, 12, 6, 1, 9, 4, 15, 13, 8, 16, 3, 17};
constexpr USHORT kBasicChannelOrder[21] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};

// Colour depth (bits per pixel) at or below which only the first 12 basic colours are used.
constexpr int kPaletteScreenDepth = 8;
constexpr USHORT kFewColors = 12;
constexpr USHORT kBasicCount = 20;

}  // namespace

ColorPaletteRecord colorPalettes = {};

void FillColorPalettes(bool basicWanted, int bitsPerPixel) {
  UCHAR mode = basicWanted ? 1 : 0;
  if (colorPalettes.initialised && colorPalettes.mode == mode) return;
  if (bitsPerPixel > kPaletteScreenDepth && !basicWanted) {
    // The 37 colours split into 18 for channels and 19 for the second range, which starts at 18.
    colorPalettes = {37, 0, 0, 18, 19, 0, 18, kFullColors, kFullChannelOrder};
  } else {
    // A screen of 8 bits or fewer lands here even when full colour was asked for, and the record
    // then says mode 1.
    USHORT count = bitsPerPixel <= kPaletteScreenDepth ? kFewColors : kBasicCount;
    colorPalettes = {count, 1, 0, count, count, 0, 0, kBasicColors, kBasicChannelOrder};
  }
  // Both assignments above put 0 in this field, so it must be set after them.
  colorPalettes.initialised = 1;
}

void InitColorPalettes(bool basicWanted) {
  UCHAR mode = basicWanted ? 1 : 0;
  if (colorPalettes.initialised && colorPalettes.mode == mode) return;
  HDC screen = GetDC(nullptr);
  // Without a screen context 32 bits are assumed, which permits the full palette.
  int bitsPerPixel = screen ? GetDeviceCaps(screen, BITSPIXEL) : 32;
  if (screen) ReleaseDC(nullptr, screen);
  FillColorPalettes(basicWanted, bitsPerPixel);
}
