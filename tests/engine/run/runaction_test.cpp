// The runaction tool: its lines per file, counts, exit statuses and the
// files it writes.
#include <gtest/gtest.h>

#include "model/action/action.h"
#include "model/model.h"
#include "model/stored/stored_files.h"
#include "model/undo/undo_action.h"
#include "model/undo/undo_history.h"
#include "model/undo/undo_journal.h"
#include "tests/engine/run/run_support.h"
#include "tests/support/file_io.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "ui/ui.h"

namespace scandroft::test {
namespace {

// Each test saves an action to a file, runs the tool as a separate program and checks its status,
// output and files. Data holds what the tool searches; Files holds the action, the error output
// and the written results, so that these are not searched themselves.
class RunAction : public ::testing::Test {
 protected:
  RunAction() {
    InitModel();
    InitUi();
    // For "cat" this gives two matches in a.txt and none in b.txt, the counts the tests below rely
    // on.
    Data.Write("a.txt", "cat\ncat dog\n");
    Data.Write("b.txt", "dog\n");
  }
  // The name is fixed, so a second call in one test replaces the first action.
  std::string SaveAction(const TScandroftAction& action) {
    const std::string file = Files / "action.mxa";
    SaveActionFile(file, nullptr, action);
    return file;
  }
  // The shell sends error output to err.txt and starts it afresh on each run, so Errors() tells of
  // the latest run only.
  TRun Run(const std::string& arguments) {
    return RunProgram(std::string(RUNACTION_PATH) + " " + arguments + " 2>" + (Files / "err.txt"));
  }
  std::string Errors() { return ReadFile(Files / "err.txt"); }

  TTempDir Data, Files;
};

TEST_F(RunAction, OneLinePerFileOrCountsOfMatchedFiles) {
  TScandroftAction action;
  SetLiteral(action, atSearch, "cat");
  const std::string file = SaveAction(action);
  TRun run = Run("--mode preview " + file + " " + Data.Path());
  EXPECT_EQ(run.Status, 0) << Errors();
  // Without --counts a file with no match still gets its line: path, count and "-" where there is
  // no error.
  EXPECT_EQ(run.Out, Data / "a.txt" + "\t2\t-\n" + Data / "b.txt" + "\t0\t-\n");
  run = Run("--mode quick --counts " + file + " " + Data.Path());
  EXPECT_EQ(run.Status, 0) << Errors();
  // With --counts b.txt is left out, because it has no match.
  EXPECT_EQ(run.Out, Data / "a.txt" + ":2\n");
}

TEST_F(RunAction, ExitStatusesTable) {
  TScandroftAction good, bad;
  SetLiteral(good, atSearch, "cat");
  SetRegex(bad, atSearch, "(unclosed");
  const std::string goodFile = SaveAction(good);
  // Saved directly, since SaveAction would overwrite the good action in action.mxa.
  const std::string badFile = Files / "bad.mxa";
  SaveActionFile(badFile, nullptr, bad);
  WriteFile(Files / "junk.mxa", "not an action");
  // Status 2 covers bad options, missing arguments and input files that cannot be used; just the
  // first row can run.
  struct {
    std::string Args;
    int Status;
  } cases[] = {
      {goodFile + " " + Data.Path(), 0},
      {"--mode sideways " + goodFile + " " + Data.Path(), 2},
      {"--mem-limit x " + goodFile, 2},
      {"", 2},
      {goodFile, 2},  // no selection in the file, none given
      {Files / "junk.mxa" + " " + Data.Path(), 2},
      {badFile + " " + Data.Path(), 2},
      {goodFile + " " + Data.Path() + " " + Files / "missing.mxf", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args);
    EXPECT_EQ(Run(c.Args).Status, c.Status) << Errors();
  }
  Run("--mode sideways " + goodFile);
  // The refusal of an unknown mode lists the valid ones.
  EXPECT_NE(Errors().find("preview, execute, quick"), std::string::npos) << Errors();
}

TEST_F(RunAction, AFileErrorIsPrintedAndGivesStatusOne) {
  TScandroftAction action;
  SetLiteral(action, atReplace, "cat", "dog");
  action.TargetType = ttSame;
  action.BackupType = btSingleBak;
  action.BackupDest = bdSingleFolder;
  action.BackupLocation = Data / "b.txt";  // a file: the backup folder cannot be made
  // Making the backup fails for a.txt, so the run goes on to its end but gives 1, not 2.
  TRun run = Run(SaveAction(action) + " " + Data.Path());
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Out.find(Data / "a.txt" + "\t2\t12 "), std::string::npos) << run.Out;
  // The backup control's message has a line break: the line stays whole.
  int lines = 0;
  // Each comparison adds 0 or 1, so this counts line ends: two files, two lines, even with the
  // error text in one of them.
  for (char c : run.Out) lines += c == '\n';
  EXPECT_EQ(lines, 2) << run.Out;
  EXPECT_EQ(run.Out.find('\r'), std::string::npos);
  // The backup comes before the replacement, so its failure leaves the source untouched.
  EXPECT_EQ(ReadFile(Data / "a.txt"), "cat\ncat dog\n");
}

TEST_F(RunAction, ResultsAndUndoFilesAreWritten) {
  TScandroftAction action;
  SetLiteral(action, atReplace, "cat", "dog");
  action.TargetType = ttSame;
  action.BackupType = btMultiName;
  const std::string file = SaveAction(action);
  TRun run = Run("--results " + (Files / "r.mxr") + " --undo " + (Files / "u.mxu") + " " + file + " " + Data.Path());
  EXPECT_EQ(run.Status, 0) << Errors();
  EXPECT_EQ(ReadFile(Data / "a.txt"), "dog\ndog dog\n");
  EXPECT_NE(ReadFile(Files / "r.mxr").find("results"), std::string::npos);
  const std::string undo = ReadFile(Files / "u.mxu");
  EXPECT_NE(undo.find(Data / "a.txt"), std::string::npos);
  // b.txt had no match and was not changed, so there is nothing to undo for it.
  EXPECT_EQ(undo.find(Data / "b.txt"), std::string::npos);
  // A second run adds to the history (its journal); one that changes
  // nothing does not.
  Run("--undo " + (Files / "u.mxu") + " " + file + " " + Data.Path());
  // After the first run a.txt has no "cat" left, so this run changes nothing and the undo file
  // stays the same byte for byte.
  EXPECT_EQ(ReadFile(Files / "u.mxu"), undo);
  EXPECT_EQ(LoadUndoHistoryFile(Files / "u.mxu")->Count(), 1);
  // Gives the third run exactly one file to change.
  Data.Write("b.txt", "cat");
  Run("--undo " + (Files / "u.mxu") + " " + file + " " + Data.Path());
  std::unique_ptr<TScandroftUndo> history = LoadUndoHistoryFile(Files / "u.mxu");
  ASSERT_EQ(history->Count(), 2);
  // The newest action comes first: index 0 is the one with Id 2.
  EXPECT_EQ(history->Actions(0).Id, 2);
  EXPECT_EQ(history->Actions(0).Files(0).TargetFile, Data / "b.txt");
}

}  // namespace
}  // namespace scandroft::test
