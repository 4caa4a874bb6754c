/*
 * Checks the names TBackupControl gives to backups and the content, date and permission bits they
 * keep, on disk and in archives. A TTargetControl first prepares a file or an "archive::member";
 * MakeBackup then copies what the target holds, and only afterwards may SaveTarget replace it.
 * Backups that go into an archive of their own wait until the control lets go of that archive, so
 * tests end the controls' block, or call ReleaseCurrentArchive, before they read it. Both controls
 * are given the same search folder where the backup's path is built relative to it.
 */
#include "model/target/backup_control.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "model/archive/archive_list.h"
#include "model/archive/listed_zip.h"
#include "model/target/target_control.h"
#include "platform/file_time.h"
#include "platform/files.h"
#include "platform/streams.h"
#include "tests/model/archive_fixture.h"
#include "tests/support/file_io.h"

namespace scandroft {
namespace {

using test::ReadFile;
using test::WriteFile;

class BackupTest : public test::TArchiveTest {
 protected:
  // @ in text stands for the test's folder.
  std::string At(const std::string& text) const {
    // Each @ is replaced wherever it stands, so a test path cannot hold a literal one.
    std::string result;
    for (char c : text) result += c == '@' ? FTemp.Path() : std::string(1, c);
    return result;
  }
  std::string Make(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteFile(path, content);
    return path;
  }
  // Opens the archive as created and releases it with a commit, so the file is on disk before a
  // control looks for it. A date of 0 leaves the members the time they were stored with.
  void MakeArchive(const std::string& path,
                   const std::vector<std::pair<std::string, std::string>>& members, TDateTime date = 0) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    TListedVCLZip* zip = ArchiveList().OpenArchive(path, true);
    for (const auto& [name, content] : members) {
      TMemoryStream data;
      data.WriteBuffer(content.data(), content.size());
      ASSERT_EQ(zip->ZipFromStream(data, name), 1);
      if (date > 0) zip->SetDateTime(zip->FindEntry(name), date);
    }
    ArchiveList().ReleaseArchive(zip, true);
  }
  void Clean() {
    // "tmp" has to stay: $TMPDIR names it for the whole test, and TearDown lists it.
    for (const auto& entry : std::filesystem::directory_iterator(FTemp.Path()))
      if (entry.path().filename() != "tmp") std::filesystem::remove_all(entry.path());
  }
  // The fixed time, 08:09:10, has an even second, which the two-second steps of a zip's DOS time
  // can hold.
  static TDateTime Date(int year, int month, int day) { return EncodeDateTime(year, month, day, 8, 9, 10, 0); }
};

// Location is the backup folder or archive, or, for btPlaceholders, the pattern of the whole name.
// Existing holds paths with @ when the target is on disk, but bare member names when it is in an
// archive.
struct TNameCase {
  TBackupType Type;
  TBackupDest Dest;
  const char* Location;
  const char* Target;  // a file on disk, or "archive::member" (made)
  std::vector<const char*> Existing;  // files, or members of the target's archive
  const char* Expected;
};

// The single types reuse their one name even if it exists. The numbered ones move past what is
// there: .bak and .bak2 give .bak3. History takes the highest number plus one, compared as
// numbers, so ~3~ and ~10~ give ~11~, and a ~x~ counts for nothing. The tilde goes before the last
// extension, "a.tar.~gz", or is added as ".~" when there is none, as for README and .bashrc.
TEST_F(BackupTest, BackupNamesByTypeAndPlace) {
  const TNameCase cases[] = {
      {btSingleBak, bdSameFolder, "", "@/data/a.txt", {}, "@/data/a.txt.bak"},
      {btSingleBak, bdSameFolder, "", "@/data/a.txt", {"@/data/a.txt.bak"}, "@/data/a.txt.bak"},
      {btSingleTilde, bdSameFolder, "", "@/data/a.txt", {}, "@/data/a.~txt"},
      {btSingleTilde, bdSameFolder, "", "@/data/a.tar.gz", {}, "@/data/a.tar.~gz"},
      {btSingleTilde, bdSameFolder, "", "@/data/README", {}, "@/data/README.~"},
      {btSingleTilde, bdSameFolder, "", "@/data/.bashrc", {"@/data/.bashrc.~"}, "@/data/.bashrc.~"},
      {btMultiBak, bdSameFolder, "", "@/data/a.txt", {"@/data/a.txt.bak", "@/data/a.txt.bak2"}, "@/data/a.txt.bak3"},
      {btMultiName, bdSameFolder, "", "@/data/a.txt", {}, "@/data/Backup 1 of a.txt"},
      {btMultiName, bdSameFolder, "", "@/data/a.txt", {"@/data/Backup 1 of a.txt"}, "@/data/Backup 2 of a.txt"},
      {btHistory, bdSameFolder, "", "@/data/a.txt", {"@/data/__history/a.txt.~3~", "@/data/__history/a.txt.~10~"},
       "@/data/__history/a.txt.~11~"},
      {btHistory, bdSameFolder, "", "@/data/a.txt", {"@/data/__history/a.txt.~x~"}, "@/data/__history/a.txt.~1~"},
      {btHistory, bdSameFolder, "", "@/z.zip::docs/a.txt", {}, "@/z.zip::docs/__history/a.txt.~1~"},
      {btHistory, bdSameFolder, "", "@/z.zip::docs/a.txt", {"docs/__history/a.txt.~1~"},
       "@/z.zip::docs/__history/a.txt.~2~"},
      {btSingleBak, bdFolderTree, "@/bak", "@/data/x/a.txt", {}, "@/bak/x/a.txt.bak"},
      // A member's backup goes below the backup folder too, its archive a folder.
      {btSingleBak, bdFolderTree, "@/bak", "@/data/x/z.zip::docs/a.txt", {}, "@/bak/x/z.zip/docs/a.txt.bak"},
      {btSingleBak, bdSameFolder, "", "@/z.zip::docs/a.txt", {}, "@/z.zip::docs/a.txt.bak"},
      {btMultiBak, bdSameFolder, "", "@/z.zip::docs/a.txt", {"docs/a.txt.bak"}, "@/z.zip::docs/a.txt.bak2"},
      {btSingleBak, bdSingleFolder, "@/bak", "@/data/x/a.txt", {}, "@/bak/a.txt.bak"},
      // Files of different folders keep apart in a backup archive.
      {btSingleBak, bdArchive, "@/bak.zip", "@/data/x/a.txt", {}, "@/bak.zip::x/a.txt.bak"},
      {btSingleBak, bdNumberedArchive, "@/bak.zip", "@/data/x/a.txt", {"@/bak.zip"}, "@/bak2.zip::x/a.txt.bak"},
      {btPlaceholders, bdSameFolder, "@/old/%FOLDER<1%/%FILENAME%.old", "@/data/x/a.txt", {}, "@/old/x/a.txt.old"},
      {btSame, bdSingleFolder, "@/bak", "@/data/x/a.txt", {}, "@/bak/a.txt"},
  };
  for (const TNameCase& c : cases) {
    SCOPED_TRACE(std::string(StoredName(c.Type)) + " / " + std::string(StoredName(c.Dest)) + " / " + c.Target);
    // Files of an earlier case would otherwise count as existing backups and shift the numbers.
    Clean();
    const std::string target = At(c.Target);
    // The split is the position of the first colon counted from 1. In "/t/z.zip::docs/a.txt" it is
    // 9: the archive is the first 8 characters and the member starts at index 10, split + 1.
    const int split = SplitArchivePath(target);
    std::vector<std::pair<std::string, std::string>> members;
    // For a target on disk these are plain files holding "x", even the one called bak.zip: that it
    // exists is enough to move the number on.
    for (const char* name : c.Existing) {
      if (split > 0)
        members.push_back({name, "old backup"});
      else
        Make(At(name), "x");
    }
    if (split > 0) {
      // The target joins its older backups in one archive, since MakeArchive is called once for a
      // case.
      members.push_back({target.substr(split + 1), "content"});
      MakeArchive(target.substr(0, split - 1), members);
    } else {
      Make(target, "content");
    }
    TTargetControl targets(ttSame, tdSingleFolder, "");
    TBackupControl backups(c.Type, c.Dest, At(c.Location));
    targets.SetSearchFolder(At("@/data/"));
    backups.SetSearchFolder(At("@/data/"));
    std::string path, name;
    ASSERT_TRUE(targets.PrepareTarget(target, path));
    backups.MakeBackupName(targets, name);
    EXPECT_EQ(name, At(c.Expected));
  }
}

TEST_F(BackupTest, ABackupThatWouldBeTheTargetItselfIsRefused) {
  const std::string target = Make(At("@/data/a.txt"), "only copy");
  MakeArchive(At("@/z.zip"), {{"docs/a.txt", "member"}});
  for (const std::string& source : {target, At("@/z.zip::docs/a.txt")}) {
    SCOPED_TRACE(source);
    TTargetControl targets(ttSame, tdSingleFolder, "");
    // btSame keeps the file's name and bdSameFolder its folder, so the backup's path is the
    // target's own; writing it would destroy the only copy.
    TBackupControl backups(btSame, bdSameFolder, "");
    std::string path, name;
    ASSERT_TRUE(targets.PrepareTarget(source, path));
    EXPECT_FALSE(backups.MakeBackup(targets, true, name));
    EXPECT_EQ(backups.ErrorMessage(), "Unable to create backup file \"" + source + "\"");
  }
  // The member spelled in other letters is the same member.
  TTargetControl targets(ttSame, tdSingleFolder, "");
  // Member names are compared without regard to case, so DOCS/a.txt counts as docs/a.txt and must
  // be refused as well.
  TBackupControl backups(btPlaceholders, bdSameFolder, At("@/z.zip::DOCS/%FILENAME%"));
  std::string path, name;
  ASSERT_TRUE(targets.PrepareTarget(At("@/z.zip::docs/a.txt"), path));
  EXPECT_FALSE(backups.MakeBackup(targets, true, name));
  EXPECT_EQ(ReadFile(target), "only copy");
  // The whole listing is compared, so an added DOCS/a.txt would fail the test as surely as a
  // changed member.
  EXPECT_EQ(ZipCheck(At("@/z.zip")), "ok\ndocs/a.txt\t6\t" + test::Hex("member") + "\n");
}

TEST_F(BackupTest, ADiskBackupKeepsTheOldContentAndDateWhileTheTargetStaysInPlace) {
  const std::string target = Make(At("@/data/a.txt"), "version 1");
  const TDateTime date = Date(2012, 2, 3);
  FileSetDate(target, date);
  // btSingleTilde has one name for its backup, a.~txt, so this older file is to be replaced and
  // not numbered past.
  Make(At("@/data/a.~txt"), "older backup");
  // A link planted at the backup's name is an error, never written through.
  const std::string victim = Make(At("@/victim.txt"), "not mine");
  ASSERT_EQ(symlink(victim.c_str(), At("@/data/a.~txt.link").c_str()), 0);
  for (const char* type : {"tilde", "placed"}) {
    SCOPED_TRACE(type);
    TTargetControl targets(ttSame, tdSingleFolder, "");
    // The tilde pass takes its name, a.~txt, from the target. In the other pass the pattern
    // decides: %FILENAMENOEXT% becomes "a", which leads to the planted link a.~txt.link.
    TBackupControl backups(type[0] == 't' ? btSingleTilde : btPlaceholders, bdSameFolder,
                           At("@/data/%FILENAMENOEXT%.~txt.link"));
    std::string path, name, temp, temp2;
    ASSERT_TRUE(targets.PrepareTarget(target, path));
    if (type[0] == 'p') {
      EXPECT_FALSE(backups.MakeBackup(targets, true, name));
      EXPECT_NE(backups.ErrorMessage().find("is a symbolic link"), std::string::npos) << backups.ErrorMessage();
      // The link itself must stay as well; removing it to make room would also be a change to
      // something that is not the run's.
      EXPECT_TRUE(std::filesystem::is_symlink(At("@/data/a.~txt.link")));
      continue;
    }
    ASSERT_TRUE(backups.MakeBackup(targets, true, name)) << backups.ErrorMessage();
    // The target can still be read under its own name after the backup: it is copied or linked,
    // not moved away.
    EXPECT_EQ(ReadFile(target), "version 1");
    EXPECT_EQ(ReadFile(name), "version 1");
    // A TDateTime counts days, so 1.0 / 86400 allows a difference of one second.
    EXPECT_NEAR(FileAge(name), date, 1.0 / 86400);
  }
  EXPECT_EQ(ReadFile(victim), "not mine");
  // The new content replaces the target; the backup keeps the old one.
  TTargetControl targets(ttSame, tdSingleFolder, "");
  std::string path, temp, temp2;
  ASSERT_TRUE(targets.PrepareTarget(target, path));
  // SaveTarget puts the content of this temporary file in the target's place. Were the target
  // written into directly, a backup that is a second name of the same file would change along with
  // it.
  ASSERT_TRUE(targets.MakeTempName(1, temp, temp2));
  WriteFile(temp, "version 2");
  ASSERT_TRUE(targets.SaveTarget(1, 0));
  EXPECT_EQ(ReadFile(target), "version 2");
  EXPECT_EQ(ReadFile(At("@/data/a.~txt")), "version 1");
}

TEST_F(BackupTest, BackupAndTargetShareOneArchiveAndKeepTheMembersDate) {
  const TDateTime date = Date(2011, 4, 5);
  MakeArchive(At("@/z.zip"), {{"docs/a.txt", "old member"}, {"b.txt", "other"}}, date);
  {
    TTargetControl targets(ttSame, tdSingleFolder, "");
    TBackupControl backups(btSingleBak, bdSameFolder, "");
    std::string path, name, temp, temp2;
    ASSERT_TRUE(targets.PrepareTarget(At("@/z.zip::docs/a.txt"), path));
    ASSERT_TRUE(targets.FileExists());
    ASSERT_TRUE(backups.MakeBackup(targets, true, name)) << backups.ErrorMessage();
    EXPECT_EQ(name, At("@/z.zip::docs/a.txt.bak"));
    // Target and backup lie in one archive, and both controls must hold the same listed object;
    // two objects would each write the file without the other's change.
    EXPECT_EQ(ArchiveList().Count(), 1);
    EXPECT_EQ(backups.Archive(), targets.Archive());
    ASSERT_TRUE(targets.MakeTempName(1, temp, temp2));
    WriteFile(temp, "new member");
    ASSERT_TRUE(targets.SaveTarget(1, 0)) << targets.ErrorMessage();
  }
  // The replaced member keeps its place in the archive and the backup is added at the end. "old
  // member" there shows that the backup was taken before the new content came in.
  EXPECT_EQ(ZipCheck(At("@/z.zip")), "ok\n"
                                     "docs/a.txt\t10\t" + test::Hex("new member") + "\n"
                                     "b.txt\t5\t" + test::Hex("other") + "\n"
                                     "docs/a.txt.bak\t10\t" + test::Hex("old member") + "\n");
  // Reads the date through the control, as a run would, after the archive has been written and let
  // go.
  TFileControl check;
  check.SetPath(At("@/z.zip::docs/a.txt.bak"));
  ASSERT_TRUE(check.SwitchArchive(false));
  TDateTime backupDate;
  std::int64_t size;
  check.GetSourceInfo(backupDate, size);
  // Two seconds of tolerance, the step of a zip's DOS time.
  EXPECT_NEAR(backupDate, date, 2.0 / 86400);
}

TEST_F(BackupTest, BackupsCrossBetweenDiskAndArchivesWithTheirDates) {
  const TDateTime date = Date(2010, 6, 7);
  MakeArchive(At("@/data/x/z.zip"), {{"docs/a.txt", "member content"}}, date);
  const std::string disk = Make(At("@/data/x/b.txt"), "disk content");
  FileSetDate(disk, date);
  {
    TTargetControl targets(ttSame, tdSingleFolder, "");
    // One control takes a member out to disk, where the archive z.zip becomes a folder of that
    // name; the other takes a file from disk into an archive.
    TBackupControl toDisk(btSingleBak, bdFolderTree, At("@/bak"));
    TBackupControl toArchive(btMultiName, bdArchive, At("@/bak.zip"));
    for (TBackupControl* backups : {&toDisk, &toArchive}) {
      targets.SetSearchFolder(At("@/data/"));
      backups->SetSearchFolder(At("@/data/"));
    }
    std::string path, name;
    ASSERT_TRUE(targets.PrepareTarget(At("@/data/x/z.zip::docs/a.txt"), path));
    ASSERT_TRUE(toDisk.MakeBackup(targets, true, name)) << toDisk.ErrorMessage();
    // A backup on disk is there as soon as MakeBackup returns, unlike the one in bak.zip, which is
    // read only after this block.
    EXPECT_EQ(ReadFile(At("@/bak/x/z.zip/docs/a.txt.bak")), "member content");
    EXPECT_NEAR(FileAge(At("@/bak/x/z.zip/docs/a.txt.bak")), date, 2.0 / 86400);
    // The same target control moves on to a second file, from a member to one on disk.
    ASSERT_TRUE(targets.PrepareTarget(disk, path));
    ASSERT_TRUE(toArchive.MakeBackup(targets, true, name)) << toArchive.ErrorMessage();
    EXPECT_EQ(name, At("@/bak.zip::x/Backup 1 of b.txt"));
    TDateTime backupDate;
    std::int64_t size;
    // Asked while the archive is still unwritten, so the control must know the date of a backup
    // that is only waiting.
    toArchive.GetSourceInfo(backupDate, size);
    EXPECT_NEAR(backupDate, date, 2.0 / 86400);
  }
  // Written when the control lets go of the archive.
  EXPECT_EQ(ZipCheck(At("@/bak.zip")), "ok\nx/Backup 1 of b.txt\t12\t" + test::Hex("disk content") + "\n");
}

// Times a TDateTime cannot hold exactly: whole seconds and fractions in
// the zip's 100 ns steps, which every kind of backup keeps to the tick.
std::vector<TFileTime> ExactTimes() {
  std::vector<TFileTime> times;
  // Steps of 3607 seconds, an hour and seven seconds, make odd and even seconds alternate; an odd
  // one is lost if only a zip's two-second DOS time is kept.
  for (int i = 0; i < 20; ++i) times.push_back({1620296421 + i * 3607, 0});
  // From 100 ns, the smallest step, to 999999900 ns, the last one before the next second, where
  // rounding up would carry over.
  for (long ticks : {1L, 1234567L, 5000000L, 9999999L}) times.push_back({1620296421, ticks * 100});
  return times;
}

TFileTime ExactTimeOf(const std::string& path) {
  TFileTime time;
  // EXPECT and not ASSERT, which cannot leave a function that returns a value; after a failure the
  // caller still gets a time to compare.
  EXPECT_TRUE(GetFileModified(path, time)) << path;
  return time;
}

TFileTime MemberTime(const std::string& archive, const std::string& member) {
  // Opened for reading and released without a commit, so that looking at a time does not change
  // the archive. A nullptr fails the expectation and is not released.
  TListedVCLZip* zip = ArchiveList().OpenArchive(archive, false);
  TFileTime time;
  EXPECT_TRUE(zip && zip->ModifiedTime(zip->FindEntry(member), time)) << archive << "::" << member;
  if (zip) ArchiveList().ReleaseArchive(zip, false);
  return time;
}

TEST_F(BackupTest, EveryBackupKindKeepsTheFilesExactTimeInAndOutOfArchives) {
  const std::vector<TFileTime> times = ExactTimes();
  struct TKind {
    const char* Name;
    TBackupDest Dest;
    const char* Location;
  };
  const TKind kinds[] = {{"beside the file", bdSameFolder, ""},
                         {"in a folder tree", bdFolderTree, "@/bak"},
                         {"in an archive", bdArchive, "@/bak.zip"},
                         {"in a numbered archive", bdNumberedArchive, "@/num.zip"}};
  for (const TKind& kind : kinds) {
    SCOPED_TRACE(kind.Name);
    Clean();
    // Names are collected here and checked after the block, because the backups in archives are
    // written only when the control goes.
    std::vector<std::string> backupNames;
    {
      TTargetControl targets(ttSame, tdSingleFolder, "");
      TBackupControl backups(btSingleBak, kind.Dest, At(kind.Location));
      targets.SetSearchFolder(At("@/data/"));
      backups.SetSearchFolder(At("@/data/"));
      for (std::size_t i = 0; i < times.size(); ++i) {
        const std::string file = Make(At("@/data/f" + std::to_string(i) + ".txt"), "old");
        // Set after the content is written, since writing gives the file a new modification time.
        ASSERT_TRUE(SetFileModified(file, times[i]));
        std::string path, name;
        ASSERT_TRUE(targets.PrepareTarget(file, path));
        ASSERT_TRUE(backups.MakeBackup(targets, true, name)) << backups.ErrorMessage();
        backupNames.push_back(name);
      }
    }
    for (std::size_t i = 0; i < times.size(); ++i) {
      const std::string& name = backupNames[i];
      // A name without "::" is a file on disk. Otherwise the archive ends at split and the member
      // starts two characters on.
      const std::size_t split = name.find("::");
      const TFileTime kept =
          split == std::string::npos ? ExactTimeOf(name) : MemberTime(name.substr(0, split), name.substr(split + 2));
      EXPECT_EQ(kept.Seconds, times[i].Seconds) << name;
      EXPECT_EQ(kept.Nanoseconds, times[i].Nanoseconds) << name;
    }
  }
  // Out of an archive onto the disk, as a backup of a member.
  Clean();
  MakeArchive(At("@/data/z.zip"), {{"a.txt", "member"}});
  for (const TFileTime& time : times) {
    {
      TListedVCLZip* zip = ArchiveList().OpenArchive(At("@/data/z.zip"), false);
      // The member's time is changed and committed before the target is prepared, so the backup
      // finds it in the archive on disk.
      ASSERT_TRUE(zip->SetModifiedTime(zip->FindEntry("a.txt"), time));
      ArchiveList().ReleaseArchive(zip, true);
    }
    TTargetControl targets(ttSame, tdSingleFolder, "");
    TBackupControl backups(btSingleBak, bdFolderTree, At("@/bak"));
    targets.SetSearchFolder(At("@/data/"));
    backups.SetSearchFolder(At("@/data/"));
    std::string path, name;
    ASSERT_TRUE(targets.PrepareTarget(At("@/data/z.zip::a.txt"), path));
    ASSERT_TRUE(backups.MakeBackup(targets, true, name)) << backups.ErrorMessage();
    // Each round writes the same a.txt.bak again, so the time of the round before must not linger
    // on the replaced file.
    const TFileTime kept = ExactTimeOf(At("@/bak/z.zip/a.txt.bak"));
    EXPECT_EQ(kept.Seconds, time.Seconds);
    EXPECT_EQ(kept.Nanoseconds, time.Nanoseconds);
  }
}

// A run's backups into one archive are written with one write of the
// archive, when the control lets go of it. Until then each original waits in
// a link beside the archive, which the target's replacement does not
// touch.
TEST_F(BackupTest, ArchiveBackupsOfARunAreWrittenOnceAndKeepTheOldContent) {
  const std::string names[] = {"a.txt", "b.txt", "c.txt"};
  for (const std::string& name : names) Make(At("@/data/" + name), "old " + name);
  {
    TTargetControl targets(ttSame, tdSingleFolder, "");
    TBackupControl backups(btSingleBak, bdArchive, At("@/bak.zip"));
    targets.SetSearchFolder(At("@/data/"));
    backups.SetSearchFolder(At("@/data/"));
    // Each file is backed up and then replaced at once, so its old content has to outlive the
    // target while it waits for the archive.
    for (const std::string& file : names) {
      std::string path, name, temp, temp2;
      ASSERT_TRUE(targets.PrepareTarget(At("@/data/" + file), path));
      ASSERT_TRUE(backups.MakeBackup(targets, true, name)) << backups.ErrorMessage();
      EXPECT_EQ(name, At("@/bak.zip::" + file + ".bak"));
      ASSERT_TRUE(targets.MakeTempName(1, temp, temp2));
      WriteFile(temp, "new " + file);
      ASSERT_TRUE(targets.SaveTarget(1, 0)) << targets.ErrorMessage();
      // An archive rewritten for every file would cost more with each one; here not even the first
      // backup may have created it.
      EXPECT_FALSE(std::filesystem::exists(At("@/bak.zip"))) << "written before the run let go";
    }
  }
  // Three members, each 9 bytes long: "old a.txt" and its like, not the "new" content the files on
  // disk already have.
  EXPECT_EQ(ZipCheck(At("@/bak.zip")), "ok\n"
                                       "a.txt.bak\t9\t" + test::Hex("old a.txt") + "\n"
                                       "b.txt.bak\t9\t" + test::Hex("old b.txt") + "\n"
                                       "c.txt.bak\t9\t" + test::Hex("old c.txt") + "\n");
  for (const std::string& name : names) EXPECT_EQ(ReadFile(At("@/data/" + name)), "new " + name);
  // Nothing of the wait is left beside the archive.
  int besides = 0;
  // With position 0, rfind matches only at the start of a name, so this counts entries beginning
  // with ".bak.zip."; each comparison adds 0 or 1.
  for (const auto& entry : std::filesystem::directory_iterator(FTemp.Path()))
    besides += entry.path().filename().string().rfind(".bak.zip.", 0) == 0;
  EXPECT_EQ(besides, 0);
}

// Every original waiting beside the archive is reached through one handle
// on its folder: more files than the process may hold open are staged.
TEST_F(BackupTest, MoreArchiveBackupsThanOpenFilesAllowedAreStagedAndWritten) {
  constexpr int kFiles = 300;
  for (int i = 0; i < kFiles; ++i) Make(At("@/data/f" + std::to_string(i) + ".txt"), "old " + std::to_string(i));
  struct rlimit before;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
  struct rlimit low = before;
  // 200 is fewer than the 300 files: one handle kept for each waiting original would run out on
  // the way. Only the soft limit is lowered, so it can be raised again without privileges.
  low.rlim_cur = 200;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  {
    TTargetControl targets(ttSame, tdSingleFolder, "");
    TBackupControl backups(btSame, bdArchive, At("@/bak.zip"));
    targets.SetSearchFolder(At("@/data/"));
    backups.SetSearchFolder(At("@/data/"));
    for (int i = 0; i < kFiles; ++i) {
      std::string path, name;
      ASSERT_TRUE(targets.PrepareTarget(At("@/data/f" + std::to_string(i) + ".txt"), path));
      ASSERT_TRUE(backups.MakeBackup(targets, true, name)) << i << ": " << backups.ErrorMessage();
    }
    // The archive reads the staged files one at a time as it is written.
    EXPECT_NO_THROW(backups.ReleaseCurrentArchive());
  }
  // Raised again only after both controls are gone; the reading below needs no low limit.
  setrlimit(RLIMIT_NOFILE, &before);
  TListedVCLZip* zip = ArchiveList().OpenArchive(At("@/bak.zip"), false);
  ASSERT_TRUE(zip);
  EXPECT_EQ(zip->Count(), kFiles);
  TMemoryStream last;
  // The last file staged, under its own name because btSame adds nothing to it.
  EXPECT_EQ(zip->UnZipToStream(last, "f299.txt"), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(last.Memory()), last.Size()), "old 299");
  ArchiveList().ReleaseArchive(zip, false);
}

TEST_F(BackupTest, ABackupInAnArchiveKeepsItsFilesPermissionBits) {
  const std::string secret = Make(At("@/data/secret.txt"), "the secret");
  const std::string open = Make(At("@/data/open.txt"), "for all");
  // Set explicitly, because the mode of a new file depends on the process's umask.
  chmod(secret.c_str(), 0600);
  chmod(open.c_str(), 0644);
  {
    TTargetControl targets(ttSame, tdSingleFolder, "");
    TBackupControl backups(btSame, bdArchive, At("@/bak.zip"));
    targets.SetSearchFolder(At("@/data/"));
    backups.SetSearchFolder(At("@/data/"));
    for (const std::string& file : {secret, open}) {
      std::string path, name;
      ASSERT_TRUE(targets.PrepareTarget(file, path));
      ASSERT_TRUE(backups.MakeBackup(targets, true, name)) << backups.ErrorMessage();
    }
  }
  TListedVCLZip* zip = ArchiveList().OpenArchive(At("@/bak.zip"), false);
  ASSERT_TRUE(zip);
  // Compared whole, so Mode has to give the permission bits alone, without those of the file type.
  // A backup with wider bits would let others read what the original kept from them.
  EXPECT_EQ(zip->Mode(zip->FindEntry("secret.txt")), 0600);
  EXPECT_EQ(zip->Mode(zip->FindEntry("open.txt")), 0644);
  ArchiveList().ReleaseArchive(zip, false);
}

TEST_F(BackupTest, ABackupFolderThatCannotBeMadeStopsBeforeAnythingIsWritten) {
  const std::string target = Make(At("@/data/a.txt"), "content");
  // A plain file where a folder is needed makes the creation fail for root too, which missing
  // permissions would not.
  Make(At("@/blocker"), "a file where the folder should be");
  TTargetControl targets(ttSame, tdSingleFolder, "");
  TBackupControl backups(btSingleBak, bdSingleFolder, At("@/blocker/bak"));
  std::string path, name;
  ASSERT_TRUE(targets.PrepareTarget(target, path));
  EXPECT_FALSE(backups.MakeBackup(targets, true, name));
  // Only the start is compared: the first line names the folder, with its closing slash, and the
  // text after "\r\n" is left open. It is printed if the test fails.
  EXPECT_EQ(backups.ErrorMessage().rfind("Unable to create backup folder \"" + At("@/blocker/bak/") + "\"\r\n", 0),
            0u)
      << backups.ErrorMessage();
  // MakeBackup has returned false before anything replaced the target, so a caller that stops
  // there still has the old content.
  EXPECT_EQ(ReadFile(target), "content");
}

}  // namespace
}  // namespace scandroft
