/*
 * Formats RGB as hex text and resolves colour values, testing the special ones before splitting
 * bytes.
 */
#include "editor_model/colors.h"

#include <cstdio>

namespace scandroft {

std::string RgbToHex(TRgb rgb) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", rgb.R, rgb.G, rgb.B);
  return buffer;
}

TRgb ColorToRgb(TColor color, TRgb fallback, const ISystemColors* system) {
  if (color == clDefault) return fallback;
  if (IsSystemColor(color)) return system ? system->SystemColor(color & 0xFF) : TRgb{};
  // Red is the low byte: 0xFF8040 gives R 0x40, G 0x80, B 0xFF.
  return {static_cast<std::uint8_t>(color), static_cast<std::uint8_t>(color >> 8),
          static_cast<std::uint8_t>(color >> 16)};
}

}  // namespace scandroft
