// The settings' font record on a QFont, both ways.
#include <gtest/gtest.h>

#include <string>

#include <QFont>

#include "editor_controls/font_data.h"
#include "editor_controls/qt/qt_font.h"
#include "tests/editor_controls/qt/qt_test_app.h"

namespace scandroft {
namespace {

struct TRoundTrip {
  const char* Name;
  TVXFontData Data;
  // The point size expected on the QFont, which is the record's size without its sign: -13 gives
  // 13.
  int Points;
};

TEST(QtFontDataTest, ARecordComesBackAsStoredWithOneNotification) {
  test::TestApp();
  const TRoundTrip cases[] = {
      {"bold italic fixed", {10, fpFixed, fsBold | fsItalic, 0, "DejaVu Sans Mono"}, 10},
      {"cell height", {-13, fpDefault, 0, 204, "DejaVu Sans"}, 13},
      {"variable, underline", {12, fpVariable, fsUnderline | fsStrikeOut, 1, "DejaVu Serif"}, 12},
      {"italic cell height fixed", {-9, fpFixed, fsItalic, 238, "Monospace"}, 9},
  };
  for (const TRoundTrip& c : cases) {
    SCOPED_TRACE(c.Name);
    TQtFont font;
    int notified = 0;
    font.OnChange = [&] { ++notified; };
    FontDataToFont(c.Data, font);
    // One notification for the whole record, although family, size, style and pitch may all
    // change.
    EXPECT_EQ(notified, 1);
    const QFont& q = font.Font();
    EXPECT_EQ(q.family().toStdString(), c.Data.Name);
    EXPECT_EQ(q.pointSize(), c.Points);
    EXPECT_EQ(q.bold(), (c.Data.Style & fsBold) != 0);
    EXPECT_EQ(q.italic(), (c.Data.Style & fsItalic) != 0);
    EXPECT_EQ(q.underline(), (c.Data.Style & fsUnderline) != 0);
    EXPECT_EQ(q.strikeOut(), (c.Data.Style & fsStrikeOut) != 0);
    EXPECT_EQ(q.fixedPitch(), c.Data.Pitch == fpFixed);
    TVXFontData back;
    FontToFontData(font, back);
    // A QFont of 13 points looks the same for sizes 13 and -13, so equality here needs the sign
    // and the character set to be kept beside the QFont.
    EXPECT_EQ(back, c.Data);
    EXPECT_EQ(notified, 1);  // reading notifies nobody
  }
}

TEST(QtFontDataTest, ADefaultPitchUnsetsAnEarlierHint) {
  test::TestApp();
  TQtFont font;
  FontDataToFont({10, fpFixed, 0, 0, "DejaVu Sans"}, font);
  FontDataToFont({10, fpDefault, 0, 0, "DejaVu Sans"}, font);
  // fixedPitch() is false for fpVariable and fpDefault alike; only the resolve bit tells whether a
  // pitch was asked for.
  EXPECT_FALSE(font.Font().resolveMask() & QFont::FixedPitchResolved);
  TVXFontData back;
  FontToFontData(font, back);
  EXPECT_EQ(back.Pitch, fpDefault);
}

// Size 0 keeps the font's size, which then reads back in points: the
// record claims no cell height of its own.
TEST(QtFontDataTest, SizeZeroKeepsTheFontsSize) {
  test::TestApp();
  TQtFont font;
  FontDataToFont({-14, fpDefault, 0, 0, "DejaVu Sans"}, font);
  FontDataToFont({0, fpDefault, fsBold, 0, "DejaVu Serif"}, font);
  EXPECT_EQ(font.Font().pointSize(), 14);
  EXPECT_EQ(font.Font().family().toStdString(), "DejaVu Serif");
  TVXFontData back;
  FontToFontData(font, back);
  // The earlier -14 comes back as 14: the size stays, its negative form does not.
  EXPECT_EQ(back.Size, 14);
}

// A font chosen elsewhere replaces what the record kept: its size and an
// unknown character set are no longer claimed.
TEST(QtFontDataTest, AFontSetFromElsewhereDropsTheKeptFormAndNotifiesOnce) {
  test::TestApp();
  TQtFont font;
  int notified = 0;
  font.OnChange = [&] { ++notified; };
  FontDataToFont({-13, fpFixed, fsBold, 204, "DejaVu Sans Mono"}, font);
  QFont chosen("DejaVu Sans");
  // The same magnitude as the record's -13, so a sign left over from the record would show in the
  // comparison below.
  chosen.setPointSize(13);
  font.SetFont(chosen);
  EXPECT_EQ(notified, 2);
  TVXFontData back;
  FontToFontData(font, back);
  EXPECT_EQ(back, (TVXFontData{13, fpDefault, 0, 0, "DejaVu Sans"}));

  QFont pixels("DejaVu Sans");
  // A font sized in pixels has no point size (pointSize() is -1), so its size reads back as the
  // negated pixel size.
  pixels.setPixelSize(17);
  font.SetFont(pixels);
  FontToFontData(font, back);
  EXPECT_EQ(back.Size, -17);
}

}  // namespace
}  // namespace scandroft
