// Lists and alternations of plain words, gathered into a trie while they are
// parsed: every match, and the item that matched, must be those of the
// unoptimised pattern, over characters and over bytes.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundations/editdata/big_buffer.h"
#include "pattern/syntax/regex_list.h"
#include "tests/pattern/syntax/match_helpers.h"

namespace scandroft {
namespace {

struct TItem {
  std::string Regex;
  bool IgnoreCase = false;
};

struct TLastItem {
  void* Item = nullptr;
  TPatternEventResult OnMatch(TPatternToken& token, TBackTrackInfo&) {
    Item = token.FItem;
    return perContinue;
  }
};

// "start-end:item" for each match, over UTF-8 bytes with or without the
// byte scans.
std::string RunList(const std::vector<TItem>& items, const TOptimizeSwitches& switches, const std::string& subject,
                    bool byteScan) {
  TLastItem last;
  TRegexParserMulti parser(false, false);
  parser.Optimize = switches;
  for (std::size_t k = 0; k < items.size(); ++k)
    parser.ParseItem(false, items[k].IgnoreCase, false, TRegexText::FromUtf8(items[k].Regex),
                     TPatternEvent::Of<&TLastItem::OnMatch>(&last), reinterpret_cast<void*>(k + 1));
  TPatternMatcher m(parser.ExtractPattern());
  m.FByteScan = byteScan;
  auto data = TVXEditorDataBigBuffer::Create(TBytes(subject.begin(), subject.end()), dfUTF8);
  std::string out;
  for (bool found = m.FindFirst(data.get()); found; found = m.FindNext()) {
    out += std::to_string(m.MatchStart()) + '-' + std::to_string(m.MatchEnd()) + ':' +
           std::to_string(reinterpret_cast<std::size_t>(last.Item)) + ' ';
    last.Item = nullptr;
  }
  return m.FTooComplex ? "too complex" : out;
}

std::string RunAlternation(const std::string& regex, const TOptimizeSwitches& switches, const std::string& subject) {
  TRegexParser parser(false, false);
  parser.Optimize = switches;
  return test::MatchAll(parser.Parse(false, false, false, TRegexText::FromUtf8(regex)), subject);
}

// Letters with case variants (KELVIN SIGN folds to k), one above ASCII and
// one above U+FFFF, so that words share beginnings and clash across case.
const char* const kAtoms[] = {"a", "b", "A", "B", "k", "K", "\xE2\x84\xAA", "\xC3\xA9", "\xC3\x89", "-",
                              "\xF0\x9F\x98\x80", "c", "d", "e", "f", "g", "h", "i", "j", "x", "y", "z", "0", "1"};
// Words that are no plain characters: they end a stretch of the trie.
const char* const kOthers[] = {"a+b", "[ab]k", "a|bA", "(a)b", "\\bab", "ab?", "(?i)ab", "[\xF0\x9F\x98\x80]a", "."};

std::string RandomWord(std::mt19937& rng, std::size_t atoms, std::size_t maxLength) {
  std::string w;
  for (std::size_t n = 1 + rng() % maxLength; n; --n) w += kAtoms[rng() % atoms];
  return w;
}

std::vector<TItem> RandomList(std::mt19937& rng, std::size_t size) {
  std::vector<TItem> items;
  // A small alphabet makes shared beginnings and duplicates; the whole one
  // makes nodes with many children among longer lists.
  const std::size_t atoms = rng() % 2 ? 4 : rng() % 2 ? 11 : std::size(kAtoms);
  // Words that all begin alike: the leading text takes in the run below.
  const std::string prefix = rng() % 4 ? "" : "xyzzy";
  for (std::size_t k = 0; k < size; ++k) {
    TItem item;
    if (rng() % 10 == 0) item.Regex = kOthers[rng() % std::size(kOthers)];
    else item.Regex = prefix + RandomWord(rng, atoms, 6);
    item.IgnoreCase = rng() % 4 == 0;
    items.push_back(item);
  }
  return items;
}

// Pieces of the list's words (some in the other case) among other atoms.
std::string RandomSubject(std::mt19937& rng, const std::vector<TItem>& items) {
  std::string s;
  for (std::size_t n = rng() % 30; n; --n) {
    if (rng() % 2) {
      std::string w = items[rng() % items.size()].Regex;
      w = w.substr(rng() % 2 ? 0 : rng() % (w.size() + 1));
      for (char& c : w)
        if (std::isalpha(static_cast<unsigned char>(c)) && rng() % 3 == 0) c ^= 0x20;
      s += w;
    } else {
      s += rng() % 6 ? kAtoms[rng() % std::size(kAtoms)] : " ";
    }
  }
  return s;
}

TOptimizeSwitches TrieOnly() {
  TOptimizeSwitches s = TOptimizeSwitches::None();
  s.LiteralTrie = true;
  return s;
}

TEST(LiteralTrie, ListsFindWhatTheUnoptimisedListFinds) {
  std::mt19937 rng(29);
  for (int round = 0; round < 300; ++round) {
    // Lists long enough for nodes of many children, and runs joined below
    // the first characters.
    const std::vector<TItem> items = RandomList(rng, 1 + rng() % (round % 3 ? 12 : 120));
    for (int n = 0; n < 4; ++n) {
      const std::string subject = RandomSubject(rng, items);
      const std::string expected = RunList(items, TOptimizeSwitches::None(), subject, false);
      std::string list;
      for (const TItem& item : items) list += (item.IgnoreCase ? "(i)" : "") + item.Regex + '\n';
      ASSERT_EQ(RunList(items, TrieOnly(), subject, false), expected) << list << "over " << subject;
      ASSERT_EQ(RunList(items, TOptimizeSwitches{}, subject, false), expected) << list << "over " << subject;
      ASSERT_EQ(RunList(items, TOptimizeSwitches{}, subject, true), expected) << list << "over the bytes of " << subject;
    }
  }
}

TEST(LiteralTrie, AlternationsFindWhatTheUnoptimisedOnesFind) {
  std::mt19937 rng(31);
  for (int round = 0; round < 300; ++round) {
    std::string regex = round % 5 ? "" : "(?i)";
    const std::vector<TItem> items = RandomList(rng, 1 + rng() % (round % 3 ? 12 : 120));
    for (std::size_t k = 0; k < items.size(); ++k) regex += (k ? "|" : "") + items[k].Regex;
    for (int n = 0; n < 4; ++n) {
      const std::string subject = RandomSubject(rng, items);
      const std::string expected = RunAlternation(regex, TOptimizeSwitches::None(), subject);
      ASSERT_EQ(RunAlternation(regex, TrieOnly(), subject), expected) << regex << " over " << subject;
      ASSERT_EQ(RunAlternation(regex, TOptimizeSwitches{}, subject), expected) << regex << " over " << subject;
    }
  }
}

// Shapes where a later word must not go into an earlier one's path: a word
// between them begins alike (an end, or the other case mode).
TEST(LiteralTrie, LaterWordsKeepTheirPlaceBehindWordsThatBeginAlike) {
  struct TCase {
    std::vector<TItem> Items;
    const char* Subject;
    const char* Expected;
  };
  const TCase kCases[] = {
      {{{"ab"}, {"x"}, {"a"}, {"ac"}}, "ac ab", "0-1:3 3-5:1 "},
      {{{"ab"}, {"Ac", true}, {"ac"}}, "ac", "0-2:2 "},
      {{{"kb", true}, {"Kc"}, {"\xE2\x84\xAA" "d"}, {"kc", true}}, "Kc kc", "0-2:2 3-5:4 "},
      {{{"abc"}, {"abc"}, {"ab"}}, "abc", "0-3:1 "},
      // The same past sixteen other beginnings, where a node looks its
      // children up by character.
      {{{"c1"}, {"d1"}, {"e1"}, {"f1"}, {"g1"}, {"h1"}, {"i1"}, {"j1"}, {"l1"}, {"m1"}, {"n1"}, {"o1"},
        {"p1"}, {"q1"}, {"r1"}, {"s1"}, {"t1"}, {"kb", true}, {"Kc"}, {"kc", true}, {"ab"}, {"Ac", true}, {"ac"}},
       "Kc ac", "0-2:19 3-5:22 "},
      // A word of both case modes: "-" has no case variants.
      {{{"xyz-ab1", true}, {"xyz-ab2", true}}, "XYZ-AB1 xyz-aB2", "0-7:1 8-15:2 "},
  };
  for (const TCase& c : kCases) {
    EXPECT_EQ(RunList(c.Items, TOptimizeSwitches::None(), c.Subject, false), c.Expected) << c.Subject;
    EXPECT_EQ(RunList(c.Items, TOptimizeSwitches{}, c.Subject, false), c.Expected) << c.Subject;
    EXPECT_EQ(RunList(c.Items, TOptimizeSwitches{}, c.Subject, true), c.Expected) << c.Subject;
  }
}

// The trie's tokens: one per path the words share, runs below the first
// three characters as one text (which a leading text takes in); a lone word
// keeps the shape it had.
TEST(LiteralTrie, WordsShareTokens) {
  TRegexParserMulti parser(false, false);
  for (const char* word : {"prefix1", "prefix2", "prefixes", "pro"})
    parser.ParseItem(false, false, false, TRegexText::FromUtf8(word), {}, nullptr);
  std::unique_ptr<TPattern> p(parser.ExtractPattern());
  EXPECT_EQ(p->FMainChain->FText, u"pr");
  const TPatternToken* t = p->FMainChain->FNext;
  ASSERT_EQ(t->FChar, u'e');
  EXPECT_EQ(t->FAlternative->FChar, u'o');
  const TPatternToken* run = t->FNext;
  EXPECT_EQ(run->FText, u"fix");
  EXPECT_EQ(run->FAlternative, nullptr);
  EXPECT_EQ(run->FNext->FChar, u'1');
  ASSERT_NE(run->FNext->FAlternative, nullptr);
  EXPECT_EQ(run->FNext->FAlternative->FChar, u'2');

  for (const char* word : {"prefix1", "prefix2"})
    parser.ParseItem(false, false, false, TRegexText::FromUtf8(word), {}, nullptr);
  p.reset(parser.ExtractPattern());
  EXPECT_EQ(p->FMainChain->FText, u"prefix");
  EXPECT_EQ(p->FMainChain->FNext->FAlternative->FChar, u'2');

  TRegexParser single(false, false);
  std::unique_ptr<TPattern> q(single.Parse(false, false, false, TRegexText::FromUtf8("abcdef")));
  EXPECT_TRUE(q->IsLiteral());
  EXPECT_EQ(q->FMainChain->FText, u"abcdef");
}

}  // namespace
}  // namespace scandroft
