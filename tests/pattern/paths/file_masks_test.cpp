/*
 * Checks file name masks, first one at a time through TMask and then as lists through TFileMasks.
 * Fixed tables state the wildcard rules, and random texts compare the ordinary matching with a
 * slower reference: code points for a single mask, and the masks tried one by one for a list. The
 * remaining tests cover how a list is split, when a mask sees the whole path instead of the name,
 * what a bad mask does to its list, and the regex mode. The random generators have fixed seeds, so
 * a failure can be repeated.
 */
#include <gtest/gtest.h>

#include <random>

#include "pattern/syntax/file_masks.h"
#include "pattern/syntax/mask_errors.h"

using namespace scandroft;

namespace {

struct WildcardCase {
  const char* Mask;
  const char* Name;
  bool Matches;
};

// GoogleTest finds this through argument-dependent lookup and uses it to print the parameter, so
// it has to stay in the namespace of WildcardCase.
void PrintTo(const WildcardCase& c, std::ostream* os) { *os << c.Mask << " ~ " << c.Name; }

class WildcardTest : public testing::TestWithParam<WildcardCase> {};

TEST_P(WildcardTest, Matches) {
  const WildcardCase& c = GetParam();
  EXPECT_EQ(TMask(c.Mask).Matches(c.Name), c.Matches);
}

// "*.*" also takes names without a dot, such as "Makefile", and "?" stands for one character, not
// one byte, so it takes "é". The last row has many stars and no "b" to find: a matcher that
// retried each way of dividing the run of "a" among the stars would take extremely long.
INSTANTIATE_TEST_SUITE_P(Masks, WildcardTest, testing::Values(
    WildcardCase{"*.txt", "report.txt", true},
    WildcardCase{"*.txt", "report.txt.bak", false},
    WildcardCase{"*.TXT", "Report.txt", true},
    WildcardCase{"*.*", "Makefile", true},
    WildcardCase{"*.*", ".bashrc", true},
    WildcardCase{"*", "", true},
    WildcardCase{"*.*", "a.b.c", true},
    WildcardCase{"?.c", "a.c", true},
    WildcardCase{"?.c", "ab.c", false},
    WildcardCase{"?.c", "é.c", true},
    WildcardCase{"[a-c]*", "Banana", true},
    WildcardCase{"[!a-c]*", "banana", false},
    WildcardCase{"[!a-c]*", "date", true},
    WildcardCase{"a*b*c", "aXXbYYbZc", true},
    WildcardCase{"a*b*c", "aXXbYYbZ", false},
    WildcardCase{"ÉTÉ.md", "été.MD", true},
    WildcardCase{"*[0-9]", "file7", true},
    WildcardCase{"*a*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false}));

// The code points every name was matched as before ASCII names were matched
// byte by byte.
std::u32string ConvertedName(std::string_view utf8) { return TMaskName(utf8).CodePoints(); }

// Masks and names built from pieces that stress both paths: case, sets,
// wildcards, letters whose case partner is ASCII (Kelvin sign, long s),
// four-byte characters and invalid UTF-8.
const std::vector<std::string> kMaskPieces = {
    "*", "?", "a", "B", ".", "[a-c]", "[!x-z]", "[\xC3\xA9]", "\xC3\x89", "k", "s", "[0-9]", "\xF0\x9D\x92\x9C",
    "[\xE2\x84\xAA]", "*.*", "[!a]", "\xC3\x9F"};
// The wildcard signs appear here as well, because in a name they are ordinary characters.
const std::vector<std::string> kNamePieces = {
    "a", "A", "b", "C", ".", "x", "K", "k", "S", "7", "\xC3\xA9", "\xC3\x89", "\xE2\x84\xAA", "\xC5\xBF",
    "\xF0\x9D\x92\x9C", "\xFF", "\xC3", "\xED\xA0\x80", "\xC3\x9F", "*", "?", "[", " ", "\x01"};

// Joins between zero and maxPieces pieces, so an empty text can come out. The pieces must not be
// empty, as their count is the divisor. The generator is passed by reference so that successive
// calls go on through its sequence.
std::string RandomText(std::mt19937& random, const std::vector<std::string>& pieces, int maxPieces) {
  std::string out;
  const int count = std::uniform_int_distribution<int>(0, maxPieces)(random);
  for (int i = 0; i < count; ++i) out += pieces[random() % pieces.size()];
  return out;
}

TEST(Wildcard, NamesMatchAsTheirConvertedCodePointsDo) {
  std::vector<std::string> masks = {"*.txt", "*.*", "?", "[a-c]*", "[!a-c]*", "*[0-9]", "K*", "\xE2\x84\xAA",
                                    "*\xC3\xA9*", "[\xC3\xA0-\xC3\xBF]?", "a*b*c", "*"};
  std::vector<std::string> names = {"", "report.TXT", "Makefile", "k", "K", "\xE2\x84\xAA", "\xC3\x89t\xC3\xA9",
                                    "\xFF.txt", "a\xC3", "\xF0\x9D\x92\x9C.txt", "aXbYc", "b7"};
  std::mt19937 random(23);
  for (int i = 0; i < 300; ++i) {
    std::string mask = RandomText(random, kMaskPieces, 5);
    if (mask.find('[') != std::string::npos && mask.find(']') == std::string::npos) continue;
    masks.push_back(mask);
  }
  for (int i = 0; i < 300; ++i) names.push_back(RandomText(random, kNamePieces, 8));

  int matched = 0;
  for (const std::string& text : masks) {
    std::unique_ptr<TMask> mask;
    try {
      mask = std::make_unique<TMask>(text);
    } catch (const EMaskException&) {
      continue;
    }
    for (const std::string& name : names) {
      // The code point path serves as the reference, and Matches on the raw bytes has to agree
      // with it.
      const bool expected = mask->MatchesCodePoints(ConvertedName(name));
      ASSERT_EQ(mask->Matches(name), expected) << "mask \"" << text << "\" name \"" << name << "\"";
      matched += expected;
    }
  }
  // The random texts must produce both outcomes to show anything.
  EXPECT_GT(matched, 100);
}

TEST(FileMasks, AListMatchesAsItsMasksDoOneByOne) {
  const std::vector<std::string> texts = {"*.txt", "K*", "*/d\xC3\xA9/*", "[!a-m]*.md", "\xC3\x89*"};
  WideString list;
  std::vector<std::unique_ptr<TMask>> masks;
  for (const std::string& text : texts) {
    // The list ends with a separator, so the empty piece after it must not become a mask that
    // matches everything.
    list += Utf8ToWide(text) + u";";
    masks.push_back(std::make_unique<TMask>(text));
  }
  TFileMasks m(list, {});
  ASSERT_TRUE(m.Valid());
  std::mt19937 random(7);
  for (int i = 0; i < 500; ++i) {
    // The cycles of 3 and 4 share no factor, so both endings meet paths with and without the
    // accented folder.
    const std::string name = RandomText(random, kNamePieces, 4) + (i % 3 ? ".txt" : ".md");
    const std::string path = "/home/" + RandomText(random, kNamePieces, 2) + (i % 4 ? "/d\xC3\xA9/" : "/") + name;
    bool expected = false;
    for (size_t j = 0; j < texts.size(); ++j) {
      // A slash in a mask makes it test the whole path; without one it sees the name alone.
      const bool pathMode = texts[j].find('/') != std::string::npos;
      expected |= masks[j]->MatchesCodePoints(ConvertedName(pathMode ? path : name));
    }
    ASSERT_EQ(m.Matches(path, name), expected) << path;
    // The permanent exclusion passes one text as both.
    bool alone = false;
    for (size_t j = 0; j < texts.size(); ++j) alone |= masks[j]->MatchesCodePoints(ConvertedName(name));
    ASSERT_EQ(m.Matches(name, name), alone) << name;
  }
}

TEST(Wildcard, MalformedMaskNamesItself) {
  try {
    TMask m("[abc");
    // Without this, a mask accepted by mistake would let the test pass.
    FAIL() << "no error";
  } catch (const EMaskException& e) {
    // The position counts from 1: the four characters are used up, and the missing bracket is
    // noticed at 5.
    EXPECT_EQ(e.Message(), "'[abc' is an invalid mask at (5)");
  }
}

TEST(FileMasks, SplitsSortsAndDropsDuplicates) {
  // Semicolon, comma and line break all separate masks, while quotes keep "a;b.txt" together.
  // "b.txt" repeats "B.TXT" apart from case and is dropped, the earlier spelling staying. Sorting
  // ignores case too, or "B.TXT" would come before "a;b.txt".
  TFileMasks m(u"*.txt;*.htm, *.html\n\"a;b.txt\";B.TXT;b.txt", {});
  ASSERT_TRUE(m.Valid());
  std::vector<std::string> lines;
  for (int i = 0; i < m.Count(); ++i) lines.push_back(m.Strings(i));
  EXPECT_EQ(lines, (std::vector<std::string>{"*.htm", "*.html", "*.txt", "a;b.txt", "B.TXT"}));
  EXPECT_TRUE(m.Matches("/x/index.HTML", "index.HTML"));
  EXPECT_TRUE(m.Matches("/x/a;b.txt", "a;b.txt"));
  EXPECT_FALSE(m.Matches("/x/a.md", "a.md"));
}

TEST(FileMasks, PathModeTestsTheWholePath) {
  TFileMasks m(u"*/docs/*.txt", {});
  // Both calls pass the same name, so the folder alone decides the result.
  EXPECT_TRUE(m.Matches("/home/u/docs/a.txt", "a.txt"));
  EXPECT_FALSE(m.Matches("/home/u/src/a.txt", "a.txt"));
}

TEST(FileMasks, EmptyTextMeansEverythingUnlessAllowed) {
  // Text of nothing but blanks counts as empty and turns into a single mask that takes everything.
  // With AllowEmpty the list stays empty and valid, and matches nothing.
  TFileMasks all(u"  \t ", {});
  EXPECT_EQ(all.Count(), 1);
  EXPECT_TRUE(all.Matches("/x/Makefile", "Makefile"));
  TFileMasks none(u"", {.AllowEmpty = true});
  EXPECT_EQ(none.Count(), 0);
  EXPECT_TRUE(none.Valid());
  EXPECT_FALSE(none.Matches("/x/Makefile", "Makefile"));
}

TEST(FileMasks, OneBadMaskInvalidatesTheList) {
  // The good masks go as well: "a.txt" no longer matches although "*.txt" stands before the bad
  // one. The reported mask is trimmed of the blank in front of it.
  TFileMasks m(u"*.txt; [abc; *.md", {});
  EXPECT_FALSE(m.Valid());
  EXPECT_EQ(m.Count(), 0);
  EXPECT_EQ(m.ErrorMask(), "[abc");
  EXPECT_EQ(m.ErrorMessage(), "'[abc' is an invalid mask at (5)");
  EXPECT_FALSE(m.Matches("/x/a.txt", "a.txt"));
  // A good text afterwards makes it valid again.
  m.SetMasks(u"*.md", {});
  EXPECT_TRUE(m.Valid());
  EXPECT_TRUE(m.Matches("/x/a.md", "a.md"));
}

}  // namespace

namespace {

TEST(RegexMasks, MatchAnywhereWithoutCase) {
  TFileMasks m(u"\\.txt$", {.RegexMode = true});
  ASSERT_TRUE(m.Valid()) << m.ErrorMessage();
  EXPECT_TRUE(m.Matches("/x/report.TXT", "report.TXT"));
  // The regex may match anywhere in the name, so it is the "$" that rejects the longer ending.
  EXPECT_FALSE(m.Matches("/x/report.txt.bak", "report.txt.bak"));
  EXPECT_TRUE(m.RegexMode());
}

TEST(RegexMasks, SlashSwitchesToPathMode) {
  // An escaped slash must switch modes just as a plain one does.
  for (const char16_t* text : {u"/backup/", u"\\/backup\\/"}) {
    TFileMasks m(text, {.RegexMode = true});
    ASSERT_TRUE(m.Valid()) << m.ErrorMessage();
    EXPECT_TRUE(m.Matches("/home/backup/a.txt", "a.txt"));
    EXPECT_FALSE(m.Matches("/home/src/backup", "backup"));
  }
  // A slash inside a class does not.
  TFileMasks inClass(u"[/]x", {.RegexMode = true});
  // In path mode the "/x" inside "/a/x" would match, so a false result shows that the name alone
  // was tested.
  EXPECT_FALSE(inClass.Matches("/a/x", "x"));
}

TEST(RegexMasks, BadRegexInvalidatesTheListWithItsRange) {
  TFileMasks m(u"\\.txt$; (", {.RegexMode = true});
  EXPECT_FALSE(m.Valid());
  EXPECT_EQ(m.Count(), 0);
  EXPECT_EQ(m.ErrorMessage(), "The regex has 1 more opening round brackets than closing round brackets");
  EXPECT_EQ(m.ErrorMask(), "(");
  // The range lies inside the failing mask "(", in UTF-16 bytes.
  EXPECT_LE(m.ErrorStart(), m.ErrorEnd());
  // The single bracket is two bytes long. Counted from the start of the whole list it would lie at
  // byte 16, so the limit also shows that positions are relative to the mask.
  EXPECT_LE(m.ErrorEnd(), 2);
}

TEST(RegexMasks, EmptyTextInRegexModeIsStillEverything) {
  TFileMasks m(u"", {.RegexMode = true});
  EXPECT_TRUE(m.Matches("/x/Makefile", "Makefile"));
}

}  // namespace
