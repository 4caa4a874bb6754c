/*
 * Checks the parser side of syntax colouring: the defaults of the base classes, decorators that
 * wrap a plugged-in parser, and the links that hold parsers without owning them. A decorator
 * forwards calls to its plug-in, and its syntax data wraps the data of the plug-in in the same
 * way, which is why colouring can survive a switch between the two. The spy parser records what
 * reaches it, while the conversion test follows one data object by its address. The last tests
 * destroy a parser and look at what its holders are left with.
 */
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "editor_controls/syntax/syntax_colors.h"
#include "editor_controls/syntax/syntax_data.h"
#include "editor_controls/syntax/syntax_parser.h"
#include "foundations/editdata/wide_string_data.h"
#include "platform/exceptions.h"
#include "tests/editor_controls/support/toy_parsers.h"
#include "tests/editor_model/support/stub_editor.h"
#include "tests/editor_model/support/test_view_host.h"

namespace scandroft {
namespace {

using test::TBlockParser;
using test::THighlighter;
using test::TWordParser;

// Notes what the decorator forwards to it, and the data it was attached to.
class TSpyParser final : public TSyntaxParser {
 public:
  int GetSyntaxColorCount() const override { return 2; }
  TSyntaxColor& GetSyntaxColors(int index) override {
    if (index < 0 || index >= 2) throw Exception("TSpyParser.GetSyntaxColors: Index out of range");
    return FColors[index];
  }
  std::string GetSyntaxColorNames(int) const override { return "spy"; }
  // Reports an empty range, so the spy never claims to have coloured anything.
  void Parse(std::int64_t& start, std::int64_t& stop, std::int64_t, std::int64_t) override {
    stop = start;
  }
  bool ClickAt(TVXLinearEditor&, std::int64_t position) override {
    Clicked = position;
    return true;
  }
  bool HintAt(TVXLinearEditor&, std::int64_t position) override {
    Hinted = position;
    // The answer depends on the position, so a test can see that the decorator passes on a refusal
    // as well.
    return position > 0;
  }
  void FindBracketMatch(std::int64_t& start, std::int64_t& stop, std::int64_t& matchStart,
                        std::int64_t& matchStop) override {
    // The results are fixed distances from start, so they show that the caller's value arrived and
    // the answers came back: 4 gives 5, 14 and 15.
    stop = start + 1;
    matchStart = start + 10;
    matchStop = start + 11;
  }
  void AssignColors(const TSyntaxColors& colors) override {
    for (int i = 0; i < 2; ++i) FColors[i].AssignColors(colors.GetColors(i));
  }

  std::int64_t Clicked = -1;
  std::int64_t Hinted = -1;

 private:
  TSyntaxColor FColors[2];
};

// The least a static parser has to define. Parse and CreateSyntaxData are left to the base class,
// whose behaviour is under test.
class TFixedParser final : public TSyntaxParserStatic {
 public:
  int GetSyntaxColorCount() const override { return 1; }
  TSyntaxColor& GetSyntaxColors(int) override { return FColor; }
  std::string GetSyntaxColorNames(int) const override { return "fixed"; }
  void AssignColors(const TSyntaxColors&) override {}

 private:
  TSyntaxColor FColor;
};

class SyntaxParserTest : public ::testing::Test {
 protected:
  // The view and the editor refer to each other. The editor gets the address of the view when it
  // is built, and the view learns of the editor only here, once both exist.
  SyntaxParserTest() { view.SetModel(&editor); }
  test::TTestViewHost host;
  test::TRecordingView view{host};
  test::TStubEditor editor{&view};
};

TEST_F(SyntaxParserTest, TheBaseHasNoTokensOrBrackets) {
  TWordParser parser;
  EXPECT_FALSE(parser.ClickAt(editor, 3));
  EXPECT_FALSE(parser.HintAt(editor, 3));
  // None of the starting values is negative, so a -1 afterwards must have been written by the
  // call.
  std::int64_t start = 5, stop = 9, matchStart = 1, matchStop = 2;
  parser.FindBracketMatch(start, stop, matchStart, matchStop);
  EXPECT_EQ(start, -1);
  EXPECT_EQ(matchStart, -1);
  // typeid compares the exact class of the object, so a derived data class would fail here where a
  // dynamic_cast would pass.
  EXPECT_EQ(typeid(*parser.CreateSyntaxData()), typeid(TSyntaxData));
  EXPECT_THROW(parser.GetSyntaxColors(10), Exception);
}

TEST_F(SyntaxParserTest, ResetColorsTakesThoseOfABaseSet) {
  TSpyParser parser;
  parser.GetSyntaxColors(0).FGColor = 0x123456;
  parser.GetSyntaxColors(0).Cursor = 5;
  parser.ResetColors();
  const auto defaults = TSyntaxColors::Create();
  EXPECT_EQ(parser.GetSyntaxColors(0).FGColor, defaults->GetColors(0).FGColor);
  EXPECT_EQ(parser.GetSyntaxColors(0).Cursor, 5);  // the parser's own cursor stays
}

TEST_F(SyntaxParserTest, TheStaticParserTakesTheWholeText) {
  TFixedParser parser;
  // The requested range of 40 to 50 is widened to the limits passed behind it, 0 and 900.
  std::int64_t start = 40, stop = 50;
  parser.Parse(start, stop, 0, 900);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(stop, 900);
  EXPECT_EQ(typeid(*parser.CreateSyntaxData()), typeid(TSyntaxDataStatic));
}

TEST_F(SyntaxParserTest, ADecoratorTakesThePlugInsCommentsAndData) {
  TBlockParser block;
  block.StartOfComment = "/*";
  block.EndOfComment = "*/";
  THighlighter highlighter(true);
  highlighter.SetPlugIn(&block);
  EXPECT_EQ(highlighter.PlugInChanges, 1);
  EXPECT_EQ(highlighter.StartOfComment, "/*");
  EXPECT_EQ(highlighter.EndOfComment, "*/");
  // With a plug-in the highlighter offers twice the toy parser's number of colours; without one it
  // offers none, as checked at the end.
  EXPECT_EQ(highlighter.GetSyntaxColorCount(), 2 * test::kToyStyleCount);
  highlighter.SetPlugIn(&block);  // the same again: no change
  EXPECT_EQ(highlighter.PlugInChanges, 1);

  // The data is made while the plug-in is set, so it wraps an object of the class the plug-in
  // itself would create.
  std::unique_ptr<TSyntaxData> data = highlighter.CreateSyntaxData();
  auto& wrapping = dynamic_cast<TSyntaxDataPlugIn&>(*data);
  EXPECT_EQ(typeid(*wrapping.PlugInData()), typeid(TSyntaxDataThreaded));

  highlighter.SetPlugIn(nullptr);
  EXPECT_EQ(highlighter.PlugInChanges, 2);
  EXPECT_EQ(highlighter.StartOfComment, "");
  EXPECT_EQ(highlighter.GetSyntaxColorCount(), 0);
}

TEST_F(SyntaxParserTest, ADecoratorForwardsTokensAndBracketsToItsPlugIn) {
  TSpyParser spy;
  THighlighter highlighter(false);
  highlighter.SetPlugIn(&spy);
  // The plug-in has to be set before the data is created, and the data must exist before Attach,
  // which hands the wrapped part and the text on to the spy.
  std::unique_ptr<TSyntaxData> data = highlighter.CreateSyntaxData();
  TVXEditorDataWideString text(u"abc");
  highlighter.Attach(data.get(), &text);
  EXPECT_TRUE(highlighter.ClickAt(editor, 7));
  EXPECT_EQ(spy.Clicked, 7);
  EXPECT_EQ(spy.SyntaxData, dynamic_cast<TSyntaxDataPlugIn&>(*data).PlugInData());
  EXPECT_EQ(spy.EditorData, &text);
  // Position 0 is the one for which the spy refuses, and Hinted shows that it was asked all the
  // same.
  EXPECT_FALSE(highlighter.HintAt(editor, 0));
  EXPECT_EQ(spy.Hinted, 0);
  std::int64_t start = 4, stop = 0, matchStart = 0, matchStop = 0;
  highlighter.FindBracketMatch(start, stop, matchStart, matchStop);
  EXPECT_EQ(stop, 5);
  EXPECT_EQ(matchStart, 14);
  // Without a plug-in: nothing handled, no brackets.
  highlighter.SetPlugIn(nullptr);
  // The start is still 4 from the call above, so the -1 expected below comes from the decorator
  // acting alone.
  EXPECT_FALSE(highlighter.ClickAt(editor, 7));
  highlighter.FindBracketMatch(start, stop, matchStart, matchStop);
  EXPECT_EQ(start, -1);
  EXPECT_EQ(matchStart, -1);
}

// Which colouring survives a switch of parsers: Q the plugged-in parser,
// D1 and D2 decorators of Q, E a decorator of another parser.
TEST_F(SyntaxParserTest, ConvertSyntaxDataKeepsThePlugInsColouring) {
  // The plugged-in parsers are declared before the decorators and so are destroyed after them.
  TWordParser q, other;
  THighlighter d1(false), d2(false), e(false);
  d1.SetPlugIn(&q);
  d2.SetPlugIn(&q);
  e.SetPlugIn(&other);

  // A recognisable wrapped data object, inside data of `from`.
  auto dataOf = [&](TSyntaxParser& from, TSyntaxData*& marker) {
    std::unique_ptr<TSyntaxData> data = from.CreateSyntaxData();
    auto* wrapping = dynamic_cast<TSyntaxDataPlugIn*>(data.get());
    // The marker is a plain pointer to the object that carries the colouring: the wrapped data for
    // a decorator, the data itself for a plain parser. Ownership stays with the returned pointer.
    marker = wrapping ? wrapping->PlugInData() : data.get();
    return data;
  };
  struct Case {
    const char* name;
    TSyntaxParser& from;
    TSyntaxParser& to;
    bool kept;      // the marked data survives
    bool wrapped;   // inside a new decorating data
  } cases[] = {
      {"decorator back to its plug-in", d1, q, true, false},
      {"decorator to another parser", d1, other, false, false},
      {"plug-in to its decorator", q, d1, true, true},
      {"decorator to a decorator of the same plug-in", d1, d2, true, true},
      {"decorator to a decorator of another plug-in", e, d1, false, false},
      {"another parser to a decorator", other, d1, false, false},
      {"plain parser to plain parser", other, q, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSyntaxData* marker = nullptr;
    // The data is handed over for good. If it is not kept, the marker may point to a destroyed
    // object, so it is compared only in the cases where the colouring survives. For d1 to d2, the
    // same inner object must turn up inside the data that is returned.
    std::unique_ptr<TSyntaxData> result = c.to.ConvertSyntaxData(dataOf(c.from, marker), &c.from);
    if (!c.kept) {
      EXPECT_EQ(result, nullptr);
      continue;
    }
    ASSERT_NE(result, nullptr);
    if (c.wrapped)
      EXPECT_EQ(dynamic_cast<TSyntaxDataPlugIn&>(*result).PlugInData(), marker);
    else
      EXPECT_EQ(result.get(), marker);
  }
}

TEST_F(SyntaxParserTest, ADestroyedParserLeavesItsHoldersWithNone) {
  auto plugIn = std::make_unique<TWordParser>();
  plugIn->StartOfComment = "#";
  THighlighter first(false), second(false);
  first.SetPlugIn(plugIn.get());
  second.SetPlugIn(plugIn.get());
  int dropped = 0;
  // This link has a callback that counts the loss of its parser; the next one has none and must
  // still be emptied.
  TSyntaxParserLink link([&] { ++dropped; });
  link.Set(plugIn.get());
  TSyntaxParserLink unwatched;
  unwatched.Set(plugIn.get());
  {
    // The link goes out of scope while the parser is alive, so it has to sign off by itself;
    // otherwise destroying the parser would reach a link that no longer exists.
    TSyntaxParserLink gone;  // a holder destroyed first leaves no trace
    gone.Set(plugIn.get());
  }
  // Destroying the parser is what empties its holders; none of them is told beforehand.
  plugIn.reset();
  EXPECT_EQ(first.PlugIn(), nullptr);
  EXPECT_EQ(second.PlugIn(), nullptr);
  // One change from setting the plug-in and one from losing it.
  EXPECT_EQ(first.PlugInChanges, 2);  // rebuilt without the plug-in
  EXPECT_EQ(first.StartOfComment, "");
  EXPECT_EQ(first.GetSyntaxColorCount(), 0);
  EXPECT_FALSE(link);
  EXPECT_EQ(dropped, 1);
  EXPECT_EQ(unwatched.Get(), nullptr);
}

TEST_F(SyntaxParserTest, AHolderThatLetsGoIsNotToldLater) {
  auto parser = std::make_unique<TWordParser>();
  int dropped = 0;
  TSyntaxParserLink link([&] { ++dropped; });
  link.Set(parser.get());
  // Letting go neither runs the callback at once nor leaves the link registered, so the count is
  // still 0 after the parser is destroyed.
  link.Set(nullptr);
  parser.reset();
  EXPECT_EQ(dropped, 0);
}

}  // namespace
}  // namespace scandroft
