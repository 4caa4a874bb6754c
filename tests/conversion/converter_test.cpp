// Converting: PDF text, failures, kinds without a reader, the target form.
#include "conversion/converter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "conversion/convert_errors.h"
#include "foundations/editdata/editor_file.h"
#include "platform/files.h"
#include "tests/conversion/conversion_test_support.h"
#include "tests/conversion/converter_fixture.h"
#include "tests/support/file_io.h"

namespace scandroft::test {
namespace {

using Converter = ConverterTest;

// Follows one PDF from the request to its kept file: the text is held as UTF-8, the source is
// listed in the cache, and one temporary file exists for it.
TEST_F(Converter, PdfTextAndItsTemporaryFile) {
  const std::string pdf = CopyFixture("two_pages.pdf", "paper.pdf");
  auto data = FConverter->Convert(pdf, ckPdf);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->Format, dfUTF8);
  EXPECT_EQ(Utf8Text(*data), kTwoPagesText);
  EXPECT_EQ(FConverter->ConversionCount(), 1);
  EXPECT_EQ(FConverter->CachedFileNames(), std::vector<std::string>{pdf});
  const auto temps = TempFiles();
  ASSERT_EQ(temps.size(), 1u);
  struct stat st;
  ASSERT_EQ(stat((FTemp + "/" + temps[0]).c_str(), &st), 0);
  // The mask 07777 removes the file type bits. What remains must be 0600: the user can read and
  // write the kept text, group and others can do neither.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(Converter, FailedPdfsSayWhyAndLeaveNothing) {
  // Says is a fragment looked for inside the message, so the words around it may differ.
  const struct {
    std::string Source;
    const char* Says;
  } cases[] = {
      {Fixture("garbage.pdf"), "not a PDF"},
      {Fixture("truncated.pdf"), "damaged"},
      {Fixture("bitflip.pdf"), "damaged"},
      {FDir / "missing.pdf", "No such file"},
  };
  for (const auto& c : cases) {
    try {
      FConverter->Convert(c.Source, ckPdf);
      ADD_FAILURE() << c.Source << " converted";
    } catch (const EConvertDocument& e) {
      EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << e.what();
    }
    // Checked inside the loop, so that a leftover file is reported with the source that caused it.
    EXPECT_TRUE(TempFiles().empty()) << c.Source;
  }
  EXPECT_TRUE(FConverter->CachedFileNames().empty());
}

TEST_F(Converter, LockedPdfGivesThePasswordError) {
  try {
    FConverter->Convert(Fixture("locked.pdf"), ckPdf);
    ADD_FAILURE() << "converted";
  } catch (const EConvertPassword& e) {
    EXPECT_STREQ(e.what(),
                 "This file is password-protected.  Scandroft cannot read password-protected "
                 "documents");
  }
  EXPECT_TRUE(TempFiles().empty());
  EXPECT_TRUE(FConverter->CachedFileNames().empty());
}

// A ".doc" without the compound-file signature is no Word document, nor a
// WordPerfect file without its own: they are read as they are. Broken
// documents of the other kinds say what is wrong.
TEST_F(Converter, DocumentsNotOfTheirFormat) {
  // The fixture's reader would take the .wri and .xls files as plain text, so a converter with its
  // built-in readers takes its place.
  FConverter = std::make_unique<TScandroftConverter>(FTemp);
  // The 8 bytes of the signature and 4 more. With the whole signature the file counts as a
  // compound file whose header is cut short, while "short.doc", with 3 of the 8 bytes, does not
  // count as one.
  const std::string oleHead("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" "rest", 12);
  const struct {
    std::string Name;
    std::string Content;
    const char* Error;  // null: not converted
  } cases[] = {
      {"plain.doc", "just text", nullptr},
      {"empty.dot", "", nullptr},
      {"short.doc", "\xD0\xCF\x11", nullptr},
      {"old.wp5", "x", nullptr},
      {"real.doc", oleHead, "The compound file is damaged: its header is cut short."},
      {"real.dot", oleHead, "The compound file is damaged: its header is cut short."},
      {"a.wri", "x", nullptr},
      {"b.wri", std::string(300, 'x'), nullptr},
      {"a.xls", oleHead, "The compound file is damaged: its header is cut short."},
      {"b.xls", "x", "File is not an Excel file"},
      {"a.wb3", "x", "File is not a Quattro Pro file"},
      {"a.wk1", "x", "File is not a Lotus 1-2-3 file"},
      {"notes.txt", "x", nullptr},
  };
  for (const auto& c : cases) {
    const std::string path = FDir.Write(c.Name, c.Content);
    const TConverterKind kind = TScandroftConverter::ConverterKind(path);
    if (!c.Error) {
      // A file that is not of its format is no error: Convert returns null and ConvertInto returns
      // false, and neither throws.
      EXPECT_EQ(FConverter->Convert(path, kind), nullptr) << c.Name;
      TVXEditorFile target;
      EXPECT_FALSE(FConverter->ConvertInto(path, kind, nullptr, target)) << c.Name;
    } else {
      try {
        FConverter->Convert(path, kind);
        ADD_FAILURE() << c.Name << " converted";
      } catch (const EConvertDocument& e) {
        EXPECT_STREQ(e.what(), c.Error);
      }
    }
    EXPECT_TRUE(TempFiles().empty()) << c.Name;
  }
  EXPECT_TRUE(FConverter->CachedFileNames().empty());
  // For a file that does not exist the answer is false, not an exception.
  EXPECT_FALSE(TScandroftConverter::IsOleFile(FDir / "missing.doc"));
}

TEST_F(Converter, DocumentTextIsKeptAsUtf16WithItsMark) {
  const std::string wri = FDir.Write("letter.wri", "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9D\x84\x9E");
  auto data = FConverter->Convert(wri, ckWrite);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->Format, dfUTF16LE);
  EXPECT_EQ(Utf8Text(*data), "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9D\x84\x9E");
  const auto temps = TempFiles();
  ASSERT_EQ(temps.size(), 1u);
  // U+FEFF in front is the byte order mark. U+1D11E lies above U+FFFF and takes two units, 0xD834
  // and 0xDD1E, so the text also shows that such pairs are stored whole.
  const std::u16string expected = u"\uFEFFGr\u00FC\u00DFe \U0001D11E";
  std::string bytes;
  // Each unit gives its low byte first: 0xFEFF becomes FF FE, and 0x00FC becomes FC 00.
  for (char16_t unit : expected)
    bytes += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
  EXPECT_EQ(ReadFile(FTemp + "/" + temps[0]), bytes);
}

TEST_F(Converter, ReadersSayNotMineOrLocked) {
  const std::string other = FDir.Write("other.wri", "not mine at all");
  const std::string locked = FDir.Write("locked.wri", "locked");
  // The reader returns false for this text and throws for the locked one. The converter hands both
  // answers on, as null and as the same exception type, and keeps nothing for either.
  EXPECT_EQ(FConverter->Convert(other, ckWrite), nullptr);
  EXPECT_THROW(FConverter->Convert(locked, ckWrite), EConvertPassword);
  EXPECT_TRUE(TempFiles().empty());
  EXPECT_TRUE(FConverter->CachedFileNames().empty());
}

TEST_F(Converter, ConvertIntoFillsTheTarget) {
  const std::string pdf = CopyFixture("two_pages.pdf", "paper.pdf");
  const std::string wri = FDir.Write("letter.wri", "Write text");
  for (int round = 0; round < 2; ++round) {  // the second from the cache
    // A new target in each round, so that text from the first cannot pass for an answer of the
    // second.
    TVXEditorFile target;
    ASSERT_TRUE(FConverter->ConvertInto(pdf, ckPdf, nullptr, target));
    EXPECT_EQ(target.Format, dfUTF8);
    EXPECT_EQ(Utf8Text(target), kTwoPagesText);
    TVXEditorFile text;
    ASSERT_TRUE(FConverter->ConvertInto(wri, ckWrite, nullptr, text));
    EXPECT_EQ(text.Format, dfUTF16LE);
    EXPECT_EQ(Utf8Text(text), "Write text");
  }
  EXPECT_EQ(FConverter->ConversionCount(), 2);
  // The PDF does not go through the counting reader, so only one of the two conversions shows up
  // here.
  EXPECT_EQ(FReaderCalls, 1);
  TVXEditorFile none;
  // The text of this file is kept from the rounds above, yet a request with ckNone does not get
  // it.
  EXPECT_FALSE(FConverter->ConvertInto(wri, ckNone, nullptr, none));
}

// Archive members are converted from temporary copies deleted right after:
// their text is not kept, and never answers for another file.
TEST_F(Converter, MemberCopiesAreNotKept) {
  const std::string pdf = CopyFixture("two_pages.pdf", "member.pdf");
  const std::string wri = FDir.Write("member.wri", "member text");
  for (const auto& [path, kind] : {std::pair{pdf, ckPdf}, std::pair{wri, ckWrite}}) {
    for (int round = 0; round < 2; ++round) {
      auto data = FConverter->Convert(path, kind, nullptr, {.Keep = false});
      ASSERT_TRUE(data);
      TVXEditorFile target;
      // Both forms are asked for the same file in turn, and neither may leave a temporary file or
      // a cache entry for the next request.
      ASSERT_TRUE(FConverter->ConvertInto(path, kind, nullptr, target, {.Keep = false}));
      EXPECT_EQ(Utf8Text(*data), Utf8Text(target));
      EXPECT_TRUE(TempFiles().empty());
      EXPECT_TRUE(FConverter->CachedFileNames().empty());
    }
  }
  // Two files, two rounds and two calls a round make 8: without Keep each request converts anew.
  EXPECT_EQ(FConverter->ConversionCount(), 8);
  // A kept conversion of the same name does not answer a member's request.
  FConverter->Convert(wri, ckWrite);
  // The kept conversion just before was the ninth; this one is the tenth, though the text of the
  // same unchanged file is at hand. The kept file stays in place.
  FConverter->Convert(wri, ckWrite, nullptr, {.Keep = false});
  EXPECT_EQ(FConverter->ConversionCount(), 10);
  EXPECT_EQ(TempFiles().size(), 1u);
}

TEST_F(Converter, GetTempFileNameIsExclusiveAndPrivate) {
  const std::string a = FConverter->GetTempFileName();
  // The first name is already taken by a file on disk, as the stat calls below show, so the second
  // must differ.
  const std::string b = FConverter->GetTempFileName();
  EXPECT_NE(a, b);
  for (const std::string& name : {a, b}) {
    EXPECT_EQ(ExtractFilePath(name), FTemp + "/");
    EXPECT_EQ(ExtractFileName(name).rfind("mxr", 0), 0u);
    struct stat st;
    ASSERT_EQ(stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_size, 0);
  }
}

TEST_F(Converter, TemporaryFolderDefaultsToTheSystems) {
  const char* old = std::getenv("TMPDIR");
  // Copied because the pointer from getenv may no longer be valid once setenv has changed the
  // variable.
  const std::string saved = old ? old : "";
  setenv("TMPDIR", FTemp.c_str(), 1);
  // The folder comes back with a closing slash, which TMPDIR did not have.
  EXPECT_EQ(TScandroftConverter().TempFolder(), FTemp + "/");
  // A TMPDIR that names no existing folder is passed over for /tmp.
  setenv("TMPDIR", (FDir / "absent").c_str(), 1);
  EXPECT_EQ(TScandroftConverter().TempFolder(), "/tmp/");
  // Here old only tells whether the variable was set. If it was not, it is removed again, since an
  // empty value is not the same as none. The EXPECT checks above do not return early, so this line
  // is reached when they fail.
  if (old) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");
}

}  // namespace
}  // namespace scandroft::test
