// The converter's cache: hits, changed files, free space, the stored text.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "conversion/convert_errors.h"
#include "conversion/converter.h"
#include "foundations/editdata/editor_data.h"
#include "platform/files.h"
#include "tests/conversion/conversion_test_support.h"
#include "tests/conversion/converter_fixture.h"
#include "tests/support/file_io.h"

namespace scandroft::test {
namespace {

using ConverterCache = ConverterTest;

// Three files fill the cache in the order of their requests. Each later hit moves its file to the
// end, so the list runs from the least to the most recently used: a, b, c becomes b, c, a and then
// b, a, c.
TEST_F(ConverterCache, SecondRequestIsServedAndMovedLast) {
  const std::string a = CopyFixture("two_pages.pdf", "a.pdf");
  const std::string b = CopyFixture("compressed.pdf", "b.pdf");
  const std::string c = FDir.Write("c.wri", "third");
  FConverter->Convert(a, ckPdf);
  FConverter->Convert(b, ckPdf);
  FConverter->Convert(c, ckWrite);
  EXPECT_EQ(FConverter->CachedFileNames(), (std::vector<std::string>{a, b, c}));
  auto again = FConverter->Convert(a, ckPdf);
  ASSERT_TRUE(again);
  EXPECT_EQ(Utf8Text(*again), kTwoPagesText);
  // Still 3 after the fourth request, so the text came from the kept file and not from a new
  // conversion.
  EXPECT_EQ(FConverter->ConversionCount(), 3);
  EXPECT_EQ(FConverter->CachedFileNames(), (std::vector<std::string>{b, c, a}));
  auto text = FConverter->Convert(c, ckWrite);
  EXPECT_EQ(Utf8Text(*text), "third");
  // The counting reader serves Write and Excel files, and the PDFs do not pass through it: the one
  // call is the first conversion of c, and the repeat adds none.
  EXPECT_EQ(FReaderCalls, 1);
  EXPECT_EQ(FConverter->CachedFileNames(), (std::vector<std::string>{b, a, c}));
  EXPECT_EQ(TempFiles().size(), 3u);
}

// Sets the modification time alone; UTIME_OMIT in the first slot leaves the access time as it is.
void SetModTime(const std::string& path, const timespec& when) {
  const timespec times[2] = {{0, UTIME_OMIT}, when};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

timespec ModTime(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mtim;
}

// A document changed on disk is converted again and its old item goes with
// its temporary file, whichever of size, time and inode tells the change.
TEST_F(ConverterCache, ChangedOrReplacedFileIsConvertedAgain) {
  const struct {
    const char* Change;
    void (*Apply)(ConverterTest&, const std::string& path);
    const char* Text;
  } cases[] = {
      {"longer", [](ConverterTest& t, const std::string& path) {
         // The new text has 11 bytes against the 9 of "version 1", so the size differs whatever
         // the time says.
         t.FDir.Write(ExtractFileName(path), "version two");
       }, "version two"},
      {"same size, newer time", [](ConverterTest& t, const std::string& path) {
         const timespec old = ModTime(path);
         t.FDir.Write(ExtractFileName(path), "version 2");
         // The time is set by hand because two writes in quick succession may get the same stamp.
         // The modulo keeps tv_nsec in its legal range below 1000000000: 5 becomes 6, and
         // 999999999 wraps to 0, which still differs from the old value.
         SetModTime(path, {old.tv_sec, (old.tv_nsec + 1) % 1000000000});
       }, "version 2"},
      {"replaced, same size and time", [](ConverterTest& t, const std::string& path) {
         const timespec old = ModTime(path);
         const std::string other = t.FDir.Write("other.tmp", "VERSION 1");
         SetModTime(other, old);
         // The rename puts another inode under the old path, while the size (9 bytes) and the
         // modification time match those of the file converted before.
         RenameFile(other, path);
       }, "VERSION 1"},
  };
  for (const auto& c : cases) {
    Recreate();
    // The count belongs to the fixture and Recreate does not clear it, so each case has to start
    // it at 0.
    FReaderCalls = 0;
    const std::string path = FDir.Write("doc.wri", "version 1");
    EXPECT_EQ(Utf8Text(*FConverter->Convert(path, ckWrite)), "version 1");
    c.Apply(*this, path);
    EXPECT_EQ(Utf8Text(*FConverter->Convert(path, ckWrite)), c.Text) << c.Change;
    // This request must hit the item stored by the one before: the reader count stays at 2, one
    // call for each version of the file.
    EXPECT_EQ(Utf8Text(*FConverter->Convert(path, ckWrite)), c.Text) << c.Change;
    EXPECT_EQ(FReaderCalls, 2) << c.Change;
    EXPECT_EQ(FConverter->CachedFileNames().size(), 1u) << c.Change;
    EXPECT_EQ(TempFiles().size(), 1u) << c.Change;
  }
}

TEST_F(ConverterCache, DeletedSourceDropsItsItem) {
  const std::string pdf = CopyFixture("two_pages.pdf", "gone.pdf");
  FConverter->Convert(pdf, ckPdf);
  DeleteFile(pdf);
  // The kept text must not answer for a source that is gone. The failing request itself removes
  // the item and its temporary file, with no separate cleanup call.
  EXPECT_THROW(FConverter->Convert(pdf, ckPdf), EConvertDocument);
  EXPECT_TRUE(FConverter->CachedFileNames().empty());
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(ConverterCache, MissingTemporaryFileIsConvertedAgain) {
  const std::string pdf = CopyFixture("two_pages.pdf", "a.pdf");
  FConverter->Convert(pdf, ckPdf);
  ASSERT_EQ(TempFiles().size(), 1u);
  // The source is unchanged and the converter is not told of the loss, so it has to notice the
  // missing file by itself when the next request comes.
  DeleteFile(FTemp + "/" + TempFiles()[0]);
  EXPECT_EQ(Utf8Text(*FConverter->Convert(pdf, ckPdf)), kTwoPagesText);
  EXPECT_EQ(FConverter->ConversionCount(), 2);
  EXPECT_EQ(TempFiles().size(), 1u);
}

// A cached text file is read in the format its byte order mark names, and
// as UTF-8 (a PDF's text) without one.
TEST_F(ConverterCache, CachedTextIsReadByItsMark) {
  const std::string pdf = CopyFixture("two_pages.pdf", "a.pdf");
  FConverter->Convert(pdf, ckPdf);
  const std::string temp = FTemp + "/" + TempFiles().at(0);
  // The UTF-16 entry passes its length because its zero bytes would end a C string: 2 bytes for
  // the mark and 4 units of 2 bytes make 10. The marks are not part of the expected text.
  const struct {
    std::string Bytes;
    TVXDataFormat Format;
    std::string Text;
  } cases[] = {
      {"caf\xC3\xA9", dfUTF8, "caf\xC3\xA9"},
      {"\xEF\xBB\xBF" "caf\xC3\xA9", dfUTF8, "caf\xC3\xA9"},
      {std::string("\xFF\xFE" "c\0a\0f\0\xE9\0", 10), dfUTF16LE, "caf\xC3\xA9"},
  };
  for (const auto& c : cases) {
    // Only the kept file is overwritten. The source stays as it was, so each request is a hit that
    // reads these bytes, and the count at the end is still 1.
    WriteFile(temp, c.Bytes);
    auto data = FConverter->Convert(pdf, ckPdf);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->Format, c.Format);
    EXPECT_EQ(Utf8Text(*data), c.Text);
  }
  EXPECT_EQ(FConverter->ConversionCount(), 1);
}

TEST_F(ConverterCache, ColumnHeadersComeWithEveryAnswer) {
  FSheetHeaders = {{0, u"", 0, 0, 0}, {3, u"A", 0, 1, 0}, {9, u"B", 0, 1, 0}};
  const std::string xls = FDir.Write("book.xls", "A\tB\n1\t2\n");
  const std::string wri = FDir.Write("letter.wri", "text");
  for (int round = 0; round < 2; ++round) {  // the second from the cache
    TConvertColumnHeaders headers;
    ASSERT_TRUE(FConverter->Convert(xls, ckExcel, &headers));
    EXPECT_EQ(headers, FSheetHeaders);
    // Filled beforehand, so that the check for empty shows that the call clears headers left over
    // from another document.
    headers = FSheetHeaders;
    ASSERT_TRUE(FConverter->Convert(wri, ckWrite, &headers));
    EXPECT_TRUE(headers.empty());
  }
  EXPECT_EQ(FReaderCalls, 2);
}

// Four kept conversions on a file system whose free space grows by step
// bytes with each temporary file given up.
TEST_F(ConverterCache, FreeTempSpaceGivesUpTheOldest) {
  // The need is not the whole threshold. With 12000000 bytes free, a need of 5000000 still costs
  // one file and ends at 16000000 free; a need of 10000000 costs two and ends at 20000000.
  const struct {
    std::int64_t Base, Step, Need;
    std::vector<std::string> Left;
  } cases[] = {
      {12000000, 4000000, 0, {"a", "b", "c", "d"}},
      {12000000, 4000000, 5000000, {"b", "c", "d"}},
      {12000000, 4000000, 10000000, {"c", "d"}},
      {12000000, 4000000, 1000000000000, {}},  // stops when nothing is left
      {0, 0, 0, {}},                           // a full disk that frees nothing
      {-1, 0, 1000000000000, {"a", "b", "c", "d"}},  // unknown: nothing given up
  };
  for (const auto& c : cases) {
    Recreate();
    for (const std::string name : {"a", "b", "c", "d"})
      FConverter->Convert(FDir.Write(name + ".wri", name), ckWrite);
    int queries = 0;
    // Replaces the real figure of the disk. It counts the files present at the moment of the call,
    // so the answer rises as the converter deletes them; -1 means that the free space is unknown.
    FConverter->SetFreeSpaceQuery([&](const std::string& folder) -> std::int64_t {
      EXPECT_EQ(folder, FTemp + "/");
      ++queries;
      return c.Base < 0 ? -1 : c.Base + c.Step * static_cast<std::int64_t>(4 - TempFiles().size());
    });
    FConverter->FreeTempSpace(c.Need);
    std::vector<std::string> left;
    for (const std::string& path : FConverter->CachedFileNames())
      left.push_back(ChangeFileExt(ExtractFileName(path), ""));
    EXPECT_EQ(left, c.Left) << c.Need;
    EXPECT_EQ(TempFiles().size(), c.Left.size());
    // Five is the limit for four files: one query before the first is given up and one after each
    // of them.
    EXPECT_LE(queries, 5);
  }
}

// Keeping the text is a saving, not a condition: a conversion whose text
// cannot be stored is still returned.
TEST_F(ConverterCache, UnstorableTextIsStillReturned) {
  // The folder does not exist, so no temporary file can be created in it.
  TScandroftConverter converter(FDir / "absent");
  converter.SetReader(ckWrite,
                      [](const std::string&, TVXEditorData& output, TConvertColumnHeaders&,
                         TConvertNotices&) {
                        output.InsertTextAt(0, u"text");
                        return true;
                      });
  auto data = converter.Convert(FDir.Write("a.wri", "x"), ckWrite);
  ASSERT_TRUE(data);
  EXPECT_EQ(Utf8Text(*data), "text");
  EXPECT_TRUE(converter.CachedFileNames().empty());
}

TEST_F(ConverterCache, DeletingAndDestroyingLeaveNoTemporaryFile) {
  FConverter->Convert(CopyFixture("two_pages.pdf", "a.pdf"), ckPdf);
  FConverter->Convert(FDir.Write("b.wri", "b"), ckWrite);
  EXPECT_EQ(TempFiles().size(), 2u);
  FConverter->DeleteTempFiles();
  EXPECT_TRUE(TempFiles().empty());
  EXPECT_TRUE(FConverter->CachedFileNames().empty());
  // The converter stays usable after its files were deleted. The text of b.wri is gone, so the
  // reader is called a second time.
  FConverter->Convert(FDir / "b.wri", ckWrite);
  EXPECT_EQ(FReaderCalls, 2);
  EXPECT_EQ(TempFiles().size(), 1u);
  FConverter.reset();
  EXPECT_TRUE(TempFiles().empty());
}

}  // namespace
}  // namespace scandroft::test
