/*
 * Runs short regexes through a recorder that turns the grammar's callbacks into one line of text,
 * each written as a name and a byte range, and compares that line with an expected string. Two
 * tables cover the grammar with placeholders off and on. Later tests make the recorder refuse a
 * chosen callback, read back the names it captured, and change the encoding of the source. The
 * last two tests call UnicodeCategoryMask and RegexEscapeLiteral directly. A recorder is reused
 * for many regexes within a test, so a trace must not carry over from one Record call to the next.
 */
#include <gtest/gtest.h>

#include "tests/pattern/syntax/grammar_recorder.h"

namespace scandroft {
namespace {

using test::TGrammarRecorder;

// Ranges are half-open, and equal numbers mark an empty range. In a{2,5} the interval fills bytes
// 1 to 5, so it is written 1-6. A range need not cover the whole token: \x41 reports only its
// digits, 2-4, while \012 reports 1-4, with the leading zero but without the backslash.
struct GrammarCase {
  const char* Regex;
  // Order matters as much as the ranges. A class reports ClassNegate even without a caret, then as
  // the empty range 1-1. An empty ClassLiteral follows when the class does not start with a
  // literal ] or hyphen, so []a] goes straight to ClassLiteral 1-2 while [abc first gives 1-1.
  const char* Callbacks;
};

// Positions are bytes of the UTF-8 regex text. Every run ends with an empty
// literal at the end of the text.
const GrammarCase kCases[] = {
    {"", "Literal 0-0"},
    {"a{2,5}", "Literal 0-1 Interval 1-6 Literal 6-6"},
    {"a{,5}", "Literal 0-1 Literal 1-2 Literal 2-3 Literal 3-4 Literal 4-5 Literal 5-5"},
    {"a{2}{3}", "Literal 0-1 Interval 1-4 Interval 4-7 Literal 7-7"},
    {"x{2}?", "Literal 0-1 Interval 1-4 Lazy 4-5 Literal 5-5"},
    {"a{1234567890}", "Literal 0-1 Interval 1-13 Literal 13-13"},
    {"a{x}", "Literal 0-1 Literal 1-2 Literal 2-3 Literal 3-4 Literal 4-4"},
    {"a*?b+?c??", "Literal 0-1 Star 1-2 Lazy 2-3 Literal 3-4 Plus 4-5 Lazy 5-6 Literal 6-7 "
                  "QuestionMark 7-8 Lazy 8-9 Literal 9-9"},
    {"a++", "Literal 0-1 Plus 1-2 Possessive 2-3 Literal 3-3"},
    {"$^.|", "Dollar 0-1 Caret 1-2 Dot 2-3 Alternation 3-4 Literal 4-4"},
    {"\\x4", "UnknownToken 2-2 Literal 2-3 Literal 3-3"},
    {"\\x41", "HexChar 2-4 Literal 4-4"},
    {"\\u00e9\\u00", "HexChar 2-6 UnknownToken 8-8 Literal 8-9 Literal 9-10 Literal 10-10"},
    {"\\0a", "Escape 1-2 Literal 2-3 Literal 3-3"},
    {"\\012", "OctalChar 1-4 Literal 4-4"},
    {"\\0400", "OctalChar 1-4 Literal 4-5 Literal 5-5"},
    {"\\0377", "OctalChar 1-5 Literal 5-5"},
    {"\\03", "OctalChar 1-3 Literal 3-3"},
    {"\\12", "Backreference 1-2 BackreferenceDigit 2-3 Literal 3-3"},
    {"\\1", "Backreference 1-2 BackreferenceDigit 2-2 Literal 2-2"},
    {"\\", "Escape 1-1 Literal 1-1"},
    {"\\Q\\b", "Escape 1-2 Escape 3-4 Literal 4-4"},
    {"[]a]", "ClassOpen 0-1 ClassNegate 1-1 ClassLiteral 1-2 ClassLiteral 2-3 ClassClose 3-4 "
             "Literal 4-4"},
    {"[abc", "ClassOpen 0-1 ClassNegate 1-1 ClassLiteral 1-1 ClassLiteral 1-2 ClassLiteral 2-3 "
             "ClassLiteral 3-4 ClassClose 4-4 Literal 4-4"},
    {"[^-a-z\\d\\p{L}\\x41\\0101\\]]",
     "ClassOpen 0-1 ClassNegate 1-2 ClassLiteral 2-3 ClassLiteral 3-4 ClassRange 4-5 "
     "ClassLiteral 5-6 ClassEscape 7-8 ClassProperty 12-13 ClassHexChar 15-17 "
     "ClassOctalChar 18-22 ClassEscape 23-24 ClassClose 24-25 Literal 25-25"},
    {"[a\\x4]", "ClassOpen 0-1 ClassNegate 1-1 ClassLiteral 1-1 ClassLiteral 1-2 "
                "UnknownToken 4-4 ClassLiteral 4-5 ClassClose 5-6 Literal 6-6"},
    {"[a\\", "ClassOpen 0-1 ClassNegate 1-1 ClassLiteral 1-1 ClassLiteral 1-2 ClassEscape 3-3 "
             "ClassClose 3-3 Literal 3-3"},
    {"[\\P{L}]", "ClassOpen 0-1 ClassNegate 1-1 ClassLiteral 1-1 ClassNotProperty 5-6 "
                 "ClassClose 6-7 Literal 7-7"},
    {"(a)", "GroupOpen 1-1 Literal 1-2 GroupClose 2-3 Literal 3-3"},
    {"(?#abc", "Comment 6-6 Literal 6-6"},
    {"(?#a)b", "Comment 4-5 Literal 5-6 Literal 6-6"},
    {"(?(?=x)a|b)", "ConditionalLookaround 2-2 Lookahead 4-5 Literal 5-6 GroupClose 6-7 "
                    "Literal 7-8 Alternation 8-9 Literal 9-10 GroupClose 10-11 Literal 11-11"},
    {"(?(?<!x)a)", "ConditionalLookaround 2-2 NegativeLookbehind 5-6 Literal 6-7 GroupClose 7-8 "
                   "Literal 8-9 GroupClose 9-10 Literal 10-10"},
    {"(?(1)a|b)", "ConditionalGroup 4-5 Literal 5-6 Alternation 6-7 Literal 7-8 GroupClose 8-9 "
                  "Literal 9-9"},
    {"(?(x", "UnknownToken 2-2 GroupOpen 3-3 Literal 3-4 Literal 4-4"},
    {"(?i)", "ModeModifiers 3-4 Literal 4-4"},
    {"(?x)", "ModeModifiers 3-4 Literal 4-4"},
    {"(?i-s:a)", "ModeGroup 5-6 Literal 6-7 GroupClose 7-8 Literal 8-8"},
    {"(?Q)", "UnknownToken 2-2 Literal 2-3 GroupClose 3-4 Literal 4-4"},
    {"(?i", "UnknownToken 2-2 Literal 2-3 Literal 3-3"},
    {"(?<=a)(?<!b)(?=c)(?!d)(?>e)(?:f)",
     "Lookbehind 3-4 Literal 4-5 GroupClose 5-6 NegativeLookbehind 9-10 Literal 10-11 "
     "GroupClose 11-12 Lookahead 14-15 Literal 15-16 GroupClose 16-17 NegativeLookahead 19-20 "
     "Literal 20-21 GroupClose 21-22 AtomicGroup 24-25 Literal 25-26 GroupClose 26-27 "
     "NonCapturingGroup 29-30 Literal 30-31 GroupClose 31-32 Literal 32-32"},
    {"(?<name>x)\\k<name>", "NamedGroup 3-7 NameEnd 7-8 Literal 8-9 GroupClose 9-10 "
                            "NamedBackreference 13-17 NameEnd 17-18 Literal 18-18"},
    {"(?'q'a)\\k'q'", "NamedGroup 3-4 NameEnd 4-5 Literal 5-6 GroupClose 6-7 "
                      "NamedBackreference 10-11 NameEnd 11-12 Literal 12-12"},
    {"(?P<n>a)(?P=n)", "PythonNamedGroup 4-5 NameEnd 5-6 Literal 6-7 GroupClose 7-8 "
                       "NamedBackreference 12-13 NameEnd 13-14 Literal 14-14"},
    {"(?P", "UnknownToken 3-3 Literal 3-3"},
    {"(?<>", "UnknownToken 3-3 Literal 3-4 Literal 4-4"},
    {"(?<n", "NamedGroup 3-4 UnknownToken 4-4 Literal 4-4"},
    {"\\kx", "UnknownToken 2-2 Literal 2-3 Literal 3-3"},
    {"\\k<1", "NamedBackreference 3-4 UnknownToken 4-4 Literal 4-4"},
    {"\\pLu", "Property 2-4 Literal 4-4"},
    {"\\pLU", "Property 2-3 Literal 3-4 Literal 4-4"},
    {"\\pl", "Property 2-3 Literal 3-3"},
    {"\\p{IsLetter}x", "Property 11-12 Literal 12-13 Literal 13-13"},
    {"\\P{Any}", "NotProperty 6-7 Literal 7-7"},
    {"\\p{", "UnknownToken 3-3 Literal 3-3"},
    {"\\p{Lu", "UnknownToken 5-5 Literal 5-5"},
    {"\\pX", "UnknownToken 2-2 Literal 2-3 Literal 3-3"},
    {"%foo%", "Literal 0-1 Literal 1-2 Literal 2-3 Literal 3-4 Literal 4-5 Literal 5-5"},
};

// Malformed input still has to produce a full trace. An interval without a lower bound, as in
// a{,5}, falls back to literals. Octal escapes stop before the value passes one byte: \0377 is 255
// and takes all four digits, but \0400 would be 256, so it stops after 040 and leaves the last 0
// as a literal.
TEST(RegexGrammar, CallbackSequences) {
  TGrammarRecorder r;
  for (const GrammarCase& c : kCases) EXPECT_EQ(r.Record(c.Regex), c.Callbacks) << c.Regex;
}

// The range covers just the closing percent sign, so %foo% reports 4-5. The text between the signs
// is taken whole: the \b inside %a\b:<5>% gives no Escape callback. Two adjacent percent signs, or
// a space right after the first one, leave plain literals.
const GrammarCase kPlaceholderCases[] = {
    {"%foo%", "Placeholder 4-5 Literal 5-5"},
    {"%group1%", "GroupPlaceholder 7-8 Literal 8-8"},
    {"%GROUPname:U%", "GroupPlaceholder 12-13 Literal 13-13"},
    {"%a\\b:<5>%x", "Placeholder 8-9 Literal 9-10 Literal 10-10"},
    {"1% x%", "Literal 0-1 Literal 1-2 Literal 2-3 Literal 3-4 Literal 4-5 Literal 5-5"},
    {"%%", "Literal 0-1 Literal 1-2 Literal 2-2"},
};

TEST(RegexGrammar, Placeholders) {
  // The argument turns placeholders on. With the default recorder of the earlier test, the same
  // %foo% gives five literals.
  TGrammarRecorder r(true);
  for (const GrammarCase& c : kPlaceholderCases)
    EXPECT_EQ(r.Record(c.Regex), c.Callbacks) << c.Regex;
}

// A rejected element lets the grammar try what follows in its order.
TEST(RegexGrammar, RejectedElementsFallThrough) {
  // An exclamation mark in the trace shows a callback that was refused, so the string holds both
  // the attempt and what the grammar tried next.
  TGrammarRecorder r(true);
  r.Rejects = "Placeholder";
  // After the refusal the grammar goes back to the opening percent sign at 0 and reads all four
  // characters as literals.
  EXPECT_EQ(r.Record("%ab%"),
            "Placeholder 3-4! Literal 0-1 Literal 1-2 Literal 2-3 Literal 3-4 Literal 4-4");
  // The group form is tried first. Once refused, the same closing sign at 7-8 is offered as an
  // ordinary placeholder, so the text does not fall back to literals.
  r.Rejects = "GroupPlaceholder";
  EXPECT_EQ(r.Record("%group1%"), "GroupPlaceholder 7-8! Placeholder 7-8 Literal 8-8");
  // Here the backslash and the x stay consumed: the unknown token is reported at 2, and literals
  // resume with the digit 4.
  r.Rejects = "HexChar";
  EXPECT_EQ(r.Record("\\x41"), "HexChar 2-4! UnknownToken 2-2 Literal 2-3 Literal 3-4 Literal 4-4");
  // The two-letter name Lu is tried before the one-letter L. Only when both are refused does the
  // token become unknown, with L and u then read as literals.
  r.Rejects = "Property";
  EXPECT_EQ(r.Record("\\pLu"), "Property 2-4! Property 2-3! UnknownToken 2-2 Literal 2-3 "
                               "Literal 3-4 Literal 4-4");
}

// Names arrive without their delimiters and otherwise as written. The space in "Is Letter" is
// kept, since UnicodeCategoryMask is what accepts such spellings.
TEST(RegexGrammar, CapturedNames) {
  TGrammarRecorder r;
  r.Record("\\p{Is Letter}");
  EXPECT_EQ(r.LastPropertyName, "Is Letter");
  // A property inside a class fills the same field as one outside.
  r.Record("[\\pLu]");
  EXPECT_EQ(r.LastPropertyName, "Lu");
  r.Record("(?(word)a)");
  EXPECT_EQ(r.LastConditionName, "word");
}

// A caller can use the reported positions directly as byte offsets into its own text, whatever the
// width of a character there.
TEST(RegexGrammar, PositionsFollowTheSourceEncoding) {
  TGrammarRecorder r;
  // The text is UTF-16 and starts at byte 100. The letter a takes 100-102, and the five characters
  // of the interval take ten bytes, 102-112.
  EXPECT_EQ(r.Record(TRegexText(u"a{2,5}", 100)), "Literal 100-102 Interval 102-112 Literal 112-112");
  // The accented letter is two UTF-8 bytes but a single literal, so the plus sign starts at 2.
  EXPECT_EQ(r.Record("\xC3\xA9+"), "Literal 0-2 Plus 2-3 Literal 3-3");
  // Two of the three letters in the name take two bytes each, so the name is five bytes long and
  // ends at 8.
  EXPECT_EQ(r.Record("(?<\xC3\xA9t\xC3\xA9>x)"),
            "NamedGroup 3-8 NameEnd 8-9 Literal 9-10 GroupClose 10-11 Literal 11-11");
}

// Each category has its own bit, and a group name gives the union of its members: L is 0x1F, the
// lowest five bits, while L& is 7, the lowest three. Any sets bits 0 to 29, and assigned leaves
// out bit 29, which is Cn. Letter case and a leading "is" or "in" do not matter. Zero means that
// the name is unknown, as for a prefix with nothing after it.
TEST(UnicodeCategoryMask, Names) {
  const std::pair<const char*, std::uint32_t> kNames[] = {
      {"lu", 1}, {"LU", 1}, {"L", 0x1F}, {"c", 0x3E000000}, {"L&", 7}, {"Zs", 1u << 22},
      {"Cn", 1u << 29}, {"Is Letter", 0x1F}, {"IsLetter", 0x1F}, {"Uppercase Letter", 1},
      {"in_Dash-Punctuation", 1u << 12}, {"In", 0}, {"All", 0x3FFFFFFF}, {"Any", 0x3FFFFFFF},
      {"assigned", 0x1FFFFFFF}, {"Lx", 0}, {"Q", 0}, {"", 0}, {"letter&", 7},
      {"Private Use", 1u << 28}, {"isxx", 0}, {"Greek", 0},
  };
  for (const auto& [Name, Mask] : kNames) EXPECT_EQ(UnicodeCategoryMask(Name), Mask) << Name;
}

// Closing brackets and braces are escaped as well as opening ones, while spaces and percent signs
// pass through unchanged.
TEST(RegexEscapeLiteral, EscapesMetacharacters) {
  EXPECT_EQ(RegexEscapeLiteral("a.b(c)"), "a\\.b\\(c\\)");
  EXPECT_EQ(RegexEscapeLiteral("$()*+.?[\\]^{|}"),
            "\\$\\(\\)\\*\\+\\.\\?\\[\\\\\\]\\^\\{\\|\\}");
  EXPECT_EQ(RegexEscapeLiteral("100% sure"), "100% sure");
  // The literal is split so that the compiler does not read the NUL and the digits as one octal
  // escape, and the length 4 keeps the text after the NUL. The result uses exactly two hex digits,
  // so the following 12 stays separate text.
  EXPECT_EQ(RegexEscapeLiteral(std::string("a\0" "12", 4)), "a\\x0012");
}

}  // namespace
}  // namespace scandroft
