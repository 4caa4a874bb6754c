/*
 * Runs TTargetControl against real files and zip archives: it works out where a source's output
 * goes, then copies, moves or saves it there. A control is built from type, destination and
 * location, usually gets a search folder, and must have PrepareTarget called before a transfer.
 * New content takes the longer way: MakeTempName hands out paths, the test writes to them, and
 * SaveTarget puts the result in place. Archives are shared through ArchiveList and may be written
 * only when released, so many tests end the control's block before they read the zip from disk.
 */
#include "model/target/target_control.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <vector>

#include "foundations/editdata/editor_file.h"
#include "foundations/unicode/data_format.h"
#include "model/archive/archive_list.h"
#include "model/archive/listed_zip.h"
#include "platform/files.h"
#include "platform/streams.h"
#include "tests/model/archive_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/file_io.h"

namespace scandroft {
namespace {

using test::ReadFile;
using test::WriteFile;

// FTemp and FTempFolder come from the base class. Paths in the tables are written with @ because
// the temporary folder is known only at run time.
class TargetTest : public test::TArchiveTest {
 protected:
  // @ in text stands for the test's folder.
  std::string At(const std::string& text) const {
    // Replaces every @, not just a leading one. With the folder /t, "@/out@/other/c.txt" becomes
    // "/t/out/t/other/c.txt", as the case of a source outside the searched folder needs.
    std::string result;
    for (char c : text) result += c == '@' ? FTemp.Path() : std::string(1, c);
    return result;
  }
  // A file with content, its folders made.
  std::string Make(const std::string& path, const std::string& content) {
    // Folders that exist already are no error, and an existing file gets the new content, so tests
    // may call this again for the same path.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteFile(path, content);
    return path;
  }
  // An archive on disk holding the given members (name, content).
  void MakeArchive(const std::string& path,
                   const std::vector<std::pair<std::string, std::string>>& members) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Opened with true, the archive may be new and can be changed; the tests pass false where they
    // only read or expect it to exist.
    TListedVCLZip* zip = ArchiveList().OpenArchive(path, true);
    for (const auto& [name, content] : members) {
      TMemoryStream data;
      data.WriteBuffer(content.data(), content.size());
      // A fatal assertion needs a function returning void, and it leaves this helper only; the
      // calling test goes on.
      ASSERT_EQ(zip->ZipFromStream(data, name), 1);
    }
    // The release with true is what brings the members to disk, so the archive can be read once
    // this helper returns.
    ArchiveList().ReleaseArchive(zip, true);
  }
  // The time of day is fixed at an even second, because zip entries store times in steps of two
  // seconds.
  static TDateTime Date(int year, int month, int day) { return EncodeDateTime(year, month, day, 10, 20, 30, 0); }
};

struct TPathCase {
  TTargetType Type;
  TTargetDest Dest;
  const char* Location;
  const char* Source;
  const char* Expected;  // "!" first: refused, the rest the path named
};

// Paths are relative to the search folder @/data/, and an archive on the way counts as a folder:
// a.zip::docs/b.txt under @/out/ becomes @/out/a.zip/docs/b.txt. ttSame gives back the source path
// whatever the location, and tdSingleFolder keeps the file name alone. Refusals cover paths that
// would leave the target folder or archive, and an empty location.
TEST_F(TargetTest, TargetPathsByTypeAndDestinationForSourcesOnDiskAndInArchives) {
  const TPathCase cases[] = {
      {ttSame, tdSingleFolder, "", "@/data/a/b.txt", "@/data/a/b.txt"},
      {ttSame, tdArchive, "", "@/data/a.zip::docs/b.txt", "@/data/a.zip::docs/b.txt"},
      {ttCopyAll, tdFolderTree, "@/out", "@/data/a/b.txt", "@/out/a/b.txt"},
      {ttCopyModified, tdFolderTree, "@/out/", "@/data/a.zip::docs/b.txt", "@/out/a.zip/docs/b.txt"},
      {ttCopyAll, tdArchive, "@/out.zip", "@/data/a/b.txt", "@/out.zip::a/b.txt"},
      {ttMove, tdArchive, "@/out.zip", "@/data/a.zip::docs/b.txt", "@/out.zip::a.zip/docs/b.txt"},
      {ttCopyAll, tdSingleFolder, "@/out", "@/data/a/b.txt", "@/out/b.txt"},
      {ttCopyAll, tdSingleFolder, "@/out", "@/data/a.zip::b.txt", "@/out/b.txt"},
      {ttCopyAll, tdNumberedArchive, "@/res.zip", "@/data/a/b.txt", "@/res.zip::a/b.txt"},
      {ttCopyAll, tdPlaceholders, "@/out/%FILENAMENOEXT%.new", "@/data/a/b.txt", "@/out/b.new"},
      {ttCopyAll, tdPlaceholders, "@/out/%PATH<2%/%FILENAME%", "@/data/a.zip::docs/b.txt",
       "@/out/a.zip/docs/b.txt"},
      {ttCopyAll, tdPlaceholders, "@/out.zip::%FOLDER<1%/%FILENAME%", "@/data/a/b.txt", "@/out.zip::a/b.txt"},
      {ttSingle, tdSingleFolder, "@/all.txt", "@/data/a/b.txt", "@/all.txt"},
      {ttSingle, tdPlaceholders, "@/all.zip::list.txt", "@/data/a/b.txt", "@/all.zip::list.txt"},
      // Outside the searched folder the whole path is kept below the target.
      {ttCopyAll, tdFolderTree, "@/out", "@/other/c.txt", "@/out@/other/c.txt"},
      // Names from archives never climb out of the target.
      {ttCopyAll, tdFolderTree, "@/out", "@/data/a.zip::../x", "!@/out/a.zip/../x"},
      {ttCopyAll, tdArchive, "@/out.zip", "@/data/a.zip::../../x", "!@/out.zip::a.zip/../../x"},
      {ttSingle, tdSingleFolder, "@/out.zip::../x", "@/data/a/b.txt", "!@/out.zip::../x"},
      {ttSingle, tdSingleFolder, "@/out.zip::/etc/x", "@/data/a/b.txt", "!@/out.zip::/etc/x"},
      {ttCopyAll, tdSingleFolder, "", "@/data/a/b.txt", "!b.txt"},
  };
  for (const TPathCase& c : cases) {
    SCOPED_TRACE(std::string(StoredName(c.Type)) + " / " + std::string(StoredName(c.Dest)) + " / " +
                 c.Source);
    TTargetControl control(c.Type, c.Dest, At(c.Location));
    // This is the part cut from the front of a source path: @/data/a/b.txt leaves a/b.txt to go
    // below the target.
    control.SetSearchFolder(At("@/data/"));
    std::string path;
    const bool ok = control.PrepareTarget(At(c.Source), path);
    const std::string expected = c.Expected;
    // The mark is stripped and the rest is the path the message must name, with its ".." still
    // unresolved, so the user sees what was asked for.
    if (expected[0] == '!') {
      EXPECT_FALSE(ok);
      const std::string message = "Unable to create target file \"" + At(expected.substr(1)) + "\"";
      EXPECT_EQ(control.ErrorMessage(), message);
      // Nothing is written to a refused target.
      EXPECT_FALSE(control.CopyToTarget());
      // The refused copy must leave the first message standing and not replace it with a later,
      // less telling one.
      EXPECT_EQ(control.ErrorMessage(), message);
    } else {
      EXPECT_TRUE(ok) << control.ErrorMessage();
      EXPECT_EQ(path, At(expected));
    }
  }
}

TEST_F(TargetTest, NumberedFoldersStayTheSameInARunAndMoveOnInTheNext) {
  Make(At("@/data/a.txt"), "a");
  Make(At("@/data/b.txt"), "b");
  // With run1 taken, the first run has to start at run2.
  std::filesystem::create_directories(At("@/run1"));
  // A call builds a new control, and that is what makes it a run: the number is chosen once for
  // the control and kept for its later files.
  auto run = [&]() {
    TTargetControl control(ttCopyAll, tdPlaceholders, At("@/run%N%/%FILENAME%"));
    control.SetSearchFolder(At("@/data/"));
    std::vector<std::string> paths;
    for (const char* name : {"@/data/a.txt", "@/data/b.txt"}) {
      std::string path;
      EXPECT_TRUE(control.PrepareTarget(At(name), path));
      // Copying the first file creates the numbered folder. The second PrepareTarget then meets an
      // existing run2 and must still stay in it.
      EXPECT_TRUE(control.CopyToTarget()) << control.ErrorMessage();
      paths.push_back(path);
    }
    return paths;
  };
  EXPECT_EQ(run(), (std::vector<std::string>{At("@/run2/a.txt"), At("@/run2/b.txt")}));
  // A new control finds run1 and run2 taken and moves on to run3.
  EXPECT_EQ(run(), (std::vector<std::string>{At("@/run3/a.txt"), At("@/run3/b.txt")}));
  EXPECT_EQ(ReadFile(At("@/run3/b.txt")), "b");
}

TEST_F(TargetTest, NumberedArchivesTakeTheNextFreeNameOnceARun) {
  struct TCase {
    std::vector<const char*> Existing;
    const char* Location;
    const char* Expected;
  } cases[] = {
      {{}, "@/res.zip", "@/res.zip"},
      {{"@/res.zip", "@/res2.zip"}, "@/res.zip", "@/res3.zip"},
      {{"@/res"}, "@/res", "@/res2.zip"},
      {{"@/.res"}, "@/.res", "@/.res2.zip"},
      {{"@/res1.zip"}, "@/res%n%.zip", "@/res2.zip"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Location);
    std::filesystem::remove_all(FTemp.Path() + "/data");
    // Leftovers of the previous row would count as taken names, so all but tmp is cleared before
    // the files in Existing are made.
    for (const auto& entry : std::filesystem::directory_iterator(FTemp.Path()))
      if (entry.path().filename() != "tmp") std::filesystem::remove_all(entry.path());
    for (const char* name : c.Existing) Make(At(name), "x");
    const std::string source = Make(At("@/data/x/a.txt"), "content");
    Make(At("@/data/y/b.txt"), "other");
    TTargetControl control(ttCopyAll, tdNumberedArchive, At(c.Location));
    std::string path;
    // Changing the search folder in mid-run mustn't choose a new archive. It changes only the
    // member's name, which is why x/a.txt and y/b.txt are stored as a.txt and b.txt.
    control.SetSearchFolder(At("@/data/x/"));
    ASSERT_TRUE(control.PrepareTarget(source, path));
    EXPECT_EQ(path, At(c.Expected) + "::a.txt");
    ASSERT_TRUE(control.CopyToTarget()) << control.ErrorMessage();
    ASSERT_TRUE(control.Archive());
    // Commit puts the archive on disk while the control lives, so its own name is now taken and a
    // fresh search would pick the next number.
    control.Archive()->Commit();
    // The archive now exists; the next folder of the run still goes there.
    control.SetSearchFolder(At("@/data/y/"));
    ASSERT_TRUE(control.PrepareTarget(At("@/data/y/b.txt"), path));
    EXPECT_EQ(path, At(c.Expected) + "::b.txt");
  }
}

TEST_F(TargetTest, TemporaryOutputsBesideDiskTargetsHaveNoNameAndFollowNoLink) {
  const std::string target = Make(At("@/out/a.txt"), "old");
  // Someone plants a link where a numbered name would go.
  ASSERT_EQ(symlink(At("@/elsewhere").c_str(), At("@/out/a.txt.Scandroft~Temp~1").c_str()), 0);
  TTargetControl control(ttSame, tdSingleFolder, "");
  std::string path, temp, temp2;
  ASSERT_TRUE(control.PrepareTarget(target, path));
  // Asking for 2 fills both paths; asking for 1 leaves the second empty.
  ASSERT_TRUE(control.MakeTempName(2, temp, temp2));
  EXPECT_NE(temp, temp2);
  EXPECT_FALSE(control.TempInTempFolder());
  // The returned paths can be written and read like ordinary files although the folder shows no
  // entry for them.
  WriteFile(temp, "one");
  WriteFile(temp2, "two");
  EXPECT_EQ(ReadFile(temp2), "two");
  EXPECT_FALSE(test::PathExists(At("@/elsewhere")));
  // Lists the folder while both temporaries are in use: only the target and the planted link may
  // show.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(At("@/out")))
    names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"a.txt", "a.txt.Scandroft~Temp~1"}));
  // Gives both back without a save, after which their paths no longer count as unnamed
  // temporaries.
  control.DeleteTempFiles();
  EXPECT_FALSE(IsUnnamedTemp(temp));
  EXPECT_FALSE(IsUnnamedTemp(temp2));
}

TEST_F(TargetTest, SaveTargetRenamesOverTheOldFileAndKeepsItsLinksApart) {
  const std::string target = Make(At("@/out/a.txt"), "old content");
  // The save puts a new file under the old name, so the mode has to be carried over; 0640 differs
  // from the usual default and shows whether it was.
  chmod(target.c_str(), 0640);
  // A link made before the save (as a backup is) keeps the old content.
  ASSERT_TRUE(CreateHardLink(target, At("@/out/a.txt.bak")));
  TTargetControl control(ttSame, tdSingleFolder, "");
  std::string path, temp, temp2;
  ASSERT_TRUE(control.PrepareTarget(target, path));
  ASSERT_TRUE(control.ForceTargetFolder());
  // Two outputs stand for a chain of steps in which the second holds the final text.
  ASSERT_TRUE(control.MakeTempName(2, temp, temp2));
  WriteFile(temp, "first");
  WriteFile(temp2, "second output");
  const TDateTime date = Date(2020, 5, 6);
  // The first argument picks the output to save. Both are let go afterwards, the unused first one
  // too.
  ASSERT_TRUE(control.SaveTarget(2, date)) << control.ErrorMessage();
  EXPECT_EQ(ReadFile(target), "second output");
  // Overwriting the target in place would have changed this second name as well; replacing the
  // directory entry leaves the old content to it.
  EXPECT_EQ(ReadFile(At("@/out/a.txt.bak")), "old content");
  // Dates are counted in days, so 1/86400 allows a difference of one second.
  EXPECT_NEAR(FileAge(target), date, 1.0 / 86400);
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_FALSE(test::PathExists(temp));
  EXPECT_FALSE(test::PathExists(temp2));
  EXPECT_TRUE(control.TempName().empty());
}

TEST_F(TargetTest, SaveTargetWritesThroughASymbolicLinkAndLeavesItsDateAloneWithoutOne) {
  const std::string real = Make(At("@/real/a.txt"), "old");
  std::filesystem::create_directories(At("@/out"));
  const std::string link = At("@/out/a.txt");
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  // Far in the past, so that the closing comparison with 2020 can tell a new write time from the
  // old date.
  FileSetDate(real, Date(2001, 1, 1));
  TTargetControl control(ttSame, tdSingleFolder, "");
  std::string path, temp, temp2;
  ASSERT_TRUE(control.PrepareTarget(link, path));
  ASSERT_TRUE(control.MakeTempName(1, temp, temp2));
  EXPECT_TRUE(temp2.empty());
  WriteFile(temp, "new");
  // A date of 0 asks for none to be set, so the file keeps the time of its writing.
  ASSERT_TRUE(control.SaveTarget(1, 0)) << control.ErrorMessage();
  TFileInfo info;
  ASSERT_TRUE(GetFileInfo(link, info));
  // A rename onto the link's own name would have put a plain file here and left the real one with
  // its old text.
  EXPECT_TRUE(info.IsSymlink);
  EXPECT_EQ(ReadFile(real), "new");
  EXPECT_GT(FileAge(real), Date(2020, 1, 1));
}

TEST_F(TargetTest, SaveTargetIntoAReadOnlyFolderKeepsTheOldTargetAndLeavesNoTemporaryFile) {
  const std::string folder = At("@/ro");
  std::filesystem::create_directories(folder);
  // The unprivileged process has to pass through the temporary folder to reach anything below it.
  chmod(FTemp.Path().c_str(), 0755);
  // Ownership is needed for more than writing: only a file's owner or root may change its mode,
  // and the code below does so twice.
  chown(folder.c_str(), 65534, 65534);
  chmod(FTempFolder.c_str(), 01777);
  // Root ignores folder permissions, so the refusal can be seen only without that privilege. The
  // outcome goes back as one string and is asserted outside.
  const std::string report = test::RunUnprivileged([&] {
    const std::string target = folder + "/a.txt";
    WriteFile(target, "old");
    TTargetControl control(ttSame, tdSingleFolder, "");
    std::string path, temp, temp2;
    control.PrepareTarget(target, path);
    if (!control.MakeTempName(1, temp, temp2)) return "no temporary file: " + control.ErrorMessage();
    WriteFile(temp, "new");
    // Write permission goes after the temporary file is made, so it is SaveTarget that meets the
    // read-only folder and not MakeTempName.
    chmod(folder.c_str(), 0555);
    const bool saved = control.SaveTarget(1, 0);
    chmod(folder.c_str(), 0755);
    std::string names;
    // Both places are listed, since a save refused beside the target could have left something in
    // the temporary folder instead.
    for (const std::string& place : {folder, FTempFolder})
      for (const auto& entry : std::filesystem::directory_iterator(place))
        names += "|" + entry.path().filename().string();
    return std::string(saved ? "saved" : "refused") + "|" + ReadFile(target) + names + "|" +
           (IsUnnamedTemp(temp) ? "held" : "let go");
  });
  // Read in order: the save failed, the target has its old text, a.txt is the only name in either
  // folder, and the temporary file is released.
  EXPECT_EQ(report, "refused|old|a.txt|let go");
}

TEST_F(TargetTest, ArchiveTargetsWithFoldersGetTheirTemporaryFileInTheTemporaryFolder) {
  const std::string source = Make(At("@/data/a/b.txt"), "source");
  {
    TTargetControl control(ttCopyModified, tdArchive, At("@/out.zip"));
    control.SetSearchFolder(At("@/data/"));
    std::string path, temp, temp2;
    ASSERT_TRUE(control.PrepareTarget(source, path));
    ASSERT_TRUE(control.ForceTargetFolder());
    ASSERT_TRUE(control.MakeTempName(1, temp, temp2)) << control.ErrorMessage();
    // A member has no folder of its own on disk to put a file beside, so the temporary one goes to
    // the general folder.
    EXPECT_TRUE(control.TempInTempFolder());
    EXPECT_EQ(ExtractFilePath(temp), IncludeTrailingPathDelimiter(FTempFolder));
    WriteFile(temp, "replaced");
    ASSERT_TRUE(control.SaveTarget(1, Date(2019, 3, 4))) << control.ErrorMessage();
    EXPECT_TRUE(control.FileExists());
    TDateTime date;
    std::int64_t size;
    // After the save this describes the stored member: 8 is the length of "replaced", where the
    // source has 6 bytes. The date may be off by the two-second step of zip times.
    control.GetSourceInfo(date, size);
    EXPECT_EQ(size, 8);
    EXPECT_NEAR(date, Date(2019, 3, 4), 2.0 / 86400);
  }
  EXPECT_EQ(ZipCheck(At("@/out.zip")), "ok\na/b.txt\t8\t" + test::Hex("replaced") + "\n");
}

// Target is the full path expected for Location, with the source archive's name appearing as a
// folder when the source is a member.
struct TTransferCase {
  const char* Name;
  bool SourceInArchive;
  TTargetDest Dest;
  const char* Location;
  const char* Target;
};

TEST_F(TargetTest, CopyAndMoveBetweenDiskAndArchivesKeepContentAndDate) {
  const TTransferCase cases[] = {
      {"disk to disk", false, tdFolderTree, "@/out", "@/out/sub/a.txt"},
      {"disk to member", false, tdArchive, "@/out.zip", "@/out.zip::sub/a.txt"},
      {"member to disk", true, tdFolderTree, "@/out", "@/out/in.zip/sub/a.txt"},
      {"member to member", true, tdArchive, "@/out.zip", "@/out.zip::in.zip/sub/a.txt"},
  };
  const TDateTime date = Date(2015, 7, 8);
  for (const TTransferCase& c : cases) {
    for (bool move : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (move ? " move" : " copy"));
      // The rounds use the same names, so what the last one left is removed first; otherwise a
      // move's missing source could be hidden by an older copy.
      std::filesystem::remove_all(At("@/data"));
      std::filesystem::remove_all(At("@/out"));
      std::filesystem::remove_all(At("@/out.zip"));
      std::string source;
      if (c.SourceInArchive) {
        // The second member shows that a move takes out just its own entry and not the whole
        // archive.
        MakeArchive(At("@/data/in.zip"), {{"sub/a.txt", "payload"}, {"other.txt", "o"}});
        TListedVCLZip* zip = ArchiveList().OpenArchive(At("@/data/in.zip"), false);
        // The member's date is set by a separate opening and released with true, so it is on disk
        // before the transfer reads it.
        zip->SetDateTime(zip->FindEntry("sub/a.txt"), date);
        ArchiveList().ReleaseArchive(zip, true);
        source = At("@/data/in.zip::sub/a.txt");
      } else {
        source = Make(At("@/data/sub/a.txt"), "payload");
        FileSetDate(source, date);
      }
      {
        // The block ends the control, and with it its hold on the archives, before the results are
        // checked.
        TTargetControl control(move ? ttMove : ttCopyAll, c.Dest, At(c.Location));
        control.SetSearchFolder(At("@/data/"));
        std::string path;
        ASSERT_TRUE(control.PrepareTarget(source, path));
        EXPECT_EQ(path, At(c.Target));
        ASSERT_TRUE(move ? control.MoveToTarget() : control.CopyToTarget()) << control.ErrorMessage();
      }
      TFileControl check;
      check.SetPath(At(c.Target));
      // For a path inside an archive the archive has to be opened before its member can be asked
      // about; disk files need no such step.
      if (check.InArchive()) {
        ASSERT_TRUE(check.SwitchArchive(false));
      }
      TDateTime targetDate;
      std::int64_t size;
      check.GetSourceInfo(targetDate, size);
      EXPECT_EQ(size, 7);
      EXPECT_NEAR(targetDate, date, 2.0 / 86400);
      check.SetPath(source);
      if (check.InArchive()) {
        ASSERT_TRUE(check.SwitchArchive(false));
      }
      // The source must be gone after a move and still there after a copy.
      EXPECT_EQ(check.FileExists(), !move);
      if (c.SourceInArchive) {
        check.SetPath(At("@/data/in.zip::other.txt"));
        EXPECT_TRUE(check.FileExists());
      }
    }
  }
  // The last round was a move from member to member, and its archive is still there to be checked
  // as a whole.
  EXPECT_EQ(ZipCheck(At("@/out.zip")), "ok\nin.zip/sub/a.txt\t7\t" + test::Hex("payload") + "\n");
}

// The source's 0600 must win in all three rows, even over a target that was already there with
// 0644; otherwise private text would become readable to others through its copy.
TEST_F(TargetTest, ACopysNewContentKeepsTheSourcesPermissionBits) {
  struct TCase {
    const char* Name;
    bool Replace;      // the replace's new content, else a plain copy
    int TargetBefore;  // mode of a target already there; 0: none
  };
  const TCase cases[] = {
      {"replace into a new copy", true, 0},
      {"replace over an older copy open to all", true, 0644},
      {"plain copy", false, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove_all(At("@/out"));
    const std::string source = Make(At("@/data/secret.txt"), "the secret");
    chmod(source.c_str(), 0600);
    // 0 stands for no earlier target. Make returns the path, so the file is written and its mode
    // set in one statement.
    if (c.TargetBefore) chmod(Make(At("@/out/secret.txt"), "old").c_str(), c.TargetBefore);
    TTargetControl control(c.Replace ? ttCopyModified : ttCopyAll, tdSingleFolder, At("@/out"));
    std::string path, temp, temp2;
    ASSERT_TRUE(control.PrepareTarget(source, path));
    if (c.Replace) {
      ASSERT_TRUE(control.ForceTargetFolder());
      ASSERT_TRUE(control.MakeTempName(1, temp, temp2));
      WriteFile(temp, "the new secret");
      ASSERT_TRUE(control.SaveTarget(1, 0)) << control.ErrorMessage();
    } else {
      ASSERT_TRUE(control.CopyToTarget()) << control.ErrorMessage();
    }
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
}

TEST_F(TargetTest, ArchiveMembersKeepTheirSourcesPermissionBits) {
  const std::string source = Make(At("@/data/secret.txt"), "the secret");
  // Two modes, so that a fixed default for new members cannot pass both.
  for (const int mode : {0600, 0640}) {
    chmod(source.c_str(), mode);
    for (const bool replace : {false, true}) {
      SCOPED_TRACE(std::to_string(mode) + (replace ? " replace" : " copy"));
      // A new archive each round, as a member left from the last one might lend its mode to the
      // new entry.
      std::filesystem::remove(At("@/out.zip"));
      {
        TTargetControl control(replace ? ttCopyModified : ttCopyAll, tdArchive, At("@/out.zip"));
        control.SetSearchFolder(At("@/data/"));
        std::string path, temp, temp2;
        ASSERT_TRUE(control.PrepareTarget(source, path));
        if (replace) {
          ASSERT_TRUE(control.MakeTempName(1, temp, temp2));
          WriteFile(temp, "the new secret");
          ASSERT_TRUE(control.SaveTarget(1, 0)) << control.ErrorMessage();
        } else {
          ASSERT_TRUE(control.CopyToTarget()) << control.ErrorMessage();
        }
      }
      TListedVCLZip* zip = ArchiveList().OpenArchive(At("@/out.zip"), false);
      ASSERT_TRUE(zip);
      EXPECT_EQ(zip->Mode(zip->FindEntry("secret.txt")), mode);
      ArchiveList().ReleaseArchive(zip, false);
    }
  }
}

// The two names differ in case alone. On a case-sensitive file system they are two files, so the
// copy must take place; comparing names without regard to case would skip it and still report
// success.
TEST_F(TargetTest, CopyIsSkippedOnlyForTheSameFile) {
  const std::string upper = Make(At("@/d/Report.txt"), "upper");
  const std::string lower = Make(At("@/d/report.txt"), "lower");
  {
    TTargetControl control(ttCopyAll, tdPlaceholders, At("@/d/report.txt"));
    std::string path;
    ASSERT_TRUE(control.PrepareTarget(upper, path));
    ASSERT_TRUE(control.CopyToTarget()) << control.ErrorMessage();
  }
  EXPECT_EQ(ReadFile(lower), "upper");
  EXPECT_EQ(ReadFile(upper), "upper");
  // A second name of one file (a hard link) is the same file: nothing moves.
  ASSERT_TRUE(CreateHardLink(upper, At("@/d/link.txt")));
  // Here the names differ but lead to one file. The move must report success and leave both names
  // and the content in place.
  TTargetControl control(ttMove, tdPlaceholders, At("@/d/link.txt"));
  std::string path;
  ASSERT_TRUE(control.PrepareTarget(upper, path));
  EXPECT_TRUE(control.MoveToTarget());
  EXPECT_EQ(ReadFile(upper), "upper");
  EXPECT_EQ(ReadFile(At("@/d/link.txt")), "upper");
}

// Inside an archive the spellings doc.txt and DOC.txt lead to the same member. Storing the new one
// and then deleting the source would take away the only copy, so the entry must keep its old name
// and its 7 bytes.
TEST_F(TargetTest, MovingAMemberOntoItsOtherSpellingInOneArchiveLosesNothing) {
  MakeArchive(At("@/a.zip"), {{"doc.txt", "keep me"}});
  {
    TTargetControl control(ttMove, tdPlaceholders, At("@/a.zip::DOC.txt"));
    std::string path;
    ASSERT_TRUE(control.PrepareTarget(At("@/a.zip::doc.txt"), path));
    EXPECT_TRUE(control.MoveToTarget()) << control.ErrorMessage();
  }
  EXPECT_EQ(ZipCheck(At("@/a.zip")), "ok\ndoc.txt\t7\t" + test::Hex("keep me") + "\n");
}

// Changing files in place follows links: a member of an archive reached
// through a link is written into the archive the link names, and a target
// archive at a link's name is refused, the archive it names untouched.
TEST_F(TargetTest, AnArchiveChangedInPlaceFollowsItsLinkButATargetArchiveNever) {
  MakeArchive(At("@/real/a.zip"), {{"doc.txt", "old"}});
  const std::string link = At("@/data/a.zip");
  std::filesystem::create_directories(At("@/data"));
  std::filesystem::create_symlink(At("@/real/a.zip"), link);
  {
    // The walk reads the archive first; the change then takes it over.
    TListedVCLZip* read = ArchiveList().OpenArchive(link, false);
    // The reading handle stays open during the whole change, so the list has to let a writer take
    // over an archive that is already in use.
    ASSERT_TRUE(read);
    TTargetControl control(ttSame, tdSingleFolder, "");
    std::string path, temp, temp2;
    ASSERT_TRUE(control.PrepareTarget(link + "::doc.txt", path)) << control.ErrorMessage();
    ASSERT_TRUE(control.MakeTempName(1, temp, temp2));
    WriteFile(temp, "new");
    EXPECT_TRUE(control.SaveTarget(1, 0)) << control.ErrorMessage();
    ArchiveList().ReleaseArchive(read, false);
  }
  // The link must still be a link afterwards, with the new member in the archive it names.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ZipCheck(At("@/real/a.zip")), "ok\ndoc.txt\t3\t" + test::Hex("new") + "\n");
  // The raw bytes are kept, so that even a rewrite with equal members would show.
  const std::string before = ReadFile(At("@/real/a.zip"));
  const std::string source = Make(At("@/data/b.txt"), "b");
  TTargetControl control(ttCopyAll, tdArchive, link);
  control.SetSearchFolder(At("@/data/"));
  std::string path;
  // The refusal may come from either call, so the two are joined; the copy runs only if the path
  // was accepted.
  EXPECT_FALSE(control.PrepareTarget(source, path) && control.CopyToTarget());
  EXPECT_NE(control.ErrorMessage().find("is a symbolic link"), std::string::npos) << control.ErrorMessage();
  EXPECT_EQ(ReadFile(At("@/real/a.zip")), before);
}

// Files this process writes stop at bytes while one lives; a write past it
// fails with EFBIG instead of raising SIGXFSZ.
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(rlim_t bytes) {
    // The signal is ignored before the limit is lowered, since its default action would end the
    // process at the first write past the limit.
    FOldHandler = signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &FOld);
    struct rlimit limit = FOld;
    // Only the soft limit is lowered. The hard one stays, so an unprivileged process can raise the
    // soft limit again.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~TFileSizeLimit() {
    // Undone in reverse order: the limit is lifted while the signal is still ignored.
    setrlimit(RLIMIT_FSIZE, &FOld);
    signal(SIGXFSZ, FOldHandler);
  }
  // A copy would restore the limit and the handler a second time, perhaps while another limit is
  // in force.
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

 private:
  struct rlimit FOld {};
  sighandler_t FOldHandler;
};

TEST_F(TargetTest, AMoveIntoAnArchiveThatCannotBeWrittenKeepsItsSource) {
  // No room for the new archive, as on a full disk (its folder is held
  // open, so moving that away would not do; as root no mode bits would);
  // or a folder where the archive stood, which fails only the rename.
  for (const bool folder : {false, true}) {
    SCOPED_TRACE(folder ? "folder" : "full");
    const std::string source = Make(At("@/data/a.txt"), "only copy");
    const std::string archive = At("@/out/t.zip");
    MakeArchive(archive, {{"old.txt", "old"}});
    {
      TTargetControl control(ttMove, tdArchive, archive);
      control.SetSearchFolder(At("@/data/"));
      std::string path;
      ASSERT_TRUE(control.PrepareTarget(source, path));
      // An optional, so the limit can begin after PrepareTarget and end before the control does.
      std::optional<TFileSizeLimit> full;
      if (folder) {
        // A file cannot be renamed over a folder, so the new archive can be written in full and
        // fails at the last step.
        std::filesystem::remove(archive);
        std::filesystem::create_directory(archive);
      } else {
        // 64 bytes are too few for an archive with two members.
        full.emplace(64);
      }
      EXPECT_FALSE(control.MoveToTarget());
      // Only the start is fixed; the system's reason follows on the next line and differs between
      // the two rounds.
      EXPECT_EQ(control.ErrorMessage().rfind("Unable to save target file \"a.txt\" in archive \"" + archive + "\"\r\n", 0),
                0u)
          << control.ErrorMessage();
      EXPECT_EQ(control.ErrorMessage().find("Invalid argument"), std::string::npos) << control.ErrorMessage();
      // The source may be deleted only once the archive is written, so the failed move has to
      // leave it whole.
      EXPECT_EQ(ReadFile(source), "only copy");
      // The obstacle is removed while the control still lives, because its release at the end of
      // the block writes the archive once more and must succeed.
      full.reset();
      if (folder) std::filesystem::remove(archive);
    }
    // Written whole at the release, the archive holds the copy; the source stays.
    EXPECT_EQ(ReadFile(source), "only copy");
    // The earlier member comes first and the new one after it, so the failed attempt damaged
    // neither.
    EXPECT_EQ(ZipCheck(archive), "ok\nold.txt\t3\t" + test::Hex("old") + "\na.txt\t9\t" + test::Hex("only copy") + "\n");
    std::filesystem::remove(archive);
  }
}

TEST_F(TargetTest, AFailedStoreOfADiskFileAlwaysSaysWhy) {
  TTargetControl control(ttCopyAll, tdArchive, At("@/out.zip"));
  control.SetSearchFolder(At("@/data/"));
  std::string path;
  // PrepareTarget works out a path and does not need the source to exist; the missing file is
  // noticed by the copy.
  ASSERT_TRUE(control.PrepareTarget(At("@/data/missing.txt"), path));
  EXPECT_FALSE(control.CopyToTarget());
  const std::string start = "Unable to save target file \"missing.txt\" in archive \"" + At("@/out.zip") + "\"\r\n";
  EXPECT_EQ(control.ErrorMessage().rfind(start, 0), 0u) << control.ErrorMessage();
  // Text must follow the line break, so the message never ends without its reason.
  EXPECT_GT(control.ErrorMessage().size(), start.size());
}

TEST_F(TargetTest, EditorDataGoesToDiskAndIntoArchives) {
  TVXEditorFile data;
  data.SetBytes("text\n", dfUTF8);
  {
    TTargetControl control(ttCopyAll, tdArchive, At("@/out.zip"));
    control.SetSearchFolder(At("@/data/"));
    std::string path;
    ASSERT_TRUE(control.PrepareTarget(At("@/data/e/x.txt"), path));
    // The true asks for the byte order mark: three bytes before the five of the text give the 8 in
    // the listing below. The source path serves only to name the member, as no such file is made.
    ASSERT_TRUE(control.SaveEditorTarget(data, true, Date(2018, 1, 2))) << control.ErrorMessage();
  }
  EXPECT_EQ(ZipCheck(At("@/out.zip")), "ok\ne/x.txt\t8\t" + test::Hex("\xEF\xBB\xBFtext\n") + "\n");
  TTargetControl control(ttCopyAll, tdFolderTree, At("@/out"));
  control.SetSearchFolder(At("@/data/"));
  std::string path;
  ASSERT_TRUE(control.PrepareTarget(At("@/data/e/x.txt"), path));
  // Without the mark the file holds just the 5 bytes, and the date passed in becomes the file's
  // own.
  ASSERT_TRUE(control.SaveEditorTarget(data, false, Date(2018, 1, 2))) << control.ErrorMessage();
  EXPECT_EQ(ReadFile(At("@/out/e/x.txt")), "text\n");
  EXPECT_NEAR(FileAge(At("@/out/e/x.txt")), Date(2018, 1, 2), 1.0 / 86400);
  // After the save the editor data has to count the file just written as its current state, or its
  // own write would look like a change by someone else.
  EXPECT_FALSE(data.HasChangedOnDisk());
}

}  // namespace
}  // namespace scandroft
