// The entries of the toolbar's undo and redo lists and undoing to an entry.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor_model/undo.h"
#include "ui/editor/undo_lists.h"

namespace scandroft::test {
namespace {

// A step that writes its number to a shared log, negative when undone and positive when redone, so
// the log shows both direction and order. Step 0 looks the same either way, and the tests that
// read the log use steps from 4 on.
class TFakeStep final : public TUndoItem {
 public:
  TFakeStep(int number, std::vector<int>& log) : FNumber(number), FLog(log) {}
  std::string GetCaption() const override { return "step"; }
  std::string GetDescription() const override { return "step " + std::to_string(FNumber); }
  // Returning null declines the merge, so every added step stays an entry of its own.
  TUndoItem* Merge(TUndoItem&) override { return nullptr; }
  void Undo() override { FLog.push_back(-FNumber); }
  void Redo() override { FLog.push_back(FNumber); }

 private:
  int FNumber;
  std::vector<int>& FLog;
};

void AddSteps(TUndoBase& undo, int count, std::vector<int>& log) {
  for (int i = 0; i < count; ++i) undo.AddUndoItem(std::make_unique<TFakeStep>(i, log));
}

TEST(UndoLists, ListTheNewestSixteenStepsNewestFirst) {
  // First and Last are the tags of the top and bottom entries. Of 20 steps, 19 down to 4 are
  // listed, which makes 16.
  struct TCase {
    int Steps;
    int First, Last;
  } cases[] = {{20, 19, 4}, {16, 15, 0}, {3, 2, 0}, {1, 0, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Steps);
    std::vector<int> log;
    TUndoBase undo;
    AddSteps(undo, c.Steps, log);
    const std::vector<TUndoListEntry> entries = UndoListEntries(undo);
    ASSERT_EQ(int(entries.size()), c.First - c.Last + 1);
    for (std::size_t k = 0; k < entries.size(); ++k) {
      const int tag = c.First - int(k);
      EXPECT_EQ(entries[k].Tag, tag);
      EXPECT_EQ(entries[k].Caption, "Undo step " + std::to_string(tag));
      EXPECT_EQ(entries[k].Hint, "Undo step " + std::to_string(tag));
      EXPECT_TRUE(entries[k].Enabled);
    }
  }
}

TEST(UndoLists, AClickUndoesTheStepAndEveryLaterOneThenRedoesBack) {
  // The steps hold a reference to the log, so it is declared before the undo list that owns them.
  std::vector<int> log;
  TUndoBase undo;
  AddSteps(undo, 20, log);
  // A tag is the step's index, counted from the oldest. Undoing to 4 takes back 19 down to 4 and
  // leaves steps 0 to 3.
  UndoTo(undo, 4);
  EXPECT_EQ(undo.UndoCount(), 4);
  EXPECT_EQ(undo.RedoCount(), 16);
  ASSERT_EQ(log.size(), 16u);
  EXPECT_EQ(log.front(), -19);
  EXPECT_EQ(log.back(), -4);

  // The redo list: the step undone last is redone first.
  const std::vector<TUndoListEntry> redo = RedoListEntries(undo);
  ASSERT_EQ(redo.size(), 16u);
  // Redo tags are indexes into the redo list, where the step undone last lies at the end. With 16
  // undone, step 4 has the tag 15 and step 19 the tag 0.
  EXPECT_EQ(redo.front().Tag, 15);
  EXPECT_EQ(redo.front().Caption, "Redo step 4");
  EXPECT_EQ(redo.back().Caption, "Redo step 19");
  log.clear();
  RedoTo(undo, 13);  // the third entry: steps 4, 5 and 6
  EXPECT_EQ(log, (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(undo.UndoCount(), 7);
  // Seven steps remain, with tags 0 to 6, so 7 names no step and the call changes nothing.
  UndoTo(undo, 7);  // beyond the newest: nothing
  EXPECT_EQ(undo.UndoCount(), 7);
}

TEST(UndoLists, AnEmptyListHasOneDisabledEntry) {
  TUndoBase undo;
  const std::vector<TUndoListEntry> entries = UndoListEntries(undo);
  // An empty history still gives one entry, disabled, so the dropped-down list has something to
  // show.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_FALSE(entries[0].Enabled);
  EXPECT_EQ(entries[0].Caption, "&Undo <nothing>");
  EXPECT_EQ(entries[0].Hint, "At the moment there is nothing that can be undone");
  const std::vector<TUndoListEntry> redo = RedoListEntries(undo);
  ASSERT_EQ(redo.size(), 1u);
  EXPECT_EQ(redo[0].Caption, "&Redo <nothing>");
  EXPECT_EQ(redo[0].Hint, "At the moment there are no undone actions that can be redone");
  // The placeholder is read each time the entries are built, so a changed text appears in the next
  // list.
  undo.Nothing = "(none)";
  EXPECT_EQ(UndoListEntries(undo)[0].Caption, "&Undo (none)");
}

}  // namespace
}  // namespace scandroft::test
