// Indentation folding in the background: the folds a run delivers, edits
// during a run, freeing a running thread.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "editor_controls/ide/indent_folding.h"
#include "platform/dispatcher.h"
#include "tests/editor_controls/support/fold_rig.h"

namespace scandroft {
namespace {

using test::Folds;
using test::Text;

struct TIndentRig : test::TFoldRig {
  TIndentRig() {
    View.HasFoldingArea = true;
    Model.ViewResized();
    Model.FoldByIndentation = true;
  }
  // Serves the main thread's queue until the run is over and its result
  // taken (or a few seconds passed).
  void AwaitRun() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
      CheckSynchronize(5);
      TVXEditorFoldingIndentThread* thread = Model.IndentThread();
      if (!thread || thread->Finished()) break;
    }
    CheckSynchronize(0);
  }
};

std::string BlockText(int blocks) {
  std::string text;
  for (int i = 0; i < blocks; ++i) text += "a\n  b\n  c\n";
  return text + "end";
}

TEST(IndentThreadTest, RunsReplaceTheExpandedFoldsAndKeepTheCollapsedOnes) {
  TIndentRig rig;
  rig.Load("a\n  b\n  c\nd\n  e\n  f\ng");  // a reset starts a run
  rig.AwaitRun();
  EXPECT_EQ(Text(Folds(rig.Model)), "(0,2 L0)(3,5 L0)");
  ASSERT_TRUE(rig.Model.MarginMouseDown(TMouseButton::mbLeft, ssLeft, 6, 3 * 16 + 3));
  rig.Data->InsertBytesAt(2, TBytes{' ', ' ', 'x', '\n'});
  EXPECT_EQ(Text(Folds(rig.Model)), "(0,3 L0)(4,6+ L0)");
  // The edit restarted the timer; its fifth tick starts the next run.
  rig.Host.ManualTimers().Advance(4 * 400);
  EXPECT_TRUE(rig.Model.FoldTimerActive());
  rig.Host.ManualTimers().Advance(400);
  EXPECT_FALSE(rig.Model.FoldTimerActive());
  ASSERT_NE(rig.Model.IndentThread(), nullptr);
  rig.AwaitRun();
  EXPECT_EQ(Text(Folds(rig.Model)), "(0,3 L0)(4,6+ L0)");
  rig.Data->InsertBytesAt(rig.Data->Size, TBytes{'\n', ' ', 'h'});
  rig.Host.ManualTimers().Advance(5 * 400);
  rig.AwaitRun();
  EXPECT_EQ(Text(Folds(rig.Model)), "(0,3 L0)(4,6+ L0)(7,8 L0)");
}

TEST(IndentThreadTest, AnEditDuringARunChangesNoFold) {
  TIndentRig rig;
  rig.Model.FoldByIndentation = false;  // no run on loading
  rig.Load(BlockText(100000));
  rig.Apply({10, 20}, {12, 25}, false);
  rig.Model.FoldByIndentation = true;
  rig.Model.StartIndentFolding();
  ASSERT_NE(rig.Model.IndentThread(), nullptr);
  // The edit does not wait for the run: the run ends and delivers nothing.
  rig.Data->InsertBytesAt(0, TBytes{'x', '\n'});
  rig.AwaitRun();
  EXPECT_EQ(Text(Folds(rig.Model)), "(11,13 L0)(21,26 L0)");
}

TEST(IndentThreadTest, ARunningThreadIsFreedWithItsModel) {
  for (int round = 0; round < 3; ++round) {
    TIndentRig rig;
    rig.Load(BlockText(50000));
    if (round == 1) rig.Model.DataModified(false);  // frees it and starts anew
    if (round == 2) rig.Model.StopThreads();
    EXPECT_TRUE(round != 2 || rig.Model.IndentThread() == nullptr);
  }
}

}  // namespace
}  // namespace scandroft
