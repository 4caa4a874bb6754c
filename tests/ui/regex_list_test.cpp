// The colouring of delimited lists: delimiters, prefixes and replacement
// parts; clicks and brackets inside items; and the incremental parse of a
// regex list, which must equal a parse of the whole text and tokenize only
// the parts an edit touched.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <typeinfo>
#include <string>
#include <vector>

#include "tests/editor_model/support/stub_editor.h"
#include "tests/editor_model/support/test_view_host.h"
#include "tests/ui/regex_test_support.h"

namespace scandroft::test {
namespace {

void Configure(TSyntaxParserRegexList& parser, const char* prefix, const char* item,
               const char* replace, int count) {
  parser.DelimiterPrefix = Utf8ToWide(prefix);
  parser.DelimiterRegex = Utf8ToWide(item);
  parser.DelimiterReplace = Utf8ToWide(replace);
  parser.ReplacementsPerRegex = count;
}

TEST(RegexListParserTest, DelimitersPrefixesAndParts) {
  TSyntaxParserRegexList parser;
  Configure(parser, "#", ";", "=", 1);
  // An item delimiter after an empty search part or too few replacements
  // is an error, so is a replacement delimiter after an empty search part.
  EXPECT_EQ(Runs(parser, "a=b;#c=d;=e;f;g="),
            "0:0 1:12 2:0 3:12 4:4 5:0 6:12 7:0 8:12 9:3 10:0 11:3 12:0 13:3 14:0 15:12");
  // Replacement texts, or regexes with RegexPairs.
  Configure(parser, "", "", "=", 1);
  EXPECT_EQ(Runs(parser, "a\r\n(b|c)+=$1\r\n[x"), "0:0 1:3 3:7 4:0 5:7 6:0 7:7 9:12 10:2 12:12 14:3 15:5");
  parser.RegexPairs = true;
  EXPECT_EQ(Runs(parser, "a=(b)"), "0:0 1:12 2:7 3:0 4:7");
  // Without replacements every item is one regex; CR LF by default.
  Configure(parser, "", "", "", 0);
  EXPECT_EQ(Runs(parser, "a|b\r\n\r\nc"), "0:0 1:2 2:0 3:12 5:3 7:0");
}

// The items of a list share their named groups, as the list's compiler has
// them: a name from another item is no error there, in a box it is.
TEST(RegexListParserTest, NamedGroupsComeFromAnyItem) {
  TSyntaxParserRegexList list;
  EXPECT_EQ(Runs(list, "(?<x>a)\r\n\\k<x>b"), "0:7 5:0 6:7 7:12 9:2 14:0");
  TSyntaxParserRegex box;
  EXPECT_EQ(Runs(box, "\\k<x>b"), "0:3 5:0");
  EXPECT_FALSE(RegexSyntax().SharedNamedGroups);
}

TEST(LiteralListParserTest, DelimitersAndPlaceholders) {
  TSyntaxParserLiteralReplaceList parser;
  parser.DelimiterReplace = u"=";
  parser.ReplacementsPerRegex = 2;
  parser.OnCheckPlaceholder = [](const WideString& t) { return t == u"%p%"; };
  // An empty search text before "=", an empty line, an item short of parts
  // that ends in text (error) or in an empty part (a delimiter).
  EXPECT_EQ(Runs(parser, "=a=b\r\n\r\nx%p%=y\r\nz==\r\nq=r=s"),
            "0:3 1:0 2:5 3:0 4:5 6:3 8:0 9:2 12:5 13:0 14:3 16:0 17:5 18:5 19:5 21:0 22:5 23:0 24:5 "
            "25:0");
  parser.DelimiterPrefix = u"#";
  EXPECT_EQ(Runs(parser, "c#a=b=d"), "0:4 2:0 3:5 4:0 5:5 6:0");
}

TEST(RegexListParserTest, ClicksAndBracketsInItems) {
  TTestViewHost host;
  TRecordingView view{host};
  TStubEditor editor{&view};
  view.SetModel(&editor);
  TSyntaxParserRegexList parser;
  Configure(parser, "", "", "=", 1);
  TColoringRig rig(parser, "(a)\r\nb=$1", dfUTF8);
  rig.ParseRange(0, rig.Size());
  EXPECT_TRUE(parser.ClickAt(editor, 8));
  EXPECT_EQ(editor.TakeCalls(), "SelectOffsets 7-9 | ClampOffset 9");
  EXPECT_FALSE(parser.ClickAt(editor, 4));  // on the delimiter
  std::int64_t start = 2, stop, matchStart, matchStop;
  parser.FindBracketMatch(start, stop, matchStart, matchStop);
  EXPECT_EQ(start, 2);
  EXPECT_EQ(matchStart, 0);
  // A replacement text has no brackets.
  start = 8;
  parser.FindBracketMatch(start, stop, matchStart, matchStop);
  EXPECT_EQ(start, -1);
}

// A model's clone takes a copy of the colouring state: of the parser's own
// class, read afresh on its first parse.
TEST(RegexListParserTest, CopiesOfTheStateParseAfresh) {
  TSyntaxParserRegexList list;
  TSyntaxParserRegex regex;
  for (TSyntaxParser* parser : {static_cast<TSyntaxParser*>(&list), static_cast<TSyntaxParser*>(&regex)}) {
    TColoringRig rig(*parser, "(a)\r\nb", dfUTF8);
    rig.ParseRange(0, rig.Size());
    std::unique_ptr<TSyntaxData> copy = rig.Syntax().CreateCopy();
    EXPECT_EQ(typeid(*copy), typeid(rig.Syntax()));
    EXPECT_EQ(copy->Runs, rig.Syntax().Runs);
    copy->BeginParse(rig.Size(), -1, -1, 0);
    parser->Attach(copy.get(), &rig.Data());
    std::int64_t start = 0, stop = rig.Size();
    parser->Parse(start, stop, 0, rig.Size());
    copy->EndParse(start, stop);
    EXPECT_EQ(RunsText(*copy, rig.Size()), RunsText(rig.Syntax(), rig.Size()));
  }
}

// ---- Incremental parsing ----

const char* const kPieces[] = {"a", "b", "(", ")", "[", "]", "|", "*", "\\", "\\1", "$1",
                               "#", "=", "\r\n", "\n", "%p%", "{2}", "\xC3\xA9", "x"};

std::string RandomPiece(std::mt19937& random) {
  return kPieces[std::uniform_int_distribution<std::size_t>(0, std::size(kPieces) - 1)(random)];
}

std::string RandomList(std::mt19937& random, int items) {
  std::string text;
  for (int i = 0; i < items; ++i) {
    if (random() % 4 == 0) text += "p" + std::to_string(i) + "#";
    for (int k = 1 + int(random() % 4); k > 0; --k) {
      std::string piece = RandomPiece(random);
      if (piece != "\r\n" && piece != "#" && piece != "=") text += piece;
    }
    if (random() % 3 != 0) text += "=$1";
    if (random() % 5 == 0) text += "=b";
    text += "\r\n";
  }
  return text;
}

TSyntaxParserRegexList& ListParser(bool pairs) {
  static TSyntaxParserRegexList parser;
  Configure(parser, "#", "", "=", 1);
  parser.RegexPairs = pairs;
  parser.OnCheckPlaceholder = [](const WideString& t) { return t == u"%p%"; };
  return parser;
}

// A list coloured whole by a parser of its own.
std::unique_ptr<TColoringRig> WholeRig(const std::string& text, bool pairs) {
  auto rig = std::make_unique<TColoringRig>(ListParser(pairs), text, dfUTF8);
  rig->ParseRange(0, rig->Size());
  return rig;
}

// Every part with its tree.
std::string PartsText(const TSyntaxData& syntax) {
  std::string out;
  for (auto* part = static_cast<const TSyntaxDataRegexList&>(syntax).First; part; part = part->NextItem)
    out += std::to_string(part->Start) + "-" + std::to_string(part->End) + "\n" + DumpTokens(*part);
  return out;
}

// The style of each byte of text coloured whole.
std::vector<std::int32_t> WholeStyles(const std::string& text, bool pairs) {
  auto rig = WholeRig(text, pairs);
  std::vector<std::int32_t> styles(text.size());
  const auto& runs = rig->Syntax().Runs;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    const std::size_t end = k + 1 < runs.size() ? std::size_t(runs[k + 1].Position) : text.size();
    for (std::size_t p = std::size_t(runs[k].Position); p < end && p < text.size(); ++p)
      styles[p] = runs[k].Style;
  }
  return styles;
}

TEST(RegexListParserTest, IncrementalEqualsWhole) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const bool pairs = seed % 3 == 0;
    TSyntaxParserRegexList parser;
    Configure(parser, "#", "", "=", 1);
    parser.RegexPairs = pairs;
    parser.OnCheckPlaceholder = [](const WideString& t) { return t == u"%p%"; };
    TColoringRig rig(parser, RandomList(random, 200), dfUTF8);
    auto below = [&](std::int64_t n) {
      return std::uniform_int_distribution<std::int64_t>(0, std::max<std::int64_t>(n - 1, 0))(random);
    };
    rig.ParseRange(0, rig.Size());
    for (int step = 0; step < 120; ++step) {
      std::string log;
      for (int e = int(below(3)); e >= 0; --e) {
        if (rig.Size() > 0 && below(5) < 2) {
          const std::int64_t at = below(rig.Size());
          const std::int64_t n = std::min<std::int64_t>(1 + below(6), rig.Size() - at);
          log += "del " + std::to_string(at) + "+" + std::to_string(n) + "; ";
          rig.Delete(at, n);
        } else {
          const std::int64_t at = below(rig.Size() + 1);
          const std::string piece = RandomPiece(random);
          log += "ins " + std::to_string(at) + " " + piece + "; ";
          rig.Insert(at, piece);
        }
      }
      // The text stays valid UTF-8 only by chance: colour what it is.
      std::int64_t start = below(rig.Size() + 1);
      std::int64_t stop = std::min(rig.Size(), start + 1 + below(300));
      if (below(10) == 0) {
        start = 0;
        stop = rig.Size();
      }
      rig.ParseRange(start, stop);
      const std::string text = rig.Text();
      ASSERT_EQ(rig.CheckValid(WholeStyles(text, pairs)), "")
          << "step " << step << " window " << start << ".." << stop << "\nedits " << log;
    }
    // The kept trees are those of the text, as clicks and brackets need.
    rig.ParseRange(0, rig.Size());
    EXPECT_EQ(PartsText(rig.Syntax()), PartsText(WholeRig(rig.Text(), pairs)->Syntax()));
  }
}

// Deleting "YZ" joins "\r" and "\n" into a delimiter: the text after it is
// an item of its own now, with an empty search part, though that text and
// its tree did not change.
TEST(RegexListParserTest, ADelimiterFormedByAnEditMakesANewItem) {
  TSyntaxParserRegexList parser;
  Configure(parser, "", "", "=", 1);
  TColoringRig rig(parser, "x\rYZ\n=b", dfUTF8);
  rig.ParseRange(0, rig.Size());
  EXPECT_EQ(RunsText(rig.Syntax(), rig.Size()), "0:0 5:12 6:0");
  rig.Delete(2, 2);
  rig.ParseRange(0, 1);
  EXPECT_EQ(rig.Syntax().ParsedTo, rig.Size());
  EXPECT_EQ(RunsText(rig.Syntax(), rig.Size()), "0:0 1:3 3:3 4:0");
}

TEST(RegexListParserTest, AKeystrokeTokenizesOnlyThePartItTouches) {
  std::mt19937 random(7);
  TSyntaxParserRegexList parser;
  Configure(parser, "#", "", "=", 1);
  std::string text;
  for (int i = 0; i < 200; ++i) text += "(a" + std::to_string(i) + ")+=$1\r\n";
  TColoringRig rig(parser, text, dfUTF8);
  rig.ParseRange(0, rig.Size());
  const std::uint64_t regexBefore = RegexSyntax().TokenizeCount;
  const std::uint64_t replaceBefore = ReplaceSyntax().TokenizeCount;
  const std::int64_t at = std::int64_t(text.find("(a100)")) + 2;
  rig.Insert(at, "x");
  rig.ParseRange(at - 100, at + 100);
  EXPECT_EQ(RegexSyntax().TokenizeCount - regexBefore, 1u);
  EXPECT_EQ(ReplaceSyntax().TokenizeCount - replaceBefore, 0u);
  // The items after the edit moved with their trees.
  const auto& data = static_cast<const TSyntaxDataRegexList&>(rig.Syntax());
  const TSyntaxRegexList* last = data.First;
  while (last->NextItem) last = last->NextItem;
  EXPECT_EQ(last->End, rig.Size() - 2);
  EXPECT_EQ(last->First->Start, last->Start);
  // Deleting a delimiter joins two items: only the joined one is new.
  const std::uint64_t before = RegexSyntax().TokenizeCount;
  const std::int64_t lineBreak = std::int64_t(rig.Text().find("\r\n(a150)"));
  rig.Delete(lineBreak, 2);
  rig.ParseRange(0, rig.Size());
  EXPECT_EQ(RegexSyntax().TokenizeCount - before, 0u);  // "$1(a150)+" is a replacement
  EXPECT_EQ(ReplaceSyntax().TokenizeCount - replaceBefore, 1u);
}

}  // namespace
}  // namespace scandroft::test
