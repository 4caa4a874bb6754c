// The match editor on screen, offscreen: the highlights are painted where
// the matches are, in the results colour set's highlight colours.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QApplication>
#include <QImage>
#include <QTest>

#include "foundations/editdata/buffered_data.h"
#include "model/action/action.h"
#include "model/model.h"
#include "model/results/results.h"
#include "model/results/results_file.h"
#include "tests/editor_controls/qt/qt_test_app.h"
#include "tests/support/temp_dir.h"
#include "ui/colors/results_colors.h"
#include "ui/prefs/prefs.h"
#include "ui/qt/matches_editor_widget.h"
#include "ui/ui.h"

namespace scandroft::test {
namespace {

// Pixels of exactly that colour ($00BBGGRR).
int CountColor(const QImage& image, TColor color) {
  // TColor keeps red in the low byte and QRgb keeps blue there, so the bytes are taken apart and
  // put back: 0x0000FF becomes 0xFF0000, red in both. Alpha is masked off when comparing.
  const QRgb want = qRgb(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF)) ++count;
  return count;
}

TEST(MatchesEditorWidget, PaintsTheHighlightsAtTheMatches) {
  TestApp();
  InitModel();
  InitUi();
  TTempDir dir;
  // Offsets below count from 0 with the end excluded: the two cats are 4 to 7 and 12 to 15, and
  // the whole text with its line break is 0 to 16.
  const std::string text = "one cat two cat\n";
  const std::string path = dir.Write("pets.txt", text);
  TScandroftResults results;
  TScandroftAction action;
  action.ActionType = atReplace;
  results.SetAction(action);
  TResultsFile* file = results.AddFile(nullptr);
  TResultsSection* s = file->AddSection(
      TVXEditorDataBuffered::CreateFromBytes(AnsiString(text), dfUTF8), 1, 0, 16, -1, u"");
  s->AddMatch(-1, u"", 4, 7, 4, 7);
  TResultsMatch* second = s->AddMatch(-1, u"", 12, 15, 12, 15);
  // Marks the second match as already replaced in the file, which moves it from colour 2 to colour
  // 4.
  second->SetSourceReplaced(true);

  MatchesEditorWidget widget;
  widget.resize(400, 120);
  widget.show();
  TScandroftMatchesEditor& editor = widget.Editor();
  editor.OpenFile(path, &results, file, smrMatch);
  // Gives the widget a moment to paint before it is grabbed.
  QTest::qWait(20);
  const TColor matched = Prefs()->GetResultsColors().GetColors(2).BGColor;
  const TColor collected = Prefs()->GetResultsColors().GetColors(4).BGColor;
  QImage image = Grab(widget);
  // Both counts come from one picture. Pixels where letters blend into the background are not the
  // exact colour and fall out.
  const int first = CountColor(image, matched), replaced = CountColor(image, collected);
  EXPECT_GT(first, 0);
  EXPECT_GT(replaced, 0) << "a match replaced in the source: the collected colour";
  // Three characters each: about the same area.
  EXPECT_NEAR(first, replaced, first / 4 + 1);

  // Takes both highlights away, so neither colour may be left in a new picture.
  editor.ClearResults();
  QTest::qWait(20);
  image = Grab(widget);
  EXPECT_EQ(CountColor(image, matched), 0);
  EXPECT_EQ(CountColor(image, collected), 0);
}

}  // namespace
}  // namespace scandroft::test
