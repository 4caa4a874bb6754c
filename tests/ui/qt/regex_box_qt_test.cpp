// A regex box on screen: a string editor widget coloured by the regex
// parsers, typed into key by key, clicked.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "editor_controls/control/editor_control.h"
#include "editor_controls/syntax/editor_syntax.h"
#include "editor_controls/qt/editor_control_widget.h"
#include "editor_model/caret_pos.h"
#include "editor_model/font_metrics.h"
#include "foundations/editdata/wide_string_data.h"
#include "tests/editor_controls/qt/qt_test_app.h"
#include "tests/editor_controls/support/coloring_rig.h"
#include "ui/regex/list_parsers.h"

namespace scandroft::test {
namespace {

// The parser comes from the caller and must outlive the box, so the tests declare it first. Type
// feeds keys to the widget, Runs reads the colouring back as text, and Cell turns a column into a
// point to click.
class TRegexBox {
 public:
  explicit TRegexBox(TSyntaxParser& parser) {
    Window.resize(500, 120);
    auto* layout = new QVBoxLayout(&Window);
    Widget = new StringEditorWidget(&Window);
    layout->addWidget(Widget);
    Control().SetFont(TFontSpec{"DejaVu Sans Mono", 11, 0, clWindowText});
    Control().SetSyntaxParser(&parser);
    Window.show();
    Window.activateWindow();
    // Key events are meant for the focused widget, so the window is activated and the editor
    // focused before anything is typed.
    Widget->setFocus();
    if (!QTest::qWaitForWindowExposed(&Window)) ADD_FAILURE() << "the box is not shown";
    QApplication::processEvents();
  }
  // The control still holds the parser here, and the widget dies only later, with Window.
  // Detaching first leaves it no pointer to a parser the caller destroys next.
  ~TRegexBox() { Control().SetSyntaxParser(nullptr); }

  TVXStringEditorControl& Control() const { return Widget->Control(); }
  TVXEditorSyntax& Model() const { return dynamic_cast<TVXEditorSyntax&>(*Control().Model()); }

  // Each key painted, as a person typing sees it.
  void Type(const std::string& text) {
    for (char c : text) {
      QTest::keyClicks(Widget, QString(QChar(c)));
      // repaint() paints at once, where update() would merge several keys into one paint. The
      // colouring therefore passes through each unfinished pattern, such as "a(b[".
      Widget->viewport()->repaint();
    }
  }
  // The runs the box shows: its whole text coloured as a paint does.
  std::string Runs() {
    const std::int64_t size = Control().GetData()->Size;
    Model().ParseRange(false, 0, size);
    const TSyntaxData& data = *Control().GetSyntaxData();
    EXPECT_EQ(data.ParsedFrom, 0);
    // Without full coverage the runs would describe only part of the text, and a comparison would
    // mean little.
    EXPECT_EQ(data.ParsedTo, size);
    return RunsOf(data, size);
  }
  static std::string RunsOf(const TSyntaxData& data, std::int64_t size) {
    std::string out;
    // Each run becomes "position:style ". Runs that start at or past the end of the text colour
    // nothing and are left out.
    for (const TSyntaxRun& run : data.Runs)
      if (run.Position < size) out += std::to_string(run.Position) + ":" + std::to_string(run.Style) + " ";
    return out;
  }
  QPoint Cell(int column) const {
    const TRect& page = Control().PageRect;
    // The 2 extra pixels put the point inside the character, not on the border with the one before
    // it.
    return QPoint(page.Left + Model().MarginWidth() + column * Model().AvgCharWidth() + 2,
                  page.Top + Model().HeaderHeight() + Model().LineHeight() / 2);
  }

  // The application exists before the window.
  struct TApp {
    TApp() { TestApp(); }
  } App;
  QWidget Window;
  StringEditorWidget* Widget = nullptr;
};

std::string FreshRuns(TSyntaxParser& parser, const WideString& text) {
  // The text is stored as UTF-16, two bytes a character here, so positions count as they do in the
  // box and the two strings can be compared.
  TColoringRig rig(parser, WideToUtf8(text), dfUTF16LE);
  rig.ParseRange(0, rig.Size());
  return TRegexBox::RunsOf(rig.Syntax(), rig.Size());
}

TEST(RegexBoxQtTest, TypedKeyByKeyItHasTheRunsOfAFreshParse) {
  TSyntaxParserRegex parser;
  TRegexBox box(parser);
  box.Type("a(b[c-d])+|\\d{2}(?#x)");
  EXPECT_EQ(box.Control().Text(), u"a(b[c-d])+|\\d{2}(?#x)");
  const std::string runs = box.Runs();
  EXPECT_EQ(runs, FreshRuns(parser, box.Control().Text()));
  // Positions are byte offsets, twice the character index: "[" is character 3, hence 6:5. A run
  // lasts until the next one starts, so 16:7 covers both ")" and "+", and 20:2 begins at "|".
  EXPECT_EQ(runs, "0:0 2:7 4:0 6:5 8:5 10:5 12:5 14:5 16:7 20:2 22:2 26:2 32:4 ");

  // A double click selects the token under the mouse: on "[", the class.
  QTest::mouseDClick(box.Widget->viewport(), Qt::LeftButton, Qt::NoModifier, box.Cell(3));
  const TSelectionRange& selection = box.Model().GetSelection();
  // The class "[c-d]" takes characters 3 to 7, so the selection runs from byte 6 to byte 16, just
  // after "]".
  EXPECT_EQ(static_cast<const TLinearCaretPos&>(selection.GetStart()).Offset, 2 * 3);
  EXPECT_EQ(static_cast<const TLinearCaretPos&>(selection.GetEnd()).Offset, 2 * 8);
}

TEST(RegexBoxQtTest, AListTypedAndEditedKeepsItsItemsColouredAsAFreshParse) {
  TSyntaxParserRegexList parser;
  // With these delimiters the text below splits into the items "(a)=$1", "b+=x" and "[c=\1", the
  // last with a class that is never closed.
  parser.DelimiterRegex = u";";
  parser.DelimiterReplace = u"=";
  parser.ReplacementsPerRegex = 1;
  TRegexBox box(parser);
  box.Type("(a)=$1;b+=x;[c=\\1");
  QTest::keyClick(box.Widget, Qt::Key_Home);
  // Eight steps from the start pass "(a)=$1;b", so the caret stands between "b" and "+". The "|("
  // typed there opens a group in the middle item, with coloured items on both sides.
  for (int i = 0; i < 8; ++i) QTest::keyClick(box.Widget, Qt::Key_Right);
  box.Type("|(");
  EXPECT_EQ(box.Control().Text(), u"(a)=$1;b|(+=x;[c=\\1");
  EXPECT_EQ(box.Runs(), FreshRuns(parser, box.Control().Text()));
}

}  // namespace
}  // namespace scandroft::test
