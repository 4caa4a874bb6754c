// The font record in which the preferences keep each font they manage, and
// its place in the settings store.
#pragma once

#include <cstdint>
#include <string>

#include "editor_model/canvas.h"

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
void LoadFontData(const TCustomIniFile& ini, const std::string& section, TVXFontData& data);
void SaveFontData(TCustomIniFile& ini, const std::string& section, const TVXFontData& data);

}  // namespace scandroft
