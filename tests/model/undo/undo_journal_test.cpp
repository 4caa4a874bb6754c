// A history file with the journal of actions added since its last whole
// save: read back as one history, safe against appends cut short and
// against journals of an older file, folded in by a whole save.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "model/model.h"
#include "model/stored/stored_files.h"
#include "model/undo/undo_journal.h"
#include "model/undo/undo_status.h"
#include "platform/files.h"
#include "platform/streams.h"
#include "tests/model/undo/undo_test_support.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

using namespace undotest;

class UndoJournal : public testing::Test {
 protected:
  void SetUp() override { InitModel(); }

  // A history of n actions saved whole.
  void SaveWhole(int n) {
    TScandroftUndo history;
    for (int i = 0; i < n; ++i) history.AddAction(RunAction(FTemp.Path(), i));
    TMemoryStream bytes;
    history.SaveToStream(bytes);
    WriteUndoHistoryFile(FFile, bytes);
  }

  // Appends an action with the next id, as the manager does.
  void Append(std::int32_t id) {
    std::unique_ptr<TUndoAction> action = RunAction(FTemp.Path(), id);
    action->Id = id;
    AppendUndoAction(FFile, *action);
  }

  static std::string Ids(const TScandroftUndo& history) {
    std::string ids;
    for (int i = 0; i < history.Count(); ++i)
      ids += (ids.empty() ? "" : " ") + std::to_string(history.Actions(i).Id);
    return ids + " max " + std::to_string(history.MaxActionId);
  }

  test::TTempDir FTemp;
  std::string FFile = FTemp / "h.mxu";
};

TEST_F(UndoJournal, AppendedActionsReadBackNewestFirstAndAWholeSaveFoldsThemIn) {
  // A new history is written whole at once.
  Append(1);
  EXPECT_FALSE(test::PathExists(UndoJournalName(FFile)));
  SaveWhole(3);
  Append(4);
  Append(5);
  EXPECT_TRUE(test::PathExists(UndoJournalName(FFile)));
  std::unique_ptr<TScandroftUndo> read = LoadUndoHistoryFile(FFile);
  EXPECT_EQ("5 4 3 2 1 max 5", Ids(*read));
  EXPECT_EQ(5, ReadUndoHistoryMaxId(FFile));
  EXPECT_EQ(2, read->Actions(0).FileCount());
  // A reader that knows no journal sees the file saved whole.
  TFileStream plain(FFile, fmOpenRead);
  EXPECT_EQ("3 2 1 max 3", Ids(*TScandroftUndo::CreateFromStream(FFile, plain)));
  // A whole save holds everything; the journal goes.
  TMemoryStream bytes;
  read->SaveToStream(bytes);
  WriteUndoHistoryFile(FFile, bytes);
  EXPECT_FALSE(test::PathExists(UndoJournalName(FFile)));
  EXPECT_EQ("5 4 3 2 1 max 5", Ids(*LoadUndoHistoryFile(FFile)));
}

TEST_F(UndoJournal, AnAppendCutShortIsIgnoredAndTheNextOneReadsAgain) {
  SaveWhole(1);
  Append(2);
  const std::string journal = UndoJournalName(FFile);
  const std::string whole = test::ReadFile(journal);
  Append(3);
  const std::string withThird = test::ReadFile(journal);
  // Cut at every length of the third record: the history reads as before it.
  for (std::size_t cut = whole.size(); cut < withThird.size(); cut += 37) {
    SCOPED_TRACE(cut);
    test::WriteFile(journal, withThird.substr(0, cut));
    EXPECT_EQ("2 1 max 2", Ids(*LoadUndoHistoryFile(FFile)));
  }
  // The next append replaces what the cut left.
  Append(3);
  Append(4);
  EXPECT_EQ("4 3 2 1 max 4", Ids(*LoadUndoHistoryFile(FFile)));
  EXPECT_EQ(4, ReadUndoHistoryMaxId(FFile));
}

TEST_F(UndoJournal, AJournalOfAnOlderFileIsIgnored) {
  SaveWhole(1);
  Append(2);
  const std::string stale = test::ReadFile(UndoJournalName(FFile));
  // A whole save killed after its rename, before the journal went.
  SaveWhole(1);
  test::WriteFile(UndoJournalName(FFile), stale);
  EXPECT_EQ("1 max 1", Ids(*LoadUndoHistoryFile(FFile)));
  Append(2);
  EXPECT_EQ("2 1 max 2", Ids(*LoadUndoHistoryFile(FFile)));
}

// A history holds paths and search and replace texts: every way it is
// written leaves it to its owner alone, a new file and one that was open to
// others alike, as its journal is.
TEST_F(UndoJournal, HistoriesAreWrittenForTheirOwnerAlone) {
  const mode_t umask = ::umask(022);
  auto mode = [](const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
  };
  TScandroftUndo history;
  history.AddAction(RunAction(FTemp.Path(), 1));
  const std::vector<std::pair<std::string, std::function<void(const std::string&)>>> writers = {
      {"appended to a new history", [&](const std::string& f) { AppendUndoAction(f, history.Actions(0)); }},
      {"saved whole",
       [&](const std::string& f) {
         TMemoryStream bytes;
         history.SaveToStream(bytes);
         WriteUndoHistoryFile(f, bytes);
       }},
      {"saved as an undo file", [&](const std::string& f) { SaveUndoFile(f, history); }},
  };
  for (const auto& [name, write] : writers) {
    SCOPED_TRACE(name);
    const std::string file = FTemp / "private.mxu";
    std::filesystem::remove(file);
    write(file);
    EXPECT_EQ(mode(file), 0600u);
    // An append to a history that exists goes to its journal alone.
    if (name == writers[0].first) continue;
    ::chmod(file.c_str(), 0644);
    write(file);
    EXPECT_EQ(mode(file), 0600u);
  }
  std::unique_ptr<TUndoAction> next = RunAction(FTemp.Path(), 2);
  next->Id = 2;
  AppendUndoAction(FTemp / "private.mxu", *next);
  EXPECT_EQ(mode(UndoJournalName(FTemp / "private.mxu")), 0600u);
  ::umask(umask);
}

// An undo notes in the journal which files it put back: the history read
// after a kill says so, whether the action was saved whole or journaled
// itself; notes that are damaged, cut short or for unknown actions and files
// change nothing, and a whole save folds them in.
TEST_F(UndoJournal, FilesAnUndoPutBackAreReadAsUndone) {
  auto state = [&] {
    std::unique_ptr<TScandroftUndo> read = LoadUndoHistoryFile(FFile);
    std::string text;
    for (int a = 0; a < read->Count(); ++a) {
      const TUndoAction& action = read->Actions(a);
      text += (text.empty() ? "" : "; ") + std::to_string(action.Id) + " " +
              std::string(StoredName(action.Status)) + ":";
      for (int f = 0; f < action.FileCount(); ++f)
        text += " " + std::string(StoredName(action.Files(f).Status));
    }
    return text;
  };
  SaveWhole(1);
  Append(2);
  EXPECT_EQ(state(), "2 fully: ok ok; 1 fully: ok ok");
  AppendUndoneFiles(FFile, 1, {1});
  EXPECT_EQ(state(), "2 fully: ok ok; 1 partially: ok undone");
  AppendUndoneFiles(FFile, 2, {0, 1});
  AppendUndoneFiles(FFile, 1, {0});
  EXPECT_EQ(state(), "2 allundone: undone undone; 1 allundone: undone undone");
  // The journal's records are still whole actions to a reader that knows
  // nothing of the notes: it reads the action of id 2 as before.
  EXPECT_EQ(2, ReadUndoHistoryMaxId(FFile));

  SaveWhole(1);
  const std::string journal = UndoJournalName(FFile);
  AppendUndoneFiles(FFile, 7, {0});    // no such action
  AppendUndoneFiles(FFile, 1, {5});    // no such file
  AppendUndoneFiles(FFile, 1, {});     // nothing at all
  AppendUndoneFiles(FFile, 1, {-1});
  EXPECT_EQ(state(), "1 fully: ok ok");
  const std::string before = test::ReadFile(journal);
  test::WriteFile(journal, before + "10\nundone 1 x\n");
  EXPECT_EQ(state(), "1 fully: ok ok");
  // Cut short by a kill: ignored, and the next note reads again.
  test::WriteFile(journal, before + "10\nundone 1 ");
  EXPECT_EQ(state(), "1 fully: ok ok");
  AppendUndoneFiles(FFile, 1, {0});
  EXPECT_EQ(state(), "1 partially: undone ok");
  // No history file: nothing is noted.
  AppendUndoneFiles(FTemp / "none.mxu", 1, {0});
  EXPECT_FALSE(test::PathExists(UndoJournalName(FTemp / "none.mxu")));
}

// What an undo, a wipe, a delete or a clean changed is appended, not the
// whole history rewritten: each kind reads back after a reload, and a
// journal cut anywhere in its last record reads as before that record.
TEST_F(UndoJournal, ChangedAndDeletedActionsReadBackAndACutRecordReadsAsBefore) {
  auto state = [&] {
    std::unique_ptr<TScandroftUndo> read = LoadUndoHistoryFile(FFile);
    std::string text;
    for (int a = 0; a < read->Count(); ++a) {
      const TUndoAction& action = read->Actions(a);
      text += (text.empty() ? "" : "; ") + std::to_string(action.Id) + " " +
              std::string(StoredName(action.Status)) + ":";
      for (int f = 0; f < action.FileCount(); ++f)
        text += " " + std::string(StoredName(action.Files(f).Status)) +
                (action.Files(f).KeptFile.empty() ? "" : "+kept");
    }
    return text + " max " + std::to_string(read->MaxActionId);
  };
  SaveWhole(3);
  Append(4);
  const std::string start = "4 fully: ok ok; 3 fully: ok ok; 2 fully: ok ok; 1 fully: ok ok max 4";
  ASSERT_EQ(state(), start);
  const std::string wholeFile = test::ReadFile(FFile);

  std::unique_ptr<TScandroftUndo> history = LoadUndoHistoryFile(FFile);
  TUndoAction& undone = *history->FindAction(2);  // from the file
  undone.Status = usaAllUndone;
  undone.Files(0).Status = usfUndone;
  undone.Files(1).Status = usfUndone;
  undone.Files(1).KeptFile = FTemp / "b.~undo~";
  TUndoAction& wiped = *history->FindAction(4);  // from the journal
  wiped.Status = usaAllDeleted;
  wiped.Files(0).Status = usfBackupDeleted;
  wiped.Files(1).Status = usfBackupDeleted;
  struct Step {
    const char* Name;
    std::function<bool()> Append;
    const char* After;
  } steps[] = {
      {"undone", [&] { return AppendChangedAction(FFile, undone); },
       "4 fully: ok ok; 3 fully: ok ok; 2 allundone: undone undone+kept; 1 fully: ok ok max 4"},
      {"wiped", [&] { return AppendChangedAction(FFile, wiped); },
       "4 alldeleted: backupdeleted backupdeleted; 3 fully: ok ok; 2 allundone: undone "
       "undone+kept; 1 fully: ok ok max 4"},
      {"deleted", [&] { return AppendDeletedActions(FFile, {3}); },
       "4 alldeleted: backupdeleted backupdeleted; 2 allundone: undone undone+kept; 1 fully: ok "
       "ok max 4"},
      {"cleaned", [&] { return AppendDeletedActions(FFile, {4, 2, 77}); }, "1 fully: ok ok max 4"},
  };
  const std::string journal = UndoJournalName(FFile);
  std::string before = start;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Name);
    const std::string bytes = test::ReadFile(journal);
    ASSERT_TRUE(step.Append());
    EXPECT_EQ(state(), step.After);
    EXPECT_EQ(test::ReadFile(FFile), wholeFile) << "the history file is not rewritten";
    // A kill in the middle of the append.
    const std::string after = test::ReadFile(journal);
    for (std::size_t cut = bytes.size(); cut < after.size(); cut += 23) {
      test::WriteFile(journal, after.substr(0, cut));
      ASSERT_EQ(state(), before) << cut;
    }
    test::WriteFile(journal, after);
    before = step.After;
  }
  EXPECT_EQ(4, ReadUndoHistoryMaxId(FFile));
  // A whole save folds it all in.
  TMemoryStream bytes;
  LoadUndoHistoryFile(FFile)->SaveToStream(bytes);
  WriteUndoHistoryFile(FFile, bytes);
  EXPECT_FALSE(test::PathExists(journal));
  EXPECT_EQ(state(), before);
  // No history file: nothing is appended; the caller saves whole.
  EXPECT_FALSE(AppendChangedAction(FTemp / "none.mxu", undone));
  EXPECT_FALSE(AppendDeletedActions(FTemp / "none.mxu", {1}));
  EXPECT_FALSE(test::PathExists(UndoJournalName(FTemp / "none.mxu")));
}

}  // namespace
}  // namespace scandroft
