// The process's archive list: sharing, nesting, write-back only of what
// changed, created archives, committing, and the end of a program.
#include "model/archive/archive_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "model/archive/archive_names.h"
#include "model/archive/listed_zip.h"
#include "platform/streams.h"
#include "tests/model/archive_fixture.h"
#include "tests/support/file_io.h"

namespace scandroft {
namespace {

using test::Hex;
using test::PathExists;
using test::ReadFile;

class ArchiveListTest : public test::TArchiveTest {
 protected:
  static int Store(TListedVCLZip& zip, const std::string& name, const std::string& bytes) {
    TMemoryStream in;
    in.WriteBuffer(bytes.data(), bytes.size());
    return zip.ZipFromStream(in, name);
  }
  static std::string Extract(TListedVCLZip& zip, const std::string& name) {
    TMemoryStream out;
    EXPECT_EQ(zip.UnZipToStream(out, name), 1) << zip.LastError();
    return out.ToString();
  }
  // Nanoseconds since the epoch in one number, so that a rewrite within the same second still
  // shows. The ll suffix makes the product 64 bits wide.
  static std::int64_t ModTime(const std::string& path) {
    struct stat st;
    stat(path.c_str(), &st);
    return st.st_mtim.tv_sec * 1000000000ll + st.st_mtim.tv_nsec;
  }
  TArchiveList& List() { return ArchiveList(); }
};

TEST_F(ArchiveListTest, GetArchiveKindByExtension) {
  // Only the last extension of the last path part decides, in either letter case: "f.zip.bak" is a
  // bak, and "dir.zip/file" has no extension at all. A name that is nothing but an extension,
  // ".zip", still counts as an archive.
  const std::pair<const char*, TArchiveKind> cases[] = {
      {"REPORT.ZIP", akZip}, {"x.jar", akZip},       {"y.EAR", akZip},   {"z.war", akZip},
      {"a.docx", akDocument}, {"b.odt", akDocument}, {"c.xps", akDocument}, {"g.ODS", akDocument},
      {"d.oda", akNone},     {"e.tar", akNone},      {"f.zip.bak", akNone}, {"noextension", akNone},
      {"dir.zip/file", akNone}, {".zip", akZip},     {"h.docm", akNone},
  };
  for (const auto& [name, kind] : cases) EXPECT_EQ(GetArchiveKind(name), kind) << name;
}

TEST_F(ArchiveListTest, OpeningAPathTwiceSharesOneArchive) {
  const std::string path = Fixture("python.zip");
  TListedVCLZip* first = List().OpenArchive(path, false);
  TListedVCLZip* second = List().OpenArchive(path, false);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  // One reference for each OpenArchive. The first release leaves the archive listed, and the
  // second, giving back the last reference, closes it.
  EXPECT_EQ(first->RefCount(), 2);
  EXPECT_TRUE(List().ReleaseArchive(first, false));
  EXPECT_EQ(List().Count(), 1);
  EXPECT_TRUE(List().ReleaseArchive(second, false));
  EXPECT_EQ(List().Count(), 0);
  // A second release of what is closed does nothing.
  EXPECT_FALSE(List().ReleaseArchive(first, false));
}

TEST_F(ArchiveListTest, MissingArchivesAndMembersGiveNothing) {
  const std::string path = Fixture("python.zip");
  EXPECT_EQ(List().OpenArchive(FTemp / "missing.zip", false), nullptr);
  EXPECT_EQ(List().OpenArchive(path + "::missing.zip", false), nullptr);
  EXPECT_EQ(List().OpenArchive(FTemp / "missing.zip::inner.zip", false), nullptr);
  // To look for "::missing.zip" the list has to open python.zip itself; a count of 0 shows that
  // this parent was let go again when the member was not found.
  EXPECT_EQ(List().Count(), 0);
}

TEST_F(ArchiveListTest, ANestedArchiveHoldsItsParentAndIsFoundIgnoringCase) {
  const std::string path = Fixture("python.zip");
  TListedVCLZip* inner = List().OpenArchive(path + "::INNER.ZIP", false);
  ASSERT_NE(inner, nullptr);
  // The entry keeps the spelling stored in the parent, not the one it was asked for by.
  EXPECT_EQ(inner->EntryName(), "inner.zip");
  TListedVCLZip* parent = inner->ParentArchive();
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(parent->Path(), path);
  // The one reference is the nested archive's own: the test never opened the parent by its path.
  EXPECT_EQ(parent->RefCount(), 1);
  EXPECT_EQ(Extract(*inner, "c.txt"), "inner c\n");
  TListedVCLZip* deep = List().OpenArchive(path + "::INNER.ZIP::deep.zip", false);
  EXPECT_EQ(Extract(*deep, "d.txt"), "deep\n");
  // One reference is the test's and one is held by deep as its parent. The three archives listed
  // are python.zip, inner.zip and deep.zip.
  EXPECT_EQ(inner->RefCount(), 2);
  EXPECT_EQ(List().Count(), 3);
  // Giving up deep drops its hold on inner, and giving up inner then drops the hold on python.zip,
  // so two releases close three archives.
  List().ReleaseArchive(deep, false);
  List().ReleaseArchive(inner, false);
  EXPECT_EQ(List().Count(), 0);
}

TEST_F(ArchiveListTest, ReleasingAnUnchangedNestedArchiveLeavesItsParentByteIdentical) {
  const std::string path = Fixture("python.zip");
  const std::string before = ReadFile(path);
  const std::int64_t time = ModTime(path);
  // Even a release that asks for a commit must write nothing when nothing changed.
  for (bool commit : {false, true}) {
    TListedVCLZip* deep = List().OpenArchive(path + "::inner.zip::deep.zip", false);
    ASSERT_NE(deep, nullptr);
    Extract(*deep, "d.txt");
    EXPECT_TRUE(List().ReleaseArchive(deep, commit));
  }
  EXPECT_EQ(ReadFile(path), before);
  // Equal bytes alone would not reveal an archive rewritten with the same content; its
  // modification time does.
  EXPECT_EQ(ModTime(path), time);
}

TEST_F(ArchiveListTest, AChangedNestedArchiveIsWrittenBackLevelByLevel) {
  const std::string path = Fixture("python.zip");
  TListedVCLZip* deep = List().OpenArchive(path + "::inner.zip::deep.zip", false);
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(Store(*deep, "new.txt", "written deep\n"), 1);
  // No commit is asked for: giving back the last reference is enough to write the change, deep.zip
  // into inner.zip and that into python.zip.
  EXPECT_TRUE(List().ReleaseArchive(deep, false));
  EXPECT_EQ(List().Count(), 0);
  EXPECT_TRUE(UnzipTest(path));
  const std::string check = ZipCheck(path, "inner.zip deep.zip");
  // zipcheck.py prints name, size and content in hexadecimal, parted by tabs; "deep\n" is 5 bytes
  // long. The old member must survive beside the new one.
  EXPECT_NE(check.find("d.txt\t5\t" + Hex("deep\n")), std::string::npos) << check;
  EXPECT_NE(check.find("new.txt\t13\t" + Hex("written deep\n")), std::string::npos) << check;
  // The rest of the outer archive is as it was.
  EXPECT_NE(ZipCheck(path).find("docs/sub/b.txt\t600"), std::string::npos);
}

TEST_F(ArchiveListTest, ACreatedMemberArchiveIsAddedOnlyWithEntries) {
  const std::string path = Fixture("python.zip");
  const std::string before = ReadFile(path);
  TListedVCLZip* empty = List().OpenArchive(path + "::new.zip", true);
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->Created());
  // Nothing was stored in it, so the parent is not rewritten and gets no empty new.zip.
  List().ReleaseArchive(empty, false);
  EXPECT_EQ(ReadFile(path), before);

  TListedVCLZip* filled = List().OpenArchive(path + "::sub/new.zip", true);
  EXPECT_EQ(Store(*filled, "x.txt", "x\n"), 1);
  List().ReleaseArchive(filled, false);
  const std::string check = ZipCheck(path, "sub/new.zip");
  EXPECT_NE(check.find("x.txt\t2\t" + Hex("x\n")), std::string::npos) << check;
  // A member name that climbs out of the archive with ".." is refused with an exception, not with
  // the nullptr a missing member gives.
  EXPECT_THROW(List().OpenArchive(path + "::../up.zip", true), EZipError);
}

TEST_F(ArchiveListTest, ACreatedArchiveOnDiskMakesItsFoldersAndGoesWhenLeftEmpty) {
  const std::string path = FTemp / "out/deeper/b.zip";
  TListedVCLZip* zip = List().OpenArchive(path, true);
  ASSERT_NE(zip, nullptr);
  // The folders are made when the archive is opened, before it has a single entry.
  EXPECT_TRUE(std::filesystem::is_directory(FTemp / "out/deeper"));
  List().ReleaseArchive(zip, false);
  EXPECT_FALSE(PathExists(path));

  // The same path is taken a second time, now with its folders already there; one stored entry is
  // what makes the file stay.
  zip = List().OpenArchive(path, true);
  EXPECT_EQ(Store(*zip, "kept.txt", "kept"), 1);
  List().ReleaseArchive(zip, false);
  EXPECT_NE(ZipCheck(path).find("kept.txt\t4"), std::string::npos);
}

TEST_F(ArchiveListTest, CommitWritesAtOnceWhileOthersStillHold) {
  const std::string path = Fixture("python.zip");
  TListedVCLZip* holder = List().OpenArchive(path, false);
  TListedVCLZip* inner = List().OpenArchive(path + "::inner.zip", false);
  // The same object as inner, so inner.zip now has two references from the test, and python.zip is
  // held by both holder and inner.zip.
  TListedVCLZip* writer = List().OpenArchive(path + "::inner.zip", false);
  EXPECT_EQ(Store(*writer, "now.txt", "now\n"), 1);
  // With commit set the change goes to disk although this is not the last reference; without it
  // the write would wait for the last holder.
  EXPECT_TRUE(List().ReleaseArchive(writer, true));
  // Still open for the others, and already on disk, nested in its parent.
  EXPECT_EQ(List().Count(), 2);
  EXPECT_NE(ZipCheck(path, "inner.zip").find("now.txt\t4"), std::string::npos);
  EXPECT_EQ(Extract(*inner, "now.txt"), "now\n");
  List().ReleaseArchive(inner, false);
  List().ReleaseArchive(holder, false);
  // The later releases find nothing new to write and must not undo what the commit wrote.
  EXPECT_NE(ZipCheck(path, "inner.zip").find("now.txt\t4"), std::string::npos);
}

TEST_F(ArchiveListTest, ReleaseAllCommitsWhatAHolderLeftOpen) {
  const std::string path = Fixture("python.zip");
  TListedVCLZip* inner = List().OpenArchive(path + "::inner.zip", false);
  // This reference is dropped on purpose: no later release can bring the count to zero, so only
  // ReleaseAll can close the archive.
  List().OpenArchive(path + "::inner.zip", false);
  EXPECT_EQ(Store(*inner, "leaked.txt", "still saved\n"), 1);
  // ReleaseAll has to write inner.zip into its parent before the parent is closed, or the change
  // would be lost.
  EXPECT_TRUE(List().ReleaseAll().empty());
  EXPECT_EQ(List().Count(), 0);
  EXPECT_NE(ZipCheck(path, "inner.zip").find("leaked.txt\t12"), std::string::npos);
}

TEST_F(ArchiveListTest, AChangeThatCannotBeWrittenStaysForAnotherTry) {
  const std::string path = Fixture("python.zip", "gone/pack.zip");
  TListedVCLZip* zip = List().OpenArchive(path, false);
  EXPECT_EQ(Store(*zip, "late.txt", "late\n"), 1);
  const std::string moved = FTemp / "moved";
  // With its folder renamed, the archive's path leads nowhere at the moment the change is to be
  // written.
  std::filesystem::rename(FTemp / "gone", moved);
  EXPECT_THROW(List().ReleaseArchive(zip, false), EZipError);
  // The archive stays listed with its change, though the caller's reference is gone: below, one
  // more open and one release are enough to write and close it.
  EXPECT_EQ(List().Count(), 1);
  std::filesystem::rename(moved, FTemp / "gone");
  // Opened and released again, the change reaches the disk.
  TListedVCLZip* again = List().OpenArchive(path, false);
  // The same object comes back, not a fresh one read from disk, which would lack late.txt.
  EXPECT_EQ(again, zip);
  EXPECT_TRUE(List().ReleaseArchive(again, false));
  EXPECT_NE(ZipCheck(path).find("late.txt\t5"), std::string::npos);
}

TEST_F(ArchiveListTest, ADamagedNestedArchiveRaisesAndReleasesItsParent) {
  const std::string path = FTemp / "outer.zip";
  TListedVCLZip* outer = List().OpenArchive(path, true);
  EXPECT_EQ(Store(*outer, "bad.zip", "no archive at all"), 1);
  List().ReleaseArchive(outer, false);
  // A member that exists but is no archive raises, where a missing one gives nullptr. The outer
  // archive, opened on the way, must be released before the exception leaves.
  EXPECT_THROW(List().OpenArchive(path + "::bad.zip", false), EZipError);
  EXPECT_THROW(List().OpenArchive(FTemp.Write("text.zip", "plain text"), false), EZipError);
  EXPECT_EQ(List().Count(), 0);
}

// An archive opened to be read and then (by the same path) to be written
// is checked as a new one would be: a link at its name is refused, the
// file it names untouched, nested or not; a plain archive becomes writable.
TEST_F(ArchiveListTest, AnArchiveReadFirstIsCheckedWhenTakenForWriting) {
  const std::string victim = Fixture("python.zip", "victim.zip");
  const std::string before = ReadFile(victim);
  const std::string link = FTemp / "link.zip";
  ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
  // In the second path the link is the outer archive's name, so the check must reach the parent of
  // a nested archive too.
  for (const std::string& path : {link, link + "::inner.zip"}) {
    SCOPED_TRACE(path);
    TListedVCLZip* read = List().OpenArchive(path, false);
    ASSERT_NE(read, nullptr);
    try {
      List().OpenArchive(path, true);
      ADD_FAILURE() << "taken for writing through a link";
    } catch (const EZipError& error) {
      EXPECT_NE(error.Message().find("is a symbolic link"), std::string::npos) << error.Message();
    }
    // The refused open must not leave a reference behind, or the release below would not close the
    // archive.
    EXPECT_EQ(read->RefCount(), 1);
    List().ReleaseArchive(read, false);
    // Now nothing is listed under this path, so the refusal comes from a first open for writing
    // and not from the change of an archive already open.
    EXPECT_THROW(List().OpenArchive(path, true), EZipError);
    EXPECT_EQ(List().Count(), 0);
  }
  EXPECT_EQ(ReadFile(victim), before);

  const std::string plain = Fixture("python.zip", "plain.zip");
  TListedVCLZip* read = List().OpenArchive(plain, false);
  TListedVCLZip* written = List().OpenArchive(plain, true);
  // The reader's object itself becomes writable; a second object for the same file could overwrite
  // the other's changes.
  ASSERT_EQ(read, written);
  EXPECT_EQ(Store(*written, "new.txt", "new\n"), 1);
  // The reader still holds the archive, so this release writes nothing yet; the reader sees the
  // new member all the same, and its own release puts it on disk.
  List().ReleaseArchive(written, false);
  EXPECT_EQ(Extract(*read, "new.txt"), "new\n");
  List().ReleaseArchive(read, false);
  EXPECT_NE(ZipCheck(plain).find("new.txt\t4"), std::string::npos);
}

}  // namespace
}  // namespace scandroft
