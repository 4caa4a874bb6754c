/*
 * Checks file name handling, folder listings, simple file changes and atomic replacement against
 * real files in temporary folders. Listings are compared between an entry-by-entry reader, which
 * serves as the reference, and a bulk reader with options that examine less. The replacement tests
 * follow one pattern: write, then look at the content, the mode and the names left in the folder,
 * since a leftover temporary file is a failure too. Tests that depend on the user, on a second
 * file system or on entry types skip themselves where these are lacking.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/streams.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

using namespace scandroft;

namespace {

using test::ReadFile;
using test::WriteFile;

// Follows links, and keeps the setuid, setgid and sticky bits along with the permissions. The 0
// for a missing file looks the same as a file without permissions.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Comparing the whole set of names is how the write tests show that no temporary file stayed
// behind.
std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& info : ListDirectory(folder)) names.insert(info.Name);
  return names;
}

// Permission bits do not stop root, so tests that expect a refusal skip themselves. The effective
// user is asked because that is the one the kernel checks.
bool IsRoot() { return geteuid() == 0; }

}  // namespace

TEST(FileNames, Parts) {
  // A leading dot starts no extension, so .bashrc has none while .bashrc.old has .old. A dot in a
  // folder name does not count either. The folder loses its closing slash except for the root,
  // which would become empty.
  struct Case {
    std::string Path, FilePath, Dir, Name, Ext;
  } cases[] = {
      {"/a/b.txt", "/a/", "/a", "b.txt", ".txt"},
      {"/a/b.tar.gz", "/a/", "/a", "b.tar.gz", ".gz"},
      {"/a/.bashrc", "/a/", "/a", ".bashrc", ""},
      {"/a/.bashrc.old", "/a/", "/a", ".bashrc.old", ".old"},
      {"/a/noext", "/a/", "/a", "noext", ""},
      {"/a.d/noext", "/a.d/", "/a.d", "noext", ""},
      {"/a/b.", "/a/", "/a", "b.", "."},
      {"/file", "/", "/", "file", ""},
      {"/", "/", "/", "", ""},
      {"rel.c", "", "", "rel.c", ".c"},
      {"/a/b/", "/a/b/", "/a/b", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(ExtractFilePath(c.Path), c.FilePath);
    EXPECT_EQ(ExtractFileDir(c.Path), c.Dir);
    EXPECT_EQ(ExtractFileName(c.Path), c.Name);
    EXPECT_EQ(ExtractFileExt(c.Path), c.Ext);
  }
  EXPECT_EQ(ChangeFileExt("/a/b.txt", ".bak"), "/a/b.bak");
  // .rc has no extension to replace, so .bak is appended.
  EXPECT_EQ(ChangeFileExt("/a.d/.rc", ".bak"), "/a.d/.rc.bak");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/a/"), "/a/");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/a/"), "/a");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
}

TEST(FileNames, ExpandFileName) {
  const std::string cwd = GetCurrentDir();
  // The paths are worked out as text and need not exist. Going up from the root stays at the root,
  // and a closing slash is kept. The check for a current folder of / avoids expecting //x/y.
  struct Case {
    std::string In, Out;
  } cases[] = {
      {"/a/./b/../c", "/a/c"},
      {"//a//b", "/a/b"},  // never "//" for the kernel
      {"/..", "/"},
      {"/a/b/", "/a/b/"},
      {"x/y", (cwd == "/" ? "" : cwd) + "/x/y"},
      {".", cwd},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandFileName(c.In), c.Out) << c.In;
}

TEST(Files, EnumerationFlagsEveryKind) {
  test::TTempDir dir;
  WriteFile(dir / "file.txt", "12345");
  ASSERT_TRUE(CreateDir(dir / "sub"));
  ASSERT_EQ(symlink("file.txt", (dir / "link").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (dir / "broken").c_str()), 0);
  // Opening a FIFO for reading waits for a writer, so a listing that tried to open it would hang
  // here.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  WriteFile(dir / "\xFF\xFEname", "");  // not UTF-8: listed byte for byte

  std::map<std::string, TFileInfo> got;
  for (auto& info : ListDirectory(dir.Path())) got[info.Name] = info;
  // Six entries were made, so the count also shows that . and .. are left out.
  ASSERT_EQ(got.size(), 6u);
  const TFileInfo& f = got["file.txt"];
  EXPECT_EQ(f.Size, 5);
  EXPECT_TRUE(f.Readable);
  EXPECT_FALSE(f.IsDirectory || f.IsSymlink || f.IsSpecial);
  // Dates count in days, so 1.0 / 24 allows an hour.
  EXPECT_NEAR(f.ModTime, Now(), 1.0 / 24);
  EXPECT_TRUE(got["sub"].IsDirectory);
  EXPECT_TRUE(got["link"].IsSymlink);
  EXPECT_EQ(got["link"].Size, 5);  // what it points to
  EXPECT_TRUE(got["broken"].IsSymlink && got["broken"].IsBrokenLink && !got["broken"].Readable);
  EXPECT_TRUE(got["fifo"].IsSpecial);
  EXPECT_FALSE(got["fifo"].IsDirectory);
  EXPECT_EQ(got.count("\xFF\xFEname"), 1u);

  TFileInfo info;
  EXPECT_TRUE(GetFileInfo(dir / "fifo", info));
  EXPECT_TRUE(info.IsSpecial);
  EXPECT_EQ(info.Name, "fifo");
  // A missing path makes GetFileInfo return false, while ListDirectory throws: an empty list would
  // look like an empty folder.
  EXPECT_FALSE(GetFileInfo(dir / "none", info));
  EXPECT_THROW(ListDirectory(dir / "none"), EOSError);
  EXPECT_THROW(ListDirectory(dir / "file.txt"), EOSError);
}

// A folder big enough to be examined on several threads gives what the
// entry-by-entry reader gives, for every kind of entry and both readable
// settings.
TEST(Files, ReadingABigFolderAtOnceAgreesWithTheEntryByEntryReader) {
  test::TTempDir dir;
  // The sizes run from 0 to 6 bytes, so a result given to the wrong name is likely to show in the
  // comparison.
  for (int i = 0; i < 9000; ++i) WriteFile(dir / ("f" + std::to_string(i) + ".txt"), std::string(i % 7, 'x'));
  ASSERT_TRUE(CreateDir(dir / "sub"));
  ASSERT_EQ(symlink("f3.txt", (dir / "link").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (dir / "broken").c_str()), 0);
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  // Without read permission this file gives the readable check something to refuse, unless root
  // runs the test.
  ASSERT_EQ(chmod((dir / "f5.txt").c_str(), 0), 0);
  for (const bool checkReadable : {true, false}) {
    std::map<std::string, TFileInfo> expected;
    TDirectoryReader reader;
    reader.SetCheckReadable(checkReadable);
    ASSERT_TRUE(reader.Open(dir.Path()));
    TFileInfo info;
    while (reader.Next(info)) expected[info.Name] = info;
    int polls = 0;
    // The callback returns true to go on. The counter is raised before the comparison, so it says
    // true on every call and merely records that it was asked.
    const TDirectoryListing listing = ReadDirectory(dir.Path(), checkReadable, [&] { return ++polls > 0; });
    EXPECT_TRUE(listing.Opened);
    EXPECT_FALSE(listing.Cancelled);
    EXPECT_EQ(listing.Error, 0);
    EXPECT_GT(polls, 0);
    ASSERT_EQ(listing.Entries.size(), expected.size());
    for (const TFileInfo& got : listing.Entries) {
      // The two readers may give the entries in different orders, so they are matched by name.
      ASSERT_EQ(expected.count(got.Name), 1u) << got.Name;
      const TFileInfo& e = expected[got.Name];
      EXPECT_EQ(std::tie(got.Size, got.ModTime, got.Mode, got.IsDirectory, got.IsSymlink, got.IsBrokenLink,
                         got.IsSpecial, got.Readable),
                std::tie(e.Size, e.ModTime, e.Mode, e.IsDirectory, e.IsSymlink, e.IsBrokenLink, e.IsSpecial,
                         e.Readable))
          << got.Name;
    }
  }
}

TEST(Files, ReadingAFolderStopsWhenToldAndReportsWhatCannotBeRead) {
  test::TTempDir dir;
  for (int i = 0; i < 9000; ++i) WriteFile(dir / ("f" + std::to_string(i)), "");
  // Stopped while names are read (asked at 4096 and 8192), and while they
  // are examined.
  for (const int stopAt : {1, 2, 3}) {
    int polls = 0;
    // The answer turns false at call number stopAt: with 2, the first call compares 1 < 2 and goes
    // on, the second 2 < 2 and stops. That polls ends equal to stopAt shows that nothing asks
    // again after a refusal.
    const TDirectoryListing listing = ReadDirectory(dir.Path(), false, [&] { return ++polls < stopAt; });
    EXPECT_TRUE(listing.Cancelled) << stopAt;
    // A cancelled reading hands back no entries at all, so a part of a folder cannot be mistaken
    // for the whole.
    EXPECT_TRUE(listing.Entries.empty()) << stopAt;
    EXPECT_EQ(polls, stopAt);
  }
  WriteFile(dir / "file.txt", "");
  // Here a failure is reported in the result, with a nonzero Error, where ListDirectory throws for
  // the same two paths.
  for (const std::string& path : {dir / "none", dir / "file.txt"}) {
    const TDirectoryListing listing = ReadDirectory(path);
    EXPECT_FALSE(listing.Opened) << path;
    EXPECT_NE(listing.Error, 0) << path;
    EXPECT_TRUE(listing.Entries.empty());
  }
}

// A walk takes a folder from the listing's type alone; a link to a folder,
// a file and a broken link are examined as before.
TEST(Files, FoldersByTypeSkipExaminingOnlyRealFolders) {
  test::TTempDir dir;
  WriteFile(dir / "file.txt", "12345");
  ASSERT_TRUE(CreateDir(dir / "sub"));
  ASSERT_EQ(symlink("sub", (dir / "linked").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (dir / "broken").c_str()), 0);
  std::map<std::string, TFileInfo> examined;
  // The full examination is the reference for the reading by type below.
  for (auto& info : ReadDirectory(dir.Path(), false).Entries) examined[info.Name] = info;
  TReadDirectoryOptions options;
  options.CheckReadable = false;
  options.FoldersByType = true;
  const TDirectoryListing listing = ReadDirectory(dir.Path(), options);
  ASSERT_EQ(listing.Entries.size(), 4u);
  for (const TFileInfo& got : listing.Entries) {
    const TFileInfo& e = examined[got.Name];
    if (got.Name == "sub") {
      // Taken from its type, a folder has a mode of S_IFDIR alone, without permission bits. Size
      // and date are not compared for the same reason, hence the continue.
      EXPECT_TRUE(got.IsDirectory);
      EXPECT_FALSE(got.IsSymlink);
      // A file system that gives no types has it examined.
      EXPECT_TRUE(got.Mode == mode_t(S_IFDIR) || got.Mode == e.Mode);
      continue;
    }
    EXPECT_EQ(std::tie(got.Size, got.ModTime, got.Mode, got.IsDirectory, got.IsSymlink, got.IsBrokenLink),
              std::tie(e.Size, e.ModTime, e.Mode, e.IsDirectory, e.IsSymlink, e.IsBrokenLink))
        << got.Name;
  }
  // This entry is a link and a folder at once. Its type in the listing says just that it is a
  // link, so it has to be looked up.
  EXPECT_TRUE(examined["linked"].IsSymlink && examined["linked"].IsDirectory);
}

// A run's walk takes files, folders and special files from the listing's
// type; only links (followed) are looked up.
TEST(Files, TypesOnlyExaminesNothingButLinks) {
  test::TTempDir dir;
  WriteFile(dir / "file.txt", "12345");
  ASSERT_TRUE(CreateDir(dir / "sub"));
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  ASSERT_EQ(symlink("sub", (dir / "linked").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (dir / "broken").c_str()), 0);
  TReadDirectoryOptions options;
  options.CheckReadable = false;
  options.TypesOnly = true;
  // The count runs on through the whole program, so the difference is what this one reading added.
  const std::uint64_t before = ListedEntriesExamined();
  const TDirectoryListing listing = ReadDirectory(dir.Path(), options);
  const std::uint64_t examined = ListedEntriesExamined() - before;
  std::map<std::string, TFileInfo> got;
  for (const TFileInfo& info : listing.Entries) got[info.Name] = info;
  ASSERT_EQ(got.size(), 5u);
  // Where the type is unknown the reader has to examine the file, and TypeOnly stays false.
  if (!got["file.txt"].TypeOnly) GTEST_SKIP() << "this file system gives no entry types";
  // The two are linked and broken; the file, the folder and the FIFO cost no lookup.
  EXPECT_EQ(examined, 2u);
  // A TypeOnly entry holds just the type bits, and its size and date are zero. The zeros mean
  // unknown: file.txt has 5 bytes. Code that needs either must examine the file itself.
  EXPECT_EQ(std::tie(got["file.txt"].Mode, got["file.txt"].Size, got["file.txt"].ModTime, got["file.txt"].IsSpecial),
            std::make_tuple(mode_t(S_IFREG), std::int64_t(0), TDateTime(0), false));
  EXPECT_TRUE(got["sub"].IsDirectory && got["sub"].TypeOnly && !got["sub"].IsSymlink);
  EXPECT_TRUE(got["pipe"].IsSpecial && !got["pipe"].IsDirectory);
  EXPECT_TRUE(got["linked"].IsSymlink && got["linked"].IsDirectory && !got["linked"].TypeOnly);
  EXPECT_TRUE(got["broken"].IsBrokenLink);
}

TEST(Files, AReaderToldNotToCheckReadingGivesTheRestUnchanged) {
  test::TTempDir dir;
  WriteFile(dir / "file.txt", "12345");
  ASSERT_TRUE(CreateDir(dir / "sub"));
  ASSERT_EQ(symlink("file.txt", (dir / "link").c_str()), 0);
  std::map<std::string, TFileInfo> checked;
  for (auto& info : ListDirectory(dir.Path())) checked[info.Name] = info;
  TDirectoryReader reader;
  reader.SetCheckReadable(false);
  ASSERT_TRUE(reader.Open(dir.Path()));
  TFileInfo info;
  int count = 0;
  while (reader.Next(info)) {
    ++count;
    const TFileInfo& c = checked[info.Name];
    EXPECT_TRUE(c.Readable) << info.Name;
    // Without the check Readable is false even for a file that can be read, so false then says
    // nothing about permissions.
    EXPECT_FALSE(info.Readable) << info.Name;
    EXPECT_EQ(std::tie(info.Size, info.ModTime, info.Mode, info.IsDirectory, info.IsSymlink, info.IsSpecial),
              std::tie(c.Size, c.ModTime, c.Mode, c.IsDirectory, c.IsSymlink, c.IsSpecial))
        << info.Name;
  }
  // Next ends the loop by returning false, and an Error of 0 tells that the folder was read to its
  // end.
  EXPECT_EQ(reader.Error(), 0);
  EXPECT_EQ(count, 3);
}

TEST(Files, UnreadableEntriesAreFlagged) {
  if (IsRoot()) GTEST_SKIP() << "root reads everything";
  test::TTempDir dir;
  WriteFile(dir / "secret", "x");
  chmod((dir / "secret").c_str(), 0);
  TFileInfo info;
  // Looking up a file needs no right to read it, so the call succeeds and just the flag is false.
  ASSERT_TRUE(GetFileInfo(dir / "secret", info));
  EXPECT_FALSE(info.Readable);
}

TEST(Files, ExistenceQueries) {
  test::TTempDir dir;
  WriteFile(dir / "f", "abc");
  ASSERT_EQ(symlink("f", (dir / "l").c_str()), 0);
  EXPECT_TRUE(FileExists(dir / "f"));
  // A link to a file counts as a file, while a folder does not.
  EXPECT_TRUE(FileExists(dir / "l"));
  EXPECT_FALSE(FileExists(dir.Path()));
  EXPECT_FALSE(FileExists(dir / "none"));
  EXPECT_TRUE(DirectoryExists(dir.Path()));
  EXPECT_FALSE(DirectoryExists(dir / "f"));
  EXPECT_EQ(FileSize(dir / "f"), 3);
  // -1 keeps a missing file apart from an empty one, whose size is 0.
  EXPECT_EQ(FileSize(dir / "none"), -1);
  ASSERT_TRUE(CreateHardLink(dir / "f", dir / "hard"));
  WriteFile(dir / "g", "abc");
  // What counts is the file behind the name: a link, a hard link and another spelling of the path
  // agree, while equal content in g does not. A missing file is not even the same as itself.
  EXPECT_TRUE(SameFile(dir / "f", dir / "l"));
  EXPECT_TRUE(SameFile(dir / "f", dir / "hard"));
  EXPECT_TRUE(SameFile(dir / "f", dir.Path() + "/./f"));
  EXPECT_FALSE(SameFile(dir / "f", dir / "g"));
  EXPECT_FALSE(SameFile(dir / "none", dir / "none"));
  EXPECT_GT(DiskFree(dir.Path()), 0);
  EXPECT_EQ(DiskFree(dir / "none"), -1);
}

TEST(Files, Dates) {
  test::TTempDir dir;
  WriteFile(dir / "f", "abc");
  TDateTime when = EncodeDateTime(2001, 2, 3, 4, 5, 6, 0);
  ASSERT_TRUE(FileSetDate(dir / "f", when));
  // 1e-8 of a day is just under a millisecond, which leaves room for rounding in the conversion to
  // and from file times.
  EXPECT_NEAR(FileAge(dir / "f"), when, 1e-8);
  EXPECT_EQ(FileAge(dir / "none"), -1);
  TDateTime m, a, c;
  ASSERT_TRUE(GetFileTimes(dir / "f", m, a, c));
  EXPECT_NEAR(m, when, 1e-8);
  EXPECT_NEAR(c, Now(), 1.0 / 24);  // the change time stands in for creation
  // Setting a creation time is accepted and has no effect.
  TDateTime older = EncodeDate(1999, 1, 1);
  ASSERT_TRUE(SetFileTimes(dir / "f", when, when, older));
  ASSERT_TRUE(GetFileTimes(dir / "f", m, a, c));
  EXPECT_NEAR(a, when, 1e-8);
  // Changing the times itself moves the change time to the present, so it lies far beyond the day
  // in 1999.
  EXPECT_GT(c, older + 1);
  EXPECT_FALSE(FileSetDate(dir / "none", when));
}

TEST(Files, SimpleChanges) {
  test::TTempDir dir;
  EXPECT_TRUE(ForceDirectories(dir / "a/b/c"));
  EXPECT_TRUE(DirectoryExists(dir / "a/b/c"));
  EXPECT_TRUE(ForceDirectories(dir / "a/b/c"));  // already there
  WriteFile(dir / "a/file", "x");
  // A file stands where the path needs a folder, and it is neither replaced nor passed over.
  EXPECT_FALSE(ForceDirectories(dir / "a/file/d"));
  EXPECT_FALSE(DeleteFile(dir / "a/b"));  // a folder
  EXPECT_TRUE(RenameFile(dir / "a/file", dir / "a/renamed"));
  EXPECT_TRUE(CreateHardLink(dir / "a/renamed", dir / "a/hard"));
  EXPECT_TRUE(DeleteFile(dir / "a/renamed"));
  // Deleting one name of a file leaves the content to the other hard link.
  EXPECT_EQ(ReadFile(dir / "a/hard"), "x");
  EXPECT_FALSE(DeleteFile(dir / "a/renamed"));
  EXPECT_TRUE(RemoveDir(dir / "a/b/c"));
  EXPECT_FALSE(RemoveDir(dir / "a"));  // not empty
}

TEST(Files, ExclusiveTemporaryFiles) {
  test::TTempDir dir;
  std::set<std::string> paths;
  // The files stay in place, so every further round has to find a name that is not taken yet. The
  // set at the end would be smaller than 50 if a name came twice.
  for (int i = 0; i < 50; ++i) {
    std::string path;
    int fd = CreateExclusiveFile(dir.Path(), "pre", ".tmp", path);
    ASSERT_GE(fd, 0);
    // The caller owns the descriptor and has to close it.
    close(fd);
    EXPECT_EQ(ExtractFilePath(path), dir.Path() + "/");
    EXPECT_EQ(ExtractFileName(path).rfind("pre", 0), 0u);
    EXPECT_EQ(ModeOf(path), 0600u);
    paths.insert(path);
  }
  EXPECT_EQ(paths.size(), 50u);
  std::string t = CreateTempFile(dir.Path(), "x");
  // This form returns just the path; the empty file is already there and so holds the name.
  EXPECT_TRUE(FileExists(t));
  EXPECT_EQ(FileSize(t), 0);
  std::string unused;
  // A failure throws and is not returned as a negative descriptor.
  EXPECT_THROW(CreateExclusiveFile(dir / "none", "p", "", unused), EFCreateError);
}

TEST(AtomicWrite, ReplacesContentAndKeepsModeBits) {
  test::TTempDir dir;
  WriteFile(dir / "t", "old content");
  // The mode differs from the 0644 that a new file gets below, so finding 0640 later proves that
  // it was carried over.
  chmod((dir / "t").c_str(), 0640);
  AtomicWriteFile(dir / "t", "new");
  EXPECT_EQ(ReadFile(dir / "t"), "new");
  EXPECT_EQ(ModeOf(dir / "t"), 0640u);
  EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"t"});  // no temporary left
  // A new file gets the usual mode (0666 less the umask).
  mode_t mask = umask(022);
  // 0666 less 022 is 0644. The umask belongs to the whole process, so it is put back right after
  // the write.
  AtomicWriteFile(dir / "new", "n");
  umask(mask);
  EXPECT_EQ(ModeOf(dir / "new"), 0644u);
}

// Unflushed, the write is the same atomic replace (mode kept, no temporary
// left, links followed); the syncs name what they cannot reach.
TEST(AtomicWrite, UnflushedReplacesLikeAFlushedWriteAndSyncsAfterwards) {
  test::TTempDir dir;
  WriteFile(dir / "t", "old content");
  chmod((dir / "t").c_str(), 0640);
  ASSERT_EQ(symlink("t", (dir / "link").c_str()), 0);
  // Both checks below look at t itself: writing by way of the link must change the file behind it.
  AtomicWriteFileUnflushed(dir / "link", [](TStream& out) { out.WriteBuffer("new", 3); });
  EXPECT_EQ(ReadFile(dir / "t"), "new");
  EXPECT_EQ(ModeOf(dir / "t"), 0640u);
  EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"link", "t"}));
  // An exception of the writer reaches the caller with its own type, after the replacement has
  // been given up.
  EXPECT_THROW(AtomicWriteFileUnflushed(dir / "t", [](TStream&) { throw EWriteError("stop"); }), EWriteError);
  EXPECT_EQ(ReadFile(dir / "t"), "new");
  EXPECT_TRUE(SyncFileSystem(dir.Path()));
  EXPECT_TRUE(SyncFile(dir / "t"));
  // errno is cleared first, since a value left by an earlier call could pass for the ENOENT
  // expected here.
  errno = 0;
  EXPECT_FALSE(SyncFileSystem(dir / "none"));
  EXPECT_EQ(errno, ENOENT);
  errno = 0;
  EXPECT_FALSE(SyncFile(dir / "none"));
  EXPECT_EQ(errno, ENOENT);
}

TEST(AtomicWrite, WritesThroughSymlinks) {
  test::TTempDir dir;
  ASSERT_TRUE(CreateDir(dir / "real"));
  WriteFile(dir / "real/file", "old");
  chmod((dir / "real/file").c_str(), 0600);
  // link2 -> link1 -> real/file, one relative, one absolute
  ASSERT_EQ(symlink("real/file", (dir / "link1").c_str()), 0);
  // The relative target of link1 is resolved from the folder of the link, not from the current
  // folder.
  ASSERT_EQ(symlink((dir / "link1").c_str(), (dir / "link2").c_str()), 0);
  AtomicWriteFile(dir / "link2", "new");
  struct stat st;
  // lstat looks at the link itself, where stat would follow it and show a file in either case.
  ASSERT_EQ(lstat((dir / "link2").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(lstat((dir / "link1").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadFile(dir / "real/file"), "new");
  EXPECT_EQ(ModeOf(dir / "real/file"), 0600u);
  // The folder of the real file is checked, since that is where the replacement takes place.
  EXPECT_EQ(Names(dir / "real"), std::set<std::string>{"file"});
  // A dangling link gets its target created.
  ASSERT_EQ(symlink("real/created", (dir / "dangling").c_str()), 0);
  AtomicWriteFile(dir / "dangling", "c");
  EXPECT_EQ(ReadFile(dir / "real/created"), "c");
  // A loop is an error, not a hang.
  ASSERT_EQ(symlink("loop2", (dir / "loop1").c_str()), 0);
  ASSERT_EQ(symlink("loop1", (dir / "loop2").c_str()), 0);
  EXPECT_THROW(AtomicWriteFile(dir / "loop1", "x"), EOSError);
}

TEST(AtomicWrite, FailureLeavesTheOldFileWhole) {
  test::TTempDir dir;
  WriteFile(dir / "t", "precious");
  // The writer fails halfway.
  EXPECT_THROW(AtomicWriteFile(dir / "t",
                               [](TStream& s) {
                                 // Seven bytes are already written when the exception comes, so
                                 // there is a half-filled file to clean up.
                                 s.WriteBuffer("partial", 7);
                                 throw EWriteError("disk full");
                               }),
               EWriteError);
  EXPECT_EQ(ReadFile(dir / "t"), "precious");
  EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"t"});
  // A folder or a FIFO is not replaced by a file.
  ASSERT_TRUE(CreateDir(dir / "d"));
  // A target that exists but is no regular file gives EWriteError, whereas the loop of links above
  // gives EOSError.
  EXPECT_THROW(AtomicWriteFile(dir / "d", "x"), EWriteError);
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  EXPECT_THROW(AtomicWriteFile(dir / "fifo", "x"), EWriteError);
  // A missing folder names the target.
  try {
    AtomicWriteFile(dir / "none/t", "x");
    FAIL();
  } catch (const EWriteError& e) {
    // The message must name the file the caller asked for, since the name of a temporary file
    // would tell the user nothing.
    EXPECT_NE(e.Message().find("none/t"), std::string::npos) << e.Message();
  }
}

TEST(AtomicWrite, ReadOnlyFolderKeepsTheOldFile) {
  if (IsRoot()) GTEST_SKIP() << "root writes into read-only folders";
  test::TTempDir dir;
  ASSERT_TRUE(CreateDir(dir / "ro"));
  WriteFile(dir / "ro/t", "precious");
  // The folder refuses new entries, but the file itself can still be written. Falling back to
  // writing in place would therefore succeed and destroy the old content.
  chmod((dir / "ro").c_str(), 0555);
  EXPECT_THROW(AtomicWriteFile(dir / "ro/t", "new"), EWriteError);
  EXPECT_EQ(ReadFile(dir / "ro/t"), "precious");
}

TEST(AtomicWrite, CopyKeepsDateAndMode) {
  test::TTempDir dir;
  WriteFile(dir / "src", std::string(100000, 'z'));
  chmod((dir / "src").c_str(), 0754);
  TDateTime when = EncodeDateTime(2010, 6, 7, 8, 9, 10, 0);
  ASSERT_TRUE(FileSetDate(dir / "src", when));
  // With no target there, failIfExists changes nothing and the copy goes ahead.
  EXPECT_TRUE(CopyFile(dir / "src", dir / "dst", true));
  EXPECT_EQ(ReadFile(dir / "dst"), ReadFile(dir / "src"));
  EXPECT_NEAR(FileAge(dir / "dst"), when, 1e-8);
  EXPECT_EQ(ModeOf(dir / "dst"), 0754u);
  // failIfExists refuses an existing target and leaves it alone.
  WriteFile(dir / "other", "other");
  errno = 0;
  // An existing target is an ordinary answer, false with EEXIST, while a missing source below
  // throws.
  EXPECT_FALSE(CopyFile(dir / "src", dir / "other", true));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(ReadFile(dir / "other"), "other");
  EXPECT_TRUE(CopyFile(dir / "src", dir / "other", false));
  EXPECT_EQ(FileSize(dir / "other"), 100000);
  EXPECT_THROW(CopyFile(dir / "none", dir / "x", false), EFOpenError);
  // Without x in the set, the copy that failed for lack of a source left no empty target.
  EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"src", "dst", "other"}));
}

TEST(AtomicWrite, ReplaceAndMoveWithinAndAcrossFileSystems) {
  test::TTempDir dir;
  WriteFile(dir / "target", "old");
  chmod((dir / "target").c_str(), 0604);
  WriteFile(dir / "tmp", "new");
  // The content comes from tmp and the mode from target: 0604 outlives the move.
  MoveFileReplacing(dir / "tmp", dir / "target");
  EXPECT_EQ(ReadFile(dir / "target"), "new");
  EXPECT_EQ(ModeOf(dir / "target"), 0604u);
  EXPECT_FALSE(FileExists(dir / "tmp"));

  MoveFile(dir / "target", dir / "moved");
  EXPECT_EQ(ReadFile(dir / "moved"), "new");
  EXPECT_FALSE(FileExists(dir / "target"));
  EXPECT_THROW(MoveFile(dir / "none", dir / "x"), EOSError);

  // Across file systems, when /dev/shm is another one.
  test::TTempDir shmDir("/dev/shm");
  struct stat a, b;
  // Equal device numbers mean one file system, where a plain rename would do and nothing new would
  // be tested.
  if (!shmDir.Ok() || stat(shmDir.Path().c_str(), &b) != 0 || stat(dir.Path().c_str(), &a) != 0 ||
      a.st_dev == b.st_dev)
    GTEST_SKIP() << "no second file system";
  const std::string shm = shmDir / "f";
  WriteFile(shm, "from shm");
  TDateTime when = EncodeDateTime(2011, 1, 2, 3, 4, 5, 0);
  FileSetDate(shm, when);
  MoveFileReplacing(shm, dir / "moved");
  EXPECT_EQ(ReadFile(dir / "moved"), "from shm");
  // As within one file system, the mode is that of the replaced file, while the date comes from
  // the source.
  EXPECT_EQ(ModeOf(dir / "moved"), 0604u);
  EXPECT_NEAR(FileAge(dir / "moved"), when, 1e-8);
  EXPECT_FALSE(FileExists(shm));
  // The way back goes to a name that no longer exists, so there is no target to take a mode from.
  MoveFile(dir / "moved", shm);
  EXPECT_EQ(ReadFile(shm), "from shm");
  EXPECT_NEAR(FileAge(shm), when, 1e-8);
  EXPECT_FALSE(FileExists(dir / "moved"));
}

// A replacement flushed by the caller and still open: the target's mode
// wins, a link is written through and stays a link, a new target and a
// folder in the way take the checks of MoveFileReplacing.
TEST(AtomicWrite, FlushedReplacementTakesTheTargetsPlace) {
  test::TTempDir dir;
  struct {
    const char* Name;
    mode_t TempMode, TargetMode;
    bool ThroughLink;
  } cases[] = {
      {"same mode", 0644, 0644, false},
      {"mode set after the flush", 0600, 0755, false},
      {"through a symbolic link", 0600, 0640, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string real = dir / "real.txt", named = c.ThroughLink ? dir / "link.txt" : real;
    WriteFile(real, "old");
    chmod(real.c_str(), c.TargetMode);
    if (c.ThroughLink) {
      // symlink fails on a name that exists, so one left over is removed first. The result is
      // ignored because usually there is none.
      unlink(named.c_str());
      ASSERT_EQ(symlink("real.txt", named.c_str()), 0);
    }
    const std::string temp = dir / "t.tmp";
    const int fd = open(temp.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "new", 3), 3);
    // The umask may take bits from the mode given to open, so the mode is set again on the
    // descriptor.
    fchmod(fd, c.TempMode);
    fsync(fd);
    // The result is the path of the file that was really replaced. Through link.txt it is
    // real.txt, and for a plain name it is the name itself.
    EXPECT_EQ(MoveFlushedFileReplacing(fd, temp, named), real);
    // The move leaves the descriptor open, and closing it stays with the caller.
    close(fd);
    EXPECT_EQ(ReadFile(real), "new");
    EXPECT_EQ(ModeOf(real), c.TargetMode);
    EXPECT_FALSE(FileExists(temp));
    struct stat st;
    ASSERT_EQ(lstat(named.c_str(), &st), 0);
    EXPECT_EQ(S_ISLNK(st.st_mode), c.ThroughLink);
  }
  EXPECT_TRUE(SyncFolder(dir.Path()));

  const std::string temp = dir / "t.tmp";
  const int fd = open(temp.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "x", 1), 1);
  ASSERT_EQ(mkdir((dir / "folder").c_str(), 0755), 0);
  EXPECT_THROW(MoveFlushedFileReplacing(fd, temp, dir / "folder"), EWriteError);
  // A refused move leaves the temporary file and its descriptor usable, so the same pair serves
  // for the next attempt.
  EXPECT_TRUE(FileExists(temp));
  MoveFlushedFileReplacing(fd, temp, dir / "new.txt");
  close(fd);
  EXPECT_EQ(ReadFile(dir / "new.txt"), "x");
  EXPECT_FALSE(FileExists(temp));
}

// A replaced file keeps its owner, group and extended attributes where
// the writer may give them; where it may not, a setuid or setgid file does
// not stay one under its new owner. Each write runs in a child process,
// as root or as another user.
TEST(FileReplace, KeepsOwnerAndAttributesOrDropsSetuid) {
  if (!IsRoot()) GTEST_SKIP() << "making files of other users needs root";
  // chown and setuid take plain numbers, so the two users need no accounts.
  const uid_t owner = 65534, writer = 65533;
  enum TWay { wAtomicWrite, wMove, wMoveFlushed };
  const struct {
    const char* Name;
    TWay Way;
    uid_t Writer;
    uid_t Owner;  // afterwards
  } cases[] = {
      {"root, atomic write", wAtomicWrite, 0, owner},
      {"root, move", wMove, 0, owner},
      {"root, flushed move", wMoveFlushed, 0, owner},
      {"other user, atomic write", wAtomicWrite, writer, writer},
      {"other user, flushed move", wMoveFlushed, writer, writer},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    test::TTempDir dir;
    // The other user has to create and rename files in this folder, which root made.
    chmod(dir.Path().c_str(), 0777);
    const std::string file = dir / "tool";
    WriteFile(file, "old");
    ASSERT_EQ(chown(file.c_str(), owner, owner), 0);
    // The mode is set after the owner because chown may clear the setuid and setgid bits.
    ASSERT_EQ(chmod(file.c_str(), 06777), 0);
    // Not every file system takes user attributes. Where setting one fails, the check at the end
    // is left out.
    const bool attributes = setxattr(file.c_str(), "user.origin", "kept", 4, 0) == 0;
    // Giving up root cannot be undone, so it happens in a child and the parent can go on with the
    // next case.
    pid_t child = fork();
    if (child == 0) {
      // The group goes first: after setuid the process no longer has the right to change it.
      if (c.Writer != 0 && (setgid(c.Writer) != 0 || setuid(c.Writer) != 0)) _exit(3);
      try {
        const std::string temp = dir / "new.tmp";
        WriteFile(temp, "new");
        if (c.Way == wAtomicWrite) {
          AtomicWriteFile(file, "new");
        } else if (c.Way == wMove) {
          MoveFileReplacing(temp, file);
        } else {
          const int fd = open(temp.c_str(), O_RDWR);
          MoveFlushedFileReplacing(fd, temp, file);
          close(fd);
        }
      } catch (...) {
        _exit(2);
      }
      // _exit runs no destructors or exit handlers, so the child leaves the cleaning up and the
      // test report to the parent.
      _exit(0);
    }
    int status = -1;
    waitpid(child, &status, 0);
    // The exit code tells the failures apart: 2 for an exception, 3 for a user that could not be
    // switched.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadFile(file), "new");
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, c.Owner);
    EXPECT_EQ(st.st_gid, c.Owner);
    // Root gives the file back to its owner, so 06777 can stay. Written by the other user the file
    // now belongs to that user, and 06777 without the setuid and setgid bits is 0777.
    EXPECT_EQ(st.st_mode & 07777, c.Writer == 0 ? 06777u : 0777u);
    if (attributes && c.Writer == 0) {
      // The four bytes come without an end mark; the zeroed array provides it for the string
      // comparison.
      char value[16] = {};
      EXPECT_EQ(getxattr(file.c_str(), "user.origin", value, sizeof value), 4);
      EXPECT_STREQ(value, "kept");
    }
  }
}

TEST(Files, SixtyFourBitSizesInListings) {
  test::TTempDir dir;
  {
    // The block closes the stream before the folder is listed.
    TFileStream f(dir / "big", fmCreate);
    // 2^32 + 10 is 4294967306. Cut to 32 bits it would be 10, so the small remainder makes a
    // truncated size easy to recognise.
    f.SetSize((std::int64_t{1} << 32) + 10);  // sparse
  }
  auto list = ListDirectory(dir.Path());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Size, (std::int64_t{1} << 32) + 10);
}
