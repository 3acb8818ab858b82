/*
 * Packs red, green and blue into one COLORREF and takes them apart again. Implicit conversions in
 * both directions let a TColor stand where GDI takes or returns a COLORREF.
 */
#pragma once
// A colour value (COLORREF, 0x00BBGGRR) with the named colours the windows use.
#include <windows.h>

#include <cstdint>

namespace OWL {

class TColor {
 public:
  constexpr TColor() : value_(0) {}
  // The value is kept whole, high byte included, so CLR_INVALID (0xFFFFFFFF) stays different from
  // White (0x00FFFFFF).
  constexpr TColor(COLORREF value) : value_(value) {}
  // Only the low 8 bits of a component count, so 256 becomes 0, not 255. For example, (255, 128,
  // 0) gives 0x000080FF.
  constexpr TColor(int red, int green, int blue)
      : value_(static_cast<COLORREF>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16))) {}

  // The current value of a system colour (COLOR_3DFACE and the others).
  static TColor Sys(int index) { return TColor(::GetSysColor(index)); }

  constexpr operator COLORREF() const { return value_; }
  constexpr COLORREF GetValue() const { return value_; }
  constexpr uint8_t Red() const { return static_cast<uint8_t>(value_ & 0xFF); }
  constexpr uint8_t Green() const { return static_cast<uint8_t>((value_ >> 8) & 0xFF); }
  constexpr uint8_t Blue() const { return static_cast<uint8_t>((value_ >> 16) & 0xFF); }

  constexpr bool operator==(const TColor& other) const { return value_ == other.value_; }
  constexpr bool operator!=(const TColor& other) const { return value_ != other.value_; }

  static const TColor Black, White, Gray, LtGray, LtRed, LtGreen, LtBlue, LtYellow, LtMagenta, LtCyan;

 private:
  COLORREF value_;
};

// The constants are defined after the class because TColor is incomplete inside its own body;
// inline lets several source files include them.
inline constexpr TColor TColor::Black{0, 0, 0};
inline constexpr TColor TColor::White{255, 255, 255};
inline constexpr TColor TColor::Gray{128, 128, 128};
inline constexpr TColor TColor::LtGray{192, 192, 192};
inline constexpr TColor TColor::LtRed{255, 0, 0};
inline constexpr TColor TColor::LtGreen{0, 255, 0};
inline constexpr TColor TColor::LtBlue{0, 0, 255};
inline constexpr TColor TColor::LtYellow{255, 255, 0};
inline constexpr TColor TColor::LtMagenta{255, 0, 255};
inline constexpr TColor TColor::LtCyan{0, 255, 255};

}  // namespace OWL
