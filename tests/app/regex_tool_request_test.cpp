// What goes to the regex-building tool: the item around the caret of a
// delimited list, and the request array; and what is read back.
#include "app/panes/regex_tool_request.h"

#include <gtest/gtest.h>

#include "platform/exceptions.h"

namespace scandroft {
namespace {

// Checks which stretch of a delimited text counts as the item around a caret and where its
// replacement lies, then the array of values built from a regex and how an edited copy of it is
// read. The first test drives a table of texts and carets through ExtractDelimitedItemAtCaret and
// cuts the returned offsets out with Part, whose end offset is exclusive. The second builds two
// requests, changes a copy of one and hands it to the reader.
WideString Part(const WideString& text, std::int64_t a, std::int64_t b) {
  return text.substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
}

TEST(ExtractDelimitedItemAtCaret, TheItemAroundTheCaretAndItsReplacement) {
  struct Case {
    const char* Name;
    WideString Text;
    std::int64_t Caret;
    // Delimiters between items, after an item's label and before its replacement; in the rows with
    // an empty Search the line break parts the items.
    WideString Search, Prefix, Replace;
    // With 0 the item is not split, so b===B stays one regex; with 2 the replacement still ends at
    // the next delimiter, so a===A===Z gives A.
    int Count;
    WideString Regex;
    bool HasReplacement;
    WideString Replacement;
    bool Insert;
  };
  const Case cases[] = {
      {"second pair of two lines", u"a+===A\r\nb(c)===B", 9, u"", u"", u"===", 1, u"b(c)", true, u"B", false},
      {"first pair of two lines", u"a+===A\r\nb(c)===B", 1, u"", u"", u"===", 1, u"a+", true, u"A", false},
      {"caret in the replacement", u"a+===A\r\nb(c)===B", 16, u"", u"", u"===", 1, u"b(c)", true, u"B", false},
      {"caret at the item's start", u"a===A\r\nb===B", 7, u"", u"", u"===", 1, u"b", true, u"B", false},
      {"item without delimiter", u"a===A\r\nbc\r\nd===D", 8, u"", u"", u"===", 1, u"bc", true, u"", true},
      {"empty item", u"a===A\r\n\r\nd", 7, u"", u"", u"===", 1, u"", true, u"", true},
      {"second replacement cut", u"a===A===Z", 0, u"", u"", u"===", 2, u"a", true, u"A", false},
      {"own item delimiter", u"a=>A;b=>B;c=>C", 6, u";", u"", u"=>", 1, u"b", true, u"B", false},
      {"prefix delimiter", u"x:a===A\r\nlabel:b===B", 16, u"", u":", u"===", 1, u"b", true, u"B", false},
      {"prefix on the first item kept", u"x:a===A\r\nlabel:b===B", 1, u"", u":", u"===", 1, u"x:a", true, u"A", false},
      {"no replacement count", u"a===A\r\nb===B", 8, u"", u"", u"===", 0, u"b===B", false, u"", false},
      {"caret past the end", u"a===A", 99, u"", u"", u"===", 1, u"a", true, u"A", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TDelimitedItem item =
        ExtractDelimitedItemAtCaret(c.Text, c.Caret, c.Search, c.Prefix, c.Replace, c.Count);
    EXPECT_EQ(Part(c.Text, item.RegexStart, item.RegexEnd), c.Regex);
    EXPECT_EQ(item.HasReplacement, c.HasReplacement);
    EXPECT_EQ(item.InsertReplaceDelimiter, c.Insert);
    if (c.Insert) {
      // Once the delimiter is in, the empty replacement follows it.
      WideString after = c.Text;
      after.insert(static_cast<std::size_t>(item.RegexEnd), c.Replace);
      // For the row with bc the regex ends at 9 and the delimiter has three characters, so the
      // empty replacement starts and ends at 12.
      EXPECT_EQ(item.ReplacementStart, item.RegexEnd + static_cast<std::int64_t>(c.Replace.size()));
      EXPECT_EQ(item.ReplacementEnd, item.ReplacementStart);
      EXPECT_EQ(Part(after, item.RegexStart, item.RegexEnd), c.Regex);
    } else if (c.HasReplacement) {
      EXPECT_EQ(Part(c.Text, item.ReplacementStart, item.ReplacementEnd), c.Replacement);
    }
  }
}

TEST(RegexToolRequest, NineValuesOutAndTheEditedOnesBack) {
  const WideString replacement = u"\\1";
  const TToolArray request = BuildRegexToolRequest(u"(a)", &replacement, true, false);
  ASSERT_EQ(request.size(), 9u);
  EXPECT_EQ(request[0].ToUInt32(), 1u);
  // Slot 1 is 1 when a replacement is passed and 0 for a null one, whose text in slot 3 is then
  // empty.
  EXPECT_EQ(request[1].ToUInt32(), 1u);
  EXPECT_EQ(request[2].ToWideString(), u"(a)");
  EXPECT_EQ(request[3].ToWideString(), u"\\1");
  EXPECT_TRUE(request[4].ToBool());
  EXPECT_TRUE(request[5].ToBool());  // not case-sensitive
  EXPECT_TRUE(request[6].ToBool());
  EXPECT_EQ(request[7].ToUInt32(), 0u);
  EXPECT_EQ(request[8].ToWideString(), u"");
  const TToolArray alone = BuildRegexToolRequest(u"b", nullptr, false, true);
  EXPECT_EQ(alone[1].ToUInt32(), 0u);
  EXPECT_EQ(alone[3].ToWideString(), u"");
  EXPECT_FALSE(alone[5].ToBool());

  TToolArray answer = request;
  answer[2] = TToolValue(u"(b)");
  answer[3] = TToolValue(u"x");
  answer[4] = TToolValue(false);
  // This slot holds the opposite of case sensitivity, so false here must read back as
  // CaseSensitive true.
  answer[5] = TToolValue(false);
  const TRegexToolAnswer read = ReadRegexToolAnswer(TToolValue(answer));
  EXPECT_EQ(read.Regex, u"(b)");
  EXPECT_EQ(read.Replacement, u"x");
  EXPECT_FALSE(read.DotAll);
  EXPECT_TRUE(read.CaseSensitive);
  // An array of one value is refused with an exception instead of being read in part.
  EXPECT_THROW(ReadRegexToolAnswer(TToolValue(TToolArray{TToolValue(1)})), EConvertError);
}

}  // namespace
}  // namespace scandroft
