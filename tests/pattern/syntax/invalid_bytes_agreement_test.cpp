// UTF-8 data that is not valid UTF-8 is searched alike on every path: the
// byte scans, the character scan, the window a file is read through and a
// block chain all give the spans that a search over the decoded text gives.
// Over-long forms and lone encoded surrogates are invalid bytes, so no
// search finds the character they would spell.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "foundations/editdata/big_buffer.h"
#include "foundations/editdata/buffered_data.h"
#include "foundations/editdata/stream_reader_data.h"
#include "foundations/editdata/wide_string_data.h"
#include "foundations/unicode/char_decoding.h"
#include "pattern/syntax/regex_parser.h"
#include "platform/streams.h"
#include "tests/pattern/engine/engine_test_support.h"

namespace scandroft::test {
namespace {

std::string Matches(const char* regex, TVXEditorData& data, bool byteScan) {
  TRegexParser parser(false, false);
  return AllMatches(parser.Parse(false, false, false, TRegexText::FromUtf8(regex)), data, byteScan);
}

// Each path's spans in UTF-16 units, named; the first is the decoded text's.
std::vector<std::pair<std::string, std::string>> AllPaths(const char* regex, const std::string& bytes) {
  std::vector<std::pair<std::string, std::string>> r;
  TVXEditorDataWideString decoded(DecodeText(bytes, dfUTF8));
  r.emplace_back("decoded text", Matches(regex, decoded, true));
  auto big = TVXEditorDataBigBuffer::CreateFromString(bytes, dfUTF8);
  r.emplace_back("byte scan", Matches(regex, *big, true));
  r.emplace_back("character scan", Matches(regex, *big, false));
  TMemoryStream stream;
  stream.WriteBuffer(bytes.data(), bytes.size());
  TVXEditorDataStreamReader window(stream, 0, std::int64_t(bytes.size()), dfUTF8, false);
  r.emplace_back("window", Matches(regex, window, true));
  r.emplace_back("window without byte scans", Matches(regex, window, false));
  auto chain = TVXEditorDataBuffered::CreateFromBytes(bytes, dfUTF8);
  r.emplace_back("block chain", Matches(regex, *chain, true));
  return r;
}

std::string Hex(const std::string& bytes) {
  static const char* kDigits = "0123456789ABCDEF";
  std::string r;
  for (unsigned char b : bytes) {
    if (!r.empty()) r += ' ';
    r += kDigits[b >> 4];
    r += kDigits[b & 15];
  }
  return r;
}

struct TInvalidCase {
  const char* Regex;
  std::string Bytes;
  const char* Expected;  // spans in UTF-16 units, as Describe gives them
};

// Each fixture held the fault: the over-long or surrogate bytes read as the
// character they spell on some paths (or all).
TEST(InvalidBytesAgreement, OverlongAndSurrogateFormsSpellNothing) {
  const TInvalidCase cases[] = {
      {"A", "x\xF0\x81\x81\x81y", ""},
      {"(A)", "x\xF0\x81\x81\x81y", ""},
      {"A+", "x\xF0\x81\x81\x81y", ""},
      {"x.y", "x\xF0\x81\x81\x81y", ""},
      {"x.{4}y", "x\xF0\x81\x81\x81y", "0-6"},
      {"/", "tag \xC0\xAF end", ""},
      {"<[^>]*/", "<a\xC0\xAF>", ""},
      {"\\xC0\\xAF", "\xC0\xAF", "0-2"},
      {"\\x00", "\xE0\x80\x80", ""},
      {"[\\uD800-\\uDFFF]", "a\xED\xA0\x80z", ""},
      {"\\xED\\xA0\\x80", "a\xED\xA0\x80z", "1-4"},
      {"[\\uD800-\\uDFFF]", "\xED\xB0\x80", ""},
      // A high and a low half in a row are still one character.
      {"a.z", "a\xED\xA0\xBD\xED\xB8\x80z", "0-4"},
      {"(?<=\\xC0)\\xAF", "\xC0\xAF", "1-2"},
  };
  for (const TInvalidCase& c : cases) {
    for (const auto& [path, result] : AllPaths(c.Regex, c.Bytes))
      EXPECT_EQ(result, c.Expected) << c.Regex << " over " << Hex(c.Bytes) << " on the path: " << path;
  }
}

// A lead byte followed by ASCII is a letter of 8-bit text, not the start of
// a character that swallows or invents anything: every path finds it.
TEST(InvalidBytesAgreement, LeadWithoutContinuationsReadsAsItsLetter) {
  const TInvalidCase cases[] = {
      {"K\xC3\xA4se", "K\xE4se", "0-4"},
      {"caf\xC3\xA9 x", "caf\xE9 x", "0-6"},
      {"\xC3\xA9.", "\xE9\xE2\x82\xAC", "0-2"},
      {"(?<=\xC3\xA4)s", "K\xE4se", "2-3"},
      {"\\u4000", "K\xE4se", ""},
  };
  for (const TInvalidCase& c : cases) {
    for (const auto& [path, result] : AllPaths(c.Regex, c.Bytes))
      EXPECT_EQ(result, c.Expected) << c.Regex << " over " << Hex(c.Bytes) << " on the path: " << path;
  }
}

// A plain text search finds the same: nothing where the bytes only spell
// the text.
TEST(InvalidBytesAgreement, TextSearchFindsNoSpelledCharacter) {
  const struct {
    const char16_t* Text;
    std::string Bytes;
    std::int64_t At;
  } cases[] = {
      {u"/", "a\xC0\xAF", -1},
      {u"A", "x\xF0\x81\x81\x81y", -1},
      {u"xA", "x\xC1\x81", -1},
      {u"y", "x\xF0\x81\x81\x81y", 5},
  };
  for (const auto& c : cases) {
    auto big = TVXEditorDataBigBuffer::CreateFromString(c.Bytes, dfUTF8);
    TVXDataCursor at(0);
    big->LocateCursor(at);
    EXPECT_EQ(big->FindText(c.Text, at, big->Size), c.At) << Hex(c.Bytes);
  }
}

// Random bytes, many of them invalid UTF-8 (over-long leads, encoded
// surrogates, cut-off sequences, stray continuation bytes): every path
// agrees with the others, and regexes that only read forward agree with the
// search over the decoded text too, and so do those that look behind: a
// lead byte without its continuation bytes reads as itself both ways.
TEST(InvalidBytesAgreement, RandomBytesAgreeOnEveryPath) {
  const unsigned char alphabet[] = {'A', 'a', 'x', 'y', '/', '\n', ' ', 0x80, 0x81, 0x8F, 0x90, 0x9F, 0xA0,
                                    0xAF, 0xB0, 0xBF, 0xC0, 0xC1, 0xC3, 0xDF, 0xE0, 0xE2, 0xED, 0xEF,
                                    0xF0, 0xF4, 0xF5, 0xFF};
  const char* forward[] = {
      "A", "(A)", "A+", "x.y", "/", "[^a-z\\n]", "\\w+", ".", "..", "[\\x80-\\xFF]+", "(?i)a", "\\W",
      "x[^y]*y", "$", "^.", "\\xC3", "\\xC0\\xAF", "[\\w\\W]", "[\\W]+", "\\pL+", "[^\\d]",
  };
  const char* backward[] = {"(?<=A).", "(?<=\\xC0).", "\\bA", "(?<!/)y", "y\\b"};
  std::mt19937 rng(70);
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    // Now and then a whole character above U+FFFF: a Deseret letter, an
    // unassigned one, a CJK ideograph.
    const char* whole[] = {"\xF0\x90\x90\x80", "\xF0\x9F\x98\x80", "\xF0\xA0\x80\x80"};
    for (int i = 1 + rng() % 24; i > 0; --i) {
      const std::size_t k = rng() % (std::size(alphabet) + std::size(whole));
      if (k < std::size(alphabet)) bytes += char(alphabet[k]);
      else bytes += whole[k - std::size(alphabet)];
    }
    auto compare = [&](const char* regex, std::size_t first) {
      const auto paths = AllPaths(regex, bytes);
      for (std::size_t i = first + 1; i < paths.size(); ++i)
        EXPECT_EQ(paths[i].second, paths[first].second)
            << regex << " over " << Hex(bytes) << " on the path: " << paths[i].first << " against "
            << paths[first].first;
    };
    for (const char* regex : forward) compare(regex, 0);
    for (const char* regex : backward) compare(regex, 0);
  }
}

}  // namespace
}  // namespace scandroft::test
