// Statuses the manager sends in place of the whole history, as the client
// takes them into the copy it holds.
#include <gtest/gtest.h>

#include "model/model.h"
#include "model/undo/undo_action.h"
#include "model/undo/undo_history.h"
#include "model/undo/undo_statuses.h"
#include "platform/streams.h"
#include "tests/model/undo/undo_test_support.h"

namespace scandroft {
namespace {

using undotest::HistoryFrom;
using undotest::RunAction;
using undotest::Saved;

class UndoStatuses : public testing::Test {
 protected:
  void SetUp() override {
    InitModel();
    for (int i = 0; i < 3; ++i) FHistory.AddAction(RunAction("/data/" + std::to_string(i), i));
    FCopy = HistoryFrom(Saved(FHistory));
  }
  TScandroftUndo FHistory;
  std::unique_ptr<TScandroftUndo> FCopy;
};

TEST_F(UndoStatuses, TheChangedActionsReachTheCopyAndNoOther) {
  for (int i = 0; i < FCopy->Count(); ++i) FCopy->Actions(i).Unchecked = true;
  TUndoAction& changed = *FHistory.FindAction(2);
  changed.Status = usaPartially;
  changed.Files(0).Status = usfBackupDeleted;
  changed.Files(1).Status = usfTargetModified;
  TUndoAction& other = *FHistory.FindAction(3);
  other.Status = usaNoDrive;  // moved, but not among the ids sent

  const std::string text = UndoStatusesText(FHistory, {2, 99});
  EXPECT_EQ("2 partially 0 46\n", text) << "an id the history lacks is left out";
  EXPECT_EQ(1, ApplyUndoStatusesText(*FCopy, text));
  const TUndoAction& copied = *FCopy->FindAction(2);
  EXPECT_EQ(usaPartially, copied.Status);
  EXPECT_FALSE(copied.Unchecked);
  EXPECT_EQ(usfBackupDeleted, copied.Files(0).Status);
  EXPECT_EQ(usfTargetModified, copied.Files(1).Status);
  EXPECT_EQ(usaFully, FCopy->FindAction(3)->Status);
  EXPECT_TRUE(FCopy->FindAction(3)->Unchecked);
  // Every status name and file status survives the trip.
  for (int v = usaFully; v <= usaAllUndone; ++v) {
    other.Status = static_cast<UndoStatusAction>(v);
    other.Files(0).Status = static_cast<UndoStatusFile>(v + 3);
    other.Unchecked = v % 2 == 0;
    ASSERT_EQ(1, ApplyUndoStatusesText(*FCopy, UndoStatusesText(FHistory, {3})));
    EXPECT_EQ(other.Status, FCopy->FindAction(3)->Status);
    EXPECT_EQ(other.Files(0).Status, FCopy->FindAction(3)->Files(0).Status);
    EXPECT_EQ(other.Unchecked, FCopy->FindAction(3)->Unchecked);
  }
}

// A copy holding an action without its files (not asked for yet) takes the
// action's own status from a line whose files number as many as it left out.
TEST_F(UndoStatuses, AnActionWithoutItsFilesTakesItsOwnStatus) {
  TMemoryStream listed;
  FHistory.SaveToStream(listed, true, true);
  listed.SetPosition(0);
  std::unique_ptr<TScandroftUndo> copy = TScandroftUndo::CreateFromStream("/h/l.mxu", listed);
  FHistory.FindAction(2)->Status = usaNoDrive;
  FHistory.FindAction(2)->Files(1).Status = usfTargetDrive;
  EXPECT_EQ(1, ApplyUndoStatusesText(*copy, UndoStatusesText(FHistory, {2})));
  EXPECT_EQ(usaNoDrive, copy->FindAction(2)->Status);
  EXPECT_FALSE(copy->FindAction(2)->HasFiles());
  EXPECT_EQ(0, ApplyUndoStatusesText(*copy, "2 no 0 000\n")) << "another number of files";
}

// A line the copy cannot place is skipped; a text that is not such lines
// changes nothing at all, not even its good lines.
TEST_F(UndoStatuses, LinesThatDoNotFitAreSkippedAndBrokenTextsChangeNothing) {
  EXPECT_EQ(0, ApplyUndoStatusesText(*FCopy, "7 no 0 00\n")) << "an action not heard of yet";
  EXPECT_EQ(0, ApplyUndoStatusesText(*FCopy, "1 no 0 000\n")) << "another number of files";
  EXPECT_EQ(0, ApplyUndoStatusesText(*FCopy, ""));
  const char* broken[] = {
      "1 no 0 44",          // no line end
      "1 nonsense 0 44\n",  // no such status
      "1 no 2 44\n",        // unchecked is 0 or 1
      "1 no 0 49\n",        // no file status 9
      "x no 0 44\n",
      "1 no\n",
      "\n",
  };
  for (const char* text : broken) {
    SCOPED_TRACE(text);
    EXPECT_EQ(-1, ApplyUndoStatusesText(*FCopy, std::string("2 no 0 44\n") + text));
    EXPECT_EQ(usaFully, FCopy->FindAction(2)->Status);
    EXPECT_EQ(usfOk, FCopy->FindAction(2)->Files(0).Status);
  }
}

}  // namespace
}  // namespace scandroft
