#include <gtest/gtest.h>

#include "pattern/syntax/file_masks.h"
#include "pattern/syntax/mask_errors.h"

using namespace scandroft;

namespace {

struct WildcardCase {
  const char* Mask;
  const char* Name;
  bool Matches;
};

void PrintTo(const WildcardCase& c, std::ostream* os) { *os << c.Mask << " ~ " << c.Name; }

class WildcardTest : public testing::TestWithParam<WildcardCase> {};

TEST_P(WildcardTest, Matches) {
  const WildcardCase& c = GetParam();
  EXPECT_EQ(TMask(c.Mask).Matches(c.Name), c.Matches);
}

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

TEST(Wildcard, MalformedMaskNamesItself) {
  try {
    TMask m("[abc");
    FAIL() << "no error";
  } catch (const EMaskException& e) {
    EXPECT_EQ(e.Message(), "'[abc' is an invalid mask at (5)");
  }
}

TEST(FileMasks, SplitsSortsAndDropsDuplicates) {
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
  EXPECT_TRUE(m.Matches("/home/u/docs/a.txt", "a.txt"));
  EXPECT_FALSE(m.Matches("/home/u/src/a.txt", "a.txt"));
}

TEST(FileMasks, EmptyTextMeansEverythingUnlessAllowed) {
  TFileMasks all(u"  \t ", {});
  EXPECT_EQ(all.Count(), 1);
  EXPECT_TRUE(all.Matches("/x/Makefile", "Makefile"));
  TFileMasks none(u"", {.AllowEmpty = true});
  EXPECT_EQ(none.Count(), 0);
  EXPECT_TRUE(none.Valid());
  EXPECT_FALSE(none.Matches("/x/Makefile", "Makefile"));
}

TEST(FileMasks, OneBadMaskInvalidatesTheList) {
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
  EXPECT_FALSE(m.Matches("/x/report.txt.bak", "report.txt.bak"));
  EXPECT_TRUE(m.RegexMode());
}

TEST(RegexMasks, SlashSwitchesToPathMode) {
  for (const char16_t* text : {u"/backup/", u"\\/backup\\/"}) {
    TFileMasks m(text, {.RegexMode = true});
    ASSERT_TRUE(m.Valid()) << m.ErrorMessage();
    EXPECT_TRUE(m.Matches("/home/backup/a.txt", "a.txt"));
    EXPECT_FALSE(m.Matches("/home/src/backup", "backup"));
  }
  // A slash inside a class does not.
  TFileMasks inClass(u"[/]x", {.RegexMode = true});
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
  EXPECT_LE(m.ErrorEnd(), 2);
}

TEST(RegexMasks, EmptyTextInRegexModeIsStillEverything) {
  TFileMasks m(u"", {.RegexMode = true});
  EXPECT_TRUE(m.Matches("/x/Makefile", "Makefile"));
}

}  // namespace
