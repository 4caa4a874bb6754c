// Runs that write: replacements in place and into copies, backups, the
// undo record, and what must never be lost when a step fails.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include <map>

#include "conversion/convert_errors.h"
#include "conversion/converter.h"
#include "foundations/editdata/editor_data.h"
#include "model/results/results.h"
#include "model/results/results_file.h"
#include "model/undo/undo_action.h"
#include "platform/files.h"
#include "platform/unnamed_temp.h"
#include "tests/engine/run/run_support.h"
#include "tests/support/file_io.h"
#include "tests/support/scoped_env.h"
#include "ui/prefs/prefs.h"

namespace scandroft::test {
namespace {

// The tests share the base fixture's Dir, Action and Core: a test puts files, fills Action, calls
// Run, and then compares the bytes on disk, the results records and the undo record. The helpers
// here read what a rewrite would disturb without changing the text, namely a file's date and mode.
class ReplaceRun : public TRunTest {
 protected:
  // Gives the time as one count of nanoseconds, so that two dates can be compared exactly. The
  // struct is zeroed first, so a path that cannot be read gives 0 instead of garbage, and the
  // comparison fails.
  static std::int64_t MTimeNs(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  }
  // The mask drops the file type bits and keeps the permissions with setuid, setgid and sticky, so
  // the result compares directly with a literal such as 0755.
  static mode_t Mode(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
  }
  // Sets a file's modification time into the past, so a rewrite shows.
  static void Age(const std::string& path) { FileSetDate(path, FileAge(path) - 1.0); }
};

// The second of two files of one size is replaced as if it were searched
// alone (its match went missing, and the summary looked like success).
TEST_F(ReplaceRun, FilesOfOneSizeInARowAreEachReplaced) {
  // Both files hold 9 bytes, but the first b is at offset 4 here and at offset 1 in the next file.
  // A start position carried over from this file would lie past the next one's match.
  const std::string a = Put("a.txt", "xyzabcdef");
  const std::string b = Put("b.txt", "abcdefxyz");
  SetRegex(Action, atReplace, "b.*", "B");
  Action.CaseSensitive = true;
  Action.TargetType = ttSame;
  Action.BackupType = btNone;
  TRunOutcome out = Run(emExecute);
  ASSERT_EQ(out.Results->ErrorType(), etNone) << out.Results->ErrorMessage();
  // The pattern runs from the first b to the end of the text: "xyza" stays and "bcdef" becomes
  // "B". In the other file "a" stays and "bcdefxyz" goes.
  EXPECT_EQ(ReadFile(a), "xyzaB");
  EXPECT_EQ(ReadFile(b), "aB");
}

TEST_F(ReplaceRun, CaseAdaptiveReplaceWithNumberedBackupsAndUndoRecord) {
  const std::string a = Put("a.txt", "cat Cat CAT cAt");
  // With the date moved back, a backup stamped with the time of the run would differ from the
  // value read below.
  Age(a);
  const std::int64_t before = MTimeNs(a);
  SetLiteral(Action, atReplace, "cat", "dog");
  Action.CaseAdaptive = true;
  Action.TargetType = ttSame;
  Action.BackupType = btMultiName;
  TRunOutcome out = Run(emExecute);
  ASSERT_EQ(out.Results->ErrorType(), etNone) << out.Results->ErrorMessage();
  // The replacement follows the case of the match where that is all lower, capitalised or all
  // upper. The mixed "cAt" fits none of these and gets the replacement as it was written.
  EXPECT_EQ(ReadFile(a), "dog Dog DOG dog");
  const std::string backup = Dir / "Backup 1 of a.txt";
  EXPECT_EQ(ReadFile(backup), "cat Cat CAT cAt");
  // The backup stands for the original file, so it has to carry the original's date to the
  // nanosecond, not the time it was made.
  EXPECT_EQ(MTimeNs(backup), before);
  ASSERT_TRUE(out.UndoRecord);
  ASSERT_EQ(out.UndoRecord->FileCount(), 1);
  EXPECT_EQ(out.UndoRecord->Files(0).TargetFile, a);
  EXPECT_EQ(out.UndoRecord->Files(0).BackupFile, backup);
  EXPECT_TRUE(out.UndoRecord->Files(0).BackupNeeded);
  EXPECT_EQ(Leftovers(), "");
  // The name with number 1 is taken by now, so the second run has to go on to 2 and must not
  // overwrite the first original. The new backup holds the text as it was just before this second
  // run.
  Put("a.txt", "cat");
  Run(emExecute);
  EXPECT_EQ(ReadFile(Dir / "Backup 2 of a.txt"), "cat");
}

TEST_F(ReplaceRun, PreviewWritesNothingButRecordsTargets) {
  const std::string a = Put("a.txt", "cat Cat CAT cAt");
  Age(a);
  const std::int64_t before = MTimeNs(a);
  SetLiteral(Action, atReplace, "cat", "dog");
  Action.TargetType = ttSame;
  Action.BackupType = btMultiName;
  TRunOutcome out = Run(emPreview);
  EXPECT_EQ(ReadFile(a), "cat Cat CAT cAt");
  EXPECT_EQ(MTimeNs(a), before);
  EXPECT_FALSE(out.UndoRecord);
  EXPECT_EQ(Leftovers(), "");
  EXPECT_FALSE(PathExists(Dir / "Backup 1 of a.txt"));
  TResultsFile* f = Record(out, a);
  ASSERT_TRUE(f);
  ASSERT_EQ(f->MatchCount(), 4);
  // The matches start at 0, 4, 8 and 12, and "dog" is as long as "cat", so the third one's target
  // range is 8 to 11, the same as its source range. Without CaseAdaptive the upper-case "CAT" also
  // gets a plain "dog".
  TResultsMatch* third = f->Sections(0)->Matches(2);
  EXPECT_EQ(WideToUtf8(third->Replacement()), "dog");
  EXPECT_EQ(third->TargetStart(), 8);
  EXPECT_EQ(third->TargetStop(), 11);
}

TEST_F(ReplaceRun, FilesWithoutMatchesAreNotTouched) {
  Put("a.txt", "cat");
  const std::string b = Put("b.txt", "dog");
  // The old date makes even a rewrite with identical bytes visible, which comparing the content
  // would miss.
  Age(b);
  const std::int64_t before = MTimeNs(b);
  SetLiteral(Action, atReplace, "cat", "cow");
  Action.TargetType = ttSame;
  Action.BackupType = btSingleBak;
  TRunOutcome out = Run(emExecute);
  EXPECT_EQ(ReadFile(Dir / "a.txt"), "cow");
  EXPECT_EQ(MTimeNs(b), before);
  EXPECT_FALSE(PathExists(b + ".bak"));
  ASSERT_TRUE(out.UndoRecord);
  // The undo record lists files that were written, so b.txt, searched but without a match, must
  // not appear in it.
  EXPECT_EQ(out.UndoRecord->FileCount(), 1);
}

// Result is what "ab" must have become after the list a to b, b to c has been run in the given
// way.
struct TPassCase {
  const char* Name;
  bool Concurrent;
  TExecutionMode Mode;
  const char* Result;
};

TEST_F(ReplaceRun, ListsReplaceInPassesOrAtOnce) {
  // In passes, "ab" first becomes "bb", and the second pass then turns both into "cc". At once,
  // both items are matched against the original text, so the b made from a is not replaced again
  // and the result is "bc".
  const TPassCase cases[] = {
      {"one pass per item", false, emExecute, "cc"},
      {"concurrent", true, emExecute, "bc"},
      {"one pass per item, quick", false, emQuick, "cc"},
  };
  for (const TPassCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string f = Put("f.txt", "ab");
    SetList(Action, atReplace, {"a", "b"}, {"b", "c"});
    Action.Concurrent = c.Concurrent;
    Action.TargetType = ttSame;
    TRunOutcome out = Run(c.Mode);
    ASSERT_EQ(out.Results->ErrorType(), etNone) << out.Results->ErrorMessage();
    EXPECT_EQ(ReadFile(f), c.Result);
    EXPECT_EQ(Leftovers(), "");
    // A quick run keeps counts without sections, so it has no match offsets to look at.
    if (c.Mode != emExecute) continue;
    // Offsets of every match refer to the file as it was.
    TResultsFile* r = Record(out, f);
    ASSERT_TRUE(r);
    for (int i = 0; i < r->SectionCount(); ++i)
      for (int j = 0; j < r->Sections(i)->MatchCount(); ++j) {
        TResultsMatch* m = r->Sections(i)->Matches(j);
        // The file was 2 bytes long, so a match of either pass has to lie within 0 to 2.
        EXPECT_GE(m->FileStart(), 0);
        EXPECT_LE(m->FileStop(), 2);
      }
  }
}

// A file read through the window comes out as the same file read whole,
// in one pass and in one pass per item (each pass reading the last one's
// output), with a byte order mark and without.
TEST_F(ReplaceRun, WindowedFilesComeOutAsFilesReadWhole) {
  std::string text;
  // Most rows are 1000 characters with "ab" near their end. Rows 0, 7, 14 and so on are 3
  // characters long and shift what follows, so the matches do not keep to one fixed grid of
  // offsets. The text ends just past 300000 bytes, well above the 65536 limit used below.
  for (int i = 0; text.size() < 300000; ++i) text += i % 7 ? std::string(997, 'x') + "ab " : "b\r\n";
  struct TFileCase {
    const char* Name;
    std::string Bytes;
  };
  const TFileCase files[] = {{"plain.txt", text}, {"mark.txt", "\xEF\xBB\xBF" + text}};
  for (bool concurrent : {true, false}) {
    SCOPED_TRACE(concurrent ? "one pass" : "one pass per item");
    // The map starts empty for each way of applying the list, because the two ways give different
    // text: "ab" ends as "bcc" in one pass and as "cccc" in two.
    std::map<std::string, std::string> whole;
    // The limit of -1 has to come first: it reads the files whole and fills the map that the
    // windowed round is compared with.
    for (std::int64_t limit : {std::int64_t(-1), std::int64_t(1) << 16}) {
      Core.WholeReadLimit = limit;
      // The run before replaced the files in place, so they are put back before the next one.
      for (const TFileCase& f : files) Put(f.Name, f.Bytes);
      // The second item grows the text, so offsets in the output drift away from those in the
      // input as the window moves on.
      SetList(Action, atReplace, {"a", "b"}, {"b", "cc"});
      Action.Concurrent = concurrent;
      Action.TargetType = ttSame;
      TRunOutcome out = Run(emExecute);
      ASSERT_EQ(out.Results->ErrorType(), etNone) << out.Results->ErrorMessage();
      EXPECT_EQ(Leftovers(), "");
      for (const TFileCase& f : files) {
        const std::string bytes = ReadFile(Dir / f.Name);
        if (limit < 0) whole[f.Name] = bytes;
        else EXPECT_TRUE(bytes == whole[f.Name]) << f.Name;
      }
    }
    // If nothing had been replaced, both ways would agree as well. This shows that the comparison
    // above was made on changed text.
    EXPECT_NE(whole["plain.txt"], text);
    EXPECT_EQ(whole["mark.txt"].substr(0, 3), "\xEF\xBB\xBF");
  }
}

TEST_F(ReplaceRun, APreviewOfSeveralPassesLeavesNoTemporaryFile) {
  const std::string f = Put("f.txt", "ab");
  SetList(Action, atReplace, {"a", "b"}, {"b", "c"});
  Action.Concurrent = false;
  Action.TargetType = ttSame;
  TRunOutcome out = Run(emPreview);
  EXPECT_EQ(ReadFile(f), "ab");
  EXPECT_EQ(Leftovers(), "");
  // The first pass finds one a, and the second finds two b's in "bb", which makes 3. A count of 2
  // would mean that the second pass had searched the original text. The preview therefore needs
  // the first pass's output, yet must leave no trace of it.
  EXPECT_EQ(Record(out, f)->MatchCount(), 3);
}

TEST_F(ReplaceRun, ByteOrderMarkModeBitsAndDatesAreKept) {
  // The length is given because the NULs would otherwise end the literal early: 2 bytes of mark
  // and 3 characters of 2 bytes each.
  const std::string utf16 = Put("file.txt", std::string("\xFF\xFE" "c\0a\0t\0", 8));
  const std::string script = Put("script.sh", "#!/bin/sh\necho foo\n");
  ::chmod(script.c_str(), 0755);
  Age(script);
  const std::int64_t before = MTimeNs(script);
  SetRegex(Action, atReplace, "cat|foo");
  Action.Replacement = u"dog";
  Action.TargetType = ttSame;
  Preferences->PreserveFileDate = true;
  TRunOutcome out = Run(emExecute);
  ASSERT_EQ(out.Results->ErrorType(), etNone);
  EXPECT_EQ(ReadFile(utf16), std::string("\xFF\xFE" "d\0o\0g\0", 8));
  EXPECT_EQ(ReadFile(script), "#!/bin/sh\necho dog\n");
  // Files replaced in place are put there by renaming a new file over the old one, so the mode has
  // to be carried over on purpose. Otherwise the script would lose its execute bits.
  EXPECT_EQ(Mode(script), 0755u);
  // The date is compared in whole seconds here, while the backup test above compares to the
  // nanosecond.
  EXPECT_EQ(MTimeNs(script) / 1000000000, before / 1000000000);
}

TEST_F(ReplaceRun, CopyAllIntoAFolderTreeCopiesUnchangedFilesToo) {
  TTempDir dest;
  Put("x/a.txt", "cat");
  Put("y/b.txt", "dog");
  SetLiteral(Action, atReplace, "cat", "cow");
  Action.TargetType = ttCopyAll;
  Action.TargetDest = tdFolderTree;
  Action.TargetLocation = dest.Path();
  TRunOutcome out = Run(emExecute);
  ASSERT_EQ(out.Results->ErrorType(), etNone) << out.Results->ErrorMessage();
  // The folder tree keeps each file's path below the searched folder, so x and y reappear under
  // the destination and files of one name in different folders would not collide.
  EXPECT_EQ(ReadFile(dest / "x/a.txt"), "cow");
  EXPECT_EQ(ReadFile(dest / "y/b.txt"), "dog");
  EXPECT_EQ(ReadFile(Dir / "x/a.txt"), "cat");
  ASSERT_TRUE(out.UndoRecord);
  EXPECT_EQ(out.UndoRecord->FileCount(), 2);
  // The destination started out empty, so there was no earlier file at the target that undoing
  // would have to bring back.
  EXPECT_FALSE(out.UndoRecord->Files(0).BackupNeeded);
}

TEST_F(ReplaceRun, CopyAllIntoTheSearchedFolderLeavesEveryFileAlone) {
  const std::string a = Put("a.txt", "dog");
  SetLiteral(Action, atReplace, "cat", "cow");
  Action.TargetType = ttCopyAll;
  Action.TargetDest = tdSingleFolder;
  // Each copy would land on its own source. With no match there is nothing to change, so the run
  // must neither rewrite the file nor back it up, and it must not report an error.
  Action.TargetLocation = Dir.Path();
  Action.BackupType = btSingleBak;
  TRunOutcome out = Run(emExecute);
  EXPECT_EQ(ReadFile(a), "dog");
  EXPECT_FALSE(PathExists(a + ".bak"));
  EXPECT_FALSE(out.UndoRecord);
  EXPECT_EQ(Record(out, a)->ErrorType(), etNone);
}

TEST_F(ReplaceRun, TargetsWrittenIntoTheSearchedTreeAreNotSearchedAgain) {
  Put("a.txt", "cat");
  Put("z/keep.txt", "dog");
  // The replacement contains the search text, so if the walk came upon the new z/a.txt, it would
  // show up in the counts below as a third file with 2 matches.
  SetLiteral(Action, atReplace, "cat", "cat cat");
  Action.TargetType = ttCopyModified;
  Action.TargetDest = tdSingleFolder;
  Action.TargetLocation = Dir / "z";
  TRunOutcome out = Run(emExecute);
  EXPECT_EQ(ReadFile(Dir / "z/a.txt"), "cat cat");
  EXPECT_EQ(Counts(out), (std::map<std::string, int>{{"a.txt", 1}, {"z/keep.txt", 0}}));
}

TEST_F(ReplaceRun, ABackupThatCannotBeMadeLeavesTheTargetAsItWas) {
  const std::string a = Put("a.txt", "cat");
  Put("blocker", "a file where the backup folder would be");
  SetLiteral(Action, atReplace, "cat", "cow");
  Action.TargetType = ttSame;
  Action.BackupType = btSingleBak;
  Action.BackupDest = bdSingleFolder;
  // A folder cannot be made below a plain file, so making the backup is bound to fail. The target
  // may be replaced only once its backup exists, and so it has to keep its old text.
  Action.BackupLocation = Dir / "blocker/sub";
  TRunOutcome out = Run(emExecute);
  EXPECT_EQ(ReadFile(a), "cat");
  EXPECT_EQ(Record(out, a)->ErrorType(), etBackupFail);
  EXPECT_FALSE(out.UndoRecord);
  EXPECT_EQ(Leftovers(), "");
}

TEST_F(ReplaceRun, TwoTargetsBackedUpToOnePathTheSecondFails) {
  TTempDir backups;
  const std::string first = Put("x/a.txt", "cat 1");
  const std::string second = Put("y/a.txt", "cat 2");
  SetLiteral(Action, atReplace, "cat", "cow");
  Action.TargetType = ttSame;
  Action.BackupType = btSingleBak;
  Action.BackupDest = bdSingleFolder;
  Action.BackupLocation = backups.Path();
  TRunOutcome out = Run(emExecute);
  EXPECT_EQ(ReadFile(first), "cow 1");
  EXPECT_EQ(ReadFile(backups / "a.txt.bak"), "cat 1");
  // Both backups would be named a.txt.bak in the one folder. Going on with the second file would
  // overwrite the sole copy of the first one's original text, so the second file is given up
  // unreplaced with an error of its own, and the undo record holds just the first.
  EXPECT_EQ(ReadFile(second), "cat 2");
  EXPECT_EQ(Record(out, second)->ErrorType(), etBackupFail);
  ASSERT_TRUE(out.UndoRecord);
  EXPECT_EQ(out.UndoRecord->FileCount(), 1);
}

TEST_F(ReplaceRun, ASourceChangedBeforeItIsPutInPlaceIsLeftAlone) {
  const std::string a = Put("a.txt", "cat");
  // The hook runs after the file was read and before its replacement is put in place, so writing
  // here plays the part of another program saving the file in between.
  Core.OnConfirmActionWrite = [&](const std::string& name) {
    EXPECT_EQ(name, a);
    WriteFile(a, "cat, edited meanwhile");
  };
  SetLiteral(Action, atReplace, "cat", "cow");
  Action.TargetType = ttSame;
  Action.BackupType = btSingleBak;
  TRunOutcome out = Run(emExecute);
  EXPECT_EQ(ReadFile(a), "cat, edited meanwhile");
  TResultsFile* f = Record(out, a);
  EXPECT_EQ(f->ErrorType(), etTargetFail);
  EXPECT_NE(f->ErrorMessage().find("changed during the run"), std::string::npos);
  // A file that is given up must not leave a backup behind either, since nothing was replaced.
  EXPECT_FALSE(PathExists(a + ".bak"));
  EXPECT_EQ(Leftovers(), "");
}

// Files replaced in place wait to be flushed and renamed together; a file
// edited while it waits keeps the edit.
TEST_F(ReplaceRun, AFileEditedWhileItWaitsToBePutInPlaceKeepsTheEdit) {
  const std::string a = Put("a.txt", "cat");
  const std::string b = Put("b.txt", "cat");
  Core.OnConfirmActionWrite = [&](const std::string& name) {
    // When b comes up for confirmation, a has already been searched and confirmed and is waiting
    // in the same batch. This relies on a being processed before b.
    if (name == b) WriteFile(a, "cat, edited meanwhile");
  };
  SetLiteral(Action, atReplace, "cat", "cow");
  Action.TargetType = ttSame;
  Action.BackupType = btSingleBak;
  TRunOutcome out = Run(emExecute);
  EXPECT_EQ(ReadFile(a), "cat, edited meanwhile");
  EXPECT_NE(Record(out, a)->ErrorMessage().find("changed during the run"), std::string::npos);
  EXPECT_FALSE(PathExists(a + ".bak"));
  EXPECT_EQ(ReadFile(b), "cow");
  EXPECT_EQ(ReadFile(b + ".bak"), "cat");
  ASSERT_TRUE(out.UndoRecord);
  // Giving up a must not take the rest of its batch with it: b is replaced, backed up and
  // recorded.
  EXPECT_EQ(out.UndoRecord->FileCount(), 1);
  EXPECT_EQ(Leftovers(), "");
}

// More files than one batch holds, in one pass and in two (two temporary
// files per file), with and without backups: every file is replaced once,
// in order in the undo record, and nothing temporary stays.
TEST_F(ReplaceRun, ManyFilesAreReplacedInBatches) {
  // The two cases differ in the result as well as in the work: "ab" becomes "bc" in one pass and
  // "cc" in two.
  struct {
    const char* Name;
    bool Concurrent;
    TBackupType Backup;
  } cases[] = {
      {"one pass, no backup", true, btNone},
      {"two passes, backups", false, btSingleBak},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> paths;
    for (int i = 0; i < 100; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "d%d/f%03d.txt", i % 3, i);
      // Every fifth file has no match, which leaves 80 of 100 to replace, spread over three
      // folders. Put writes the original text again for the second case, and an old backup is
      // removed so that the existence check below speaks for this run alone.
      paths.push_back(Put(name, i % 5 ? "ab " + std::to_string(i) : "none " + std::to_string(i)));
      ::unlink((paths.back() + ".bak").c_str());
    }
    SetList(Action, atReplace, {"a", "b"}, {"b", "c"});
    Action.Concurrent = c.Concurrent;
    Action.TargetType = ttSame;
    Action.BackupType = c.Backup;
    TRunOutcome out = Run(emExecute);
    ASSERT_EQ(out.Results->ErrorType(), etNone) << out.Results->ErrorMessage();
    ASSERT_TRUE(out.UndoRecord);
    std::vector<std::string> expected;
    for (int i = 0; i < 100; ++i) {
      const std::string n = std::to_string(i);
      const bool matched = i % 5 != 0;
      EXPECT_EQ(ReadFile(paths[i]), matched ? (c.Concurrent ? "bc " : "cc ") + n : "none " + n);
      EXPECT_EQ(PathExists(paths[i] + ".bak"), matched && c.Backup != btNone);
      if (matched && c.Backup != btNone) {
        EXPECT_EQ(ReadFile(paths[i] + ".bak"), "ab " + n);
      }
      if (matched) expected.push_back(paths[i]);
    }
    // The paths were collected by number, which jumps between d0, d1 and d2. The undo record is
    // expected in path order, and the three-digit numbers make that the numeric order within a
    // folder.
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> recorded;
    for (int i = 0; i < out.UndoRecord->FileCount(); ++i) recorded.push_back(out.UndoRecord->Files(i).TargetFile);
    EXPECT_EQ(recorded, expected);
    EXPECT_EQ(Leftovers(), "");
  }
}

// What a report shows of a file stays true: a file the panes see replaced
// already names its target and backup, though it waited in a batch.
TEST_F(ReplaceRun, EveryReportedReplacedFileNamesItsTargetAndBackup) {
  for (int i = 0; i < 20; ++i) Put("f" + std::to_string(100 + i) + ".txt", "ab");
  SetLiteral(Action, atReplace, "a", "b");
  Action.TargetType = ttSame;
  Action.BackupType = btSingleBak;
  int reports = 0;
  std::string unnamed;
  // Each report looks through all results so far, not just the newest, because a file still
  // waiting in a batch is the one that could lack its names. Offenders are gathered in a string
  // and checked after the run.
  Core.OnProgressResults = [&] {
    ++reports;
    for (int i = 0; i < Core.Results->FileCount(); ++i) {
      const TResultsFile& f = *Core.Results->Files(i);
      if (f.MatchCount() > 0 && (f.TargetFileName().empty() || f.BackupFileName().empty()))
        unnamed += f.FileName() + "\n";
    }
  };
  // Every file asks for a report, as the results pane does when it waits.
  Core.AutoUpdate = true;
  const TRunOutcome out = Run(emExecute);
  // The hook refers to locals of this test while Core belongs to the fixture, so it is taken out
  // before they go out of scope.
  Core.OnProgressResults = nullptr;
  ASSERT_EQ(out.Results->ErrorType(), etNone) << out.Results->ErrorMessage();
  // Without at least one report the empty string below would prove nothing.
  EXPECT_GE(reports, 1);
  EXPECT_EQ(unnamed, "");
}

TEST_F(ReplaceRun, RefusingTheWriteGivesTheFileUpAndLeavesNothing) {
  const std::string a = Put("a.txt", "cat");
  const std::string b = Put("b.txt", "cat");
  Core.OnConfirmActionWrite = [&](const std::string& name) {
    // Throwing EAbort from the hook refuses this one file. The run goes on, so b is still
    // replaced.
    if (name == a) throw EAbort("No");
  };
  SetLiteral(Action, atReplace, "cat", "cow");
  Action.TargetType = ttSame;
  TRunOutcome out = Run(emExecute);
  EXPECT_EQ(ReadFile(a), "cat");
  EXPECT_EQ(ReadFile(b), "cow");
  EXPECT_EQ(Leftovers(), "");
}

// A file deep enough that its temporary name, made from its own, would
// pass the path limit, and deeper still: its folder is reached through the
// walk's handle, never by its whole path, so it is replaced all the same.
TEST_F(ReplaceRun, ADeepFileIsReplacedOrLeftAsItWasWithoutATemporaryFile) {
  // The folder is made shorter by as many characters as the process id has digits, so a temporary
  // name that contains the id reaches the same total length under any id.
  const int pidDigits = static_cast<int>(std::to_string(getpid()).size());
  struct TCase {
    int FolderLength;
    bool Unnamed;  // the file system takes unnamed temporary files
    bool Replaced;
  };
  const TCase cases[] = {
      {4066 - pidDigits, true, true},
      {4066 - pidDigits, false, true},
      {4080, true, true},
      {4080, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.FolderLength) + (c.Unnamed ? " unnamed" : " hidden"));
    TTempDir temps;
    // Temporary files that go to the system's folder instead of the file's own land in this empty
    // one, where the count at the end would show them.
    TScopedEnv tmpdir("TMPDIR", temps.Path());
    std::string folder = Dir.Path();
    while (static_cast<int>(folder.size()) < c.FolderLength) {
      // Names of 200 characters; the step before the last leaves room for
      // a "/" and one character.
      const int room = c.FolderLength - static_cast<int>(folder.size()) - 1;
      // The room already leaves out the slash. With a room of 201, a name of 200 would leave space
      // for a slash and nothing after it, so 150 is taken and the last name gets 50.
      folder += "/" + std::string(room <= 200 ? room : room == 201 ? 150 : 200, 'd');
      ASSERT_TRUE(ForceDirectories(folder));
    }
    ASSERT_EQ(static_cast<int>(folder.size()), c.FolderLength);
    const std::string deep = folder + "/deep.txt";
    // The longest case is 4080 plus the 9 characters of "/deep.txt", 4089 in all, which still fits
    // Linux's limit of 4096 with the closing NUL. The test itself can therefore use the whole
    // path.
    WriteFile(deep, "cat here\n");
    SetLiteral(Action, atReplace, "cat", "dog");
    Action.TargetType = ttSame;
    UseUnnamedTemps(c.Unnamed);
    TRunOutcome out = Run(emExecute);
    // The switch outlives the run, so it is set back at once, before an assertion can leave the
    // test.
    UseUnnamedTemps(true);
    EXPECT_EQ(ReadFile(deep), c.Replaced ? "dog here\n" : "cat here\n");
    TResultsFile* record = Record(out, deep);
    ASSERT_TRUE(record);
    // Where no temporary file can be made the file fails as it is read.
    EXPECT_EQ(record->ErrorType() == etNone, c.Replaced) << record->ErrorMessage().substr(0, 300);
    EXPECT_EQ(Leftovers(), "");
    EXPECT_EQ(temps.Count(), 0);
    // The first step down has far more than 201 characters of room, so its name is 200 long in all
    // cases. Removing it clears the whole chain, and the next case does not find this one's file.
    std::filesystem::remove_all(Dir / std::string(200, 'd'));
  }
}

TEST_F(ReplaceRun, PlaceholdersTakeTheFileAndTheMatchNumberOfTheRun) {
  Put("a.txt", "x x");
  Put("b.txt", "x");
  SetLiteral(Action, atReplace, "x", "%FILENAME%-%MATCHN%");
  Action.TargetType = ttSame;
  TRunOutcome out = Run(emExecute);
  ASSERT_EQ(out.Results->ErrorType(), etNone) << out.Results->ErrorMessage();
  EXPECT_EQ(ReadFile(Dir / "a.txt"), "a.txt-1 a.txt-2");
  // The match number runs on through the whole run: a.txt takes 1 and 2, so b.txt goes on with 3.
  EXPECT_EQ(ReadFile(Dir / "b.txt"), "b.txt-3");
}

TEST_F(ReplaceRun, DocumentsAreNeverReplaced) {
  // Without a converter documents read as plain files; with one a replace
  // refuses them before reading.
  const std::string doc = Put("a.pdf", "cat");
  SetLiteral(Action, atReplace, "cat", "cow");
  Action.TargetType = ttSame;
  TScandroftConverter converter;
  Core.Converter = &converter;
  TRunOutcome out = Run(emExecute);
  EXPECT_EQ(ReadFile(doc), "cat");
  EXPECT_EQ(Record(out, doc)->ErrorType(), etConvertReadOnly);
  EXPECT_EQ(Record(out, doc)->ErrorMessage(), kConvertReadOnlyMessage);
}

// A document's converted text is kept for the editor only where the run
// found something; a run that shows no results (a batch run) keeps none.
TEST_F(ReplaceRun, ConvertedTextsAreKeptOnlyWhereResultsAre) {
  const std::string hit = Put("hit.wri", "cat"), miss = Put("miss.wri", "dog");
  SetLiteral(Action, atFind, "cat");
  TTempDir temp;
  TScandroftConverter converter(temp.Path());
  converter.SetReader(ckWrite, [](const std::string& name, TVXEditorData& output,
                                  TConvertColumnHeaders&, TConvertNotices&) {
    output.InsertTextAt(0, Utf8ToWide(ReadFile(name)));
    return true;
  });
  Core.Converter = &converter;
  Run(emPreview);
  EXPECT_EQ(converter.CachedFileNames(), std::vector<std::string>{hit});
  Core.KeepConvertedTexts = false;
  Run(emPreview);
  // The second run finds hit.wri again and still keeps nothing, and the text kept by the first run
  // is gone as well.
  EXPECT_TRUE(converter.CachedFileNames().empty());
  // The first run converts both files. The second can use the text kept for hit.wri and has to
  // convert just miss.wri again, which makes 3 instead of 4.
  EXPECT_EQ(converter.ConversionCount(), 3);
}

}  // namespace
}  // namespace scandroft::test
