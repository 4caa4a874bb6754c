/*
 * Converts a stored font record to a drawing font and moves the record to and from one section of
 * a settings store. Loading passes the record's present values as defaults, so callers can fill it
 * with their own defaults first.
 */
#include "editor_controls/font_data.h"

#include "platform/settings.h"

namespace scandroft {

int FontDataPointSize(const TVXFontData& data) { return data.Size < 0 ? -data.Size : data.Size; }

TFontSpec FontDataToFontSpec(const TVXFontData& data, TFontSpec font) {
  font.Name = data.Name;
  // Sizes 12 and -12 both give 12 points; 0 counts as false and leaves the passed font's size.
  if (const int points = FontDataPointSize(data)) font.Size = points;
  font.Style = data.Style & (fsBold | fsItalic | fsUnderline | fsStrikeOut);
  return font;
}

void LoadFontData(const TCustomIniFile& ini, const std::string& section, TVXFontData& data) {
  data.Size = ini.ReadInteger(section, "Size", data.Size);
  const int pitch = ini.ReadInteger(section, "Pitch", data.Pitch);
  if (pitch >= fpDefault && pitch <= fpFixed) data.Pitch = static_cast<TFontPitch>(pitch);
  TFontStyles style = 0;
  if (ini.ReadBool(section, "Bold", false)) style |= fsBold;
  if (ini.ReadBool(section, "Italic", false)) style |= fsItalic;
  data.Style = style;
  const int charset = ini.ReadInteger(section, "Charset", data.Charset);
  // The range is tested before the cast because 256 would otherwise wrap to 0 in the 8-bit field.
  if (charset >= 0 && charset <= 255) data.Charset = static_cast<std::uint8_t>(charset);
  data.Name = ini.ReadString(section, "Name", data.Name);
}

void SaveFontData(TCustomIniFile& ini, const std::string& section, const TVXFontData& data) {
  ini.WriteInteger(section, "Size", data.Size);
  ini.WriteInteger(section, "Pitch", data.Pitch);
  ini.WriteBool(section, "Bold", (data.Style & fsBold) != 0);
  ini.WriteBool(section, "Italic", (data.Style & fsItalic) != 0);
  ini.WriteInteger(section, "Charset", data.Charset);
  ini.WriteString(section, "Name", data.Name);
}

}  // namespace scandroft
