/*
 * Checks that a font record written to an in-memory INI section reads back the same, apart from
 * the underline and strike-out bits, which are not stored. Numbers that are missing or out of
 * range, and a missing name, leave the record's own values in place, while the style flags go off.
 */
#include <gtest/gtest.h>

#include "editor_controls/font_data.h"
#include "platform/settings.h"

namespace scandroft {
namespace {

TEST(FontDataTest, RoundTripDropsUnderlineAndStrikeOut) {
  const TVXFontData saved{-13, fpFixed, fsBold | fsItalic | fsUnderline | fsStrikeOut, 238,
                          "DejaVu Sans Mono"};
  TMemIniFile ini("");
  SaveFontData(ini, "EditFont", saved);
  EXPECT_EQ(ini.ReadSection("EditFont"),
            (std::vector<std::string>{"Size", "Pitch", "Bold", "Italic", "Charset", "Name"}));
  EXPECT_EQ(ini.ReadString("EditFont", "Size", ""), "-13");
  TVXFontData loaded;
  LoadFontData(ini, "EditFont", loaded);
  TVXFontData expected = saved;
  expected.Style = fsBold | fsItalic;
  EXPECT_EQ(loaded, expected);
}

TEST(FontDataTest, MissingKeys) {
  TMemIniFile ini("");
  ini.WriteInteger("F", "Size", 12);
  ini.WriteInteger("F", "Pitch", 7);      // no such pitch
  ini.WriteInteger("F", "Charset", 300);  // not a byte
  TVXFontData data{10, fpVariable, fsBold | fsUnderline, 1, "Courier New"};
  LoadFontData(ini, "F", data);
  // Numbers and the name fall back to the record, the flags to off.
  EXPECT_EQ(data, (TVXFontData{12, fpVariable, 0, 1, "Courier New"}));
  // Loading works in place, so the record passed in supplies the defaults; fsItalic goes because
  // no key in the section sets it.
  TVXFontData empty{10, fpFixed, fsItalic, 0, "Mono"};
  LoadFontData(ini, "Nothing", empty);
  EXPECT_EQ(empty, (TVXFontData{10, fpFixed, 0, 0, "Mono"}));
}

}  // namespace
}  // namespace scandroft
