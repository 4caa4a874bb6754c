// The font record in which the preferences keep each font they manage, and
// its place in the settings store.
#pragma once

#include <cstdint>
#include <string>

#include "editor_model/canvas.h"
#include "editor_model/font_metrics.h"

namespace scandroft {

class TCustomIniFile;

enum TFontPitch : std::uint8_t { fpDefault = 0, fpVariable = 1, fpFixed = 2 };

struct TVXFontData {
  // As the settings keep it: positive in points, negative a pixel height.
  std::int32_t Size = 0;
  TFontPitch Pitch = fpDefault;
  TFontStyles Style = 0;
  // Kept and stored for the settings' sake; nothing here interprets it.
  std::uint8_t Charset = 0;
  std::string Name;

  friend bool operator==(const TVXFontData&, const TVXFontData&) = default;
};

// Keys "Size", "Pitch", "Bold", "Italic", "Charset", "Name". A missing
// number or name keeps the record's value; missing flags read as off, and
// underline and strike-out are never stored, so loading clears them. A
// pitch or character set out of range keeps the record's value.
// The size in points a record asks for: Size, and a cell height
// (negative) read as that many points, since fonts here are sized by their
// em; 0 when the record names no size.
int FontDataPointSize(const TVXFontData& data);
// font with the record's name, size (kept when the record names none) and
// style (bold and italic); its colour stays.
TFontSpec FontDataToFontSpec(const TVXFontData& data, TFontSpec font);

void LoadFontData(const TCustomIniFile& ini, const std::string& section, TVXFontData& data);
void SaveFontData(TCustomIniFile& ini, const std::string& section, const TVXFontData& data);

}  // namespace scandroft
