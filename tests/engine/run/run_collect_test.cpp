// Collect actions (single target, per-file targets, grouped texts) and the
// file operations of find actions.
#include <unistd.h>

#include <gtest/gtest.h>

#include "model/results/results.h"
#include "model/results/results_file.h"
#include "model/undo/undo_action.h"
#include "platform/files.h"
#include "tests/engine/run/run_support.h"
#include "tests/support/file_io.h"
#include "tests/support/scoped_env.h"
#include "ui/prefs/data_format_prefs.h"
#include "ui/prefs/prefs.h"

namespace scandroft::test {
namespace {

// Fixture for collect actions that write to one target. Action and Preferences keep their values
// between runs within a test, so a second Run changes only what was set again since the first.
class CollectRun : public TRunTest {
 protected:
  // Type and location go together: ttSingle sends the texts of all source files into the one file
  // named by target.
  void SetSingle(const std::string& target) {
    Action.TargetType = ttSingle;
    Action.TargetLocation = target;
  }
};

TEST_F(CollectRun, CollectedTextsAreSeparatedByTheDelimiterInTheLineBreakStyle) {
  // The target gets a folder of its own, so out.Count() below counts only what the run created
  // there.
  TTempDir out;
  Put("f1", "x1y22");
  Put("f2", "3");
  // \0 stands for the whole match, so the matches 1, 22 and 3 are collected as <1>, <22> and <3>.
  SetRegex(Action, atCollect, "\\d+", "<\\0>");
  SetSingle(out / "out.txt");
  Action.TargetLineBreakStyle = lbLF;
  Preferences->DataFormats.clear();
  Preferences->DefaultDataFormat = dfUTF8;
  // With a code page as the system format, a new UTF-8 target starts with a byte order mark, hence
  // the three leading bytes expected below.
  TScopedSystemFormat system(dfWin1252);
  TRunOutcome run = Run(emExecute);
  ASSERT_EQ(run.Results->ErrorType(), etNone) << run.Results->ErrorMessage();
  // Three texts take two delimiters: one also falls between the last text of f1 and the first of
  // f2, and none follows the final text.
  EXPECT_EQ(ReadFile(out / "out.txt"), "\xEF\xBB\xBF<1>\n<22>\n<3>");
  ASSERT_TRUE(run.UndoRecord);
  // The undo record counts targets written, not sources read: two sources fed this one file.
  EXPECT_EQ(run.UndoRecord->FileCount(), 1);
  EXPECT_EQ(out.Count(), 1);

  Action.TargetDelimiter = "--";
  Preferences->DataFormats.clear();
  TRunOutcome dashes = Run(emExecute);
  // Searching for the joined texts instead of comparing the whole file keeps this check to the
  // delimiter alone.
  EXPECT_NE(ReadFile(out / "out.txt").find("<1>--<22>--<3>"), std::string::npos);
}

TEST_F(CollectRun, ANewTargetTakesAMarkByItsDefinitionOrItsFormat) {
  struct TCase {
    const char* Name;
    TVXDataFormat System;
    TVXDataFormat Target;  // dfBytes: the source's
    int Definition;        // -1 none, else its WriteBOM
    std::string Mark;
  };
  const TCase cases[] = {
      {"plain UTF-8 of a UTF-8 system", dfUTF8, dfBytes, -1, ""},
      {"UTF-8 chosen on a UTF-8 system", dfUTF8, dfUTF8, -1, ""},
      {"UTF-8 on a code page system", dfWin1252, dfUTF8, -1, "\xEF\xBB\xBF"},
      {"UTF-16 on a UTF-8 system", dfUTF8, dfUTF16LE, -1, "\xFF\xFE"},
      {"a definition asks for it", dfWin1252, dfUTF8, 1, "\xEF\xBB\xBF"},
      {"a definition refuses it", dfWin1252, dfUTF8, 0, ""},
      {"plain text of a UTF-8 system whatever a definition says", dfUTF8, dfBytes, 1, ""},
  };
  Put("f1", "x1y");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh folder for each case keeps the target new, so no file from the case before can
    // influence the mark.
    TTempDir out;
    TScopedSystemFormat system(c.System);
    SetRegex(Action, atCollect, "\\d+");
    SetSingle(out / "out.txt");
    Action.TargetEncoding = c.Target;
    Preferences->DataFormats.clear();
    Preferences->DefaultDataFormat = c.System;
    // With -1 the list of definitions stays empty and the format alone decides. Otherwise one
    // definition matches the target by name and its WriteBOM is set from the case.
    if (c.Definition >= 0) {
      auto definition = std::make_unique<TScandroftDataFormatPrefs>();
      definition->FileMask = "out.txt";
      definition->DataFormat = dfUTF8;
      definition->WriteBOM = c.Definition == 1;
      Preferences->DataFormats.push_back(std::move(definition));
    }
    TRunOutcome run = Run(emExecute);
    ASSERT_EQ(run.Results->ErrorType(), etNone) << run.Results->ErrorMessage();
    // In UTF-16LE the digit is two bytes, the second of them zero. The explicit length keeps that
    // zero, which a plain C string would lose.
    const std::string one = c.Target == dfUTF16LE ? std::string("1\0", 2) : "1";
    EXPECT_EQ(ReadFile(out / "out.txt"), c.Mark + one);
  }
}

TEST_F(CollectRun, NothingCollectedCreatesNoTarget) {
  TTempDir out;
  Put("f1", "none here");
  SetRegex(Action, atCollect, "\\d+");
  SetSingle(out / "out.txt");
  TRunOutcome run = Run(emExecute);
  EXPECT_EQ(run.Results->ErrorType(), etNone);
  // Neither an empty file nor an undo record may remain when there was no text to write.
  EXPECT_EQ(out.Count(), 0);
  EXPECT_FALSE(run.UndoRecord);
}

TEST_F(CollectRun, GroupedTextsOfTheRunInCountOrderAboveTheMinimum) {
  TTempDir out;
  Put("f1", "a b a");
  Put("f2", "b a");
  Preferences->DataFormats.clear();
  Preferences->DefaultDataFormat = dfWin1252;
  SetRegex(Action, atCollect, "\\w");
  // Grouping spans both files: a occurs 2 + 1 = 3 times and b 1 + 1 = 2 times, so a comes first in
  // descending order.
  Action.GroupMatches = Action.GroupFiles = true;
  Action.CollectSort = rsmTotalDec;
  Action.CollectMinimum = 2;
  SetSingle(out / "out.txt");
  Run(emExecute);
  EXPECT_EQ(ReadFile(out / "out.txt"), "a\r\nb");
  // The minimum is inclusive: 2 kept b with its count of 2, and 3 still keeps a with its count of
  // 3. The second run replaces the earlier content of the target.
  Action.CollectMinimum = 3;
  Run(emExecute);
  EXPECT_EQ(ReadFile(out / "out.txt"), "a");
}

TEST_F(CollectRun, CollectIntoTheSameFileKeepsABackup) {
  const std::string a = Put("a.txt", "keep X drop");
  Preferences->DataFormats.clear();
  Preferences->DefaultDataFormat = dfWin1252;
  SetLiteral(Action, atCollect, "X");
  Action.CaseSensitive = true;
  // The source is its own target here, so the collected text replaces the whole file and the
  // backup is the only copy of the old content.
  Action.TargetType = ttSame;
  Action.BackupType = btSingleBak;
  TRunOutcome run = Run(emExecute);
  EXPECT_EQ(ReadFile(a), "X");
  EXPECT_EQ(ReadFile(a + ".bak"), "keep X drop");
  EXPECT_EQ(Leftovers(), "");
}

class FindRun : public TRunTest {
 protected:
  // GoogleTest builds a new fixture for each test, so each one starts with t1 matching and t2 not,
  // even though some tests move or delete them.
  FindRun() {
    T1 = Put("t1", "TODO");
    T2 = Put("t2", "none");
    SetLiteral(Action, atFind, "TODO");
    Action.CaseSensitive = true;
  }
  std::string T1, T2;
};

TEST_F(FindRun, ListsCopiesAndMovesTheMatchingFiles) {
  TTempDir dest, listing;
  Action.TargetType = ttSingle;
  Action.TargetLocation = listing / "list.txt";
  Preferences->DataFormats.clear();
  Preferences->DefaultDataFormat = dfWin1252;
  TRunOutcome run = Run(emExecute);
  EXPECT_EQ(Matched(run), "t1");
  // The listing holds the full path of the matching file, with no line break after a single entry.
  EXPECT_EQ(ReadFile(listing / "list.txt"), T1);

  Action.TargetType = ttCopyModified;
  Action.TargetLocation = dest.Path();
  run = Run(emExecute);
  EXPECT_EQ(ReadFile(dest / "t1"), "TODO");
  EXPECT_EQ(ReadFile(T1), "TODO");
  EXPECT_FALSE(PathExists(dest / "t2"));

  // A move records where the file came from, so undo can put it back.
  Action.TargetType = ttMove;
  Action.BackupType = btSingleBak;
  WriteFile(dest / "t1", "older");
  run = Run(emExecute);
  EXPECT_FALSE(PathExists(T1));
  EXPECT_EQ(ReadFile(dest / "t1"), "TODO");
  EXPECT_EQ(ReadFile(dest / "t1.bak"), "older");
  ASSERT_TRUE(run.UndoRecord);
  ASSERT_EQ(run.UndoRecord->FileCount(), 1);
  EXPECT_EQ(run.UndoRecord->Files(0).SourceFile, T1);
  EXPECT_EQ(run.UndoRecord->Files(0).TargetFile, dest / "t1");
  // The move displaced an existing file, so undoing it involves the backup as well as the way back
  // to T1.
  EXPECT_TRUE(run.UndoRecord->Files(0).BackupNeeded);
}

TEST_F(FindRun, DeletionGoesToTheTrashOrSaysWhyItFailed) {
  TTempDir data;
  // Trashed files go below XDG_DATA_HOME, so pointing it at a temporary folder keeps the test out
  // of the user's own trash and lets it inspect the result.
  TScopedEnv home("XDG_DATA_HOME", data.Path());
  Preferences->UseRecycleBin = true;
  Action.TargetType = ttDelete;
  TRunOutcome run = Run(emExecute);
  EXPECT_FALSE(PathExists(T1));
  EXPECT_TRUE(PathExists(T2));
  EXPECT_EQ(ReadFile(data / "Trash/files/t1"), "TODO");
  EXPECT_TRUE(PathExists(data / "Trash/info/t1.trashinfo"));
  // A deletion into the trash leaves no undo record.
  EXPECT_FALSE(run.UndoRecord);
}

TEST_F(FindRun, AFailedDeletionIsAnErrorWithTheSystemsReason) {
  Preferences->UseRecycleBin = false;
  Action.SearchText.clear();  // every file matches
  Action.TargetType = ttDelete;
  // After the count pass t1 becomes a folder with something in it.
  Core.OnProgressPosition = [&](std::int64_t) {
    ::unlink(T1.c_str());
    // A folder that isn't empty can't be removed by a plain file deletion, so the failure is real
    // and doesn't depend on permissions.
    ForceDirectories(T1);
    WriteFile(T1 + "/inside", "x");
  };
  TRunOutcome run = Run(emExecute);
  EXPECT_TRUE(PathExists(T1 + "/inside"));
  // t2 matches too because the search text is empty; its removal shows that one failed deletion
  // doesn't stop the others.
  EXPECT_FALSE(PathExists(T2));
  TResultsFile* f = Record(run, T1);
  ASSERT_TRUE(f);
  // The failure is recorded on the file's own entry, and its message names the path.
  EXPECT_EQ(f->ErrorType(), etTargetFail);
  EXPECT_NE(f->ErrorMessage().find(T1), std::string::npos) << f->ErrorMessage();
}

}  // namespace
}  // namespace scandroft::test
