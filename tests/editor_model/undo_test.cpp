/*
 * Drives TUndoBase through short scripts of edits, navigation moves, undos and redos, then checks
 * both lists, the navigation index and the order of the calls. The steps write their merges, undos
 * and redos into the fixture's log, which a test empties with TakeLog before the part it wants to
 * compare. A static counter of living steps shows which items were freed. After a test the fixture
 * clears the undo object and expects that counter to be back at zero.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "editor_model/undo.h"

namespace scandroft {
namespace {

// A step that notes its undo and redo in a shared log and counts the
// living items, so that every free can be checked.
class TStep final : public TUndoItem {
 public:
  enum class TMerge { None, IntoThis, IntoNext };

  TStep(std::string name, std::vector<std::string>& log, bool navigation = false,
        TMerge merge = TMerge::None)
      : Name(std::move(name)), MergeMode(merge), FLog(log), FNavigation(navigation) {
    ++Alive;
  }
  ~TStep() override { --Alive; }

  std::string GetCaption() const override { return Name; }
  std::string GetDescription() const override { return Name + " 'abc'"; }
  bool IsNavigationOnly() const override { return FNavigation; }
  // The result tells the list which item survives: this one, the next one, or both when it is
  // null. The call is logged before the outcome is chosen, so a refused merge leaves a trace too.
  // The cast needs the other item to be a TStep.
  TUndoItem* Merge(TUndoItem& next) override {
    FLog.push_back("merge " + Name + "+" + static_cast<TStep&>(next).Name);
    switch (MergeMode) {
      case TMerge::IntoThis: return this;
      case TMerge::IntoNext: return &next;
      case TMerge::None: break;
    }
    return nullptr;
  }
  void Undo() override {
    FLog.push_back("undo " + Name);
    // Throws after logging, so a failed undo still shows up in the log.
    if (FailUndo) throw std::runtime_error("undo failed");
  }
  void Redo() override { FLog.push_back("redo " + Name); }

  static inline int Alive = 0;
  std::string Name;
  TMerge MergeMode;
  bool FailUndo = false;

 private:
  std::vector<std::string>& FLog;
  bool FNavigation;
};

class UndoTest : public ::testing::Test {
 protected:
  // The counter is static and outlives a test, so a leak in one test must not spoil the next.
  void SetUp() override { TStep::Alive = 0; }
  void TearDown() override {
    // The undo member is still alive here, and items left in it would count as leaks if it were
    // not cleared first.
    undo.Clear();
    EXPECT_EQ(TStep::Alive, 0);
  }

  TStep* Add(std::string name, bool navigation = false,
             TStep::TMerge merge = TStep::TMerge::None) {
    auto step = std::make_unique<TStep>(std::move(name), log, navigation, merge);
    // After a merge the returned pointer can be an earlier step instead of the one made here, as
    // MergeOutcomesFreeTheRightItem checks.
    return static_cast<TStep*>(undo.AddUndoItem(std::move(step)));
  }
  TStep* Edit(std::string name) { return Add(std::move(name)); }
  TStep* Move(std::string name, TStep::TMerge merge = TStep::TMerge::None) {
    return Add(std::move(name), true, merge);
  }
  // Joins the captions from front to back. The end of the list is the next item to undo or redo:
  // "b a" in the redo list means that "a" is redone first.
  std::string Names(const std::vector<std::unique_ptr<TUndoItem>>& list) {
    std::string names;
    for (const auto& item : list) names += (names.empty() ? "" : " ") + item->GetCaption();
    return names;
  }
  std::string TakeLog() {
    std::string text;
    for (const std::string& line : log) text += (text.empty() ? "" : ", ") + line;
    log.clear();
    return text;
  }

  // Declared before undo, so it is destroyed after it and the references held by the steps stay
  // valid.
  std::vector<std::string> log;
  TUndoBase undo;
};

// OnChange follows every change of what the Undo and Redo commands show.
TEST_F(UndoTest, OnChangeFollowsEveryChange) {
  int changes = 0;
  undo.OnChange = [&](TUndoBase&) { ++changes; };
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"add", [&] { Edit("a"); }},
      {"undo", [&] { undo.Undo(); }},
      {"redo", [&] { undo.Redo(); }},
      {"save point", [&] { undo.SetSavePoint(); }},
      {"clear redo", [&] { undo.ClearRedo(); }},
      {"clear undo", [&] { undo.ClearUndo(); }},
  };
  // The steps build on each other: redo needs the undone "a". After that redo the redo list is
  // empty, so "clear redo" must raise the event even with nothing to clear.
  for (const auto& [name, step] : steps) {
    const int before = changes;
    step();
    EXPECT_GT(changes, before) << name;
  }
  // The handler refers to a local counter that is gone when TearDown calls Clear, so it has to be
  // removed here.
  undo.OnChange = nullptr;
}

TEST_F(UndoTest, TypeUndoMoveTwiceRedo) {
  Edit("typing");
  undo.Undo();
  Move("m1");
  // The index is the place in the undo list of the first move made while something could be
  // redone. The second move leaves it at 0.
  EXPECT_EQ(undo.NavigationIndex(), 0);
  Move("m2");
  EXPECT_EQ(undo.NavigationIndex(), 0);
  EXPECT_EQ(undo.RedoCount(), 1);
  // Drops "undo typing" and whatever the moves logged, so that the next check sees the redo alone.
  TakeLog();

  undo.Redo();
  // The moves are reverted and discarded first, newest first.
  EXPECT_EQ(TakeLog(), "undo m2, undo m1, redo typing");
  EXPECT_EQ(Names(undo.UndoList()), "typing");
  EXPECT_EQ(undo.RedoCount(), 0);
  EXPECT_EQ(undo.NavigationIndex(), -1);
  EXPECT_EQ(TStep::Alive, 1);
}

TEST_F(UndoTest, UndoAllMoveRedoUndo) {
  Edit("a");
  Edit("b");
  undo.Undo();
  undo.Undo();
  EXPECT_EQ(Names(undo.RedoList()), "b a");
  Move("m");
  EXPECT_EQ(undo.NavigationIndex(), 0);
  TakeLog();

  undo.Redo();
  // The edit "a" was undone before the move, so the move is taken back first and "a" is redone
  // from the state it was undone to.
  EXPECT_EQ(TakeLog(), "undo m, redo a");
  EXPECT_EQ(Names(undo.UndoList()), "a");
  EXPECT_EQ(Names(undo.RedoList()), "b");
  EXPECT_EQ(undo.NavigationIndex(), -1);

  undo.Undo();
  EXPECT_EQ(TakeLog(), "undo a");
  EXPECT_EQ(Names(undo.RedoList()), "b a");
  EXPECT_EQ(undo.UndoCount(), 0);
}

TEST_F(UndoTest, AnEditAfterUndoClearsRedoAndTheNavigationMark) {
  Edit("a");
  undo.Undo();
  Move("m");
  ASSERT_EQ(undo.NavigationIndex(), 0);
  Edit("b");
  // The edit discards "a", and without redo items there is nothing the move would have to be
  // reverted for. It therefore stays as a plain step, and the two living items are "m" and "b".
  EXPECT_EQ(undo.RedoCount(), 0);
  EXPECT_EQ(undo.NavigationIndex(), -1);
  EXPECT_EQ(Names(undo.UndoList()), "m b");
  EXPECT_EQ(TStep::Alive, 2);
}

TEST_F(UndoTest, MovesWithoutRedoAreOrdinarySteps) {
  Edit("a");
  Move("m");
  // The redo list was empty when the move came, so no mark is set and -1 is reported.
  EXPECT_EQ(undo.NavigationIndex(), -1);
  undo.Undo();
  EXPECT_EQ(Names(undo.RedoList()), "m");  // kept for redo, not discarded
}

TEST_F(UndoTest, TheFirstMoveAfterAnUndoIsNeverMerged) {
  Edit("a");
  // The pointer is kept to change the merge mode later. While "z" is being added the mode must
  // still be None, or "y" would swallow it.
  TStep* y = Edit("y");
  Edit("z");
  undo.Undo();
  y->MergeMode = TStep::TMerge::IntoThis;  // would now swallow anything
  TakeLog();
  Move("m1", TStep::TMerge::IntoThis);
  EXPECT_EQ(TakeLog(), "");  // "y" was not even asked
  EXPECT_EQ(Names(undo.UndoList()), "a y m1");

  Move("m2");  // later moves may merge with the first
  EXPECT_EQ(TakeLog(), "merge m1+m2");
  EXPECT_EQ(Names(undo.UndoList()), "a y m1");
  // The mark still points to "m1", the third entry of "a y m1", since the merged "m2" took no
  // place of its own.
  EXPECT_EQ(undo.NavigationIndex(), 2);
  EXPECT_EQ(undo.RedoCount(), 1);
}

TEST_F(UndoTest, MergeOutcomesFreeTheRightItem) {
  TStep* first = Add("first", false, TStep::TMerge::IntoThis);
  TStep* result = Edit("second");
  // IntoThis keeps the old item, so "second" is freed and the caller gets a pointer to "first".
  EXPECT_EQ(result, first);  // the last item stands for both
  EXPECT_EQ(TStep::Alive, 1);
  EXPECT_EQ(Names(undo.UndoList()), "first");

  undo.Clear();
  Add("older", false, TStep::TMerge::IntoNext);
  TStep* newer = Edit("newer");
  EXPECT_EQ(Names(undo.UndoList()), "newer");  // the new item replaced the last
  EXPECT_EQ(undo.UndoList().back().get(), newer);
  EXPECT_EQ(TStep::Alive, 1);
}

TEST_F(UndoTest, ActionStatesWithAndWithoutItems) {
  TUndoActionState undoState = undo.UpdateUndoAction();
  EXPECT_FALSE(undoState.Enabled);
  EXPECT_EQ(undoState.Caption, "&Undo <nothing>");
  EXPECT_EQ(undoState.Hint, "Undo <nothing>|At the moment there is nothing that can be undone");
  TUndoActionState redoState = undo.UpdateRedoAction();
  EXPECT_FALSE(redoState.Enabled);
  EXPECT_EQ(redoState.Caption, "&Redo <nothing>");
  EXPECT_EQ(redoState.Hint,
            "Redo <nothing>|At the moment there are no undone actions that can be redone");

  Edit("typing");
  undoState = undo.UpdateUndoAction();
  EXPECT_TRUE(undoState.Enabled);
  EXPECT_EQ(undoState.Caption, "&Undo typing");
  // The part before the bar comes from GetCaption, the part after it from GetDescription, which
  // TStep builds as "typing 'abc'". Unlike the caption, the hint has no accelerator mark.
  EXPECT_EQ(undoState.Hint, "Undo typing|Undo typing 'abc'");
  EXPECT_EQ(undo.GetUndoLongCaption(*undo.UndoList().back()), "Undo typing 'abc'");

  undo.Undo();
  redoState = undo.UpdateRedoAction();
  EXPECT_TRUE(redoState.Enabled);
  EXPECT_EQ(redoState.Caption, "&Redo typing");
  EXPECT_EQ(undo.GetRedoHint(*undo.RedoList().back()), "Redo typing 'abc'");
}

TEST_F(UndoTest, StripAccelerator) {
  EXPECT_EQ(StripAccelerator("&Undo"), "Undo");
  // A doubled ampersand stands for one literal sign, while a single one is dropped: "&&" gives "&"
  // and "&C" gives "C".
  EXPECT_EQ(StripAccelerator("Save && &Close"), "Save & Close");
  EXPECT_EQ(StripAccelerator("trailing&"), "trailing");
}

TEST_F(UndoTest, BusyOnlyWhileAStepRunsAndAfterAnError) {
  bool busyDuringEvent = false;
  undo.OnUndo = [&](TUndoBase& sender, TUndoItem&) { busyDuringEvent = sender.Busy(); };
  Edit("a");
  undo.Undo();
  EXPECT_TRUE(busyDuringEvent);
  EXPECT_FALSE(undo.Busy());

  Edit("b")->FailUndo = true;
  EXPECT_THROW(undo.Undo(), std::runtime_error);
  // The busy state has to be reset on the way out of a throwing undo as well.
  EXPECT_FALSE(undo.Busy());
  EXPECT_EQ(undo.UndoCount(), 0);  // the failed item left the list and was freed
  EXPECT_EQ(undo.RedoCount(), 0);  // the edit cleared "a" from it
  EXPECT_EQ(TStep::Alive, 0);
}

TEST_F(UndoTest, TheUndoEventSeesADiscardedMoveAlive) {
  Edit("a");
  undo.Undo();
  Move("m");
  std::string seen;
  // The handler reads the caption, so the item may be freed only after the event returns.
  undo.OnUndo = [&](TUndoBase&, TUndoItem& item) { seen += item.GetCaption() + ";"; };
  undo.Redo();  // undoes and discards "m" first
  EXPECT_EQ(seen, "m;");
  EXPECT_EQ(TStep::Alive, 1);
}

TEST_F(UndoTest, RedoEventAndOrder) {
  std::string seen;
  undo.OnRedo = [&](TUndoBase&, TUndoItem& item) { seen += item.GetCaption(); };
  Edit("a");
  Edit("b");
  undo.Undo();
  undo.Undo();
  undo.Redo();
  // Two undos leave "b a" in the redo list. One redo takes "a" from its end, so the event reports
  // that item alone and "b" stays.
  EXPECT_EQ(seen, "a");
  EXPECT_EQ(Names(undo.UndoList()), "a");
  EXPECT_EQ(Names(undo.RedoList()), "b");
}

}  // namespace
}  // namespace scandroft
