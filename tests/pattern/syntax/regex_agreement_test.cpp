// Regexes whose result must not depend on how the data is held or read:
// every kind of data (ISO-8859-1 and UTF-32 too, and UTF-8 read through a
// file's window), with the byte scans on and off, gives the same spans. Expected results agree with PCRE2 and Perl;
// spans are in UTF-16 code units.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "foundations/editdata/big_buffer.h"
#include "foundations/editdata/stream_reader_data.h"
#include "pattern/syntax/regex_parser.h"
#include "platform/streams.h"
#include "tests/pattern/engine/engine_test_support.h"
#include "tests/pattern/syntax/match_helpers.h"

namespace scandroft::test {
namespace {

struct TAgreeCase {
  std::string Regex;
  std::string Text;      // UTF-8
  const char* Expected;  // "s-e[g1|g2..]" per match, comma-separated
};

std::string Matches(const char* regex, TVXEditorData& data, bool byteScan) {
  TRegexParser parser(false, false);
  return AllMatches(parser.Parse(false, false, false, TRegexText::FromUtf8(regex)), data, byteScan);
}

std::unique_ptr<TVXEditorData> Utf32Data(WideStringView text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    for (int k = 0; k < 4; ++k) bytes += static_cast<char>((c >> (8 * k)) & 0xFF);
  }
  return TVXEditorDataBigBuffer::CreateFromString(bytes, dfUTF32LE);
}

// ISO-8859-1 when the text has nothing above U+00FF.
std::unique_ptr<TVXEditorData> Latin1Data(WideStringView text) {
  std::string bytes;
  for (WideChar c : text) {
    if (c > 0xFF) return nullptr;
    bytes += static_cast<char>(c);
  }
  return TVXEditorDataBigBuffer::CreateFromString(bytes, dfISO8859_1);
}

void RunEverywhere(const TAgreeCase& c) {
  const WideString text = Widen(c.Text);
  std::vector<std::pair<std::string, std::unique_ptr<TVXEditorData>>> datas;
  for (TDataKind kind : AllDataKinds()) datas.emplace_back(KindName(kind), MakeData(kind, text));
  datas.emplace_back("UTF-32", Utf32Data(text));
  if (auto latin1 = Latin1Data(text)) datas.emplace_back("ISO-8859-1", std::move(latin1));
  for (auto& [name, data] : datas)
    for (bool byteScan : {true, false})
      EXPECT_EQ(Matches(c.Regex.c_str(), *data, byteScan), c.Expected)
          << c.Regex << " over \"" << c.Text << "\" in " << name << (byteScan ? "" : " without byte scans");
  TMemoryStream stream;
  stream.WriteBuffer(c.Text.data(), c.Text.size());
  TVXEditorDataStreamReader window(stream, 0, std::int64_t(c.Text.size()), dfUTF8, false);
  for (bool byteScan : {true, false})
    EXPECT_EQ(Matches(c.Regex.c_str(), window, byteScan), c.Expected)
        << c.Regex << " over \"" << c.Text << "\" through a window" << (byteScan ? "" : " without byte scans");
}

// Characters above U+FFFF: classes built of escapes (\W, \D, \P{..}) hold
// them as \S does, properties and word characters read their categories,
// case folding maps them, and \b and \X see whole characters. (U+1F600 is
// unassigned in the engine's Unicode version: not a word character.)
TEST(RegexAgreement, CharactersAboveFFFF) {
  const std::string smile = "\xF0\x9F\x98\x80", deseretA = "\xF0\x90\x90\x80", deseretB = "\xF0\x90\x90\x81",
                    deseretLowA = "\xF0\x90\x90\xA8", deseretLowB = "\xF0\x90\x90\xA9",
                    cjkB = "\xF0\xA0\x80\x80", mathZero = "\xF0\x9D\x9F\x8E", mathOne = "\xF0\x9D\x9F\x8F",
                    mark = "\xF0\x9D\x85\xA7";
  const TAgreeCase cases[] = {
      {"[\\w\\W]+", "a" + smile + "b", "0-4"},
      {"[^\\w\\W]", "a" + smile + "b", ""},
      {"<[\\w\\W]*>", "tag <" + smile + "> end", "4-8"},
      {"[\\W]+", "a" + smile + "b", "1-3"},
      {"[\\D]+", "1" + smile + "2", "1-3"},
      {"[\\P{L}]+", "a" + smile + cjkB + "b", "1-3"},
      {"[\\S\\W]+", "a" + smile + "b", "0-4"},
      {"\\w+", "a" + deseretA + "b", "0-4"},
      {"[\\w]+", "a" + deseretA + "b", "0-4"},
      {"\\W", "a" + deseretA + cjkB + "b", ""},
      {"[^\\w]", "a" + deseretA + smile, "3-5"},
      {"\\pL+", "x" + cjkB + "y", "0-4"},
      {"[\\pL]", cjkB, "0-2"},
      {"\\PL", "x" + cjkB + smile, "3-5"},
      {"\\p{Lu}", deseretLowA + deseretA, "2-4"},
      {"[\\p{Ll}]", deseretLowA + deseretA, "0-2"},
      {"\\d+", mathZero + mathOne + "2", "0-5"},
      {"[^\\d]", mathZero + "x", "2-3"},
      {"\\b", deseretA, "0-0,2-2"},
      {"a\\b", "a" + deseretA + " a" + smile, "4-5"},
      {deseretA + "\\B", deseretA + "a", "0-2"},
      {"\\X", "a" + mark + "b", "0-3,3-4"},
  };
  for (const TAgreeCase& c : cases) RunEverywhere(c);
  // Case-insensitive: Deseret capitals and small letters fold both ways,
  // in literals, classes, ranges, negated classes and backreferences.
  const TAgreeCase folded[] = {
      {"DA", deseretLowA + deseretA, "0-2,2-4"},
      {"[DA]+", deseretLowA + deseretA, "0-4"},
      {"[dA]+", deseretLowA + deseretA, "0-4"},
      {"[DA-DB]", deseretLowB, "0-2"},
      {"[^DA]", deseretLowA + "x", "2-3"},
      {"DAx", deseretLowA + "X", "0-3"},
      {"(DA)\\1", deseretA + deseretLowA, "0-4[0-2]"},
      {"(dA)\\1", deseretA + deseretLowA, "0-4[0-2]"},
      {"(DA)dA(?<=\\1)", deseretA + deseretLowA, "0-4[0-2]"},
  };
  for (TAgreeCase c : folded) {
    c.Regex = "(?i)" + c.Regex;
    for (const auto& [name, bytes] : {std::pair{"DA", deseretA}, {"DB", deseretB}, {"dA", deseretLowA}})
      for (std::size_t at; (at = c.Regex.find(name)) != std::string::npos;) c.Regex.replace(at, 2, bytes);
    RunEverywhere(c);
  }
}

// A lookbehind tested right at the end of the data sees the characters
// before it like anywhere else.
TEST(RegexAgreement, LookbehindAtTheEnd) {
  const TAgreeCase cases[] = {
      {"o(?<=o)", "foo", "1-2,2-3"},
      {"(?<!\n)\\z", "a\n", ""},
      {"(?<!\n)\\z", "a", "1-1"},
      {"(?<=x)", "x", "1-1"},
      {"(?<=a)", "aa", "1-1,2-2"},
      {"beta(?<=a)", "alpha\nbeta", "6-10"},
      {"beta(?<=a)", "alpha\nbeta\n", "6-10"},
      {"(?<=\xC3\xA9)", "\xC3\xA9\xC3\xA9", "1-1,2-2"},
      {"b(?<=[ab]b)$", "ab", "1-2"},
      {"(?<=\xF0\x9F\x98\x80)", "a\xF0\x9F\x98\x80", "3-3"},
  };
  for (const TAgreeCase& c : cases) RunEverywhere(c);
}

// A backreference inside its own group sees what the group's previous pass
// captured.
TEST(RegexAgreement, BackreferenceInsideItsGroup) {
  const TAgreeCase cases[] = {
      {"(a|b\\1)+", "aba", "0-3[1-3]"},
      {"(a\\1?){3}", "aaaaaa", "0-6[3-6]"},
      {"(a|b\\1)+$", "abab", ""},
      {"^(a|b\\1)+$", "abaaba", "0-6[4-6]"},
      {"(?:(a)|b\\1)+", "aba", "0-3[0-1]"},
      {"((a)|b\\2)+", "abab", "0-3[1-3|0-1]"},
      {"(x(?(1)y|z))+", "xzxy", "0-4[2-4]"},
      {"(a\\1?){3}?", "aaaaaa", "0-6[3-6]"},
  };
  for (const TAgreeCase& c : cases) RunEverywhere(c);
}

// "\\u" escapes of a high and a low surrogate in a row are one character,
// in classes and ranges too; a lone one matches nothing in valid text,
// whatever follows it, and an alternative beside it changes nothing.
TEST(RegexAgreement, EscapedSurrogates) {
  const std::string smile = "\xF0\x9F\x98\x80", pray = "\xF0\x9F\x99\x8F", next = "\xF0\x9F\x99\x90";
  const TAgreeCase cases[] = {
      {"[^\\uD83D]x|yy", smile + "x", "0-3"},
      {"[^\\uD83D]x", smile + "x", "0-3"},
      {"[^\\uD83D]", smile, "0-2"},
      {"[\\uD83D\\uDE00]", "a" + smile, "1-3"},
      {"[\\uD83D\\uDE00-\\uD83D\\uDE4F]", smile + pray + next, "0-2,2-4"},
      {"[^\\uD83D\\uDE00-\\uD83D\\uDE4F]", smile + pray + next, "4-6"},
      {"\\uD83D\\uDE00", "a" + smile, "1-3"},
      {"\\uD83D\\uDE00+", smile + smile + "x", "0-4"},
      {"x\\uD83D\\uDE00|yy", "x" + smile, "0-3"},
      {"\\uD83D[\\uDE00-\\uDE4F]", smile, ""},
      {"\\uD83D", smile, ""},
      {"\\uD83D.", smile + "x", ""},
      {"\\uDE00", smile, ""},
      {"[\\uD83D]", smile, ""},
      {"[\\uD83Dx]", smile + "x", "2-3"},
      {"\\uD83D{2}\\uDE00", smile, ""},
  };
  for (const TAgreeCase& c : cases) RunEverywhere(c);
}

std::string Compiled(const char* regex, const std::string& text, TDataKind kind, bool optimised) {
  TRegexParser parser(false, false);
  if (!optimised) parser.Optimize = TOptimizeSwitches::None();
  auto data = MakeData(kind, Widen(text));
  return AllMatches(parser.Parse(false, false, false, TRegexText::FromUtf8(regex)), *data);
}

// A group loop whose next token cannot begin where a pass can keeps its
// passes: long runs finish in one step per pass, and every result is the
// one the plain backtracking gives.
TEST(RegexAgreement, LoopsThatKeepTheirPasses) {
  const TAgreeCase cases[] = {
      {"(?:ab|c)+d", "xababcdabd", "1-7,7-10"},
      {"(a|bc)*x", "abcabx bcx ax x", "5-6[-],7-10[7-9],11-13[11-12],14-15[-]"},
      {"\"(?:[^\"\\\\]|\\\\.)*\"", "say \"a\\\"b\" \"\\\\\" \"x", "4-10,11-15"},
      {"(?:a|b){2,3}c", "abc ababc bc", "0-3,5-9"},
      {"(a|b)+", "abba", "0-4[3-4]"},
      {"(?:a|b\\d)+\\d", "ab1a2b33", "0-5,5-8"},
      {"(?:a|\xF0\x9F\x98\x80)+b", "a\xF0\x9F\x98\x80" "ab", "0-5"},
      {"(?:ab|ac)+d", "abacd", "0-5"},
  };
  for (const TAgreeCase& c : cases) {
    RunEverywhere(c);
    for (TDataKind kind : AllDataKinds())
      EXPECT_EQ(Compiled(c.Regex.c_str(), c.Text, kind, false), c.Expected)
          << c.Regex << " unoptimised in " << KindName(kind);
  }
  std::string json = "\"";
  for (int i = 0; i < 50000; ++i) json += "ab\\\"cd";
  json += "\"";
  const std::string jsonSpan = "0-" + std::to_string(json.size());
  const struct {
    const char* Regex;
    std::string Text;
    std::string Expected;
  } longRuns[] = {
      {"(a)+", std::string(500000, 'a'), "0-500000[499999-500000]"},
      {"(?:a|b)+", std::string(300000, 'a') + "b", "0-300001"},
      {"\"(?:[^\"\\\\]|\\\\.)*\"", json, jsonSpan},
  };
  for (const auto& r : longRuns)
    for (TDataKind kind : {TDataKind::Wide, TDataKind::Utf8})
      EXPECT_EQ(Compiled(r.Regex, r.Text, kind, true), r.Expected) << r.Regex << " in " << KindName(kind);
}

}  // namespace
}  // namespace scandroft::test
