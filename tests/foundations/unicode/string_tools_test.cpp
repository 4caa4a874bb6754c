#include "foundations/unicode/string_tools.h"

#include <gtest/gtest.h>

#include <string>

#include "foundations/unicode/data_format.h"

namespace scandroft {
namespace {

// Readable UTF-16 from UTF-8 test literals (ASCII and BMP only).
WideString W(std::string_view utf8) {
  WideString out;
  for (std::size_t i = 0; i < utf8.size();) {
    auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      out.push_back(b);
      i += 1;
    } else if (b < 0xE0) {
      out.push_back(static_cast<char16_t>(((b & 0x1F) << 6) | (utf8[i + 1] & 0x3F)));
      i += 2;
    } else {
      out.push_back(static_cast<char16_t>(((b & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) |
                                          (utf8[i + 2] & 0x3F)));
      i += 3;
    }
  }
  return out;
}

// Sets SystemDataFormat for one test and restores it afterwards.
class SystemFormat {
 public:
  explicit SystemFormat(TVXDataFormat format) : FSaved(SystemDataFormat) {
    SystemDataFormat = format;
  }
  ~SystemFormat() { SystemDataFormat = FSaved; }

 private:
  TVXDataFormat FSaved;
};

// --- line breaks ------------------------------------------------------------

TEST(LineBreaks, IsLineBreakChar) {
  for (char16_t c : {0x0A, 0x0B, 0x0C, 0x0D, 0x85, 0x2028, 0x2029}) {
    EXPECT_TRUE(IsLineBreakChar(c)) << int(c);
  }
  for (char16_t c : {0x09, 0x0E, 0x20, 0x84, 0x86, 0x2027, 0x202A, 0x00A0}) {
    EXPECT_FALSE(IsLineBreakChar(c)) << int(c);
  }
  EXPECT_EQ(LineBreakStrings[lbkCRLF], u"\r\n");
  EXPECT_EQ(LineBreakStrings[lbkPS], u"\u2029");
  EXPECT_EQ(LineBreakStrings[lbkNone], u"");
}

TEST(LineBreaks, IsAsciiText) {
  EXPECT_TRUE(IsAsciiText(u""));
  EXPECT_TRUE(IsAsciiText(u"plain ~ text\r\n"));
  EXPECT_FALSE(IsAsciiText(u"a\x7F"));
  EXPECT_FALSE(IsAsciiText(u"caf\u00E9"));
}

struct FindCase {
  const char16_t* Text;
  std::int32_t From;
  TVXLineBreakKind Kind;
  std::int32_t Index;  // after the call
};

// Every kind, in both forms; the 8-bit form finds only CR LF, LF, CR, FF.
TEST(LineBreaks, FindNextLineBreakFindsAllSevenKinds) {
  const FindCase cases[] = {
      {u"a\r\nb", 1, lbkCRLF, 3}, {u"a\r\nb", 4, lbkNone, 5}, {u"a\r\nb", 3, lbkLF, 3},
      {u"ab\n", 1, lbkLF, 3},     {u"a\rb", 1, lbkCR, 2},     {u"a\r", 1, lbkCR, 2},
      {u"\fx", 1, lbkFF, 1},      {u"x\u0085", 1, lbkNEL, 2}, {u"x\u2028", 1, lbkLS, 2},
      {u"x\u2029", 2, lbkPS, 2},  {u"a\vb", 1, lbkNone, 4},   {u"", 1, lbkNone, 1},
      {u"\r\r\n", 1, lbkCR, 1},   {u"\r\r\n", 2, lbkCRLF, 3}, {u"ab\n", 0, lbkLF, 3},
  };
  for (const FindCase& k : cases) {
    std::int32_t index = k.From;
    TVXLineBreakKind kind = lbkLS;
    FindNextLineBreak(k.Text, index, kind);
    EXPECT_EQ(kind, k.Kind) << std::string(k.Text, k.Text + std::char_traits<char16_t>::length(k.Text));
    EXPECT_EQ(index, k.Index);
  }
}

TEST(LineBreaks, FindNextLineBreakAnsiIgnoresTheUnicodeBreaks) {
  const struct {
    const char* Text;
    std::int32_t From;
    TVXLineBreakKind Kind;
    std::int32_t Index;
  } cases[] = {
      {"a\r\nb", 1, lbkCRLF, 3}, {"a\r\nb", 4, lbkNone, 5}, {"a\nb", 1, lbkLF, 2},
      {"a\rb", 1, lbkCR, 2},     {"a\fb", 1, lbkFF, 2},     {"a\vb", 1, lbkNone, 4},
      // NEL as a byte, and the UTF-8 form of U+2028: no breaks in 8-bit text.
      {"a\x85z", 1, lbkNone, 4}, {"a\xE2\x80\xA8z\n", 1, lbkLF, 6},
  };
  for (const auto& k : cases) {
    std::int32_t index = k.From;
    TVXLineBreakKind kind = lbkLS;
    FindNextLineBreakAnsi(k.Text, index, kind);
    EXPECT_EQ(kind, k.Kind) << k.Text;
    EXPECT_EQ(index, k.Index) << k.Text;
  }
}

TEST(LineBreaks, FindLineBreakInBuffer) {
  const struct {
    const char16_t* Text;
    std::int32_t From, Limit;
    std::int32_t Index, Length;
  } cases[] = {
      {u"ab\r\ncd", 1, 6, 4, 2},  // CR LF: index on the LF
      {u"ab\r\ncd", 1, 3, 3, 1},  // the LF lies beyond the limit
      {u"ab\ncd", 1, 6, 3, 1},   {u"abcd\f", 2, 5, 5, 1},
      {u"a\u0085", 1, 2, 2, 1},  {u"a\u2028", 1, 2, 2, 1},
      {u"a\u2029", 1, 2, 2, 1},  {u"a\vb", 1, 3, 4, 0},  // VT is no break here
      {u"ab\ncd", 4, 5, 6, 0},   {u"ab\ncd", 1, 2, 3, 0},
  };
  for (const auto& k : cases) {
    std::int32_t index = k.From;
    std::int32_t length = -1;
    FindLineBreakInBuffer(k.Text, index, k.Limit, length);
    EXPECT_EQ(index, k.Index) << k.From << "-" << k.Limit;
    EXPECT_EQ(length, k.Length) << k.From << "-" << k.Limit;
  }
}

struct ConvertCase {
  const char16_t* Text;
  const char16_t* Crlf;
  const char16_t* Lf;
  const char16_t* Cr;
};

// One row per input: its three conversions. FF is always kept.
TEST(LineBreaks, ConversionsOfEveryKind) {
  const ConvertCase cases[] = {
      {u"a\nb\rc\fd\u2028e", u"a\r\nb\r\nc\fd\r\ne", u"a\nb\nc\fd\ne", u"a\rb\rc\fd\re"},
      {u"a\r\nb\rc", u"a\r\nb\r\nc", u"a\nb\nc", u"a\rb\rc"},
      {u"a\r\nb\nc", u"a\r\nb\r\nc", u"a\nb\nc", u"a\rb\rc"},
      {u"x\r", u"x\r\n", u"x\n", u"x\r"},
      {u"\u0085\u2029\n\r", u"\r\n\r\n\r\n\r\n", u"\n\n\n\n", u"\r\r\r\r"},
      {u"\r\r\n\n", u"\r\n\r\n\r\n", u"\n\n\n", u"\r\r\r"},
      {u"", u"", u"", u""},
      {u"no breaks\v", u"no breaks\v", u"no breaks\v", u"no breaks\v"},
  };
  for (const ConvertCase& k : cases) {
    WideString text = k.Text;
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    EXPECT_EQ(ToCRLF(text), k.Crlf);
    EXPECT_EQ(ToLF(text), k.Lf);
    EXPECT_EQ(ToCR(text), k.Cr);
    EXPECT_EQ(ConvertLineBreaks(lbsCRLF, text), k.Crlf);
    EXPECT_EQ(ConvertLineBreaks(lbsLF, text), k.Lf);
    EXPECT_EQ(ConvertLineBreaks(lbsCR, text), k.Cr);
    EXPECT_EQ(ConvertLineBreaks(0, text), text);
    EXPECT_EQ(ConvertLineBreaks(4, text), text);
  }
}

TEST(LineBreaks, AnsiConversionsKeepBytesThatAreNoBreaks) {
  const std::string text = "a\nb\rc\r\nd\fe\x85" "f\xE2\x80\xA8";
  EXPECT_EQ(ToCRLFAnsi(text), "a\r\nb\r\nc\r\nd\fe\x85" "f\xE2\x80\xA8");
  EXPECT_EQ(ToLFAnsi(text), "a\nb\nc\nd\fe\x85" "f\xE2\x80\xA8");
  EXPECT_EQ(ToCRAnsi(text), "a\rb\rc\rd\fe\x85" "f\xE2\x80\xA8");
  EXPECT_EQ(ConvertLineBreaksAnsi(lbsLF, text), ToLFAnsi(text));
  EXPECT_EQ(ConvertLineBreaksAnsi(7, text), text);
  EXPECT_EQ(ToCRLFAnsi(std::string("\0\n", 2)), std::string("\0\r\n", 3));
}

// --- case ---------------------------------------------------------------------

TEST(CaseTools, TitleCaseSeparatorsDifferBetweenTheForms) {
  EXPECT_EQ(TitleCase(u"hello (world)x"), u"Hello (World)x");
  EXPECT_EQ(TitleCaseAnsi("hello (world)x"), "Hello (World)X");
  EXPECT_EQ(TitleCase(u"what?now"), u"What?now");
  EXPECT_EQ(TitleCaseAnsi("what?now"), "What?Now");
  EXPECT_EQ(TitleCase(u"o'neil's book"), u"O'neil's Book");
  EXPECT_EQ(TitleCaseAnsi("o'neil's book"), "O'neil's Book");
  EXPECT_EQ(TitleCase(u"'twas x"), u"'Twas X");
  EXPECT_EQ(TitleCase(u"a-b.c,d[e{f<g\u00B7h"), u"A-B.C,D[E{F<G\u00B7H");
  EXPECT_EQ(TitleCase(u"x]y}z>w"), u"X]y}z>w");  // closing brackets join
  EXPECT_EQ(TitleCase(u"HELLO wORLD"), u"Hello World");
  EXPECT_EQ(TitleCase(W("émile zola")), W("Émile Zola"));
  EXPECT_EQ(TitleCaseAnsi("\xE9mile ZOLA"), "\xE9mile Zola");  // ASCII letters only
  EXPECT_EQ(TitleCase(u"1st place"), u"1st Place");
  EXPECT_EQ(TitleCase(u""), u"");
}

TEST(CaseTools, SentenceAndInvertCase) {
  EXPECT_EQ(SentenceCase(u"hELLO wORLD"), u"Hello world");
  EXPECT_EQ(SentenceCase(u""), u"");
  EXPECT_EQ(SentenceCase(W("ßTRASSE")), W("ßtrasse"));  // no upper case for ß
  EXPECT_EQ(SentenceCaseAnsi("hELLO wORLD"), "Hello world");
  EXPECT_EQ(SentenceCaseAnsi("\xC9T\xC9"), "\xC9t\xC9");
  EXPECT_EQ(InvertCase(u"Hello"), u"hELLO");
  EXPECT_EQ(InvertCase(W("Ǆǅǆ ÿ")), W("ǆǆǄ Ÿ"));  // title case goes to lower
  EXPECT_EQ(InvertCaseAnsi("Hello \xE9\xC9"), "hELLO \xE9\xC9");
}

struct TAdaptCase {
  const char* Sample;
  const char* Replacement;
  const char* Expected;
};

TEST(CaseTools, AdaptCase) {
  const TAdaptCase cases[] = {
      {"HELLO", "world", "WORLD"},
      {"Hello", "world", "World"},
      {"Hello There", "big red dog", "Big Red Dog"},
      {"hELLO", "world", "world"},
      {"123", "World", "world"},  // no letters: equals its lower case
      {"A", "world", "WORLD"},    // a single capital equals its upper case
      {"hello", "BIG Dog", "big dog"},
      {"Hello world", "BIG DOG", "Big dog"},
      {"", "World", "world"},
      {"HELLO", "", ""},
  };
  for (const TAdaptCase& k : cases) {
    EXPECT_EQ(AdaptCase(W(k.Sample), W(k.Replacement)), W(k.Expected)) << k.Sample;
    EXPECT_EQ(AdaptCaseAnsi(k.Sample, k.Replacement), k.Expected) << k.Sample;
  }
  EXPECT_EQ(AdaptCase(W("ÉCOLE"), W("école")), W("ÉCOLE"));
}

// The locale forms map 8-bit text in the system code page through the
// Unicode tables.
TEST(CaseTools, LocaleFormsUseTheSystemCodePage) {
  {
    SystemFormat format(dfWin1252);
    EXPECT_EQ(AnsiUpperCaseLocale("\xE9t\xE9 \xFF\xDF"), "\xC9T\xC9 \x9F\xDF");  // ÿ -> Ÿ at 0x9F
    EXPECT_EQ(AnsiLowerCaseLocale("\xC9T\xC9 \x8A"), "\xE9t\xE9 \x9A");            // Š -> š
    EXPECT_EQ(AnsiUpperCaseLocale("\xB5"), "\xB5");  // µ: its upper case is not in 1252
    EXPECT_EQ(SentenceCaseAnsiLocale("\xE9T\xC9"), "\xC9t\xE9");
    EXPECT_EQ(TitleCaseAnsiLocale("\xE9MILE ZOLA"), "\xC9mile Zola");
    EXPECT_EQ(AdaptCaseAnsi("\xC9T\xC9", "hiver"), "HIVER");
  }
  {
    SystemFormat format(dfWin1251);
    EXPECT_EQ(AnsiUpperCaseLocale("\xEC\xE8\xF0"), "\xCC\xC8\xD0");  // мир -> МИР
    EXPECT_EQ(TitleCaseAnsiLocale("\xEC\xE8\xF0 \xEC\xE8\xF0"), "\xCC\xE8\xF0 \xCC\xE8\xF0");
  }
}

// In a double-byte system code page a lead byte and its trail byte stay
// together: never split, never separators, never upper-cased by title case.
TEST(CaseTools, LocaleFormsKeepDoubleByteCharactersWhole) {
  SystemFormat format(dfWin932);
  // 0x82 0x60 is the full-width A, 0x82 0x81 the full-width a; the trail
  // byte 0x60 (`) and 0x81 would be a separator or a lead byte on their own.
  EXPECT_EQ(AnsiLowerCaseLocale("\x82\x60" "A"), "\x82\x81" "a");
  EXPECT_EQ(AnsiUpperCaseLocale("\x82\x81" "a"), "\x82\x60" "A");
  // "[" as a trail byte (0x83 0x5B, katakana) is no separator.
  EXPECT_EQ(TitleCaseAnsiLocale("x\x83[y z"), "X\x83[y Z");
  EXPECT_EQ(TitleCaseAnsiLocale("\x82\x81" "b"), "\x82\x81" "B");
  EXPECT_EQ(SentenceCaseAnsiLocale("\x82\x81" "BC"), "\x82\x81" "bc");
  EXPECT_EQ(SentenceCaseAnsiLocale("aBC\x82"), "Abc\x82");  // a lead byte at the end
  // Half-width katakana singles have no case and stay.
  EXPECT_EQ(AnsiUpperCaseLocale("\xB1\xB2"), "\xB1\xB2");
}

// --- quotes -------------------------------------------------------------------

TEST(QuoteTools, TrimQuotes) {
  EXPECT_EQ(TrimQuotes(u"  \"abc\"\t"), u"abc");
  EXPECT_EQ(TrimQuotes(u"\"\""), u"");
  EXPECT_EQ(TrimQuotes(u""), u"");
  EXPECT_EQ(TrimQuotes(u"\"a \"b\" c\""), u"a \"b\" c");
  EXPECT_EQ(TrimQuotes(u"\u00A0x\u00A0"), u"\u00A0x\u00A0");  // only up to U+0020
  EXPECT_EQ(TrimQuotesAnsi("  \"abc\"\t"), "abc");
  EXPECT_EQ(TrimQuotesAnsi("\"\""), "");
  EXPECT_EQ(TrimQuotesAnsi("\xA0x\x01"), "\xA0x");
}

}  // namespace
}  // namespace scandroft
