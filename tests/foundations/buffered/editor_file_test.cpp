/*
 * Opens, edits and saves real files in a temporary folder and compares the bytes on disk and in
 * the data with expected strings. Files are read whole or lazily; in the lazy case unread blocks
 * still depend on the file, so a save has to write their bytes and then point them at the new
 * file. Other tests make a write, a backup, a read or a conversion fail and check that the file on
 * disk stays as it was. Changes on disk, links, names and the encoding of typed characters are
 * covered as well.
 */
#include "foundations/editdata/editor_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/exceptions.h"
#include "tests/foundations/buffered/test_sources.h"
#include "tests/support/data_contents.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

using namespace test;

// Sets LockFile along with Lazy. The test of large files sets Lazy alone and expects a source
// stream only from the size threshold on.
TVXFileOpenOptions Lazily() {
  TVXFileOpenOptions o;
  o.Lazy = o.LockFile = true;
  return o;
}

// Counts the blocks whose bytes are still only in the file. It looks at flags and not at bytes, so
// counting loads nothing.
int UnloadedBlocks(const TVXEditorDataBuffered& d) {
  int n = 0;
  for (TVXDataBuffer* b = d.FirstBlock(); b; b = b->Next) n += b->Bound() && !b->Loaded();
  return n;
}

// Opening and saving without a change writes the very bytes that were read.
struct RoundTrip {
  const char* Name;
  std::string Bytes;
  TVXDataFormat Format;
  bool Lazy;
};

class UntouchedSaveTest : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(UntouchedSaveTest, WritesIdenticalBytes) {
  const RoundTrip& t = GetParam();
  TTempDir dir;
  WriteFile(dir / "f", t.Bytes);
  TVXEditorFile file;
  // The format given is a fallback: a byte order mark in the file decides instead, as the next
  // test asserts for UTF-8.
  file.LoadFromFile(dir / "f", t.Lazy ? Lazily() : TVXFileOpenOptions{}, t.Format);
  // Passing back the mark found on loading is what makes files with and without one come out
  // identical.
  file.Save("", file.HasByteOrderMark);
  EXPECT_TRUE(SameBytes(ReadFile(dir / "f"), t.Bytes));
  EXPECT_FALSE(file.Modified);
  EXPECT_FALSE(file.HasChangedOnDisk());
}

// The UTF-16 case gives its length, 6, because the text holds zero bytes, and splits the literal
// so that the A is not read as another hex digit of the escape. Test names are built from Name, so
// it must keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, UntouchedSaveTest,
    ::testing::Values(
        RoundTrip{"Empty", "", dfWin1252, false},
        RoundTrip{"Latin", PatternBytes(3 * kBlockSize + 17), dfBytes, false},
        RoundTrip{"LatinLazy", PatternBytes(3 * kBlockSize + 17), dfBytes, true},
        RoundTrip{"Utf8Mark", "\xEF\xBB\xBF" + std::string(70000, 'x') + "\xC3\xA9", dfWin1252, true},
        RoundTrip{"Utf16Mark", std::string("\xFF\xFE" "A\0B\0", 6), dfWin1252, false},
        RoundTrip{"MarkOnly", "\xFE\xFF", dfWin1252, true}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(EditorFileTest, SavingALazyFileOverItselfRebindsToTheNewFile) {
  TTempDir dir;
  std::string content = "\xEF\xBB\xBF" + PatternBytes(5 * kBlockSize + 99);
  WriteFile(dir / "f", content);
  TVXEditorFile file;
  file.LoadFromFile(dir / "f", Lazily(), dfWin1252);
  ASSERT_EQ(file.Format, dfUTF8);
  ASSERT_TRUE(file.HasByteOrderMark);
  // Positions in the data do not count the mark: position 10 is byte 13 of the file.
  TVXDataCursor c(10);
  file.LocateCursor(c);
  file.InsertText(c, u"Z");
  // Taken after typing, so that the comparison below shows what the save alone loaded.
  const int unloadedBefore = UnloadedBlocks(file);
  EXPECT_GE(unloadedBefore, 4);  // typing read one block at most
  std::string expected = content.substr(3);
  expected.insert(10, "Z");

  // Dropping the mark shifts every byte of the file by three, so stale offsets cannot pass
  // unnoticed.
  file.Save(dir / "f.bak", false);  // no mark this time
  EXPECT_FALSE(file.HasByteOrderMark);
  EXPECT_TRUE(SameBytes(ReadFile(dir / "f"), expected));
  EXPECT_TRUE(SameBytes(ReadFile(dir / "f.bak"), content));
  // The save copied the unread blocks to the new file without keeping them loaded.
  EXPECT_EQ(UnloadedBlocks(file), unloadedBefore);
  for (TVXDataBuffer* b = file.FirstBlock(); b; b = b->Next)
    if (b->Bound()) {
      // Before the save, a block behind the typed Z had an offset two above its position: three
      // for the mark, less one for the Z. Without a mark the two must agree.
      EXPECT_EQ(b->SourceOffset, b->Position());
    }
  // The unloaded blocks read the new file: change the backup to be sure.
  WriteFile(dir / "f.bak", std::string(content.size(), '?'));
  EXPECT_TRUE(SameBytes(AllBytes(file), expected));
  // The file and its backup; a temporary file left behind would make three.
  EXPECT_EQ(dir.Count(), 2);
}

TEST(EditorFileTest, AFailedWriteLeavesTheFileAndTheDataWhole) {
  TTempDir dir;
  const std::string content = PatternBytes(6 * kBlockSize);
  WriteFile(dir / "f", content);
  TVXEditorFile file;
  file.LoadFromFile(dir / "f", Lazily(), dfBytes);
  // The edit sits inside the fourth block, with untouched blocks on both sides that must still be
  // readable after the failed save.
  TVXDataCursor c(3 * kBlockSize + 5);
  file.LocateCursor(c);
  file.InsertBytes(c, TBytes{'x'});
  // Writes past 100,000 bytes fail as on a full disk.
  struct rlimit old;
  ::getrlimit(RLIMIT_FSIZE, &old);
  // Going past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
  // write return an error instead.
  auto* oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit is lowered, so the old value can be restored without privileges.
  small.rlim_cur = 100000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  EXPECT_THROW(file.Save(dir / "f.bak", false), EWriteError);
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(SameBytes(ReadFile(dir / "f"), content));
  EXPECT_TRUE(file.Modified);
  std::string expected = content;
  expected.insert(3 * kBlockSize + 5, "x");
  // Unread blocks must still be bound to the old file here, not to the partly written one.
  EXPECT_TRUE(SameBytes(AllBytes(file), expected));
  // Only the backup (a link to the old file) remains besides it.
  EXPECT_EQ(dir.Count(), 2);
  // With the limit lifted the same object saves normally, so the failure left no lasting state
  // behind.
  file.Save("", false);
  EXPECT_TRUE(SameBytes(ReadFile(dir / "f"), expected));
}

TEST(EditorFileTest, AFailedBackupStopsTheSave) {
  TTempDir dir;
  WriteFile(dir / "f", "old");
  TVXEditorFile file;
  file.LoadFromFile(dir / "f", {}, dfWin1252);
  file.AppendText(u"er");
  // The folder does not exist, so the backup cannot be made, and the save must stop before
  // replacing the only copy of the old content.
  EXPECT_THROW(file.Save(dir / "no-folder/f.bak", false), EFileStreamError);
  EXPECT_EQ(ReadFile(dir / "f"), "old");
  EXPECT_TRUE(file.Modified);
}

TEST(EditorFileTest, ChangesOnDiskAreNoticed) {
  TTempDir dir;
  WriteFile(dir / "f", "one");
  TVXEditorFile file;
  EXPECT_FALSE(file.HasChangedOnDisk());  // unnamed
  file.LoadFromFile(dir / "f", {}, dfWin1252);
  EXPECT_FALSE(file.HasChangedOnDisk());
  // Leaves the access time alone and sets the modification time five seconds ahead, so the test
  // need not wait for the clock to show a difference.
  const struct timespec later[2] = {{0, UTIME_OMIT}, {::time(nullptr) + 5, 0}};
  ::utimensat(AT_FDCWD, (dir / "f").c_str(), later, 0);
  EXPECT_TRUE(file.HasChangedOnDisk());
  // Accepts the present date as the known one, which ends the report of a change.
  file.UpdateFileDate();
  EXPECT_FALSE(file.HasChangedOnDisk());
  // A name with no file behind it counts as unchanged, not as an error.
  file.SetFileName(dir / "missing");
  EXPECT_FALSE(file.HasChangedOnDisk());
}

TEST(EditorFileTest, LargeFilesAreReadLazily) {
  TTempDir dir;
  // The two sizes lie on either side of the boundary: one byte below is read whole, the exact
  // threshold is read lazily.
  for (const std::int64_t size : {TVXEditorFile::kLazyThreshold - 1, TVXEditorFile::kLazyThreshold}) {
    {
      std::ofstream out(dir / "big", std::ios::binary | std::ios::trunc);
      // Seeking and writing one last byte gives the file its full size without writing out
      // everything before it.
      out.seekp(size - 1);
      out.put('z');
    }
    TVXFileOpenOptions options;
    options.Lazy = true;
    TVXEditorFile file;
    file.LoadFromFile(dir / "big", options, dfBytes);
    EXPECT_EQ(file.Size, size);
    EXPECT_EQ(file.SourceStream() != nullptr, size >= TVXEditorFile::kLazyThreshold) << size;
  }
}

TEST(EditorFileTest, SettersLeaveAnUnnamedFile) {
  TVXEditorFile file;
  file.SetText(u"");
  EXPECT_EQ(file.Format, dfUTF16LE);
  EXPECT_EQ(file.Size, 0);
  EXPECT_FALSE(file.Modified);
  EXPECT_TRUE(file.FileName.empty());
  file.SetText(u"hi");
  EXPECT_EQ(AllBytes(file), std::string("h\0i\0", 4));
  EXPECT_FALSE(file.Modified);
  // SetBytes marks the data as modified, while SetText above does not. Neither gives the object a
  // file, so the date stays at -1.
  file.SetBytes("abc", dfWin1252);
  EXPECT_EQ(file.Format, dfWin1252);
  EXPECT_EQ(AllBytes(file), "abc");
  EXPECT_TRUE(file.Modified);
  EXPECT_EQ(file.FileDate, -1.0);
}

TEST(EditorFileTest, SaveAsTakesTheNameAndNamesDifferingInCaseAreTwoFiles) {
  TTempDir dir;
  WriteFile(dir / "a.txt", "content");
  TVXEditorFile file;
  file.LoadFromFile(dir / "a.txt", Lazily(), dfWin1252);
  // The data is lazy, so its content comes from a.txt while A.txt is written. The test needs a
  // file system that tells case apart.
  file.SaveAs(dir / "A.txt", "", false);
  EXPECT_EQ(file.FileName, dir / "A.txt");
  EXPECT_EQ(ReadFile(dir / "a.txt"), "content");
  EXPECT_EQ(ReadFile(dir / "A.txt"), "content");
  file.AppendText(u"!");
  file.Save("", false);
  EXPECT_EQ(ReadFile(dir / "A.txt"), "content!");
  EXPECT_EQ(ReadFile(dir / "a.txt"), "content");
}

TEST(EditorFileTest, SavingThroughALinkKeepsTheLink) {
  TTempDir dir;
  WriteFile(dir / "target", "old");
  // The target is relative, so it resolves inside the temporary folder.
  ASSERT_EQ(::symlink("target", (dir / "link").c_str()), 0);
  TVXEditorFile file;
  file.LoadFromFile(dir / "link", {}, dfWin1252);
  file.AppendText(u"er");
  file.Save("", false);
  struct stat st;
  // lstat describes the link itself; stat would follow it and could not tell whether the save had
  // replaced it with a plain file.
  ASSERT_EQ(::lstat((dir / "link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadFile(dir / "target"), "older");
}

TEST(EditorFileTest, AFileThatShrankIsAnErrorNotZeros) {
  TTempDir dir;
  WriteFile(dir / "f", PatternBytes(4 * kBlockSize));
  TVXEditorFile file;
  file.LoadFromFile(dir / "f", Lazily(), dfBytes);
  ::truncate((dir / "f").c_str(), kBlockSize);
  // The start of the fourth block, well past the one block that is left in the file.
  TVXDataCursor c(3 * kBlockSize);
  // Locating the cursor has to load the block it lands in, so the missing bytes show up here.
  EXPECT_THROW(file.LocateCursor(c), EReadError);
  // Saving cannot copy what is gone: the file is left as it is.
  EXPECT_THROW(file.Save("", false), EReadError);
  EXPECT_EQ(ReadFile(dir / "f").size(), static_cast<std::size_t>(kBlockSize));
}

// A file read as UTF-8 keeps its own encoding when saved: in 8-bit text
// (high bytes that are no UTF-8, no character of several bytes) a typed
// character takes the file's 8-bit form, read whole or lazily and under
// its own name or another; text that is UTF-8, or only ASCII, takes it as
// UTF-8.
TEST(EditorFileTest, TypedCharactersTakeTheFilesOwnEncoding) {
  const std::string latin1 = "caf\xe9 na\xefve\n";
  struct Case {
    const char* Name;
    std::string Before;
    TVXFileOpenOptions Open;
    bool SaveAs;
    std::string After;
  };
  // In the case past the first block, the bytes that reveal 8-bit text come after three blocks of
  // plain ASCII, so looking at the start of the file is not enough. Some literals are split
  // because a following c would extend the hex escape.
  const Case cases[] = {
      {"Latin-1", latin1, {}, false, "\xe9" + latin1},
      {"Latin-1, read lazily", latin1, Lazily(), false, "\xe9" + latin1},
      {"Latin-1, saved as", latin1, {}, true, "\xe9" + latin1},
      {"Latin-1 past the first block", std::string(3 * kBlockSize, 'a') + latin1, Lazily(), false,
       "\xe9" + std::string(3 * kBlockSize, 'a') + latin1},
      {"UTF-8", "caf\xc3\xa9\n", {}, false, "\xc3\xa9" "caf\xc3\xa9\n"},
      {"ASCII", "cafe\n", {}, false, "\xc3\xa9" "cafe\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    WriteFile(dir / "f", c.Before);
    TVXEditorFile file;
    file.LoadFromFile(dir / "f", c.Open, dfUTF8);
    // Called before typing, while the data holds just the file's own bytes; the typed character is
    // itself valid UTF-8 of two bytes.
    file.CheckEightBitText();
    TVXDataCursor at(0);
    file.LocateCursor(at);
    file.InsertText(at, u"\u00e9");
    // In the data the character is C3 A9 in all cases. For Latin-1 files the save turns it into
    // the single byte E9 and leaves the file's own E9 as it is.
    const std::string typed = "\xc3\xa9" + c.Before;
    if (c.SaveAs)
      file.SaveAs(dir / "g", "", false);
    else
      file.Save("", false);
    EXPECT_TRUE(SameBytes(ReadFile(dir / (c.SaveAs ? "g" : "f")), c.After));
    // The data keeps what was typed, its unread blocks too.
    AnsiString bytes;
    // Asking for the format the data is in shows its bytes as held, so a conversion that leaked
    // from the save into the data would be seen.
    file.GetAllBytes(dfUTF8, bytes);
    EXPECT_TRUE(SameBytes(bytes, typed));
    EXPECT_FALSE(file.Modified);
  }
}

// A typed character the file's 8-bit encoding cannot hold stops the save
// with a message naming it; the file stays as it was.
TEST(EditorFileTest, ACharacterTheEncodingCannotHoldStopsTheSave) {
  TTempDir dir;
  WriteFile(dir / "f", "caf\xe9\n");
  TVXEditorFile file;
  file.LoadFromFile(dir / "f", {}, dfUTF8);
  file.CheckEightBitText();
  // Makes sure the save below fails over the encoding: as UTF-8 the character could be written.
  ASSERT_TRUE(file.EightBitText());
  file.AppendText(u"\u4e2d");
  try {
    file.Save("", false);
    ADD_FAILURE() << "saved";
  } catch (const Exception& e) {
    // The message must give the code point, so the user can find the character.
    EXPECT_NE(e.Message().find("U+4E2D"), std::string::npos) << e.Message();
  }
  EXPECT_EQ(ReadFile(dir / "f"), "caf\xe9\n");
  EXPECT_TRUE(file.Modified);
}

}  // namespace
}  // namespace scandroft
