// Random regexes of the subset this engine shares with PCRE2, run by both
// over random short texts (ASCII and a character above U+FFFF), comparing
// every match and group span. PCRE2 (16-bit, UTF) is a test-only oracle and
// is driven with this engine's iteration rule: after a non-empty match the
// next one may not be empty at its start; after an empty one the search
// moves on by one character.
//
// Flavour differences, kept out of the random cases and pinned by
// KnownDifferences below:
//   - a repeated group whose body matched empty: PCRE2 may drop that last
//     pass (its capture, or the whole match), where this engine, Perl and
//     Python keep it; random regexes repeat only groups that cannot match
//     empty;
//   - an empty text is a word boundary here (\b holds, \B does not);
//   - (?i) inside a group applies after the group, not to its rest;
//   - named groups are numbered after the unnamed ones;
//   - $ and . treat CR, VT, FF, NEL, LS and PS as line breaks too;
//   - case-insensitive matching uses Unicode 4.0.0 simple case mapping;
//   - reversed ranges and {3,1} are accepted.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "foundations/editdata/big_buffer.h"
#include "foundations/editdata/wide_string_data.h"
#include "pattern/syntax/regex_parser.h"
#include "tests/pattern/engine/engine_test_support.h"
#include "tests/pattern/syntax/match_helpers.h"

namespace scandroft::test {
namespace {

// "s-e[g1|g2..]" per match in code units, "-" for an unset group; "!" when a
// side gave up (too complex, match limit). With utf8, over UTF-8 bytes (the
// byte scans' paths), spans still in UTF-16 code units.
std::string EngineMatches(const std::string& regex, const WideString& text, bool utf8 = false) {
  TRegexParser parser(false, false);
  std::unique_ptr<TPatternMatcher> m;
  try {
    m = std::make_unique<TPatternMatcher>(parser.Parse(false, false, false, TRegexText::FromUtf8(regex)));
  } catch (const ERegexParser& e) {
    return std::string("error: ") + e.what();
  }
  std::int32_t groups = 0;
  for (TPatternGroup* g = m->FPattern->FGroups; g; g = g->FNext) groups = std::max(groups, g->FNumber);
  for (TPatternGroup* g : m->FPattern->FGroupNames) groups = std::max(groups, g->FNumber);
  std::unique_ptr<TVXEditorData> data;
  if (utf8) data = TVXEditorDataBigBuffer::CreateFromString(Utf8(text), dfUTF8);
  else data = std::make_unique<TVXEditorDataWideString>(text);
  const TIndexMap map(*data);
  std::string out;
  for (bool found = m->FindFirst(data.get()); found; found = m->FindNext()) {
    out += std::to_string(map.Index(m->MatchStart())) + '-' + std::to_string(map.Index(m->MatchEnd())) + '[';
    for (std::int32_t n = 1; n <= groups; ++n) {
      TPatternGroup* g = TPatternGroup::FindByNumber(m->FPattern->FGroups, n);
      for (TPatternGroup* named : m->FPattern->FGroupNames)
        if (!g && named->FNumber == n) g = named;
      if (n > 1) out += '|';
      if (!g || g->GetLastStart() < 0) out += '-';
      else out += std::to_string(map.Index(g->GetLastStart())) + '-' + std::to_string(map.Index(g->GetLastEnd()));
    }
    out += "] ";
  }
  return m->FTooComplex ? "!" : out;
}

// PCRE2 refuses surrogate escapes in UTF mode: an escaped pair is given to
// it as the character itself.
std::string PcreRegex(std::string regex) {
  for (std::size_t at; (at = regex.find("\\uD83D\\uDE00")) != std::string::npos;)
    regex.replace(at, 12, "\xF0\x9F\x98\x80");
  return regex;
}

// With ucp, \\w, \\d and \\b read Unicode properties as this engine does.
std::string PcreMatches(const std::string& regex, const WideString& text, bool ucp = false) {
  const std::u16string pattern = Widen(PcreRegex(regex));
  int error = 0;
  PCRE2_SIZE offset = 0;
  std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)> code(
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), PCRE2_UTF | (ucp ? PCRE2_UCP : 0u), &error, &offset,
                    nullptr),
      &pcre2_code_free);
  if (!code) return "error";
  std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> md(
      pcre2_match_data_create_from_pattern(code.get(), nullptr), &pcre2_match_data_free);
  std::uint32_t groups = 0;
  pcre2_pattern_info(code.get(), PCRE2_INFO_CAPTURECOUNT, &groups);
  const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
  std::string out;
  PCRE2_SIZE start = 0;
  std::uint32_t options = 0;
  for (;;) {
    const int rc = pcre2_match(code.get(), subject, text.size(), start, options, md.get(), nullptr);
    if (rc == PCRE2_ERROR_NOMATCH) break;
    if (rc < 0) return "!";
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.get());
    out += std::to_string(ov[0]) + '-' + std::to_string(ov[1]) + '[';
    for (std::uint32_t n = 1; n <= groups; ++n) {
      if (n > 1) out += '|';
      if (n >= static_cast<std::uint32_t>(rc) || ov[2 * n] == PCRE2_UNSET) out += '-';
      else out += std::to_string(ov[2 * n]) + '-' + std::to_string(ov[2 * n + 1]);
    }
    out += "] ";
    if (ov[1] != ov[0]) {
      start = ov[1];
      options = PCRE2_NOTEMPTY_ATSTART;
      continue;
    }
    if (ov[1] >= text.size()) break;
    start = ov[1] + ((text[ov[1]] >= 0xD800 && text[ov[1]] < 0xDC00 && ov[1] + 1 < text.size()) ? 2 : 1);
    options = 0;
  }
  return out;
}

// Regexes over the letters a, b, c, a space and U+1F600.
// Extended: also escaped surrogate pairs, and backreferences to groups still
// open (inside their own group).
// Astral: classes of escapes and properties, and case-insensitive regexes,
// over texts with Deseret letters, a CJK ideograph and a mathematical digit.
class TRegexGenerator {
 public:
  explicit TRegexGenerator(unsigned seed, bool extended = false, bool astral = false)
      : FRandom(seed), FExtended(extended), FAstral(astral) {}

  std::string Regex() {
    FGroups = 0;
    FClosed = 0;
    FHasWordBoundary = false;
    bool empty = false;
    const std::string r = Alternation(0, empty);
    return FAstral && Pick(3) == 0 ? "(?i)" + r : r;
  }
  bool HasWordBoundary() const { return FHasWordBoundary; }

  WideString Text() {
    static const char16_t* const kPieces[] = {u"a", u"b", u"c", u" ", u"\U0001F600"};
    static const char16_t* const kAstralPieces[] = {u"a", u"B", u" ", u"1", u"\U0001F600",
                                                    u"\U00010400", u"\U00010428", u"\U00020000", u"\U0001D7CE"};
    WideString t;
    for (int n = Pick(9); n > 0; --n) t += FAstral ? kAstralPieces[Pick(9)] : kPieces[Pick(5)];
    return t;
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(FRandom); }

  // Each part tells whether it can match empty.
  std::string Alternation(int depth, bool& empty) {
    std::string r = Sequence(depth, empty);
    while (Pick(4) == 0) {
      bool e = false;
      r += '|' + Sequence(depth, e);
      empty = empty || e;
    }
    return r;
  }

  std::string Sequence(int depth, bool& empty) {
    std::string r;
    empty = true;
    for (int n = 1 + Pick(3); n > 0; --n) {
      bool e = false;
      r += Piece(depth, e);
      empty = empty && e;
    }
    return r;
  }

  std::string Piece(int depth, bool& empty) {
    static const char* const kAtoms[] = {"a", "b", "c", " ", ".", "[ab]", "[^a]", "[a-c]", "\xF0\x9F\x98\x80",
                                         "[\xF0\x9F\x98\x80" "b]", "[^\xF0\x9F\x98\x80]"};
    static const char* const kZeroWidth[] = {"^", "$", "\\b", "\\B", "(?<=a)", "(?<![ b])", "(?=a)", "(?!b)"};
    const int kind = Pick(10);
    empty = true;
    if (kind == 0) {
      const std::string z = kZeroWidth[Pick(8)];
      if (z[1] == 'b' || z[1] == 'B') FHasWordBoundary = true;
      return z;
    }
    // A backreference can match empty (its group may have).
    const int referable = FExtended ? FGroups : FClosed;
    if (kind == 1 && referable > 0) return Quantified("\\" + std::to_string(1 + Pick(referable)), true, empty);
    if (kind <= 4 && depth < 2) {
      static const char* const kOpen[] = {"(", "(", "(?:", "(?>"};
      const std::string open = kOpen[Pick(4)];
      const bool capture = open == "(";
      const int number = capture ? ++FGroups : 0;
      bool bodyEmpty = false;
      std::string body = Alternation(depth + 1, bodyEmpty);
      // A reference closes the group for the references after it.
      if (capture && number == FClosed + 1) FClosed = number;
      return Quantified(open + body + ')', bodyEmpty, empty);
    }
    static const char* const kAstralAtoms[] = {
        "\\w", "\\W", "[\\w\\W]", "[\\W]", "[^\\w]", "[\\D]", "\\d", "[^\\d ]", "\\pL", "[\\P{L}]",
        "\\p{Lu}", "[\\p{Nd}b]", "\xF0\x90\x90\x80", "[\xF0\x90\x90\xA8" "b]", "[^\xF0\x90\x90\x80]",
        "[\xF0\x90\x90\x80-\xF0\x90\x90\x81]", "\\S"};
    if (FAstral && Pick(2) == 0) return Quantified(kAstralAtoms[Pick(17)], false, empty);
    static const char* const kMoreAtoms[] = {"\\uD83D\\uDE00", "[\\uD83D\\uDE00b]", "[^\\uD83D\\uDE00]"};
    if (FExtended && Pick(3) == 0) return Quantified(kMoreAtoms[Pick(3)], false, empty);
    return Quantified(kAtoms[Pick(11)], false, empty);
  }

  // Repeats of what can match empty stay at most optional.
  std::string Quantified(const std::string& atom, bool atomEmpty, bool& empty) {
    static const char* const kCounts[] = {"", "", "", "*", "+", "?", "{2}", "{0,2}", "{1,3}", "{2,}"};
    static const char* const kModes[] = {"", "", "?", "+"};
    std::string q = kCounts[Pick(10)];
    if (atomEmpty && !q.empty()) q = "?";
    empty = atomEmpty || q == "*" || q == "?" || q == "{0,2}";
    if (q.empty()) return atom;
    std::string mode = kModes[Pick(4)];
    // PCRE2 10.42 makes a repeat before an optional possessive group
    // possessive too, so a later failure gives nothing back (Python and this
    // engine do): pinned in KnownDifferences.
    if (FExtended && mode == "+" && atom.back() == ')' && empty) mode.clear();
    return atom + q + mode;
  }

  std::mt19937 FRandom;
  bool FExtended;
  bool FAstral;
  int FGroups = 0;
  int FClosed = 0;  // groups 1..FClosed are closed
  bool FHasWordBoundary = false;
};

// The engine against PCRE2 over gen's regexes, six texts each, the texts
// held as UTF-16 and, with both formats, as UTF-8 too (ucp: PCRE2 reads
// Unicode properties); stops after ten disagreements. The number of
// comparisons made.
int CompareWithPcre(TRegexGenerator& gen, bool ucp, bool bothFormats) {
  int compared = 0, failures = 0;
  for (int r = 0; r < 2000 && failures < 10; ++r) {
    const std::string regex = gen.Regex();
    for (int t = 0; t < 6; ++t) {
      const WideString text = gen.Text();
      if (text.empty() && gen.HasWordBoundary()) continue;
      const std::string expected = PcreMatches(regex, text, ucp);
      if (expected == "error") break;  // outside the shared subset
      for (bool utf8 : {false, true}) {
        if (utf8 && !bothFormats) break;
        const std::string actual = EngineMatches(regex, text, utf8);
        if (expected == "!" || actual == "!") continue;
        ++compared;
        if (actual != expected) {
          ++failures;
          ADD_FAILURE() << regex << " over \"" << RegexUtf8(text) << "\"" << (utf8 ? " (UTF-8)" : "")
                        << "\n  PCRE2:  " << expected << "\n  engine: " << actual;
        }
      }
    }
  }
  return compared;
}

TEST(Pcre2Compare, RandomRegexesAgree) {
  TRegexGenerator gen(20261214);
  EXPECT_GT(CompareWithPcre(gen, false, false), 10000);
}

// The extended regexes over the same texts, held as UTF-16 and as UTF-8
// (the byte scans' paths, up to the ends of the data): references inside
// their own group, escaped surrogate pairs.
TEST(Pcre2Compare, ExtendedRegexesAgreeInBothFormats) {
  TRegexGenerator gen(20261216, true);
  EXPECT_GT(CompareWithPcre(gen, false, true), 15000);
}

// Classes, properties, word boundaries and case folding over characters
// above U+FFFF, in both formats, against PCRE2 reading Unicode properties.
TEST(Pcre2Compare, AstralClassesAgreeInBothFormats) {
  TRegexGenerator gen(20261217, false, true);
  EXPECT_GT(CompareWithPcre(gen, true, true), 15000);
}

// Where this flavour differs on purpose, both sides as they stand.
TEST(Pcre2Compare, KnownDifferences) {
  struct TCase {
    const char* Regex;
    const char16_t* Text;
    const char* Engine;
    const char* Pcre;
  } const cases[] = {
      {"\\b", u"", "0-0[] ", ""},
      {"(a(?i)b)c", u"abC", "0-3[0-2] ", ""},
      {"(?<n>a)(b)", u"ab", "0-2[1-2|0-1] ", "0-2[0-1|1-2] "},
      {"a.", u"a\r", "", "0-2[] "},
      {"a$", u"a\r\n", "0-1[] ", ""},
      {"(?i)\u00DF", u"\u1E9E", "", "0-1[] "},  // U+1E9E is newer than Unicode 4.0.0
      {"[c-a]", u"b", "0-1[] ", "error"},
      {"(b{0,2}?){1,3}a", u"ba", "0-2[1-1] ", "0-2[0-1] "},
      {"a?(?>(?>b)*){2,}^", u"a", "0-0[] ", ""},
      {"[\U0001F600b]{0,2}(?:(c)b?" "?)?+\\B", u"cbb", "0-1[0-1] 1-2[-] ", "0-1[0-1] "},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(EngineMatches(c.Regex, c.Text), c.Engine) << c.Regex;
    EXPECT_EQ(PcreMatches(c.Regex, c.Text), c.Pcre) << c.Regex;
  }
}

}  // namespace
}  // namespace scandroft::test
