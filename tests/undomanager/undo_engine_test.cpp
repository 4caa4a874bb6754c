// The undo engine on real files: status rules, undo in every direction
// between disk and archives, moves, wipes, and the faults it must not have.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <functional>

#include "model/model.h"
#include "model/undo/undo_history.h"
#include "model/undo/undo_journal.h"
#include "platform/files.h"
#include "platform/streams.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"
#include "tests/undomanager/undomanager_fixture.h"
#include "undomanager/managed_history.h"
#include "undomanager/undo_engine.h"

namespace scandroft {
namespace {

using namespace undomanagertest;
using test::ReadFile;
using test::WriteFile;

class UndoEngine : public testing::Test {
 protected:
  void SetUp() override { InitModel(); }

  std::string Path(const std::string& name) { return FTemp / name; }

  // Checks the action's files (all of them) and returns its status word.
  static std::string Check(TUndoAction& action) {
    for (int i = 0; i < action.FileCount(); ++i) action.Files(i).StatusValid = false;
    action.StatusValid = false;
    EXPECT_TRUE(UpdateStatus(action, nullptr, std::chrono::steady_clock::now() + std::chrono::hours(1)));
    return std::string(StoredName(action.Status));
  }

  test::TTempDir FTemp;
};

struct TStatusCase {
  const char* Name;
  std::function<void(TUndoFileRecord&)> Change;  // after the run
  const char* File;
  const char* Action;
};

// Records the backup's date to the whole second and dates the backup that
// many seconds off it.
void WholeSecond(TUndoFileRecord& r, double secondsOff) {
  r.BackupAge = std::floor(r.BackupAge * SecsPerDay) / SecsPerDay;
  EXPECT_TRUE(FileSetDate(r.BackupFile, r.BackupAge + secondsOff / SecsPerDay));
}

TEST_F(UndoEngine, StatusesFollowTheDisk) {
  const TStatusCase cases[] = {
      {"untouched", [](TUndoFileRecord&) {}, "ok", "fully"},
      // A record to the whole second (an older history's) allows 3 seconds.
      {"backup 2.9 s off, whole seconds", [](TUndoFileRecord& r) { WholeSecond(r, 2.9); }, "ok", "fully"},
      {"backup 3 s off, whole seconds", [](TUndoFileRecord& r) { WholeSecond(r, -3.0); }, "backupmodified", "no"},
      // One to the microsecond names that one file: a later run's backup
      // of the same name, made within the second, is another.
      {"backup 0.5 s off", [](TUndoFileRecord& r) { r.BackupAge += 0.5 / 86400; }, "backupmodified", "no"},
      {"backup other size", [](TUndoFileRecord& r) { r.BackupSize += 1; }, "backupmodified", "no"},
      {"target edited", [](TUndoFileRecord& r) { WriteFile(r.TargetFile, "edited later"); }, "targetmodified", "fully"},
      // The target's date is read back from its own file system: any
      // second off is a change an undo must not destroy.
      {"target 1 s off", [](TUndoFileRecord& r) { r.TargetAge -= 1.0 / 86400; }, "targetmodified", "fully"},
      {"target fraction off", [](TUndoFileRecord& r) { r.TargetAge -= 0.5 / 86400; }, "ok", "fully"},
      {"backup deleted", [](TUndoFileRecord& r) { DeleteFile(r.BackupFile); }, "backupdeleted", "no"},
      {"target deleted", [](TUndoFileRecord& r) { DeleteFile(r.TargetFile); }, "targetdeleted", "no"},
      {"backup never made", [](TUndoFileRecord& r) { r.BackupFile.clear(); }, "nobackupcreated", "no"},
  };
  int n = 0;
  for (const TStatusCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = Path("f" + std::to_string(n++) + ".txt");
    WriteFile(path, "the colour of it");
    TUndoFileRecord record = ReplaceByHand(path, "the color of it");
    c.Change(record);
    std::unique_ptr<TUndoAction> action = RunRecord();
    TUndoFile& file = action->AddFile(record);
    EXPECT_EQ(c.Action, Check(*action));
    EXPECT_EQ(c.File, StoredName(file.Status));
    EXPECT_TRUE(file.StatusValid);
  }
}

TEST_F(UndoEngine, FilesTheRunMadeCountAsGoneWhenDeleted) {
  struct TCase {
    bool SecondFile;  // an unchanged replaced file besides
    const char* Action;
  } cases[] = {{false, "alldeleted"}, {true, "fully"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Action);
    test::TTempDir temp;
    std::unique_ptr<TUndoAction> action = RunRecord();
    TUndoFile& made = action->AddFile(CreateByHand(temp / "new.txt", "made"));
    DeleteFile(temp / "new.txt");
    if (c.SecondFile) {
      WriteFile(temp / "old.txt", "old");
      action->AddFile(ReplaceByHand(temp / "old.txt", "new"));
    }
    EXPECT_EQ(c.Action, Check(*action));
    EXPECT_EQ("targetdeleted", StoredName(made.Status));
  }
  std::unique_ptr<TUndoAction> none = RunRecord();
  EXPECT_EQ("alldeleted", Check(*none));
}

TEST_F(UndoEngine, TheDeadlineStopsInTheMiddleAndTheNextCallGoesOn) {
  std::unique_ptr<TUndoAction> action = RunRecord();
  for (int i = 0; i < 3; ++i) {
    WriteFile(Path(std::to_string(i)), "old");
    action->AddFile(ReplaceByHand(Path(std::to_string(i)), "new"));
  }
  action->Status = usaPartially;
  // Already passed: one file is done, then it stops.
  EXPECT_FALSE(UpdateStatus(*action, nullptr, std::chrono::steady_clock::now()));
  EXPECT_FALSE(action->StatusValid);
  EXPECT_EQ(usaPartially, action->Status);
  EXPECT_TRUE(action->Files(2).StatusValid);
  EXPECT_FALSE(action->Files(0).StatusValid);
  EXPECT_TRUE(UpdateStatus(*action, nullptr, std::chrono::steady_clock::now() + std::chrono::hours(1)));
  EXPECT_EQ(usaFully, action->Status);
}

TEST_F(UndoEngine, UndoPutsEveryFileBackWithItsDateAndMode) {
  std::unique_ptr<TUndoAction> action = RunRecord();
  struct TOld {
    std::string Path, Bytes;
    TDateTime Age;
  };
  std::vector<TOld> old;
  for (int i = 0; i < 3; ++i) {
    const std::string path = Path("sub/f" + std::to_string(i) + ".sh");
    ForceDirectories(Path("sub"));
    WriteFile(path, "#!/bin/sh\necho colour " + std::to_string(i) + "\n");
    chmod(path.c_str(), 0750);
    ShiftAge(path, -3600);
    old.push_back({path, ReadFile(path), AgeOf(path)});
    action->AddFile(ReplaceByHand(path, "#!/bin/sh\necho color\n"));
  }
  Undo(*action);
  EXPECT_EQ(usaAllUndone, action->Status);
  for (int i = 0; i < 3; ++i) {
    const TOld& o = old[static_cast<std::size_t>(i)];
    EXPECT_EQ(o.Bytes, ReadFile(o.Path));
    EXPECT_NEAR(o.Age, AgeOf(o.Path), 1e-9);
    EXPECT_EQ(0750u, ModeOf(o.Path));
    EXPECT_FALSE(test::PathExists(o.Path + ".bak"));
    EXPECT_EQ(usfUndone, action->Files(i).Status);
  }
}

TEST_F(UndoEngine, UndoBetweenDiskAndArchivesInEveryDirection) {
  const TDateTime oldAge = EncodeDateTime(2020, 5, 17, 10, 30, 0, 0);
  for (bool targetInArchive : {false, true})
    for (bool backupInArchive : {false, true}) {
      SCOPED_TRACE(std::string(targetInArchive ? "member" : "file") + " target, " +
                   (backupInArchive ? "member" : "file") + " backup");
      test::TTempDir temp;
      const std::string target = targetInArchive ? temp / "t.zip::docs/a.txt" : temp / "a.txt";
      const std::string backup = backupInArchive ? temp / "b.zip::docs/a.txt" : temp / "a.txt.bak";
      auto put = [](const std::string& path, const std::string& bytes, TDateTime date) {
        const std::size_t split = path.find("::");
        if (split == std::string::npos) {
          WriteFile(path, bytes);
          FileSetDate(path, date);
        } else {
          WriteMember(path.substr(0, split), path.substr(split + 2), bytes, date);
        }
      };
      auto get = [](const std::string& path) -> std::optional<std::string> {
        const std::size_t split = path.find("::");
        if (split == std::string::npos)
          return test::PathExists(path) ? std::optional<std::string>(ReadFile(path)) : std::nullopt;
        return ReadMember(path.substr(0, split), path.substr(split + 2));
      };
      auto age = [](const std::string& path) {
        const std::size_t split = path.find("::");
        return split == std::string::npos ? AgeOf(path)
                                          : MemberAge(path.substr(0, split), path.substr(split + 2));
      };
      put(backup, "old colour", oldAge);
      put(target, "new color!", oldAge + 1);
      if (backupInArchive) put(temp / "b.zip::other.txt", "stays", oldAge);
      TUndoFileRecord record;
      record.TargetFile = target;
      record.TargetAge = age(target);
      record.TargetSize = 10;
      record.BackupNeeded = true;
      record.BackupFile = backup;
      record.BackupAge = age(backup);
      record.BackupSize = 10;
      std::unique_ptr<TUndoAction> action = RunRecord();
      action->AddFile(record);
      ASSERT_EQ("fully", Check(*action));
      Undo(*action);
      EXPECT_EQ(usaAllUndone, action->Status);
      EXPECT_EQ("old colour", get(target).value_or("<missing>"));
      EXPECT_NEAR(0, (age(target) - oldAge) * 86400, 2.0);  // zip dates count in 2 s
      EXPECT_FALSE(get(backup).has_value());
      if (backupInArchive) {
        EXPECT_EQ("stays", get(temp / "b.zip::other.txt").value_or(""));
      }
    }
}

TEST_F(UndoEngine, UndoOfAMoveMovesTheFileBack) {
  // Without a target there before, and over one that was backed up.
  for (bool targetExisted : {false, true}) {
    SCOPED_TRACE(targetExisted ? "over an old target" : "to a new place");
    test::TTempDir temp;
    ForceDirectories(temp / "to");
    WriteFile(temp / "a.txt", "moved bytes");
    if (targetExisted) WriteFile(temp / "to/a.txt", "old target");
    std::unique_ptr<TUndoAction> action = RunRecord();
    action->AddFile(MoveByHand(temp / "a.txt", temp / "to/a.txt"));
    ASSERT_EQ("fully", Check(*action));
    Undo(*action);
    EXPECT_EQ(usaAllUndone, action->Status);
    EXPECT_EQ("moved bytes", ReadFile(temp / "a.txt"));
    EXPECT_EQ(targetExisted, test::PathExists(temp / "to/a.txt"));
    if (targetExisted) {
      EXPECT_EQ("old target", ReadFile(temp / "to/a.txt"));
    }
    EXPECT_FALSE(test::PathExists(temp / "to/a.txt.bak"));
  }
}

TEST_F(UndoEngine, AMoveIsNotUndoneOverAFileThatTookItsPlace) {
  ForceDirectories(Path("to"));
  WriteFile(Path("a.txt"), "moved bytes");
  std::unique_ptr<TUndoAction> action = RunRecord();
  action->AddFile(MoveByHand(Path("a.txt"), Path("to/a.txt")));
  ASSERT_EQ("fully", Check(*action));
  WriteFile(Path("a.txt"), "a new file of the user's");
  EXPECT_THROW(Undo(*action), EScandroftUndo);
  EXPECT_EQ("a new file of the user's", ReadFile(Path("a.txt")));
  EXPECT_EQ("moved bytes", ReadFile(Path("to/a.txt")));
  EXPECT_EQ(usfOk, action->Files(0).Status);
  EXPECT_EQ(usaFully, action->Status);
}

TEST_F(UndoEngine, AFailedRestoreKeepsItsStatusAndARetrySkipsWhatWasUndone) {
  ForceDirectories(Path("sub"));
  WriteFile(Path("sub/a.txt"), "old a");
  std::unique_ptr<TUndoAction> action = RunRecord();
  action->AddFile(CreateByHand(Path("made.txt"), "made by the run"));
  TUndoFileRecord replaced = ReplaceByHand(Path("sub/a.txt"), "new a");
  replaced.BackupFile = Path("a.txt.bak");
  ASSERT_TRUE(RenameFile(Path("sub/a.txt.bak"), replaced.BackupFile));
  action->AddFile(replaced);
  ASSERT_EQ("fully", Check(*action));
  // The target's folder cannot be made again: a file stands in its place.
  DeleteFile(Path("sub/a.txt"));
  RemoveDir(Path("sub"));
  WriteFile(Path("sub"), "in the way");
  EXPECT_THROW(Undo(*action), EScandroftUndo);
  EXPECT_EQ(usfUndone, action->Files(0).Status);
  EXPECT_EQ(usfOk, action->Files(1).Status);  // as before the undo
  EXPECT_NE(usaAllUndone, action->Status);
  EXPECT_EQ("old a", ReadFile(Path("a.txt.bak")));
  // Meanwhile the user made a file where the run's file was.
  WriteFile(Path("made.txt"), "the user's own");
  DeleteFile(Path("sub"));
  Undo(*action);
  EXPECT_EQ(usaAllUndone, action->Status);
  EXPECT_EQ("the user's own", ReadFile(Path("made.txt")));
  EXPECT_EQ("old a", ReadFile(Path("sub/a.txt")));
}

TEST_F(UndoEngine, AMissingBackupEndsAsBackupDeletedAndTheTargetStays) {
  WriteFile(Path("a.txt"), "old");
  std::unique_ptr<TUndoAction> action = RunRecord();
  action->AddFile(ReplaceByHand(Path("a.txt"), "new"));
  DeleteFile(Path("a.txt.bak"));
  Undo(*action);
  EXPECT_EQ(usfBackupDeleted, action->Files(0).Status);
  EXPECT_EQ("new", ReadFile(Path("a.txt")));
}

// What an undo finds at a target decides what it may do: an edit made
// after the run is kept aside, a file it cannot restore is named, and a
// file a killed run never got to is left as it is.
TEST_F(UndoEngine, UndoNeverDestroysAnEditAndNamesWhatItDidNotRestore) {
  struct TCase {
    const char* Name;
    // Makes the file's record and changes the disk after the "run".
    std::function<TUndoFileRecord(const std::string& path)> Setup;
    const char* Bytes;  // the file after the undo
    const char* Kept;   // the kept file's name suffix and bytes, or nullptr
    const char* KeptBytes;
    const char* Note;   // a part of the one note, or nullptr for none
    const char* Action;
  };
  const TCase cases[] = {
      {"edited after the run",
       [](const std::string& p) {
         TUndoFileRecord r = ReplaceByHand(p, "new");
         WriteFile(p, "new\na line of the user's\n");
         return r;
       },
       "old", ".~undo~", "new\na line of the user's\n", "it is kept as", "allundone"},
      {"edited, a kept file there already",
       [](const std::string& p) {
         TUndoFileRecord r = ReplaceByHand(p, "new");
         WriteFile(p + ".~undo~", "kept by an earlier undo");
         WriteFile(p, "edited");
         return r;
       },
       "old", ".~undo~2", "edited", ".~undo~2", "allundone"},
      {"same size, a later date",
       [](const std::string& p) {
         TUndoFileRecord r = ReplaceByHand(p, "new");
         WriteFile(p, "NEW");
         ShiftAge(p, 5);
         return r;
       },
       "old", ".~undo~", "NEW", "it is kept as", "allundone"},
      {"a file the run made, edited",
       [](const std::string& p) {
         DeleteFile(p);
         TUndoFileRecord r = CreateByHand(p, "made");
         WriteFile(p, "made, then edited");
         return r;
       },
       nullptr, ".~undo~", "made, then edited", "it is kept as", "allundone"},
      {"backup deleted",
       [](const std::string& p) {
         TUndoFileRecord r = ReplaceByHand(p, "new");
         DeleteFile(p + ".bak");
         return r;
       },
       "new", nullptr, nullptr, "its backup", "no"},
      {"no backup made",
       [](const std::string& p) {
         TUndoFileRecord r = ReplaceByHand(p, "new");
         DeleteFile(p + ".bak");
         r.BackupFile.clear();
         return r;
       },
       "new", nullptr, nullptr, "no backup of it was made", "no"},
      // A run killed after the backup, before its new file took the place.
      {"killed before the rename",
       [](const std::string& p) {
         TUndoFileRecord r = RecordOf(p);
         r.BackupNeeded = true;
         r.BackupFile = p + ".bak";
         EXPECT_TRUE(CreateHardLink(p, r.BackupFile));
         r.BackupAge = r.TargetAge;
         r.BackupSize = r.TargetSize;
         r.TargetSize = 3;  // what the new file would have been
         r.TargetAge += 60.0 / 86400;
         return r;
       },
       "old", nullptr, nullptr, nullptr, "allundone"},
      {"killed before the backup",
       [](const std::string& p) {
         TUndoFileRecord r = RecordOf(p);
         r.BackupNeeded = true;
         r.BackupFile = p + ".bak";
         r.BackupAge = r.TargetAge;
         r.BackupSize = r.TargetSize;
         r.TargetSize = 3;
         r.TargetAge += 60.0 / 86400;
         return r;
       },
       "old", nullptr, nullptr, nullptr, "allundone"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    test::TTempDir temp;
    const std::string path = temp / "a.txt";
    WriteFile(path, "old");
    std::unique_ptr<TUndoAction> action = RunRecord();
    TUndoFile& file = action->AddFile(c.Setup(path));
    std::vector<std::string> notes;
    ASSERT_NO_THROW(notes = Undo(*action));
    EXPECT_EQ(c.Action, StoredName(action->Status));
    if (c.Bytes) EXPECT_EQ(c.Bytes, ReadFile(path));
    else EXPECT_FALSE(test::PathExists(path));
    EXPECT_FALSE(test::PathExists(path + ".bak"));
    if (c.Kept) {
      EXPECT_EQ(path + c.Kept, file.KeptFile);
      EXPECT_EQ(c.KeptBytes, ReadFile(path + c.Kept));
    } else {
      EXPECT_EQ("", file.KeptFile);
    }
    if (c.Note) {
      ASSERT_EQ(1u, notes.size());
      EXPECT_NE(std::string::npos, notes[0].find(c.Note)) << notes[0];
      EXPECT_NE(std::string::npos, notes[0].find(path)) << notes[0];
    } else {
      EXPECT_EQ(0u, notes.size()) << notes[0];
    }
  }
}

// Two runs replace one file, each keeping "a.txt.bak": the second one's
// backup took the first one's place. Undo and wipe of the first action,
// asked for before its status was checked again, look at the backup first:
// it is not the recorded one, so both files stay, the second action keeps
// its backup, and the answer names the file.
TEST_F(UndoEngine, UndoAndWipeLeaveABackupALaterRunMade) {
  struct TCase {
    const char* Name;
    bool Wipe;
    double SecondsAfter;  // the new backup's date after the recorded one
  };
  const TCase cases[] = {{"undo, a run a minute later", false, 60},
                         {"undo, a run in the same second", false, 0.5},
                         {"wipe, a run a minute later", true, 60},
                         {"wipe, a run in the same second", true, 0.5}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    test::TTempDir temp;
    const std::string path = temp / "a.txt";
    WriteFile(path, "cat one");
    std::unique_ptr<TUndoAction> first = RunRecord();
    const TUndoFileRecord firstRecord = ReplaceByHand(path, "dog one");
    first->AddFile(firstRecord);
    DeleteFile(path + ".bak");
    std::unique_ptr<TUndoAction> second = RunRecord();
    second->AddFile(ReplaceByHand(path, "dog two"));
    ASSERT_TRUE(FileSetDate(path + ".bak", firstRecord.BackupAge + c.SecondsAfter / SecsPerDay));
    second->Files(0).BackupAge = AgeOf(path + ".bak");
    ASSERT_EQ(usaFully, first->Status);  // as recorded, not checked since

    const std::vector<std::string> notes = c.Wipe ? DeleteBackups(*first) : Undo(*first);
    EXPECT_EQ("dog two", ReadFile(path));
    EXPECT_EQ("dog one", ReadFile(path + ".bak"));
    EXPECT_EQ(usfBackupModified, first->Files(0).Status);
    EXPECT_EQ(usaNo, first->Status);
    ASSERT_EQ(1u, notes.size());
    EXPECT_NE(std::string::npos, notes[0].find(path + ".bak")) << notes[0];
    EXPECT_EQ("fully", Check(*second));
  }
}

TEST_F(UndoEngine, AKeptFileNameIsStoredAndReadBack) {
  WriteFile(Path("a.txt"), "old");
  TScandroftUndo history;
  TUndoAction& action = history.AddAction(RunRecord());
  action.AddFile(ReplaceByHand(Path("a.txt"), "new"));
  WriteFile(Path("a.txt"), "edited");
  Undo(action);
  std::unique_ptr<TMemoryStream> stream = HistoryToStream(history);
  stream->SetPosition(0);
  std::unique_ptr<TScandroftUndo> read = TScandroftUndo::CreateFromStream("", *stream);
  EXPECT_EQ(Path("a.txt.~undo~"), read->Actions(0).Files(0).KeptFile);
}

// The archive's copy and its state after the run go through the history
// exactly; a record without a copy writes none of them, so that older
// readers still take it.
TEST_F(UndoEngine, AnArchivesCopyIsStoredAndReadBackToTheNanosecond) {
  TScandroftUndo history;
  TUndoAction& action = history.AddAction(RunRecord());
  TUndoFileRecord member;
  member.TargetFile = Path("a.zip") + "::a.txt";
  member.ArchiveCopy = Path("a.zip.~1~");
  member.ArchiveSize = 366;
  member.ArchiveTime = {1577934245, 5};
  action.AddFile(member);
  TUndoFileRecord plain;
  plain.TargetFile = Path("b.txt");
  action.AddFile(plain);
  std::unique_ptr<TMemoryStream> stream = HistoryToStream(history);
  const std::string text = stream->ToString();
  EXPECT_NE(std::string::npos, text.find("archivetime=\"1577934245.000000005\"")) << text;
  EXPECT_EQ(text.find("archivecopy"), text.rfind("archivecopy")) << text;
  stream->SetPosition(0);
  std::unique_ptr<TScandroftUndo> read = TScandroftUndo::CreateFromStream("", *stream);
  const TUndoFile& file = read->Actions(0).Files(0);
  EXPECT_EQ(member.ArchiveCopy, file.ArchiveCopy);
  EXPECT_EQ(366, file.ArchiveSize);
  EXPECT_EQ((TFileTime{1577934245, 5}), file.ArchiveTime);
  EXPECT_EQ("", read->Actions(0).Files(1).ArchiveCopy);
}

// A changed member is kept in its archive; an archive of backups that the
// undo emptied goes when the run made it, and stays when it was there.
TEST_F(UndoEngine, MembersAreKeptAsideAndABackupArchiveTheRunMadeGoes) {
  for (bool archiveBefore : {false, true}) {
    SCOPED_TRACE(archiveBefore ? "backup archive there before" : "backup archive made by the run");
    test::TTempDir temp;
    const TDateTime then = Now() - 1.0 / 24;
    std::unique_ptr<TUndoAction> action = RunRecord();
    // The archives are made now: before or after the run began.
    action->Date = Now() + (archiveBefore ? 2.0 : -2.0) / 86400;
    WriteMember(temp / "t.zip", "a.txt", "new", then);
    WriteMember(temp / "b.zip", "a.txt", "old", then);
    TUndoFileRecord record;
    record.TargetFile = temp / "t.zip::a.txt";
    record.TargetAge = MemberAge(temp / "t.zip", "a.txt");
    record.TargetSize = 3;
    record.BackupNeeded = true;
    record.BackupFile = temp / "b.zip::a.txt";
    record.BackupAge = then;
    record.BackupSize = 3;
    action->AddFile(record);
    WriteMember(temp / "t.zip", "a.txt", "edited", then);
    const std::vector<std::string> notes = Undo(*action);
    EXPECT_EQ(usaAllUndone, action->Status);
    EXPECT_EQ("old", ReadMember(temp / "t.zip", "a.txt").value_or(""));
    EXPECT_EQ("edited", ReadMember(temp / "t.zip", "a.txt.~undo~").value_or(""));
    EXPECT_EQ(1u, notes.size());
    EXPECT_EQ(archiveBefore, test::PathExists(temp / "b.zip"));
  }
}

// A file taken back out of an archive gets its own time, fraction of the
// second included, from the member or from the record as the history keeps
// it; an archive of targets the run made goes once the undo emptied it.
TEST_F(UndoEngine, FilesComeOutOfArchivesWithTheirExactTimeAndTheRunsArchiveGoes) {
  // Whole seconds and fractions in the zip's 100 ns steps, which a
  // TDateTime does not hold exactly: they come back to the tick.
  std::vector<TFileTime> times;
  for (int i = 0; i < 20; ++i) times.push_back({1620296421 + i * 3607, 0});
  for (long ticks : {1L, 1234567L, 9999999L}) times.push_back({1620296431, ticks * 100});
  enum TKind { kMove, kCopy, kBackup };
  struct TCase {
    const char* Name;
    TKind Kind;
    bool ArchiveBefore;  // the archive stood there before the run
  };
  const TCase cases[] = {
      {"moved into a new archive", kMove, false},  {"moved into an archive there before", kMove, true},
      {"copied into a new archive", kCopy, false}, {"copied into an archive there before", kCopy, true},
      {"backed up into an archive", kBackup, true},
  };
  for (const TCase& c : cases) for (const TFileTime& exact : times) {
    SCOPED_TRACE(c.Name);
    SCOPED_TRACE(std::to_string(exact.Seconds) + "." + std::to_string(exact.Nanoseconds));
    test::TTempDir temp;
    const std::string zip = temp / "t.zip";
    std::unique_ptr<TUndoAction> action = RunRecord();
    action->Date = Now() + (c.ArchiveBefore ? 2.0 : -2.0) / 86400;
    TUndoFileRecord record;
    const std::string file = temp / "a.txt";
    record.TargetFile = c.Kind == kBackup ? file : zip + "::a.txt";
    if (c.Kind == kBackup) {
      // The file replaced, its backup in the archive with the file's time.
      WriteMember(zip, "a.txt", "old bytes", exact);
      WriteFile(file, "new bytes");
      record.BackupNeeded = true;
      record.BackupFile = zip + "::a.txt";
      record.BackupAge = FileTimeToDateTime(exact);
      record.BackupSize = 9;
    } else {
      WriteMember(zip, "a.txt", "the bytes", exact);
      if (c.Kind == kMove) record.SourceFile = file;
    }
    const std::size_t split = record.TargetFile.find("::");
    record.TargetAge = split == std::string::npos ? AgeOf(file) : MemberAge(zip, "a.txt");
    record.TargetSize = 9;
    action->AddFile(record);
    // Through the history file, as the manager has it.
    SaveRecord(std::move(action), temp / "h.mxu");
    std::unique_ptr<TScandroftUndo> history = LoadHistory(temp / "h.mxu");
    ASSERT_EQ(history->Count(), 1);
    TUndoAction& loaded = history->Actions(0);
    Undo(loaded);
    EXPECT_EQ(usaAllUndone, loaded.Status);
    if (c.Kind == kCopy) {
      EXPECT_FALSE(test::PathExists(file));
    } else {
      EXPECT_EQ(ReadFile(file), c.Kind == kMove ? "the bytes" : "old bytes");
      TFileTime restored;
      ASSERT_TRUE(GetFileModified(file, restored));
      EXPECT_EQ(restored.Seconds, exact.Seconds);
      EXPECT_EQ(restored.Nanoseconds, exact.Nanoseconds);
    }
    EXPECT_EQ(test::PathExists(zip), c.ArchiveBefore);
  }
}

// Restoring from one archive reads its members as they stand and writes
// the archive once, at the end, without the restored members: never once
// per member.
TEST_F(UndoEngine, AnUndoFromOneArchiveWritesItOnceAtTheEnd) {
  const std::string zip = Path("bak.zip");
  std::unique_ptr<TUndoAction> action = RunRecord();
  constexpr int kFiles = 6;
  for (int i = 0; i < kFiles; ++i) {
    const std::string name = "f" + std::to_string(i) + ".txt";
    WriteMember(zip, name, "old " + name, EncodeDateTime(2020, 1, 2, 3, 4, 6, 0));
    WriteFile(Path(name), "new " + name);
    TUndoFileRecord record = RecordOf(Path(name));
    record.BackupNeeded = true;
    record.BackupFile = zip + "::" + name;
    record.BackupAge = MemberAge(zip, name);
    record.BackupSize = static_cast<std::int64_t>(("old " + name).size());
    action->AddFile(record);
  }
  WriteMember(zip, "other.txt", "stays", EncodeDateTime(2020, 1, 2, 3, 4, 6, 0));
  struct stat before {};
  ASSERT_EQ(stat(zip.c_str(), &before), 0);
  int rewrittenDuring = 0;
  Undo(*action, {}, [&](int) {
    struct stat now {};
    if (stat(zip.c_str(), &now) != 0 || now.st_ino != before.st_ino) ++rewrittenDuring;
  });
  EXPECT_EQ(usaAllUndone, action->Status);
  EXPECT_EQ(rewrittenDuring, 0);
  for (int i = 0; i < kFiles; ++i) {
    const std::string name = "f" + std::to_string(i) + ".txt";
    EXPECT_EQ(ReadFile(Path(name)), "old " + name);
    EXPECT_FALSE(ReadMember(zip, name)) << name;
  }
  EXPECT_EQ(ReadMember(zip, "other.txt").value_or(""), "stays");
}

TEST_F(UndoEngine, WipeThenPurgeRemovesTheAction) {
  TManagedUndoHistory history;
  for (int i = 0; i < 2; ++i) {
    const std::string path = Path("f" + std::to_string(i));
    WriteFile(path, "old");
    std::unique_ptr<TUndoAction> action = RunRecord();
    action->AddFile(ReplaceByHand(path, "new"));
    history.AddAction(std::move(action));
  }
  TUndoAction& wiped = *history.FindAction(1);
  DeleteBackups(wiped);
  EXPECT_EQ(usaNo, wiped.Status);
  EXPECT_EQ(usfBackupDeleted, wiped.Files(0).Status);
  EXPECT_FALSE(test::PathExists(Path("f0.bak")));
  EXPECT_EQ("new", ReadFile(Path("f0")));
  EXPECT_TRUE(PurgeFinalActions(history));
  EXPECT_EQ("2 fully", Statuses(history));
  EXPECT_FALSE(PurgeFinalActions(history));
  EXPECT_FALSE(history.DeleteAction(7));
  EXPECT_EQ(-1, FindActionIndex(history, 7));
  EXPECT_EQ(0, FindActionIndex(history, 2));
}

TEST_F(UndoEngine, AReceivedActionTakesTheNextIdAndIsCheckedAgain) {
  TManagedUndoHistory history;
  history.MaxActionId = 41;
  std::unique_ptr<TUndoAction> record = RunRecord();
  record->AddFile(RecordOf(FTemp.Write("a", "x")));
  TUndoFileRecord none = RecordOf(FTemp.Write("b", "y"));
  none.BackupNeeded = true;  // a backup that could not be made
  record->AddFile(none);
  TScandroftUndo sent;
  sent.AddAction(std::move(record));
  TMemoryStream stream;
  sent.SaveToStream(stream);
  stream.SetPosition(0);
  TUndoAction& added = AddActionFromStream(history, stream);
  EXPECT_EQ(42, added.Id);
  EXPECT_EQ(&added, &history.Actions(0));
  EXPECT_EQ(usaPartially, added.Status);
  EXPECT_FALSE(added.StatusValid);
  EXPECT_FALSE(added.Unchecked);  // its statuses are a moment old
  EXPECT_FALSE(added.Files(0).StatusValid);
  EXPECT_TRUE(added.Files(1).StatusValid);  // nobackupcreated is final

  TScandroftUndo empty;
  TMemoryStream nothing;
  empty.SaveToStream(nothing);
  nothing.SetPosition(0);
  EXPECT_THROW(AddActionFromStream(history, nothing), EScandroftUndo);
  EXPECT_EQ(1, history.Count());
}

// A history read from its file is sent at once with its statuses as
// recorded, marked unchecked, and sent again once they are checked even
// when none moved; the mark never reaches the file.
TEST_F(UndoEngine, StatusesReadFromTheFileAreSentAsUncheckedUntilChecked) {
  WriteFile(Path("a"), "old a");
  std::unique_ptr<TUndoAction> record = RunRecord();
  record->AddFile(ReplaceByHand(Path("a"), "new a"));
  std::unique_ptr<TUndoAction> undone = RunRecord();
  undone->AddFile(RecordOf(FTemp.Write("b", "b")));
  TScandroftUndo saved;
  saved.AddAction(std::move(undone)).Status = usaAllUndone;
  saved.AddAction(std::move(record));
  TMemoryStream bytes;
  saved.SaveToStream(bytes);
  SaveHistoryFile(bytes, Path("h.mxu"));

  std::unique_ptr<TManagedUndoHistory> history = TManagedUndoHistory::CreateFromFile(Path("h.mxu"));
  ASSERT_EQ(2, history->Count());
  EXPECT_TRUE(history->Actions(0).Unchecked);
  EXPECT_FALSE(history->Actions(1).Unchecked);  // allundone is final
  auto sent = [&](bool forClient) {
    std::unique_ptr<TMemoryStream> stream = HistoryToStream(*history, forClient);
    stream->SetPosition(0);
    return TScandroftUndo::CreateFromStream("", *stream);
  };
  EXPECT_TRUE(sent(true)->Actions(0).Unchecked);
  EXPECT_FALSE(sent(true)->Actions(1).Unchecked);
  EXPECT_FALSE(sent(false)->Actions(0).Unchecked);
  EXPECT_TRUE(AnyUnchecked(*history));

  bool changed = false;
  const auto later = std::chrono::steady_clock::now() + std::chrono::hours(1);
  ASSERT_TRUE(UpdateStatus(history->Actions(0), nullptr, later, &changed));
  EXPECT_EQ(usaFully, history->Actions(0).Status);
  EXPECT_TRUE(changed) << "clients would keep showing the status unchecked";
  EXPECT_FALSE(history->Actions(0).Unchecked);
  EXPECT_FALSE(sent(true)->Actions(0).Unchecked);
  EXPECT_FALSE(AnyUnchecked(*history));
  // A later recheck of a checked action that moves nothing is no change.
  MarkForRecheck(history->Actions(0).Files(0));
  changed = false;
  ASSERT_TRUE(UpdateStatus(history->Actions(0), nullptr, later, &changed));
  EXPECT_FALSE(changed);
}

TEST_F(UndoEngine, SavingReplacesTheFileWholeAndSaysWhatFailed) {
  TManagedUndoHistory history;
  std::unique_ptr<TUndoAction> record = RunRecord();
  record->AddFile(RecordOf(FTemp.Write("a", "x")));
  history.AddAction(std::move(record));
  const std::string name = Path("deep/er/h.mxu");
  SaveHistoryFile(*HistoryToStream(history), name);
  EXPECT_EQ("1 fully", Statuses(*LoadHistory(name)));
  WriteFile(Path("blocked"), "a file, not a folder");
  try {
    SaveHistoryFile(*HistoryToStream(history), Path("blocked/h.mxu"));
    ADD_FAILURE() << "saved under a file";
  } catch (const EScandroftUndo& e) {
    EXPECT_EQ("Unable to create the folder path \"" + Path("blocked/") +
                  "\" for saving the undo history.",
              e.Message());
  }
  ForceDirectories(Path("dir.mxu"));
  try {
    SaveHistoryFile(*HistoryToStream(history), Path("dir.mxu"));
    ADD_FAILURE() << "saved over a folder";
  } catch (const EScandroftUndo& e) {
    EXPECT_EQ(0u, e.Message().find("Unable to save the undo history into the file \"" +
                                   Path("dir.mxu") + "\".\r\n\r\n"))
        << e.Message();
  }
}

// What a command changed goes to the journal; once the journal has grown
// to half the file (and 1 MiB) the history is written whole, and a history
// without a file yet is written whole at once.
TEST_F(UndoEngine, ChangedActionsAreJournaledAndFoldedInOnceTheJournalIsLarge) {
  TManagedUndoHistory history;
  const TUndoFileRecord file = RecordOf(FTemp.Write("f", "x"));
  for (int a = 0; a < 4; ++a) {
    std::unique_ptr<TUndoAction> record = RunRecord();
    for (int f = 0; f < 2000; ++f) record->AddFile(file);
    history.AddAction(std::move(record));
  }
  const std::string name = Path("h.mxu");
  SaveChangedActions(history, {}, {}, name);
  EXPECT_TRUE(FileExists(name)) << "no file yet: written whole";
  EXPECT_FALSE(FileExists(UndoJournalName(name)));
  const std::string whole = ReadFile(name);

  history.FindAction(1)->Status = usaAllUndone;
  SaveChangedActions(history, {1}, {}, name);
  ASSERT_TRUE(history.DeleteAction(2));
  SaveChangedActions(history, {}, {2}, name);
  EXPECT_EQ(whole, ReadFile(name));
  EXPECT_GT(UndoJournalSize(name), 0);
  EXPECT_EQ("4 fully,3 fully,1 allundone", Statuses(*LoadHistory(name)));

  // Each record is about a quarter of the file.
  std::int64_t largest = 0;
  for (int round = 0; round < 10 && FileExists(UndoJournalName(name)); ++round) {
    largest = UndoJournalSize(name);
    history.FindAction(3)->Status = round % 2 ? usaFully : usaPartially;
    SaveChangedActions(history, {3}, {}, name);
  }
  EXPECT_FALSE(FileExists(UndoJournalName(name)));
  EXPECT_LE(largest, std::max<std::int64_t>(1 << 20, FileSize(name) / 2));
  EXPECT_NE(whole, ReadFile(name));
  EXPECT_EQ(Statuses(history), Statuses(*LoadHistory(name)));
}

TEST_F(UndoEngine, LeftoversOfKilledSavesGoWhenTheHistoryIsOpened) {
  const struct {
    const char* Name;
    double AgeSeconds;
    bool Removed;
  } cases[] = {
      {".h.mxu.aB3dE6gH9j.tmp", 3600, true},
      {".h.mxu.Zz0Zz0Zz0Z.tmp", 5, false},      // a save may still be writing it
      {".h.mxu.short.tmp", 3600, false},        // not a name our saves give
      {".h.mxu.ab-de6gh9j.tmp", 3600, false},
      {".g.mxu.aB3dE6gH9j.tmp", 3600, false},   // another history's
      {"h.mxu", 3600, false},
  };
  for (const auto& c : cases) {
    WriteFile(Path(c.Name), "partial");
    ShiftAge(Path(c.Name), -c.AgeSeconds);
  }
  RemoveStaleSaveTemps(Path("h.mxu"));
  for (const auto& c : cases) EXPECT_EQ(!c.Removed, FileExists(Path(c.Name))) << c.Name;
  RemoveStaleSaveTemps(Path("missing/h.mxu"));  // no folder: nothing to do
}

TEST_F(UndoEngine, HistoryNamesAreCanonicalAndExact) {
  ForceDirectories(Path("real"));
  ASSERT_EQ(0, symlink(Path("real").c_str(), Path("link").c_str()));
  const std::string base = CanonicalHistoryName(Path("real/h.mxu"));
  ASSERT_EQ(0, chdir(FTemp.Path().c_str()));
  EXPECT_EQ(base, CanonicalHistoryName("real/h.mxu"));
  EXPECT_EQ(base, CanonicalHistoryName("./real/../real//h.mxu"));
  EXPECT_EQ(base, CanonicalHistoryName(Path("link/h.mxu")));
  EXPECT_NE(base, CanonicalHistoryName(Path("real/H.mxu")));
  EXPECT_EQ(CanonicalHistoryName(Path("real")) + "/not/yet/h.mxu",
            CanonicalHistoryName(Path("link/not/yet/h.mxu")));
  ASSERT_EQ(0, chdir("/"));
}

}  // namespace
}  // namespace scandroft
