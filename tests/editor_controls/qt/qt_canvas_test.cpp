#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>

#include "editor_controls/qt/qt_canvas.h"
#include "editor_controls/qt/qt_colors.h"
#include "editor_controls/qt/qt_cursors.h"
#include "editor_controls/qt/qt_font.h"
#include "tests/editor_controls/qt/qt_test_app.h"

namespace scandroft {
namespace {

constexpr TRgb kWhite{255, 255, 255};
constexpr TRgb kBlack{0, 0, 0};
constexpr TRgb kBlue{0x33, 0x99, 0xff};

QFont TestFont() {
  test::TestApp();
  return EditorQFont(TFontSpec{"DejaVu Sans Mono", 12, 0, clWindowText});
}

// The columns of img that hold ink (a pixel darker than mid-grey) between
// rows top and bottom.
std::vector<bool> InkColumns(const QImage& img, int top, int bottom) {
  std::vector<bool> ink(img.width(), false);
  for (int x = 0; x < img.width(); ++x)
    for (int y = top; y < bottom; ++y)
      if (qGray(img.pixel(x, y)) < 128) ink[x] = true;
  return ink;
}

bool AnyInk(const std::vector<bool>& ink, int from, int to) {
  for (int x = from; x < to; ++x)
    if (ink[x]) return true;
  return false;
}

QImage Blank(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  return img;
}

TEST(QtCanvasTest, EachCharacterGoesWhereItsAdvancesSumTo) {
  const QFont font = TestFont();
  QImage img = Blank(200, 24);
  {
    QPainter painter(&img);
    TQtCanvas canvas(painter, font);
    // "i" then "M" then "i", pushed far apart by the advances the model
    // gave, not by the font's own.
    const std::vector<int> advances{10, 60, 30};
    canvas.DrawText({0, 2}, {0, 0, 200, 24}, u"iMi", 0, kBlack, kWhite, advances);
  }
  const std::vector<bool> ink = InkColumns(img, 0, 24);
  EXPECT_TRUE(AnyInk(ink, 0, 10));
  EXPECT_FALSE(AnyInk(ink, 10 + 12, 70)) << "a gap where the font alone would draw";
  EXPECT_TRUE(AnyInk(ink, 70, 100));
  EXPECT_FALSE(AnyInk(ink, 100, 200));
}

TEST(QtCanvasTest, ABaseAndItsMarkAndASurrogatePairAreDrawnAsOneCharacter) {
  const QFont font = TestFont();
  QImage img = Blank(120, 24);
  {
    QPainter painter(&img);
    TQtCanvas canvas(painter, font);
    // e + combining acute, then a pair: two positions, the marks' own
    // advances are 0.
    const std::vector<int> advances{10, 0, 40, 0};
    canvas.DrawText({0, 2}, {0, 0, 120, 24}, u"e\u0301\U0001D400", 0, kBlack, kWhite, advances);
  }
  const std::vector<bool> ink = InkColumns(img, 0, 24);
  EXPECT_TRUE(AnyInk(ink, 0, 10));
  EXPECT_FALSE(AnyInk(ink, 64, 120));
}

// A character above U+FFFF that a fallback face draws wider than its cell
// (the width of U+FFFD) stays inside it: the next character is not covered.
TEST(QtCanvasTest, ACharacterAboveTheBmpKeepsToItsCell) {
  test::TestApp();
  const QFont font = EditorQFont(TFontSpec{"DejaVu Sans Mono", 28, 0, clWindowText});
  for (const int cell : {10, 20}) {
    SCOPED_TRACE(cell);
    QImage img = Blank(160, 60);
    {
      QPainter painter(&img);
      TQtCanvas canvas(painter, font);
      const std::vector<int> advances{cell, 0};
      canvas.DrawText({20, 4}, {0, 0, 160, 60}, u"😀", 0, kBlack, kWhite, advances);
    }
    const std::vector<bool> ink = InkColumns(img, 0, 60);
    EXPECT_TRUE(AnyInk(ink, 20, 20 + cell));
    EXPECT_FALSE(AnyInk(ink, 20 + cell + 1, 160));
  }
}

// An underlined piece drawn away from the left edge (a link after a label)
// is underlined from its first character to its last, whatever its length:
// the line once ran from the canvas's left edge, so the clip cut its end
// off at the piece's own width.
TEST(QtCanvasTest, TheUnderlineSpansThePieceWhereverItStands) {
  const QFont font = TestFont();
  struct TCase {
    int Left;
    std::u16string Text;
  };
  const TCase cases[] = {{0, u"errors.go"}, {84, u"/usr/share/go-1.19/src/errors/errors.go"},
                         {300, u"backup"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Left);
    const int width = 8 * static_cast<int>(c.Text.size());
    QImage img = Blank(c.Left + width + 20, 24);
    {
      QPainter painter(&img);
      TQtCanvas canvas(painter, font);
      const std::vector<int> advances(c.Text.size(), 8);
      canvas.DrawText({c.Left, 2}, {c.Left, 2, c.Left + width, 22}, c.Text, fsUnderline, kBlack,
                      kWhite, advances);
    }
    // The underline is the row with the most ink; it has ink in every
    // column of the piece.
    int inked = 0;
    for (int y = 2; y < 22; ++y) {
      int row = 0;
      for (int x = c.Left; x < c.Left + width; ++x) row += qGray(img.pixel(x, y)) < 128;
      inked = std::max(inked, row);
    }
    EXPECT_GE(inked, width - 2) << "the underline runs under the whole piece";
  }
}

TEST(QtCanvasTest, TextIsOpaqueAndClippedToItsCell) {
  const QFont font = TestFont();
  QImage img = Blank(100, 30);
  {
    QPainter painter(&img);
    TQtCanvas canvas(painter, font);
    const std::vector<int> advances(8, 10);
    canvas.DrawText({0, 4}, {20, 4, 50, 24}, u"MMMMMMMM", 0, kWhite, kBlue, advances);
  }
  EXPECT_EQ(img.pixel(19, 10), qRgb(255, 255, 255));
  EXPECT_EQ(img.pixel(20, 4), qRgb(0x33, 0x99, 0xff)) << "the clip is filled with the background";
  EXPECT_EQ(img.pixel(49, 23), qRgb(0x33, 0x99, 0xff));
  EXPECT_EQ(img.pixel(50, 10), qRgb(255, 255, 255));
  EXPECT_EQ(img.pixel(30, 24), qRgb(255, 255, 255));
}

TEST(QtCanvasTest, FillRectCoversExactlyItsExclusiveEdges) {
  test::TestApp();
  QImage img = Blank(10, 10);
  {
    QPainter painter(&img);
    TQtCanvas canvas(painter, QFont());
    canvas.FillRect({2, 3, 4, 5}, kBlue);
  }
  EXPECT_EQ(img.pixel(2, 3), qRgb(0x33, 0x99, 0xff));
  EXPECT_EQ(img.pixel(3, 4), qRgb(0x33, 0x99, 0xff));
  EXPECT_EQ(img.pixel(4, 4), qRgb(255, 255, 255));
  EXPECT_EQ(img.pixel(3, 5), qRgb(255, 255, 255));
}

TEST(QtFontMetricsTest, MeasuresAMonospaceFontEvenlyAndKeysItByItsRealFamily) {
  TQtFontMetrics metrics(TestFont());
  const int m = metrics.CharWidth(u'M', 0);
  EXPECT_GT(m, 4);
  EXPECT_EQ(metrics.CharWidth(u'i', 0), m);
  EXPECT_EQ(metrics.CharWidth(u'i', fsBold), metrics.CharWidth(u'M', fsBold));
  EXPECT_EQ(metrics.CharWidth(u'\u0301', 0), 0) << "a mark takes no width";
  const int height = metrics.TextHeight(u"Wg", 0);
  EXPECT_GE(height, 12);
  EXPECT_LE(height, 30);
  for (WideChar ch : {u'f', u'j', u'W'}) {
    const int overhang = metrics.CharOverhang(ch, fsItalic);
    EXPECT_GE(overhang, 0);
    EXPECT_LE(overhang, 254);
  }
  EXPECT_EQ(metrics.Key().Family, "DejaVu Sans Mono");
  EXPECT_EQ(metrics.Key().Size, 12);
}

TEST(QtSystemColorsTest, StoredIndicesReadTheirPaletteRoles) {
  test::TestApp();
  QPalette palette;
  palette.setColor(QPalette::Active, QPalette::Highlight, QColor(0x12, 0x34, 0x56));
  palette.setColor(QPalette::Active, QPalette::Base, QColor(0xfe, 0xfd, 0xfc));
  palette.setColor(QPalette::Active, QPalette::Text, QColor(1, 2, 3));
  palette.setColor(QPalette::Active, QPalette::Button, QColor(7, 8, 9));
  const TQtSystemColors colors(palette);
  EXPECT_EQ(colors.SystemColor(scHighlight), (TRgb{0x12, 0x34, 0x56}));
  EXPECT_EQ(colors.SystemColor(scWindow), (TRgb{0xfe, 0xfd, 0xfc}));
  EXPECT_EQ(colors.SystemColor(scWindowText), (TRgb{1, 2, 3}));
  EXPECT_EQ(colors.SystemColor(scBtnFace), (TRgb{7, 8, 9}));
  EXPECT_EQ(ColorToRgb(clHighlight, kWhite, &colors), (TRgb{0x12, 0x34, 0x56}));
}

TEST(QtCursorsTest, TheMiddleScrollCursorsAreDrawnAndDifferByDirection) {
  test::TestApp();
  const QPixmap& anchor = MiddleScrollAnchorPixmap();
  ASSERT_EQ(anchor.size(), QSize(32, 32));
  const QImage a = anchor.toImage();
  EXPECT_GT(qAlpha(a.pixel(16, 16)), 0) << "the anchor's centre";
  EXPECT_EQ(qAlpha(a.pixel(0, 0)), 0) << "round, not square";

  const QImage rest = CursorFor(crMiddleScroll).pixmap().toImage();
  const QImage up = CursorFor(crMiddleScrollUp).pixmap().toImage();
  const QImage down = CursorFor(crMiddleScrollDown).pixmap().toImage();
  EXPECT_EQ(CursorFor(crMiddleScrollUp).hotSpot(), QPoint(16, 16));
  // Up has an arrow above the centre only, down below only, rest both.
  auto inkAt = [](const QImage& img, int y) { return qAlpha(img.pixel(16, y)) > 0; };
  EXPECT_TRUE(inkAt(up, 7));
  EXPECT_FALSE(inkAt(up, 25));
  EXPECT_TRUE(inkAt(down, 25));
  EXPECT_FALSE(inkAt(down, 7));
  EXPECT_TRUE(inkAt(rest, 7) && inkAt(rest, 25));
  EXPECT_EQ(CursorFor(crDefault).shape(), Qt::IBeamCursor);
  EXPECT_EQ(CursorFor(crNoDrop).shape(), Qt::ForbiddenCursor);
}

}  // namespace
}  // namespace scandroft
