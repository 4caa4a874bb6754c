// The printer's Qt pieces: the print fonts and their measuring, and the PDF
// printer's metrics and errors.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPrinter>

#include "editor_controls/print/qt/print_font.h"
#include "editor_controls/print/qt/qt_print_device.h"
#include "editor_controls/qt/qt_font.h"
#include "tests/editor_controls/qt/qt_test_app.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

class PrintFontTest : public testing::Test {
 protected:
  // The comma expression runs TestApp() first and drops its result: the Qt application has to
  // exist before the QPrinter is built.
  PrintFontTest() : FPrinter((test::TestApp(), QPrinter::HighResolution)) {}
  QPrinter FPrinter;
};

TEST_F(PrintFontTest, CourierNewResolvesToAFixedPitchFace) {
  for (const char* name : {"Courier New", "Courier"}) {
    const TFontSpec spec{name, 10, 0, clWindowText};
    const QFont font = PrintQFont(spec, 1200);
    EXPECT_TRUE(QFontInfo(font).fixedPitch()) << name << " -> " << QFontInfo(font).family().toStdString();
    TQtPrintFontMetrics metrics(spec, FPrinter);
    const int width = metrics.CharWidth(u'M', 0);
    // 0.6 of 167 is about 100 pixels, so the bound of 80 leaves room for a somewhat narrower
    // substitute face.
    EXPECT_GT(width, 80) << name;  // 10 pt at 1200 dpi: 0.6 em of 167 pixels
    for (char16_t ch : std::u16string_view(u"il.W_"))
      EXPECT_EQ(metrics.CharWidth(ch, 0), width) << name << " " << char(ch);
  }
}

TEST_F(PrintFontTest, FontsAreSizedInThePrintersPixels) {
  const TFontSpec spec{"DejaVu Sans Mono", 10, 0, clWindowText};
  // Points are 1/72 inch: 10 * 1200 / 72 is 166.7, rounded to 167. On the next line the resolution
  // is 81.6 dpi, and 10 * 81.6 / 72 is 11.3, rounded to 11.
  EXPECT_EQ(PrintQFont(spec, 1200).pixelSize(), 167);
  EXPECT_EQ(PrintQFont(spec, 96 * 85 / 100.0).pixelSize(), 11);
  TQtPrintFontMetrics metrics(spec, FPrinter);
  // The key keeps the size in points as the spec gave it, not the 167 pixels of the font made from
  // it.
  EXPECT_EQ(metrics.Key().Size, 10);
  EXPECT_EQ(metrics.Key().Family, "DejaVu Sans Mono");
  // Ascent plus descent of a 167-pixel font.
  EXPECT_NEAR(metrics.TextHeight(u"AJjYy_", 0), 195, 10);
}

// Letters outside any 8-bit code page measure as their own glyphs, so a
// line of them is as wide as the font lays it out, not as wide as "?"s.
TEST_F(PrintFontTest, GreekAndCyrillicMeasureAtTheirGlyphsAdvances) {
  const TFontSpec spec{"DejaVu Sans", 10, 0, clWindowText};
  TQtPrintFontMetrics metrics(spec, FPrinter);
  QFont font = PrintQFont(spec, FPrinter.logicalDpiY());
  const QFontMetricsF reference(font, &FPrinter);
  const int question = metrics.CharWidth(u'?', 0);
  for (const char16_t* line : {u"Καλημέρα κόσμε", u"Съешь же ещё этих мягких булок", u"ΩΨΦ Жщы"}) {
    const WideString text(line);
    int sum = 0;
    for (char16_t ch : text) sum += metrics.CharWidth(ch, 0);
    const qreal exact = reference.horizontalAdvance(QString::fromStdU16String(text));
    // Each character's width is a whole number of pixels and may be off by half a pixel, so the
    // tolerance grows with the length: 14 characters may differ by 14 / 2 + 1 = 8 pixels.
    EXPECT_NEAR(sum, exact, text.size() / 2.0 + 1) << QString::fromStdU16String(text).toStdString();
    // The same line measured as question marks must be off by more than one question mark's width,
    // or the sum above would prove nothing about the glyphs.
    EXPECT_GT(std::abs(sum - question * static_cast<int>(text.size())), question)
        << QString::fromStdU16String(text).toStdString();
  }
  EXPECT_GT(metrics.CharWidth(u'Ж', 0), metrics.CharWidth(u'?', 0) * 3 / 2);
}

TEST_F(PrintFontTest, OverhangComesFromANegativeRightBearing) {
  const TFontSpec spec{"DejaVu Serif", 10, fsItalic, clWindowText};
  TQtPrintFontMetrics metrics(spec, FPrinter);
  const QFontMetricsF reference(StyledQFont(metrics.Font(), fsItalic), &FPrinter);
  const qreal bearing = reference.rightBearing(u'f');
  ASSERT_LT(bearing, 0);  // an italic f reaches past its advance
  // The overhang is rounded up so that it covers the partly inked last pixel: a bearing of -3.2
  // gives 4.
  EXPECT_EQ(metrics.CharOverhang(u'f', fsItalic), static_cast<int>(std::ceil(-bearing)));
  EXPECT_EQ(metrics.CharOverhang(u' ', 0), 0);
}

TEST(PrintDeviceTest, PdfPagesHaveNoUnprintableEdges) {
  test::TestApp();
  TQtPrintDevice device;
  test::TTempDir dir;
  device.SetOutputFile(QString::fromStdString(dir / "out.pdf"));
  device.Printer().setPageSize(QPageSize(QPageSize::A4));
  const TPrintMetrics m = device.Metrics();
  EXPECT_EQ(m.DpiX, 1200);
  EXPECT_EQ(m.DpiY, 1200);
  // A4 in whole points, 595 by 842.
  EXPECT_EQ(m.Paper, (TSize{9917, 14033}));
  EXPECT_EQ(m.Printable, (TRect{0, 0, 9917, 14033}));
}

TEST(PrintDeviceTest, AnUnwritableFileIsAClearError) {
  test::TestApp();
  TQtPrintDevice device;
  test::TTempDir dir;
  // The folder "missing" is not created, so the file cannot be opened for writing.
  const std::string path = dir / "missing/out.pdf";
  device.SetOutputFile(QString::fromStdString(path));
  try {
    device.BeginDoc(u"doc");
    // FAIL records the failure and returns from the test; it throws nothing the handler below
    // could catch.
    FAIL() << "no error";
  } catch (const EPrintError& e) {
    EXPECT_NE(e.Message().find(path), std::string::npos) << e.Message();
  }
  // A BeginDoc that threw must leave no document open, so asking for a page canvas is an error as
  // well.
  EXPECT_FALSE(device.Printing());
  EXPECT_THROW(device.PageCanvas(), EInvalidOperation);
}

}  // namespace
}  // namespace scandroft
