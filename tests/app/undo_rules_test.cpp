// The undo pane's rules: state words, the commands each state allows, the
// row a refill keeps, and which names reach the history in use.
#include "app/panes/undo_rules.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "model/undo/undo_status.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

// The values 6 and -1 belong to no state and must give an empty word, not a null pointer or a
// neighbour's word.
TEST(UndoRules, StateWordsFollowTheStatusValues) {
  const std::pair<int, const char*> words[] = {
      {usaFully, "fully"},         {usaPartially, "partially"},
      {usaNo, "no"},               {usaNoDrive, "drive unavailable"},
      {usaAllDeleted, "already deleted"}, {usaAllUndone, "already undone"},
      {6, ""},                     {-1, ""}};
  // Compares characters; EXPECT_EQ on two char pointers would compare addresses.
  for (const auto& [status, word] : words) EXPECT_STREQ(UndoStateWord(status), word) << status;
  EXPECT_EQ("fully", UndoStateText(usaFully, false));
  EXPECT_EQ("partially, not checked yet", UndoStateText(usaPartially, true));
  // With no word there is nothing to qualify, so the "not checked yet" suffix is left off too.
  EXPECT_EQ("", UndoStateText(6, true));
}

TEST(UndoRules, OnlyFullyOrPartiallyUndoableActionsCanBeUndoneOrWiped) {
  struct Case {
    const char* Name;
    // The first flag is false in the rows without a usable manager, where everything but Use must
    // be off.
    TUndoPaneState State;
    TUndoCommands Want;  // Undo, Use, Select, Clean, Delete, Wipe
  };
  const Case cases[] = {
      {"not connected, nothing", {false, false, 0, false, 0}, {false, false, false, false, false, false}},
      {"connected, empty history", {true, false, 0, false, 0}, {false, false, true, false, false, false}},
      {"fully", {true, true, usaFully, true, 3}, {true, true, true, true, true, true}},
      {"partially", {true, true, usaPartially, true, 3}, {true, true, true, true, true, true}},
      {"no", {true, true, usaNo, true, 3}, {false, true, true, true, true, false}},
      {"drive unavailable", {true, true, usaNoDrive, true, 3}, {false, true, true, true, true, false}},
      {"already deleted", {true, true, usaAllDeleted, true, 3}, {false, true, true, true, true, false}},
      {"already undone", {true, true, usaAllUndone, false, 3}, {false, false, true, true, true, false}},
      // Waiting for the manager: only Use, which needs no manager.
      {"busy, fully", {false, true, usaFully, true, 3}, {false, true, false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TUndoCommands got = UndoCommandsEnabled(c.State);
    // Compared member by member, so a failure names the command as well as the row.
    EXPECT_EQ(got.Undo, c.Want.Undo);
    EXPECT_EQ(got.Use, c.Want.Use);
    EXPECT_EQ(got.Select, c.Want.Select);
    EXPECT_EQ(got.Clean, c.Want.Clean);
    EXPECT_EQ(got.Delete, c.Want.Delete);
    EXPECT_EQ(got.Wipe, c.Want.Wipe);
  }
}

// The row stays when the id at the old index is still the old id; otherwise the first row is
// taken, or -1 in an empty list. With index 1 and id 7, {8, 7, 6} keeps 1, but {9, 8, 7, 6} has 8
// there and gives 0, although 7 is still in the list at row 2.
TEST(UndoRules, ARefillKeepsTheRowOnlyWhereItStillShowsTheSameAction) {
  struct Case {
    const char* Name;
    int Index;
    std::int32_t Id;
    std::vector<std::int32_t> Ids;
    int Want;
  };
  const Case cases[] = {
      {"same row, same id", 1, 7, {8, 7, 6}, 1},
      {"a new action pushed it down", 1, 7, {9, 8, 7, 6}, 0},
      {"the action was deleted", 1, 7, {8, 6}, 0},
      {"index past the end", 3, 7, {8, 7}, 0},
      {"nothing was selected", -1, 0, {8, 7}, 0},
      {"empty list", 0, 7, {}, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(UndoRowToSelect(c.Index, c.Id, c.Ids), c.Want) << c.Name;
}

TEST(UndoRules, NamesOfOneFileAreTheSameFile) {
  test::TTempDir dir;
  const std::string history = dir.Write("h.mxu", "x");
  // A failed link would make the comparisons below meaningless, so the test stops here.
  ASSERT_EQ(symlink(history.c_str(), (dir / "link.mxu").c_str()), 0);
  ASSERT_EQ(link(history.c_str(), (dir / "hard.mxu").c_str()), 0);
  EXPECT_TRUE(SameFileName(history, history));
  EXPECT_TRUE(SameFileName(dir / "link.mxu", history));
  // A hard link has no target path to resolve, so comparing resolved names alone would miss it.
  EXPECT_TRUE(SameFileName(dir / "hard.mxu", history));
  // The test makes no "sub" directory, so the ".." has to be folded in the name itself.
  EXPECT_TRUE(SameFileName(dir / "sub/../h.mxu", history));
  EXPECT_FALSE(SameFileName(dir / "H.mxu", history));
  // Files not yet made compare by their resolved names.
  EXPECT_TRUE(SameFileName(dir / "./new.mxu", dir / "new.mxu"));
  // Case counts in names, also for files that do not exist yet.
  EXPECT_FALSE(SameFileName(dir / "new.mxu", dir / "New.mxu"));
}

}  // namespace
}  // namespace scandroft
