// The byte start scans against the character scans: every match (and its
// first group) must be the same with the fast path on and off, over random
// data in several formats, whole, in short spans and as block chains.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "foundations/editdata/big_buffer.h"
#include "foundations/editdata/buffered_data.h"
#include "foundations/editdata/stream_reader_data.h"
#include "pattern/engine/matcher.h"
#include "pattern/engine/required_scan.h"
#include "pattern/engine/start_scan.h"
#include "pattern/engine/start_text_scan.h"
#include "pattern/syntax/regex_parser.h"
#include "pattern/syntax/regex_text.h"
#include "platform/streams.h"
#include "tests/foundations/editdata/data_wrappers.h"

namespace scandroft {
namespace {

using testing::SpanMode;
using testing::SpanWrapper;

// Literal-led, class-led, alternation and other starts, with characters
// whose case mappings leave ASCII (U+212A KELVIN SIGN folds to k, U+0130 to i).
const char* const kPatterns[] = {
    "a",        "ab",       "abc",         "cat",       "k",          "i",          "K\\d",
    "\xC3\xA9", "a-b",      "\\d-\\d",     "\\d{2}",    "[A-Z][a-z]+", "[^a-z\\s]", "cat|dog|b",
    "(?:ab|K)c?", "\\w+",   "b$",          "^a",        "a*",         "[\xC3\xA9K]", ".b",
    "(a)(b)?",  "%",        "\xE2\x84\xAA",   "k\\d?",     "(?:i|\\d)x", "[ki]+",      "\\s\\S",
    "ca|d[a-c]", "ki|i\\d",  "a+b|c\xC3\xA9", "(ab)|%a",
    ".*ab",     "[^c]*?bc", ".*k\\d",      "(?m)^\\s*a", "\\w+-1",   "[ab]{2,}c",
    "cab|cat|dog", "(?i)kai|ika", "a[bc]a|b\xC3\xA9x", "abc|ab",
    // Texts every match holds, searched for ahead of the attempts (over
    // lines, with the characters before them bounded or not).
    "\\w+-1\\s*%", "[a-z]+-\\d", "a.*k\\d", "(?m)^\\s*%\\s*ab", "(.*a){2}", "x\\w*(?i)ka", "b.c",
    "[^c]*cat", "(?:ab|K)c1", "\\d+k?-1", "(?i)ai\\w", "a\\b-b", "(a)\\1x", "\\s\\S+ab", "(?s)b.+1",
    "x\\w*A", "\\S\\+", "(?i)unsi\\w", "c(?:at|og)\\s", "\\w{2}(?=a)ab", "1.*2.*%", "\\dAb",
    // Texts a match begins with, looked for all at once.
    "(?i)cab|dog|%1", "\\bcat\\b|dog", "(?:ab|cat)c?%", "ba|Ab|\\x00a", "(cat)|(dog)\\1", "ab(?=c)|x-1",
    "cat|dog|kai|abc|b-1", "(?i)cat|dog|ik\\d|a%x",
    // ... that are the whole match: prefixes of each other, overlapping, in
    // two case modes.
    "ab|abc|cat", "abc|ab|b-1", "(?i)cat|Dog|ca", "aba|bab|ab", "(?i:ab)c|abc|%1", "a\xC3\xA9|ab|ca",
    // Tests that consume nothing before the first token; runs below a minimum.
    "\\b[a-c]{2,}\\b", "\\b\\d{2}", "(?=a)\\w{2,}x", "[abK]{3,}", "\\B[a-z]{2,4}", "(?<=-)\\d{2}", "\\bk{2}",
    // Long lists of alternatives, indexed by first character.
    "a1|b1|c1|k1|i1|x1|%1|-1|ab|ca|\\d-|\\w%", "(?i)cat|dog|ka|ib|x|a-|1%|b2|c\xC3\xA9|K1|a|\\s",
    "(?:ab|ac|ba|bc|ca|cb|k|i|x|1|-)+x?", "ab|x*|ac|ba|bc|ca|cb|k|i|-1|%a|\\dx",
    // Runs before a text found by its bytes.
    "[a-c]+(?i)ab", "\\d+-%", "[^\\n]+cat", "\\w+_?%", "[a-z]+-[a-z]+1", "[a-c]+(?i)ki", "\\d+\xC3\xA9",
    // Stretches checked by the DFA: units between characters no match holds.
    "[a-c]+-[a-c]+1", "\\w+-\\s*%\\s*\\w+", "(?m)^\\s*%\\s*[a-c]+", "a(?:b|c)+1|k\\d-", "(?:ab)+x*1",
    "a[^%\\n]*%", "(?i)k\\w*1", "\\bab\\w*c-", "(?=a)\\w+1", "[a-c]{3}-(?!x)", "(?:a|bc)(?:-|k)?1",
    "\\w*?a-1", "(?>a+)b-", "[^\\s]+\\s+%", "\\S+\xC3\xA9-", "(?i)[ak]+i1", "b(?<=ab)c-1",
    // Runs inside an attempt taken over bytes: bounded, with captures of
    // their last repetition, across non-ASCII letters, behind the match.
    "(?m)^\\s*%\\s*cat\\s+\\w+", "[a-c]+-[a-c]+%", "\\w{2,3}1", "(\\w)+-", "([a-c])*%", "(\\w+)\\s",
    "\\s{2,}\\S", "(?i)[a-k]{3,5}", "[^\\n]{0,4}x", "(?<=\\w{2})-", "(?:a\\w+|\\d+)+%", "\\w+?1\\w*",
    // Tokens taken once in a row over bytes: classes among letters, with
    // captures, alternatives and runs between them, behind the match.
    "[a-c]k[^%]1", "(a)b(c)%", "\\d[a-c]x|1b", "(?i)k[ai]1-", "[^a]b\\s%", "a[bc](?:c|-)1", "c.a1",
    "(?m)^\\s*%\\s*[c]at\\s+\\w+", "(?<=a[bc])-1", "x?[ab]c[^\\n]a",
    // Texts before the key, with the key's first character among the lead
    // characters or not.
    "[a-c%]+-[a-c]*%", "[a-c]+-[a-c]*%", "\\w+1[a-c]*%", "[\\w%]+1\\w*%",
    // Whole attempts over bytes: boundaries around runs and texts, runs that
    // must give back (and succeed or not), empty matches, a lone class.
    "\\b[A-Za-z_]\\w*\\b", "\\bab\\b", "\\p{Lu}", "\\d+-\\d+", "a+ab", "\\w*\\B", "[a-c]*\\bk", "\\w+\\b%",
    "\\d+\\w", "a{2}b*+c", "k[a-c]*\\Bx", "\\b", "\\B", "[^\\n]*+x", "\\s+\\b\\w{2}", "\\d{2,3}\\b",
    // ... with texts that ignore case or not: letters other characters
    // fold to (U+212A to k, U+017F to s, U+0130 to i, a byte of its own in
    // win1254), a text with no letter, one after a run that gives back.
    "ki", "\\bsik\\b", "as\\w*", "\\w+ks", "(?i)\\bski\\b", "(?i)\\d+is", "-1", "\\bab\\b\\s+ki",
    "[a-k]+ik",
};

struct TFormatCase {
  TVXDataFormat Format;
  const char* Name;
  bool Bytes;  // the byte paths may engage
};

const TFormatCase kFormats[] = {
    {dfUTF8, "UTF-8", true},          {dfWin1252, "win1252", true}, {dfWin1254, "win1254", true},
    {dfDOS864, "DOS 864", true},      {dfEBCDIC037, "EBCDIC 037", true}, {dfISO8859_1, "ISO 8859-1", true},
    {dfUTF16LE, "UTF-16 LE", false},
};

// Random stored bytes: for UTF-8 a mix of ASCII, multi-byte characters and
// malformed or over-long sequences; otherwise letters and any byte.
std::string RandomBytes(std::mt19937& rng, TVXDataFormat format, std::size_t atoms) {
  static const char* const kUtf8Atoms[] = {
      "a", "b", "c", "A", "B", "K", "k", "i", "I", "-", "1", "2", " ", "\n", "\r\n", "%", "x",
      "ab", "cat", "dog", "\xC3\xA9", "\xE2\x84\xAA", "\xC4\xB0", "\xF0\x9F\x98\x80", "s", "S", "\xC5\xBF",
      "ski", "Sik", "\xC5\xBFi\xE2\x84\xAA",
      "\xC1\x81", "\xC0\xAB", "\xE0\x81\x81", "\xF0\x80\x81\x81", "\x80", "\xE2", "\xC3",
      "\xF0\x61", "\xE0\x81\xA3",
  };
  static const char kAscii[] = "abcABKkiIsS-12 \n%x";
  std::string s;
  if (format == dfUTF16LE) {
    for (std::size_t i = 0; i < atoms; ++i) {
      const char c = kAscii[rng() % (sizeof kAscii - 1)];
      s += c;
      s += rng() % 8 == 0 ? static_cast<char>(rng() % 256) : '\0';
    }
    return s;
  }
  for (std::size_t i = 0; i < atoms; ++i) {
    if (format == dfUTF8) s += kUtf8Atoms[rng() % std::size(kUtf8Atoms)];
    else if (rng() % 3 == 0) s += static_cast<char>(rng() % 256);
    else s += kAscii[rng() % (sizeof kAscii - 1)];
  }
  return s;
}

enum class TShape { Whole, Chopped, Chain };

std::unique_ptr<TVXEditorData> MakeData(const std::string& bytes, TVXDataFormat format, TShape shape,
                                        std::mt19937& rng) {
  switch (shape) {
    case TShape::Whole:
      return TVXEditorDataBigBuffer::Create(TBytes(bytes.begin(), bytes.end()), format);
    case TShape::Chopped:
      return std::make_unique<SpanWrapper>(
          TVXEditorDataBigBuffer::Create(TBytes(bytes.begin(), bytes.end()), format), SpanMode::Chopped, rng());
    case TShape::Chain: {
      // Blocks split at random places, inside characters too.
      std::size_t from = std::min<std::size_t>(bytes.size(), 1 + rng() % 7);
      std::unique_ptr<TVXEditorData> data = TVXEditorDataBuffered::CreateFromBytes(bytes.substr(0, from), format);
      while (from < bytes.size()) {
        const std::size_t n = std::min<std::size_t>(bytes.size() - from, 1 + rng() % 9);
        std::unique_ptr<TVXEditorData> piece = TVXEditorDataBuffered::CreateFromBytes(bytes.substr(from, n), format);
        data->AppendData(piece);
        from += n;
      }
      return data;
    }
  }
  return nullptr;
}

TPattern* Compile(const char* regex, bool caseInsensitive) {
  TRegexParser parser(false, false);
  return parser.Parse(false, caseInsensitive, false, TRegexText::FromUtf8(regex));
}

void DescribeMatch(TPatternMatcher& m, std::string& out) {
  out += std::to_string(m.MatchStart()) + "-" + std::to_string(m.MatchEnd());
  if (TPatternGroup* g = TPatternGroup::FindByNumber(m.FPattern->FGroups, 1))
    out += "(" + std::to_string(g->GetLastStart()) + "," + std::to_string(g->GetLastEnd()) + ")";
  out += ' ';
}

std::string AllMatches(const char* regex, bool caseInsensitive, TVXEditorData& data, bool byteScan) {
  TPatternMatcher m(Compile(regex, caseInsensitive));
  m.FByteScan = byteScan;
  std::string out;
  for (bool found = m.FindFirst(&data); found; found = m.FindNext()) DescribeMatch(m, out);
  return out;
}

// Matches in a sub-range with narrower limits (a continued search too).
std::string RangeMatches(const char* regex, bool caseInsensitive, TVXEditorData& data, bool byteScan,
                         const std::int64_t (&edges)[4], bool continueSearch) {
  TPatternMatcher m(Compile(regex, caseInsensitive));
  m.FByteScan = byteScan;
  TVXDataCursor a(edges[1]), b(edges[2]);
  data.AlignPosition(a, true);
  data.AlignPosition(b, true);
  if (b.Position < a.Position) b = a;
  std::int64_t lo = edges[0], hi = std::max(edges[3], b.Position);
  lo = std::min(lo, a.Position);
  std::string out;
  for (bool found = m.FindInRange(a, b, lo, hi, &data, continueSearch); found; found = m.FindNext())
    DescribeMatch(m, out);
  return out;
}

// One new search from each match on, with the same matcher, as the
// colouring walks a text: over the whole data, then over a sub-range (the
// position goes back and the limits narrow), then the whole data again.
std::string WalkMatches(const char* regex, bool caseInsensitive, TVXEditorData& data, bool byteScan,
                        const std::int64_t (&edges)[4]) {
  TPatternMatcher m(Compile(regex, caseInsensitive));
  m.FByteScan = byteScan;
  std::string out;
  const std::int64_t whole[4] = {0, 0, data.Size, data.Size};
  for (const std::int64_t* e : {whole, edges, whole}) {
    TVXDataCursor pos(e[1]), last(e[2]);
    data.AlignPosition(pos, true);
    data.AlignPosition(last, true);
    const std::int64_t lo = std::min(e[0], pos.Position), hi = std::max(e[3], last.Position);
    bool continueSearch = false;
    while (pos.Position <= last.Position) {
      // Past an empty match by one character, as FindNext goes.
      bool found = m.FindInRange(pos, last, lo, hi, &data, continueSearch);
      for (; found; found = m.FindNext()) {
        DescribeMatch(m, out);
        if (m.MatchEnd() > m.MatchStart()) break;
      }
      if (!found) break;
      pos = TVXDataCursor(m.MatchEnd());
      data.LocateCursor(pos);
      continueSearch = true;
    }
    out += "| ";
  }
  return out;
}

// One format and one shape of data per case, so that the cases run side by side.
class ByteAndCharacterScans : public ::testing::TestWithParam<std::tuple<std::size_t, TShape>> {};

TEST_P(ByteAndCharacterScans, FindTheSameMatches) {
  const TFormatCase& f = kFormats[std::get<0>(GetParam())];
  const TShape shape = std::get<1>(GetParam());
  std::mt19937 rng(20261214 + 16 * unsigned(std::get<0>(GetParam())) + unsigned(shape));
  for (int round = 0; round < 12; ++round) {
    const std::string bytes = RandomBytes(rng, f.Format, 20 + rng() % 300);
    std::unique_ptr<TVXEditorData> data = MakeData(bytes, f.Format, shape, rng);
    for (const char* regex : kPatterns) {
      for (bool icase : {false, true}) {
        SCOPED_TRACE(std::string(f.Name) + " round " + std::to_string(round) + " /" + regex + "/" + (icase ? "i" : ""));
        ASSERT_EQ(AllMatches(regex, icase, *data, true), AllMatches(regex, icase, *data, false));
        std::int64_t edges[4];
        for (std::int64_t& e : edges) e = static_cast<std::int64_t>(rng() % (data->Size + 1));
        std::sort(std::begin(edges), std::end(edges));
        const bool continueSearch = rng() % 2 == 0;
        ASSERT_EQ(RangeMatches(regex, icase, *data, true, edges, continueSearch),
                  RangeMatches(regex, icase, *data, false, edges, continueSearch));
        if (round % 3 == 0) {
          ASSERT_EQ(WalkMatches(regex, icase, *data, true, edges), WalkMatches(regex, icase, *data, false, edges));
        }
      }
    }
  }
}

std::string CaseName(const ::testing::TestParamInfo<ByteAndCharacterScans::ParamType>& info) {
  static const char* const kShapes[] = {"Whole", "Chopped", "Chain"};
  std::string name = kFormats[std::get<0>(info.param)].Name;
  std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
  return name + "_" + kShapes[int(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(StartScanTest, ByteAndCharacterScans,
                         ::testing::Combine(::testing::Range<std::size_t>(0, std::size(kFormats)),
                                            ::testing::Values(TShape::Whole, TShape::Chopped, TShape::Chain)),
                         CaseName);

// The text after a leading run is found over UTF-8 bytes only where its
// bytes are the only form of it: not past a non-ASCII character, nor past a
// letter that another character folds to.
TEST(StartScanTest, RunTextsWithOtherFormsFoundByCharacters) {
  const std::string bytes = "x 12\xC3\xA9 ab\xE2\x84\xAAi caki %_";
  auto data = TVXEditorDataBigBuffer::Create(TBytes(bytes.begin(), bytes.end()), dfUTF8);
  const struct {
    const char* Regex;
    const char* Matches;
  } cases[] = {
      {"\\d+\xC3\xA9", "2-6 "},
      {"[a-c]+(?i)ki", "7-13 14-18 "},
      {"[a-c]+(?i)ai", ""},
      {"[^x]+_", "1-21 "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AllMatches(c.Regex, false, *data, true), c.Matches) << c.Regex;
    EXPECT_EQ(AllMatches(c.Regex, false, *data, false), c.Matches) << c.Regex;
  }
}

// What the searches ahead learnt in one search serves the next only while
// the bytes, the end limit and the pattern stay: an edit of the same size,
// a wider limit and a new pattern are each seen.
TEST(StartScanTest, NewSearchesKeepOnlyWhatStillHolds) {
  std::unique_ptr<TVXEditorData> data = TVXEditorDataBuffered::CreateFromBytes("a #1 bbbbbbbbbb #2\nx#3", dfUTF8);
  TPatternMatcher m(Compile("#\\d+", false));
  auto find = [&](std::int64_t from, std::int64_t endLimit) {
    TVXDataCursor a(from), b(endLimit);
    data->LocateCursor(a);
    data->LocateCursor(b);
    return m.FindInRange(a, b, 0, endLimit, data.get(), false) ? m.MatchStart() : -1;
  };
  EXPECT_EQ(find(0, data->Size), 2);
  EXPECT_EQ(find(4, data->Size), 16);
  EXPECT_EQ(find(19, data->Size), 20);
  EXPECT_EQ(find(4, data->Size), 16);  // back again
  TVXDataCursor at(6);
  data->LocateCursor(at);
  data->Delete(at, 8);
  data->InsertText(at, u"#7");
  ASSERT_EQ(data->Size, 22);
  EXPECT_EQ(find(4, data->Size), 6);
  EXPECT_EQ(find(19, 20), -1);
  EXPECT_EQ(find(19, data->Size), 20);
  delete m.FPattern;
  m.FPattern = Compile("b#\\d", false);
  EXPECT_EQ(find(0, data->Size), 5);
  delete m.FPattern;
  m.FPattern = Compile("x#\\d", false);
  EXPECT_EQ(find(0, data->Size), 19);
}

// A run of one-byte matches of a lone token, seen by one search, serves
// the next searches of the same bytes only: another data object, an edit
// and a new pattern each start afresh.
TEST(StartScanTest, LoneTokenRunsServeOnlyTheBytesTheyWereSeenIn) {
  std::unique_ptr<TVXEditorData> a = TVXEditorDataBuffered::CreateFromBytes("xAAAAx", dfUTF8);
  std::unique_ptr<TVXEditorData> b = TVXEditorDataBuffered::CreateFromBytes("xAbAbx", dfUTF8);
  TPatternMatcher m(Compile("\\p{Lu}", false));
  auto find = [&](TVXEditorData& data, std::int64_t from) {
    TVXDataCursor c(from), e(data.Size);
    data.LocateCursor(c);
    data.LocateCursor(e);
    return m.FindInRange(c, e, 0, data.Size, &data, false) ? m.MatchStart() : -1;
  };
  EXPECT_EQ(find(*a, 0), 1);
  EXPECT_EQ(find(*a, 2), 2);
  EXPECT_EQ(find(*b, 2), 3);
  EXPECT_EQ(find(*a, 0), 1);
  TVXDataCursor at(2);
  a->LocateCursor(at);
  a->Delete(at, 3);
  a->InsertText(at, u"b");
  EXPECT_EQ(find(*a, 2), 3);
  delete m.FPattern;
  m.FPattern = Compile("[a-z]", false);
  EXPECT_EQ(find(*a, 4), 5);
}

// The required text searched for is the one rarer in the data at hand: in
// C-like text "(" (one per call) rather than "_" (several per name), and
// the other way round where brackets abound. Either finds the same match.
TEST(StartScanTest, RequiredKeyIsTheRarerTextInTheData) {
  const struct {
    std::string Filler;
    char Key;
  } cases[] = {{"a_b_c_d = e_f_g; ", '('}, {"f(g(h(i))) ", '_'}};
  for (const auto& c : cases) {
    std::string bytes;
    for (int i = 0; i < 200; ++i) bytes += c.Filler;
    bytes += "one_two(";
    auto data = TVXEditorDataBigBuffer::Create(TBytes(bytes.begin(), bytes.end()), dfUTF8);
    std::unique_ptr<TPattern> p(Compile("[a-z]+_[a-z]+\\(", false));
    ASSERT_EQ(p->FKeyChoices.size(), 2u);
    TRequiredScan scan;
    scan.Reset(p.get(), data.get());
    std::int64_t start = 0, key = 0;
    ASSERT_EQ(scan.Next(0, data->Size, start, key), TRequiredScan::TResult::Found);
    EXPECT_EQ(bytes[std::size_t(key)], c.Key) << c.Filler;
    if (c.Key == '(') {
      EXPECT_EQ(key, std::int64_t(bytes.size()) - 1);
    }
    EXPECT_EQ(AllMatches("[a-z]+_[a-z]+\\(", false, *data, true), AllMatches("[a-z]+_[a-z]+\\(", false, *data, false));
  }
}

// One scan over file after file, as a run uses it: the tables stay, but
// each data gets its own key and nothing found in the one before. The
// second data is shorter, so a place kept from the first would lie past it.
TEST(StartScanTest, AScanReusedForOtherDataChoosesItsKeyAgain) {
  std::unique_ptr<TPattern> p(Compile("[a-z]+_[a-z]+\\(", false));
  std::string underscores, brackets;
  for (int i = 0; i < 200; ++i) underscores += "a_b_c_d = e_f_g; ";
  for (int i = 0; i < 20; ++i) brackets += "f(g(h(i))) ";
  underscores += "one_two(";
  brackets += "x_y(";
  for (const bool reversed : {false, true}) {
    TRequiredScan scan;
    for (int turn = 0; turn < 2; ++turn) {
      const std::string& bytes = (turn == 0) != reversed ? underscores : brackets;
      auto data = TVXEditorDataBigBuffer::Create(TBytes(bytes.begin(), bytes.end()), dfUTF8);
      scan.Reset(p.get(), data.get());
      std::int64_t start = 0, key = 0;
      ASSERT_EQ(scan.Next(0, data->Size, start, key), TRequiredScan::TResult::Found);
      EXPECT_EQ(bytes[std::size_t(key)], &bytes == &underscores ? '(' : '_') << reversed << turn;
      EXPECT_LT(key, data->Size);
    }
  }
}

// The texts before the key end by the key only when the key begins with a
// character no match holds before it: here "%" is one of the lead
// characters, and the match holds the "1" found after the first "%".
TEST(StartScanTest, TextsBeforeAKeyThatIsALeadCharacter) {
  const std::string bytes = "x%ab1c% 1 1 1 1 1 1";
  auto data = TVXEditorDataBigBuffer::Create(TBytes(bytes.begin(), bytes.end()), dfUTF8);
  for (const char* regex : {"[\\w%]+1\\w*%", "[a-z]+1\\w*%"}) {
    SCOPED_TRACE(regex);
    std::unique_ptr<TPattern> p(Compile(regex, false));
    TRequiredScan scan;
    scan.Reset(p.get(), data.get());
    std::int64_t start = 0, key = 0;
    ASSERT_EQ(scan.Next(0, data->Size, start, key), TRequiredScan::TResult::Found);
    EXPECT_EQ(bytes[std::size_t(key)], '%');
    EXPECT_EQ(AllMatches(regex, false, *data, true), AllMatches(regex, false, *data, false));
  }
  EXPECT_EQ(AllMatches("[\\w%]+1\\w*%", false, *data, true), "0-7 ");
  EXPECT_EQ(AllMatches("[a-z]+1\\w*%", false, *data, true), "2-7 ");
}

// Deleting matches one by one, with a run text found by its bytes and an
// edit after each search ahead: every match goes.
TEST(StartScanTest, MatchesDeletedOneByOneAllGo) {
  std::unique_ptr<TVXEditorData> data = TVXEditorDataBuffered::CreateFromBytes("aaaa_x b_x 7_x", dfUTF8);
  TPatternMatcher m(Compile("[a-z]+_x", false));
  for (bool found = m.FindFirst(data.get()); found; found = m.FindNext()) m.DeleteMatch();
  TBytes left;
  data->GetRangeBytes(left, 0, data->Size);
  EXPECT_EQ(std::string(left.begin(), left.end()), "  7_x");
  // The places of "_" found a block at a time go with the bytes too.
  std::string filler;
  for (int i = 0; i < 300; ++i) filler += " _";
  data = TVXEditorDataBuffered::CreateFromBytes("abcdef_gh( x_y( 7_q( k_k(" + filler, dfUTF8);
  TPatternMatcher b(Compile("[a-z]+_[a-z]+\\(", false));
  for (bool found = b.FindFirst(data.get()); found; found = b.FindNext()) b.DeleteMatch();
  data->GetRangeBytes(left, 0, data->Size);
  EXPECT_EQ(std::string(left.begin(), left.end()), "  7_q( " + filler);
}

// A negated character takes the other line breaks: the search ahead must
// not cut a match at a lone CR or a form feed.
TEST(StartScanTest, NegatedCharacterMatchesAcrossOtherBreaks) {
  const std::string bytes = "ab\rcdx z\fyx";
  auto data = TVXEditorDataBigBuffer::Create(TBytes(bytes.begin(), bytes.end()), dfUTF8);
  EXPECT_EQ(AllMatches("[^\\n]+x", false, *data, true), "0-11 ");
  EXPECT_EQ(AllMatches("[^\\n]+x", false, *data, false), "0-11 ");
}

// Case-insensitive k finds the Kelvin sign in UTF-8, which no byte
// comparison with 'k' or 'K' would.
TEST(StartScanTest, FoldedLiteralFindsNonAsciiCaseVariant) {
  const std::string bytes = "xx\xE2\x84\xAAyy k";
  auto data = TVXEditorDataBigBuffer::Create(TBytes(bytes.begin(), bytes.end()), dfUTF8);
  EXPECT_EQ(AllMatches("k", true, *data, true), "2-5 8-9 ");
  EXPECT_EQ(AllMatches("ky", true, *data, true), "2-6 ");
}

// DOS 864 stores U+066A at byte 0x25, so '%' is not that byte there.
TEST(StartScanTest, CodePageBytesAreDecodedNotAssumedAscii) {
  const std::string bytes = "a%b";
  auto dos = TVXEditorDataBigBuffer::Create(TBytes(bytes.begin(), bytes.end()), dfDOS864);
  auto win = TVXEditorDataBigBuffer::Create(TBytes(bytes.begin(), bytes.end()), dfWin1252);
  EXPECT_EQ(AllMatches("%", false, *dos, true), AllMatches("%", false, *dos, false));
  EXPECT_EQ(AllMatches("[%x]", false, *dos, true), AllMatches("[%x]", false, *dos, false));
  EXPECT_EQ(AllMatches("%", false, *win, true), "1-2 ");
}

// Leads without their continuation bytes read as themselves either way:
// U+00DD is an upper-case letter, U+00E9 a lower-case one, so the run before
// the text stops at the first and takes in the second.
TEST(StartScanTest, RunBeforeATextReadsLeadBytesAsThemselves) {
  const struct {
    std::string Bytes;
    const char* Want;
  } cases[] = {
      {std::string(6, '\0') + "\xDD\xDD\xDD\xDD\xDDo", ""},
      {std::string(6, '\0') + "\xE9\xE9\xE9\xE9\xE9o", "0-12 "},
  };
  for (const auto& c : cases) {
    auto data = TVXEditorDataBigBuffer::Create(TBytes(c.Bytes.begin(), c.Bytes.end()), dfUTF8);
    EXPECT_EQ(AllMatches("\\P{Lu}+o", false, *data, true), c.Want);
    EXPECT_EQ(AllMatches("\\P{Lu}+o", false, *data, false), c.Want);
  }
}

// A list's first three characters may lie above ASCII: é is one byte in
// code page 1252 and two in UTF-8.
TEST(StartScanTest, StartTriplesTakeEachFormatsBytes) {
  const std::string win = "xxb\xE9x cat";
  const std::string utf8 = "xxb\xC3\xA9x cat";
  auto w = TVXEditorDataBigBuffer::Create(TBytes(win.begin(), win.end()), dfWin1252);
  auto u = TVXEditorDataBigBuffer::Create(TBytes(utf8.begin(), utf8.end()), dfUTF8);
  EXPECT_EQ(AllMatches("b\xC3\xA9x|cat|dog", false, *w, true), "2-5 6-9 ");
  EXPECT_EQ(AllMatches("b\xC3\xA9x|cat|dog", false, *u, true), "2-6 7-10 ");
}

TEST(StartScanTest, SkipTableEngagesOnlyForAsciiCompatibleSingleUnitFormats) {
  const auto none = [](WideChar) { return false; };
  const struct {
    TVXDataFormat Format;
    bool Usable;
  } cases[] = {{dfUTF8, true}, {dfWin1252, true}, {dfEBCDIC037, true}, {dfBytes, true},
               {dfUTF16LE, false}, {dfUTF16BE, false}, {dfUTF32LE, false}, {dfWin932, false}};
  for (const auto& c : cases) {
    TByteSkipTable table;
    EXPECT_EQ(table.Prepare(&c, c.Format, none), c.Usable) << int(c.Format);
  }
}

// A skip over a block chain stops at the accepted byte across block joins.
TEST(StartScanTest, SkipCrossesBlockJoins) {
  std::unique_ptr<TVXEditorData> data = TVXEditorDataBuffered::CreateFromBytes("aaa", dfUTF8);
  for (const char* piece : {"aa", "a", "aaab", "a"}) {
    std::unique_ptr<TVXEditorData> p = TVXEditorDataBuffered::CreateFromBytes(piece, dfUTF8);
    data->AppendData(p);
  }
  TByteSkipTable table;
  ASSERT_TRUE(table.Prepare(data.get(), dfUTF8, [](WideChar C) { return C == u'b'; }));
  TVXDataCursor pos(0);
  data->LocateCursor(pos);
  ASSERT_TRUE(table.Skip(*data, pos, data->Size));
  EXPECT_EQ(pos.Position, 9);
  TVXDataCursor check = pos;
  EXPECT_EQ(data->ReadNext(check), u'b');
  EXPECT_FALSE(table.Skip(*data, pos, data->Size));
}

// A doubtful UTF-8 lead is found at every place of a long run of plain
// bytes (the run is searched several bytes at a time), and a lead that
// begins a sound form is passed over.
TEST(StartScanTest, FirstOverlongLeadAtEveryPlace) {
  const struct {
    std::string Lead;
    bool Doubtful;
  } leads[] = {{"\xC1\x81", true}, {"\xC0\xAB", true}, {"\xE0\x81\x81", true}, {"\xF0\x80\x81\x81", true},
               {"\xE0", true},      {"\xC3\xA9", false}, {"\xE2\x84\xAA", false}, {"\xF0\x9F\x98\x80", false}};
  for (const auto& lead : leads) {
    for (std::size_t at = 0; at < 80; ++at) {
      std::string bytes(at, 'a');
      bytes += lead.Lead;
      bytes += std::string(90 - at, 'b');
      const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data());
      EXPECT_EQ(FirstOverlongLead(b, std::int64_t(bytes.size())), lead.Doubtful ? std::int64_t(at) : -1)
          << int(std::uint8_t(lead.Lead[0])) << " at " << at;
    }
  }
}

// Texts a match begins with, megabytes apart: the search ahead goes on past
// long stretches, and a text spelled with an over-long form is still found.
TEST(StartScanTest, StartTextsFoundFarApart) {
  std::string bytes(3 << 20, 'x');
  bytes.replace(1500007, 3, "cat");
  bytes.replace(2600000, 4, "d\xC1\xAFg");  // C1 AF spells 'o' over-long: no 'o'
  bytes.replace(3000000, 3, "dog");
  auto data = TVXEditorDataBigBuffer::Create(TBytes(bytes.begin(), bytes.end()), dfUTF8);
  const std::string found = AllMatches("cat|dog", false, *data, true);
  EXPECT_EQ(found, "1500007-1500010 3000000-3000003 ");
  EXPECT_EQ(found, AllMatches("cat|dog", false, *data, false));
}

// A stream-read data object built in place, so that the next one can take
// exactly its address, as the data of one file after another often does.
class TPlacedData {
 public:
  ~TPlacedData() { Drop(); }
  TVXEditorData& Make(const std::string& bytes) {
    Drop();
    FStream = std::make_unique<TMemoryStream>();
    FStream->Write(bytes.data(), bytes.size());
    FData = new (FStorage) TVXEditorDataStreamReader(*FStream, 0, std::int64_t(bytes.size()), dfUTF8, false);
    return *FData;
  }

 private:
  void Drop() {
    if (FData) FData->~TVXEditorDataStreamReader();
    FData = nullptr;
  }
  alignas(TVXEditorDataStreamReader) unsigned char FStorage[sizeof(TVXEditorDataStreamReader)];
  TVXEditorDataStreamReader* FData = nullptr;
  std::unique_ptr<TMemoryStream> FStream;
};

std::string MatchesOf(TPatternMatcher& m, TVXEditorData& data) {
  std::string out;
  for (bool found = m.FindFirst(&data); found; found = m.FindNext()) DescribeMatch(m, out);
  return out;
}

// One matcher over a data object and then over another of the same size
// made at the same address: nothing the searches ahead learnt of the first
// may steer the second (it missed matches, or went round forever).
TEST(StartScanTest, DataMadeWhereTheLastOneWasIsSearchedAfresh) {
  const struct {
    const char* Regex;
    bool IgnoreCase;
    const char* First;
    const char* Second;
  } cases[] = {
      {"b.*", false, "xyzabcdef", "abcdefxyz"},
      {"a\\d", true, "ab", "cd"},
      {"1\\d", true, "ab", "cd"},
      {"\\d{4}-\\d{2}-\\d{2}", false, "x 2024-01-0", "2024-01-02 "},
      {"[A-Z_]{3,}_[A-Z]+", false, "ab_CD EF_G", "ABC_D e_fgh"},
      {"[0-9]+\\.[0-9]+", false, "v. 1 2.x", "1.5 and ."},
      {"\\w+\\(", false, "f (g) h(", "f(g) h ( "},
      {"\\(.*\\)", false, ") ( x", "(a) x) ("},
      {"[ \\t]+\\n", false, "a\n b \t", "a \n b\n\t"},
  };
  TPlacedData place;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Regex);
    TPatternMatcher m(Compile(c.Regex, c.IgnoreCase));
    MatchesOf(m, place.Make(c.First));
    TVXEditorData& second = place.Make(c.Second);
    EXPECT_EQ(MatchesOf(m, second), AllMatches(c.Regex, c.IgnoreCase, second, false));
  }
  // Every pattern of the scans above, over random texts of one size.
  std::mt19937 rng(80);
  for (const char* regex : kPatterns) {
    for (bool icase : {false, true}) {
      SCOPED_TRACE(std::string("/") + regex + "/" + (icase ? "i" : ""));
      TPatternMatcher m(Compile(regex, icase));
      std::string bytes = RandomBytes(rng, dfUTF8, 40);
      for (int round = 0; round < 4; ++round) {
        std::string next = RandomBytes(rng, dfUTF8, 80);
        next.resize(bytes.size(), ' ');
        MatchesOf(m, place.Make(bytes));
        TVXEditorData& data = place.Make(next);
        ASSERT_EQ(MatchesOf(m, data), AllMatches(regex, icase, data, false)) << next;
        bytes = next;
      }
    }
  }
}

}  // namespace
}  // namespace scandroft
