// The library pane's rules: descriptions, the sort order (a strict one,
// where equal dates and equal captions still order), the search with its
// wrap-around, duplicates of an added action, and the standard library.
#include "app/panes/library_rules.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "model/library/library.h"
#include "model/stored/stored_files.h"
#include "platform/strings.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

// Trimming comes before the cut at the first line break. The second case begins with blanks and an
// empty line, yet gives "Second line first"; cutting first would give an empty description. A lone
// CR ends a line as well, so "a\rb" gives "a".
TEST(LibraryRules, TheDescriptionIsTheFirstLineOfTheTrimmedComments) {
  const std::pair<const char*, const char*> cases[] = {
      {"Find links\r\nmore", "Find links"}, {"  \r\n\tSecond line first\nthird", "Second line first"},
      {"one line ", "one line"},             {"", ""},
      {"\n\n", ""},                          {"a\rb", "a"}};
  for (const auto& [comments, want] : cases) EXPECT_EQ(LibraryDescription(comments), want) << comments;
  // As typed, a leading line break gives an empty caption.
  EXPECT_EQ(FirstLine("\nsecond"), "");
}

TEST(LibraryRules, TheComparatorIsAStrictOrderEvenForEqualDatesAndCaptions) {
  // Each Index equals the row's position, so the expected orders below can be read as positions in
  // this list. Rows 0 and 3 differ in nothing but Index, which leaves it as the only thing to
  // order them by.
  const std::vector<TLibraryRow> rows = {
      {"beta", 2.0, 0, "", ""},  {"Alpha", 2.0, 1, "", ""}, {"alpha", 1.0, 2, "", ""},
      {"beta", 2.0, 3, "", ""},  {"Ärger", 1.5, 4, "", ""}, {"gamma", 3.0, 5, "", ""}};
  for (bool byDate : {false, true}) {
    for (bool reverse : {false, true}) {
      SCOPED_TRACE(std::string(byDate ? "date" : "caption") + (reverse ? " reversed" : ""));
      for (const TLibraryRow& a : rows) {
        // A row must not come before itself, since std::sort requires a strict order and its
        // behaviour is undefined without one.
        EXPECT_NE(LibraryCompare(a, a, byDate, reverse), -1) << a.Caption;
        for (const TLibraryRow& b : rows) {
          if (a.Index == b.Index) continue;
          const int ab = LibraryCompare(a, b, byDate, reverse);
          const int ba = LibraryCompare(b, a, byDate, reverse);
          // Two different rows never compare as equal, and swapping them swaps the sign. std::sort
          // does not keep equal elements in place, so a tie would leave their order open.
          EXPECT_TRUE(ab == -1 || ab == 1);
          EXPECT_EQ(ab, -ba) << a.Index << " " << b.Index;
        }
      }
      std::vector<TLibraryRow> sorted = rows;
      std::sort(sorted.begin(), sorted.end(), [&](const TLibraryRow& a, const TLibraryRow& b) {
        return LibraryCompare(a, b, byDate, reverse) < 0;
      });
      std::vector<int> order;
      for (const TLibraryRow& row : sorted) order.push_back(row.Index);
      // By date, row 2 (1.0) and row 4 (1.5) come first, then rows 0, 1 and 3, which share 2.0,
      // then row 5 (3.0).
      std::vector<int> want;
      if (byDate)
        want = {2, 4, 0, 1, 3, 5};  // equal dates in library order
      else
        want = {2, 1, 0, 3, 5, 4};  // alpha by date; beta twice by index; Ä after the letters
      // Reversing turns the ties round too: by date the order becomes 5, 3, 1, 0, 4, 2.
      if (reverse) std::reverse(want.begin(), want.end());
      EXPECT_EQ(order, want);
    }
  }
}

TEST(LibraryRules, AClickOnAnotherColumnKeepsTheDirectionTheSameOneReverses) {
  struct Case {
    bool ByDate, Reverse;
    int Column;
    bool WantByDate, WantReverse;
  };
  // Column 0 is the caption and column 1 the date. From a reversed date order, a click on column 0
  // gives a reversed caption order; a second click there would turn it forward.
  const Case cases[] = {{false, false, 1, true, false}, {false, true, 1, true, true},
                        {true, false, 1, true, true},   {true, true, 0, false, true},
                        {false, false, 0, false, true}, {false, true, 0, false, false}};
  for (const Case& c : cases) {
    // LibraryColumnClick changes both flags in place, so it works on copies of the case's values.
    bool byDate = c.ByDate, reverse = c.Reverse;
    LibraryColumnClick(c.Column, byDate, reverse);
    EXPECT_EQ(byDate, c.WantByDate);
    EXPECT_EQ(reverse, c.WantReverse);
  }
}

TEST(LibraryRules, AnAddedActionReplacesTheLastWithTheSameTrimmedCommentsWithoutCase) {
  // "FIND links" matches entries 0 and 1 once they are trimmed, and the later one wins. Text of
  // blanks alone trims to nothing and so matches the empty entry 3, while a mere beginning such as
  // "find link" matches none and gives -1.
  const std::vector<std::string> comments = {"Find links", "  find LINKS\r\n", "Other", ""};
  EXPECT_EQ(LibraryFindDuplicate(comments, "FIND links"), 1);
  EXPECT_EQ(LibraryFindDuplicate(comments, "\tfind links  "), 1);
  EXPECT_EQ(LibraryFindDuplicate(comments, "other"), 2);
  EXPECT_EQ(LibraryFindDuplicate(comments, "find link"), -1);
  EXPECT_EQ(LibraryFindDuplicate(comments, "  "), 3);
  // Case is ignored beyond ASCII too.
  EXPECT_EQ(LibraryFindDuplicate({"ÄRGER"}, "ärger"), 0);
}

TEST(LibraryRules, TheSearchWrapsRoundAndNeverTestsTheSelectedRow) {
  std::vector<TLibraryRow> rows;
  const char* comments[] = {"needle one", "hay", "NEEDLE two", "hay", "hay"};
  for (int i = 0; i < 5; ++i) rows.push_back({"", 0, i, comments[i], "description " + std::to_string(i)});
  // Row 3 can be found by its description alone, as its comments hold only "hay". The hits for
  // "needle" are thus rows 0, 2 and 3.
  rows[3].Description = "has a Needle in its description";
  struct Case {
    const char* Name;
    int Selected;
    const char* Text;
    bool Forward;
    int Want;
  };
  // Forward from row 3 the search tests row 4, wraps, and finds row 0. Backward from row 0 it
  // wraps to row 4 and finds row 3. Only row 2 holds "two", so with row 2 selected the answer is
  // -1.
  const Case cases[] = {
      {"none selected starts at the first", -1, "needle", true, 0},
      {"after the selected", 0, "needle", true, 2},
      {"the description counts", 2, "needle", true, 3},
      {"wraps round", 3, "needle", true, 0},
      {"the selected row itself is not found", 2, "two", true, -1},
      {"nowhere", 1, "pin", true, -1},
      {"backward before the selected", 3, "needle", false, 2},
      {"backward wraps from the end", 0, "needle", false, 3},
      {"backward with none selected starts at the last", -1, "needle", false, 3},
      {"empty text", 1, "", true, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(LibrarySearch(rows, c.Selected, c.Text, c.Forward), c.Want) << c.Name;
}

TEST(LibraryRules, SearchCommandsAreEnabledAsTheSelectionAllows) {
  struct Case {
    int Rows, Selected;
    const char* Text;
    bool Forward, Want;
  };
  // Enabling does not count on the wrap-around: forward needs a row after the selected one and
  // backward a row before it. With five rows, row 4 disables forward and row 0 disables backward.
  // A selection of -1 allows forward if there are rows, but never backward.
  const Case cases[] = {{5, 4, "x", true, false}, {5, 3, "x", true, true},   {5, -1, "x", true, true},
                        {5, 0, "x", false, false}, {5, 1, "x", false, true}, {5, 1, "", true, false},
                        {0, -1, "x", true, false}, {5, -1, "x", false, false}};
  for (const Case& c : cases)
    EXPECT_EQ(LibrarySearchEnabled(c.Rows, c.Selected, c.Text, c.Forward), c.Want)
        << c.Rows << " " << c.Selected << " " << c.Forward;
}

TEST(LibraryRules, TheStandardLibraryIsKnownByItsCanonicalPathExactly) {
  test::TTempDir dir;
  namespace fs = std::filesystem;
  fs::create_directories(dir / "bin");
  // Asked before the file is written, so the folder exists but holds no library, and the answer is
  // an empty path.
  EXPECT_EQ(StandardLibraryFile(dir / "bin"), "");
  const std::string standard = dir.Write("bin/Scandroft.mxl", "x");
  ASSERT_EQ(symlink(standard.c_str(), (dir / "link.mxl").c_str()), 0);
  // The same file is recognised through a trailing slash on the folder, a path with "..", and a
  // symbolic link. A name that differs only in case is not accepted.
  EXPECT_TRUE(IsStandardLibrary(standard, dir / "bin/"));
  EXPECT_TRUE(IsStandardLibrary(dir / "bin/../bin/Scandroft.mxl", dir / "bin"));
  EXPECT_TRUE(IsStandardLibrary(dir / "link.mxl", dir / "bin"));
  EXPECT_FALSE(IsStandardLibrary(dir / "bin/scandroft.mxl", dir / "bin"));
  EXPECT_FALSE(IsStandardLibrary("", dir / "bin"));
  // An installed program finds it in the data folder.
  fs::create_directories(dir / "lib/scandroft");
  fs::create_directories(dir / "share/scandroft");
  const std::string shared = dir.Write("share/scandroft/Scandroft.mxl", "x");
  // The program folder given here holds no library of its own, so the file is found in
  // share/scandroft, beside lib.
  EXPECT_TRUE(IsStandardLibrary(shared, dir / "lib/scandroft"));
}

// The standard library we ship loads, each action with a description.
TEST(LibraryRules, TheShippedStandardLibraryLoads) {
  std::unique_ptr<TScandroftLibrary> library;
  LoadLibraryFile(STANDARD_LIBRARY_FILE, library);
  // Stops the test here, because the lines below dereference the pointer.
  ASSERT_NE(library, nullptr);
  EXPECT_GE(library->Count(), 5);
  for (int i = 0; i < library->Count(); ++i) {
    EXPECT_NE(LibraryDescription(WideToUtf8(library->Items(i).Comments)), "") << i;
    EXPECT_FALSE(library->Items(i).SearchText.empty()) << i;
  }
  // Pins which action comes first, so reordering the shipped library means changing this line too.
  EXPECT_EQ(LibraryDescription(WideToUtf8(library->Items(0).Comments)), "Web addresses");
}

}  // namespace
}  // namespace scandroft
