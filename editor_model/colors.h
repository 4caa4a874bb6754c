// Colours: TColor values as the views and colour sets keep them, and their
// resolution into the RGB values a canvas draws with.
//
// A TColor is $00BBGGRR (blue in the high byte), $20000000 means "not set"
// (the caller's default applies), and $FF000000 + n is the system colour
// with index n, taken from the desktop's palette through ISystemColors
// (stored settings hold these values, so they keep their numbers).
#pragma once

#include <cstdint>
#include <string>

namespace scandroft {

using TColor = std::uint32_t;

constexpr TColor clDefault = 0x20000000;
constexpr TColor clSystemColor = 0xFF000000;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;

// System colour indices (the numbering stored colour values use).
enum TSystemColorIndex : int {
  scWindow = 5,
  scWindowText = 8,
  scHighlight = 13,
  scHighlightText = 14,
  scBtnFace = 15,
  scGrayText = 17,
  scBtnText = 18,
};

constexpr TColor clWindow = clSystemColor | scWindow;
constexpr TColor clWindowText = clSystemColor | scWindowText;
constexpr TColor clHighlight = clSystemColor | scHighlight;
constexpr TColor clHighlightText = clSystemColor | scHighlightText;
constexpr TColor clBtnFace = clSystemColor | scBtnFace;
constexpr TColor clGrayText = clSystemColor | scGrayText;
constexpr TColor clBtnText = clSystemColor | scBtnText;

constexpr bool IsSystemColor(TColor color) { return (color & 0xFF000000u) == clSystemColor; }

// A colour as drawn.
struct TRgb {
  std::uint8_t R = 0;
  std::uint8_t G = 0;
  std::uint8_t B = 0;
  friend bool operator==(const TRgb&, const TRgb&) = default;
};

constexpr TRgb Rgb(std::uint32_t rrggbb) {
  return {static_cast<std::uint8_t>(rrggbb >> 16), static_cast<std::uint8_t>(rrggbb >> 8),
          static_cast<std::uint8_t>(rrggbb)};
}

// "#rrggbb", lower case.
std::string RgbToHex(TRgb rgb);

// The desktop's palette.
class ISystemColors {
 public:
  virtual ~ISystemColors() = default;
  virtual TRgb SystemColor(int index) const = 0;
};

// Resolves a TColor: clDefault gives `fallback`, a system colour its palette
// entry (black without a palette), anything else its BGR bytes.
TRgb ColorToRgb(TColor color, TRgb fallback, const ISystemColors* system);

}  // namespace scandroft
