/*
 * Checks the cache that hands out character widths and overhangs per font name and size. An entry
 * is found again by name and size, and asking for it makes it the most recently used; a sixth font
 * pushes out the least recently used one. Callers share ownership, so an evicted entry lives on
 * for those who hold it.
 */
#include <gtest/gtest.h>

#include <string>

#include "editor_model/base_view.h"
#include "editor_model/font_metric_cache.h"
#include "tests/editor_model/support/test_view_host.h"

namespace scandroft {
namespace {

// In UTF-8 the two accented letters differ only in their second byte, 89 against A9. That is the
// same 0x20 that separates ASCII cases, so folding every byte blindly would merge them.
TEST(FontMetricListTest, NamesCompareWithoutAsciiCase) {
  TFontMetricList list;
  auto first = list.GetFontMetrics("DejaVu Sans Mono", 10);
  EXPECT_EQ(list.GetFontMetrics("dejavu SANS mono", 10), first);
  EXPECT_NE(list.GetFontMetrics("DejaVu Sans Mono", 11), first);
  // Only ASCII letters fold: "É" and "é" are two names.
  EXPECT_NE(list.GetFontMetrics("\xc3\x89toile", 10), list.GetFontMetrics("\xc3\xa9toile", 10));
  EXPECT_EQ(list.Count(), 4u);
}

TEST(FontMetricListTest, KeepsTheFiveMostRecentlyUsed) {
  TFontMetricList list;
  auto a = list.GetFontMetrics("A", 10);
  a->Widths(0)[u'x'] = 7;
  for (const char* name : {"B", "C", "D", "E"}) list.GetFontMetrics(name, 10);
  EXPECT_EQ(list.GetFontMetrics("a", 10), a);  // A is the newest again
  // The order of use is now B, C, D, E, A, so B goes; asking for B again later finds C oldest.
  list.GetFontMetrics("F", 10);                // drops B, the least recently used
  EXPECT_EQ(list.Count(), 5u);
  EXPECT_EQ(list.GetFontMetrics("A", 10), a);

  auto b = list.GetFontMetrics("B", 10);  // a fresh entry, drops C
  EXPECT_EQ(b->Widths(fsBold)[u'x'], 0);
  for (TFontStyles style = 0; style < 4; ++style)
    EXPECT_EQ(b->Overhangs(style)[u'x'], kOverhangNotMeasured);
}

TEST(FontMetricListTest, AfterSixFontsTheFirstIsMeasuredAfresh) {
  TFontMetricList list;
  auto first = list.GetFontMetrics("F0", 12);
  first->Widths(fsItalic)[u'a'] = 9;
  for (int i = 1; i <= 5; ++i) list.GetFontMetrics("F" + std::to_string(i), 12);
  auto again = list.GetFontMetrics("F0", 12);
  // first still holds the old entry, so its address can't have been reused and the pointers can be
  // compared.
  EXPECT_NE(again, first);
  EXPECT_EQ(again->Widths(fsItalic)[u'a'], 0);
  EXPECT_EQ(first->Widths(fsItalic)[u'a'], 9);  // still there for whoever holds it
}

TEST(FontMetricListTest, AnEvictedEntryStaysValidForItsView) {
  test::TTestViewHost host;
  host.Metrics.SetCharWidth(u'w', 13);
  TVXEditorBaseView view(host);
  TFontSpec font;
  font.Name = "Held";
  view.SetFont(font);
  const TFontMetrics* held = view.FontMetrics().get();
  EXPECT_EQ(view.TextWidth(u"ww"), 26);
  for (int i = 0; i < 8; ++i) host.Cache.GetFontMetrics("Other" + std::to_string(i), 10);
  EXPECT_NE(host.Cache.GetFontMetrics("Held", 10).get(), held);
  // The view goes on measuring and reading its own entry.
  EXPECT_EQ(view.FontMetrics().get(), held);
  // 13 + 8 + 13 = 34; measuring "x" only now shows that the evicted entry still takes new widths.
  EXPECT_EQ(view.TextWidth(u"wxw"), 34);
  EXPECT_EQ(view.GetCharWidths(false, false)[u'x'], 8);
}

TEST(FontMetricListTest, ScreenAndPrinterListsAreApart) {
  auto screen = ScreenFontMetrics().GetFontMetrics("Shared name", 10);
  auto printer = PrinterFontMetrics().GetFontMetrics("Shared name", 10);
  EXPECT_NE(screen, printer);
}

}  // namespace
}  // namespace scandroft
