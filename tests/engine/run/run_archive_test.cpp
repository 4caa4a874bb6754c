// Runs over zip archives: members searched, replaced and deleted; archives
// handled as one file when their members are not searched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "foundations/xml_writer/xml_writer.h"
#include "model/archive/archive_list.h"
#include "model/archive/listed_zip.h"
#include "model/results/results.h"
#include "model/results/results_file.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_archive.h"
#include "model/selection/fs_item.h"
#include "model/undo/undo_action.h"
#include "platform/datetime.h"
#include "platform/streams.h"
#include "platform/unnamed_temp.h"
#include "tests/engine/run/run_support.h"
#include "tests/support/file_io.h"
#include "tests/support/run_program.h"
#include "tests/support/small_disk.h"

namespace scandroft::test {
namespace {

// The record as a history stores it.
std::string Written(const TUndoAction& record) {
  TMemoryStream stream;
  TVXXMLWriter writer(stream, true);
  writer.OpenElement("action");
  record.WriteXML(writer);
  writer.CloseElement("action");
  writer.Flush();
  return stream.ToString();
}

class ArchiveRun : public TRunTest {
 protected:
  std::string MakeZip(const std::string& name, const std::vector<std::pair<std::string, std::string>>& members) {
    const std::string path = Dir / name;
    TListedVCLZip* zip = ArchiveList().OpenArchive(path, true);
    for (const auto& [member, content] : members) {
      TMemoryStream in;
      in.Write(content.data(), content.size());
      zip->ZipFromStream(in, member);
    }
    ArchiveList().ReleaseArchive(zip, true);
    return path;
  }
  TRunOutcome RunArchives(TExecutionMode mode, bool searchArchives) {
    TScandroftFileSelection selection;
    MarkFolderRecursive(selection, Dir.Path());
    selection.SetSearchArchives(searchArchives);
    selection.UpdateIncluded();
    Core.SetFileSelection(selection);
    Core.SetAction(Action);
    Core.Prepare();
    return RunBatch(Core, mode);
  }
};

TEST_F(ArchiveRun, MembersAreSearchedAndReplacedInTheirArchive) {
  const std::string zip = MakeZip("z.zip", {{"docs/a.txt", "cat cat"}, {"b.txt", "dog"}});
  SetLiteral(Action, atSearch, "cat");
  TRunOutcome out = RunArchives(emPreview, true);
  EXPECT_EQ(Counts(out), (std::map<std::string, int>{{"z.zip::b.txt", 0}, {"z.zip::docs/a.txt", 2}}));

  SetLiteral(Action, atReplace, "cat", "cow");
  Action.TargetType = ttSame;
  out = RunArchives(emExecute, true);
  ASSERT_EQ(out.Results->ErrorType(), etNone) << out.Results->ErrorMessage();
  // Written before the run ended.
  EXPECT_EQ(ArchiveMember(zip, "docs/a.txt"), "cow cow");
  EXPECT_EQ(ArchiveMember(zip, "b.txt"), "dog");
}

TEST_F(ArchiveRun, AFindDeletesAMemberFromItsArchive) {
  const std::string zip = MakeZip("z.zip", {{"a.txt", "TODO"}, {"b.txt", "none"}});
  SetLiteral(Action, atFind, "TODO");
  Action.TargetType = ttDelete;
  TRunOutcome out = RunArchives(emExecute, true);
  ASSERT_EQ(out.Results->ErrorType(), etNone) << out.Results->ErrorMessage();
  EXPECT_EQ(ArchiveMember(zip, "a.txt"), "(no member)");
  EXPECT_EQ(ArchiveMember(zip, "b.txt"), "none");
}

TEST_F(ArchiveRun, ArchivesNotSearchedAreIgnoredBySearchesAndCopiedWholeByFinds) {
  TTempDir dest;
  MakeZip("z.zip", {{"a.txt", "cat"}});
  Put("t.txt", "cat");
  SetLiteral(Action, atSearch, "cat");
  TRunOutcome out = RunArchives(emPreview, false);
  EXPECT_EQ(Matched(out), "t.txt");
  EXPECT_EQ(out.Results->FileCount(), 1);

  Action.ActionType = atFind;
  Action.SearchText.clear();
  Action.TargetType = ttCopyModified;
  Action.TargetLocation = dest.Path();
  out = RunArchives(emExecute, false);
  EXPECT_EQ(Matched(out), "t.txt,z.zip");
  EXPECT_EQ(ArchiveMember(dest / "z.zip", "a.txt"), "cat");
}

TEST_F(ArchiveRun, ADamagedArchiveIsAnErrorOfItsOwnAndTheRunGoesOn) {
  const std::string bad = Put("bad.zip", "PK\x03\x04 this is no archive");
  Put("t.txt", "cat");
  SetLiteral(Action, atSearch, "cat");
  TRunOutcome out = RunArchives(emPreview, true);
  EXPECT_EQ(out.Results->ErrorType(), etNone);
  EXPECT_EQ(Matched(out), "t.txt");
  TResultsFile* record = Record(out, bad);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->ErrorType(), etZipOpen);
  EXPECT_NE(record->ErrorMessage(), "");
}

TEST_F(ArchiveRun, TargetsAndBackupsInAnArchiveAreReadBackAfterItIsWritten) {
  TTempDir out;
  const std::string zip = out / "out.zip";
  const std::string a = Put("a.txt", "cat and cat");
  SetLiteral(Action, atReplace, "cat", "dog");
  Action.TargetType = ttCopyModified;
  Action.TargetDest = tdArchive;
  Action.TargetLocation = zip;
  Action.BackupType = btSingleBak;
  Action.BackupDest = bdSameFolder;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "new target" : "target replaced, with its backup");
    if (round == 1) Put("a.txt", "cat, cow and cat");
    TRunOutcome run = RunArchives(emExecute, true);
    ASSERT_EQ(run.Results->ErrorType(), etNone) << run.Results->ErrorMessage();
    ASSERT_TRUE(run.UndoRecord);
    ASSERT_EQ(run.UndoRecord->FileCount(), 1);
    const TUndoFile& file = run.UndoRecord->Files(0);
    ASSERT_EQ(file.TargetFile.rfind(zip + "::", 0), 0u) << file.TargetFile;
    const std::string content = ArchiveMember(zip, file.TargetFile.substr(zip.size() + 2));
    EXPECT_EQ(content, round == 0 ? "dog and dog" : "dog, cow and dog");
    EXPECT_EQ(file.TargetSize, std::int64_t(content.size()));
    EXPECT_GT(file.TargetAge, Now() - 1.0);
    TResultsFile* record = Record(run, a);
    ASSERT_TRUE(record);
    ASSERT_TRUE(record->TargetNode());
    EXPECT_EQ(record->TargetNode()->GetPath(false), file.TargetFile);
    EXPECT_FALSE(record->TargetNode()->Included());
    EXPECT_EQ(file.BackupNeeded, round == 1);
    if (round == 0) continue;
    ASSERT_NE(file.BackupFile.find("::"), std::string::npos) << file.BackupFile;
    EXPECT_EQ(file.BackupSize, 11);
    EXPECT_GT(file.BackupAge, 0);
    ASSERT_TRUE(record->BackupNode());
    EXPECT_EQ(record->BackupNode()->GetPath(false), file.BackupFile);
  }
}

// A run's backups of files from several folders go into one archive that
// already holds a member: each record's backup node is its own member,
// found after the archive is written, and holds the file as it was.
TEST_F(ArchiveRun, EveryBackupInOneArchiveGetsItsMemberNode) {
  TTempDir out;
  const std::string zip = MakeZip("kept.zip", {{"old.txt", "old"}});
  std::filesystem::rename(zip, out / "backups.zip");
  const std::string where = out / "backups.zip";
  const std::vector<std::string> files = {Put("a.txt", "cat 1"), Put("sub/b.txt", "cat 2"),
                                          Put("sub/deeper/c.txt", "cat 3"), Put("sub/d.txt", "cat 4")};
  SetLiteral(Action, atReplace, "cat", "dog");
  Action.TargetType = ttSame;
  Action.BackupType = btSingleBak;
  Action.BackupDest = bdArchive;
  Action.BackupLocation = where;
  TRunOutcome run = RunArchives(emExecute, false);
  ASSERT_EQ(run.Results->ErrorType(), etNone) << run.Results->ErrorMessage();
  ASSERT_TRUE(run.UndoRecord);
  ASSERT_EQ(run.UndoRecord->FileCount(), int(files.size()));
  const TFSItem* archiveNode = nullptr;
  for (int i = 0; i < run.UndoRecord->FileCount(); ++i) {
    const TUndoFile& file = run.UndoRecord->Files(i);
    SCOPED_TRACE(file.TargetFile);
    ASSERT_EQ(file.BackupFile.rfind(where + "::", 0), 0u) << file.BackupFile;
    const std::size_t k = std::size_t(std::find(files.begin(), files.end(), file.TargetFile) - files.begin());
    ASSERT_LT(k, files.size());
    EXPECT_EQ(ArchiveMember(where, file.BackupFile.substr(where.size() + 2)), "cat " + std::to_string(k + 1));
    TResultsFile* record = Record(run, file.TargetFile);
    ASSERT_TRUE(record);
    ASSERT_TRUE(record->BackupNode());
    EXPECT_EQ(record->BackupNode()->GetPath(false), file.BackupFile);
    const TFSItem* node = record->BackupNode();
    while (node && !dynamic_cast<const TFSArchive*>(node)) node = node->Parent();
    ASSERT_TRUE(node);
    EXPECT_EQ(node->GetPath(false), where);
    if (!archiveNode) archiveNode = node;
    EXPECT_EQ(node, archiveNode);
  }
  EXPECT_EQ(ArchiveMember(where, "old.txt"), "old");
  EXPECT_EQ(Leftovers(), "");
}

// What the record of a run that copied into an archive says of its members,
// read here the plain way: the archive opened and searched once per member.
std::string RecordReadMemberByArchiveMember(TUndoAction& record) {
  const auto read = [](const std::string& path, std::int64_t& size, TDateTime& date) {
    const std::size_t split = path.rfind("::");
    if (split == std::string::npos) return;
    TListedVCLZip* zip = ArchiveList().OpenArchive(path.substr(0, split), false);
    ASSERT_TRUE(zip) << path;
    const int index = zip->FindEntry(path.substr(split + 2));
    EXPECT_GE(index, 0) << path;
    if (index >= 0) {
      size = static_cast<std::int64_t>(zip->UncompressedSize(index));
      date = zip->DateTime(index);
    }
    ArchiveList().ReleaseArchive(zip, false);
  };
  for (int i = 0; i < record.FileCount(); ++i) {
    TUndoFile& file = record.Files(i);
    read(file.TargetFile, file.TargetSize, file.TargetAge);
    read(file.BackupFile, file.BackupSize, file.BackupAge);
  }
  return Written(record);
}

// A find copies five files into an archive that already holds two members,
// one of them a copy's name in other case (which the archive keeps): the
// record written at the end of the run is byte for byte what reading each
// member on its own gives, and its sizes are the copies'.
TEST_F(ArchiveRun, TheRecordOfCopiesIntoAnArchiveReadsEachMemberAsItsArchiveHoldsIt) {
  TTempDir out;
  const std::string zip = out / "copies.zip";
  {
    TListedVCLZip* made = ArchiveList().OpenArchive(zip, true);
    for (const auto& [member, content] : {std::pair{"old.txt", "kept"}, std::pair{"SUB/B.TXT", "to be replaced"}}) {
      TMemoryStream in;
      in.Write(content, std::strlen(content));
      made->ZipFromStream(in, member);
    }
    ArchiveList().ReleaseArchive(made, true);
  }
  const std::map<std::string, std::string> files = {
      {"a.txt", "cat"}, {"sub/b.txt", "a cat here"}, {"sub/deeper/c.txt", "cat cat cat"},
      {"d.txt", std::string(70000, 'c') + "cat"}, {"e.txt", ""}};
  for (const auto& [name, content] : files) Put(name, content);
  SetLiteral(Action, atFind, "");
  Action.TargetType = ttCopyAll;
  Action.TargetDest = tdArchive;
  Action.TargetLocation = zip;
  TRunOutcome run = RunArchives(emExecute, false);
  ASSERT_EQ(run.Results->ErrorType(), etNone) << run.Results->ErrorMessage();
  ASSERT_TRUE(run.UndoRecord);
  ASSERT_EQ(run.UndoRecord->FileCount(), int(files.size()));
  const std::string written = Written(*run.UndoRecord);
  for (int i = 0; i < run.UndoRecord->FileCount(); ++i) {
    const TUndoFile& file = run.UndoRecord->Files(i);
    SCOPED_TRACE(file.TargetFile);
    ASSERT_EQ(file.TargetFile.rfind(zip + "::", 0), 0u);
    const auto source = files.find(file.TargetFile.substr(zip.size() + 2));
    ASSERT_NE(source, files.end());
    EXPECT_EQ(file.TargetSize, std::int64_t(source->second.size()));
    EXPECT_GT(file.TargetAge, 0);
  }
  EXPECT_EQ(RecordReadMemberByArchiveMember(*run.UndoRecord), written);
  EXPECT_EQ(ArchiveMember(zip, "old.txt"), "kept");
  EXPECT_EQ(ArchiveMember(zip, "sub/b.txt"), "a cat here");
}

// The save after the backup fails (its temporary output vanished while
// the file was searched): the backup goes too, from a folder or an archive,
// and the file is as it was.
TEST_F(ArchiveRun, ABackupIsRemovedWhenTheSaveAfterItFails) {
  struct TCase {
    const char* Label;
    TBackupDest Dest;
  };
  for (const TCase& c : {TCase{"backup folder", bdSingleFolder}, TCase{"backup archive", bdArchive}}) {
    SCOPED_TRACE(c.Label);
    TTempDir out;
    const std::string where = c.Dest == bdArchive ? out / "backups.zip" : out / "backups";
    const std::string before = "cat" + std::string(3 << 20, 'x') + "cat";
    const std::string a = Put("a.txt", before);
    SetLiteral(Action, atReplace, "cat", "dog");
    Action.TargetType = ttSame;
    Action.BackupType = btSingleBak;
    Action.BackupDest = c.Dest;
    Action.BackupLocation = where;
    int removed = 0;
    // Outputs with a name, so that one can be taken away.
    UseUnnamedTemps(false);
    // Called again past the first megabyte, with the output open.
    Core.OnProgressSearch = [&](const std::string&, std::int64_t position) {
      if (position == 0) return;
      for (const auto& entry : std::filesystem::directory_iterator(Dir.Path()))
        if (entry.path().filename().string().find("Scandroft~Temp~") != std::string::npos)
          removed += std::filesystem::remove(entry.path());
    };
    TRunOutcome run = RunArchives(emExecute, false);
    Core.OnProgressSearch = nullptr;
    UseUnnamedTemps(true);
    ASSERT_EQ(removed, 1);
    TResultsFile* record = Record(run, a);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->ErrorType(), etTargetFail) << record->ErrorMessage();
    EXPECT_EQ(record->ErrorMessage().find("stays"), std::string::npos) << record->ErrorMessage();
    EXPECT_EQ(ReadFile(a), before);
    EXPECT_FALSE(run.UndoRecord && run.UndoRecord->FileCount() > 0);
    EXPECT_FALSE(record->BackupNode() && record->BackupNode()->GetPath(false).find("::") != std::string::npos);
    if (c.Dest == bdArchive) {
      // Made for the backup and emptied again: the archive is gone or empty.
      TListedVCLZip* zip = PathExists(where) ? ArchiveList().OpenArchive(where, false) : nullptr;
      EXPECT_EQ(zip ? zip->Count() : 0, 0);
      if (zip) ArchiveList().ReleaseArchive(zip, false);
    } else {
      EXPECT_FALSE(PathExists(where + "/a.txt.bak"));
    }
    EXPECT_EQ(Leftovers(), "");
  }
}

// Each file fits the disk alone, two do not: a copy's archive is written
// at the end of the run, a move's after each file.
TEST_F(ArchiveRun, AnArchiveThatDoesNotFitTheDiskIsAnErrorOfTheFilesNotInIt) {
  TSmallDisk disk(512);
  if (!disk.Ok()) GTEST_SKIP() << disk.Reason();
  struct TCase {
    const char* Label;
    TTargetType Type;
    int Stored;  // files the archive holds afterwards
  };
  for (const TCase& c : {TCase{"copy", ttCopyModified, 0}, TCase{"move", ttMove, 1}}) {
    SCOPED_TRACE(c.Label);
    const std::string a = Put("a.txt", Incompressible(300000, 1));
    const std::string b = Put("b.txt", Incompressible(300000, 2));
    SetLiteral(Action, atFind, "find me");
    Action.TargetType = c.Type;
    Action.TargetDest = tdArchive;
    Action.TargetLocation = disk / "out.zip";
    TRunOutcome run = RunArchives(emExecute, false);
    EXPECT_EQ(run.Results->ErrorType(), etTargetFail);
    EXPECT_NE(run.Results->ErrorMessage().find("No space left"), std::string::npos) << run.Results->ErrorMessage();
    // The first file of a move went in whole, and so it left.
    EXPECT_EQ(Record(run, a)->ErrorType() == etNone, c.Stored == 1);
    EXPECT_EQ(PathExists(a), c.Stored == 0);
    EXPECT_EQ(Record(run, b)->ErrorType(), etTargetFail);
    EXPECT_EQ(ReadFile(b), Incompressible(300000, 2));
    EXPECT_EQ(run.UndoRecord ? run.UndoRecord->FileCount() : 0, c.Stored);
    EXPECT_EQ(disk.Names(), c.Stored ? "out.zip" : "");
    if (c.Stored) {
      EXPECT_EQ(ArchiveMember(disk / "out.zip", "a.txt"), Incompressible(300000, 1));
      EXPECT_EQ(ArchiveMember(disk / "out.zip", "b.txt"), "(no member)");
    }
    // Nothing waits to be written later.
    EXPECT_EQ(ArchiveList().Count(), 0);
    std::filesystem::remove(disk / "out.zip");
  }
}

// Files replaced in place on a small disk, their backups bound for an
// archive there. They are changed as the run goes and the archive is
// written at its end: with room, it holds every original and nothing else
// stays; without, every file it would have held is put back as it was,
// said per file, and nothing is left to undo.
TEST_F(ArchiveRun, ABackupArchiveThatCannotBeWrittenPutsBackEveryFileItWouldHaveHeld) {
  struct TCase {
    const char* Label;
    std::size_t Kilobytes;
    bool Fits;
  };
  constexpr int kFiles = 10;
  for (const TCase& c : {TCase{"room", 4096, true}, TCase{"full", 1024, false}}) {
    SCOPED_TRACE(c.Label);
    TSmallDisk disk(c.Kilobytes);
    SCANDROFT_SKIP_WITHOUT(disk);
    std::filesystem::create_directories(disk / "tree");
    std::vector<std::string> files;
    std::vector<std::filesystem::file_time_type> times;
    for (int i = 0; i < kFiles; ++i) {
      files.push_back(disk / ("tree/f" + std::to_string(i) + ".txt"));
      WriteFile(files.back(), IncompressibleText(45000, i + 1));
      times.push_back(std::filesystem::last_write_time(files.back()));
    }
    SetLiteral(Action, atReplace, "find me", "found it here");
    Action.TargetType = ttSame;
    Action.BackupType = btSingleBak;
    Action.BackupDest = bdArchive;
    Action.BackupLocation = disk / "M/bak.zip";
    TRunOutcome run = Run(emExecute, disk / "tree");
    std::string names;
    for (int i = 0; i < kFiles; ++i) names += " tree/f" + std::to_string(i) + ".txt";
    if (c.Fits) {
      EXPECT_EQ(run.Results->ErrorType(), etNone) << run.Results->ErrorMessage();
      ASSERT_TRUE(run.UndoRecord);
      EXPECT_EQ(run.UndoRecord->FileCount(), kFiles);
      for (int i = 0; i < kFiles; ++i) {
        EXPECT_TRUE(ArchiveMember(disk / "M/bak.zip", "f" + std::to_string(i) + ".txt.bak") == IncompressibleText(45000, i + 1));
        EXPECT_TRUE(ReadFile(files[i]) != IncompressibleText(45000, i + 1));
      }
      // The staged originals went once the archive held them.
      EXPECT_EQ(disk.Names(), "M/ M/bak.zip tree/" + names);
    } else {
      for (int i = 0; i < kFiles; ++i) {
        SCOPED_TRACE(files[i]);
        EXPECT_TRUE(ReadFile(files[i]) == IncompressibleText(45000, i + 1)) << "changed";
        EXPECT_TRUE(std::filesystem::last_write_time(files[i]) == times[i]) << "its time changed";
        TResultsFile* record = Record(run, files[i]);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->ErrorType(), etBackupFail);
        EXPECT_NE(record->ErrorMessage().find("No space left"), std::string::npos) << record->ErrorMessage();
        EXPECT_NE(record->ErrorMessage().find("put back"), std::string::npos) << record->ErrorMessage();
      }
      EXPECT_FALSE(run.UndoRecord) << run.UndoRecord->FileCount();
      EXPECT_EQ(disk.Names(), "M/ tree/" + names);
    }
    // Nothing waits to be written later.
    EXPECT_EQ(ArchiveList().Count(), 0);
  }
}

TEST_F(ArchiveRun, AMemberNamedOutOfItsFolderIsRefusedWithAnErrorOfItsOwn) {
  // Our own zip writer refuses such names: Python writes them.
  const std::string zip = Dir / "z.zip";
  const TRun made = RunProgram("python3 -c \"import zipfile, sys; z = zipfile.ZipFile(sys.argv[1], 'w'); "
                               "z.writestr('../x.txt', 'cat'); z.writestr('ok.txt', 'cat'); z.close()\" '" +
                               zip + "' 2>&1");
  ASSERT_EQ(made.Status, 0) << made.Out;
  SetLiteral(Action, atSearch, "cat");
  for (TExecutionMode mode : {emPreview, emQuick}) {
    TRunOutcome out = RunArchives(mode, true);
    EXPECT_EQ(out.Results->ErrorType(), etNone);
    EXPECT_EQ(Matched(out), "z.zip::ok.txt");
    TResultsFile* refused = Record(out, zip + "::../x.txt");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->ErrorType(), etUnzip);
    EXPECT_NE(refused->ErrorMessage().find("outside its folder"), std::string::npos) << refused->ErrorMessage();
  }
}

}  // namespace
}  // namespace scandroft::test
