// The converter over real word-processor documents: the text it keeps,
// line ends per kind, and the password error.
#include <gtest/gtest.h>

#include "conversion/convert_errors.h"
#include "conversion/converter.h"
#include "foundations/editdata/editor_data.h"
#include "tests/conversion/conversion_test_support.h"
#include "tests/conversion/converter_fixture.h"
#include "tests/conversion/document_builders.h"

namespace scandroft::test {
namespace {

// Runs documents through the converter's own readers. Convert writes the bytes under the given
// name, takes the kind from the extension and returns the text as UTF-8, after checking that the
// converter holds it as UTF-16.
class ConverterDocuments : public ConverterTest {
 public:
  // The base constructor has set the counting reader for Write and Excel files; a new converter
  // without SetReader calls replaces it, so that the built-in readers are tested.
  ConverterDocuments() { FConverter = std::make_unique<TScandroftConverter>(FTemp); }

  std::string Convert(const std::string& name, const std::string& bytes) {
    const std::string path = FDir.Write(name, bytes);
    auto data = FConverter->Convert(path, TScandroftConverter::ConverterKind(path));
    EXPECT_TRUE(data) << name;
    // EXPECT_TRUE reports and goes on, and an ASSERT macro does not compile in a function that
    // returns a value. The null case therefore has to leave here, before data is used.
    if (!data) return {};
    EXPECT_EQ(data->Format, dfUTF16LE);
    return Utf8Text(*data);
  }
};

TEST_F(ConverterDocuments, TextOfEachKind) {
  // Word lines carry their own breaks; the others get one after their line.
  EXPECT_EQ(Convert("a.doc", BuildWord97({{u"Word \u4E2D\r"}, {u"two", true}})),
            "Word \u4E2D\r\ntwo");
  // The byte 0xCC between the words comes out as a line break. The literal is split after it
  // because the d of "done" would otherwise be read as another hex digit.
  EXPECT_EQ(Convert("b.wpd", BuildWordPerfect("Perfect\xCC"
                                              "done")),
            "Perfect\r\ndone\r\n");
  // The text's own line end stays and one more follows the line, hence two.
  EXPECT_EQ(Convert("c.wri", BuildWrite({{"Write \xE9\r\n"}})), "Write \u00E9\r\n\r\n");
  // A document without text still gives one line end.
  EXPECT_EQ(Convert("d.wp", BuildWordPerfect("")), "\r\n");
  EXPECT_EQ(TempFiles().size(), 4u);
  // Served from the cache the second time.
  EXPECT_EQ(Convert("a.doc", BuildWord97({{u"Word \u4E2D\r"}, {u"two", true}})),
            "Word \u4E2D\r\ntwo");
}

TEST_F(ConverterDocuments, PasswordProtectedDocuments) {
  TWordOptions locked;
  locked.Encrypted = true;
  TWordPerfectOptions key;
  key.EncryptionKey = 7;
  const std::pair<std::string, std::string> files[] = {
      {"locked.doc", BuildWord97({{u"secret"}}, locked)},
      {"locked.wp6", BuildWordPerfect("secret", key)},
  };
  for (const auto& [name, bytes] : files) {
    try {
      FConverter->Convert(FDir.Write(name, bytes), TScandroftConverter::ConverterKind(name));
      // Reached only when Convert returns. An exception of another type is not caught below and
      // fails the test as well.
      ADD_FAILURE() << name << " converted";
    } catch (const EConvertPassword& e) {
      EXPECT_STREQ(e.what(),
                   "This file is password-protected.  Scandroft cannot read password-protected "
                   "documents");
    }
  }
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(ConverterDocuments, BrokenDocumentsKeepNothing) {
  std::string doc = BuildWord97({{u"text"}});
  // The first half keeps the signature at the start, so the file still counts as a Word document
  // and fails as a damaged one, instead of being passed back as not converted.
  doc.resize(doc.size() / 2);
  const std::string path = FDir.Write("broken.doc", doc);
  EXPECT_THROW(FConverter->Convert(path, ckWord), EConvertDocument);
  EXPECT_THROW(FConverter->Convert(FDir / "missing.wri", ckWrite), EConvertDocument);
  EXPECT_TRUE(TempFiles().empty());
  EXPECT_TRUE(FConverter->CachedFileNames().empty());
}

// A workbook becomes tab-separated text with its column headers, also when
// it comes from the cache; an encrypted one gives the password error.
TEST_F(ConverterDocuments, Workbooks) {
  // Six zero bytes for three 16-bit fields, then the double 1.0 with its low byte first, which the
  // text shows as 1.00. The lengths are given because zero bytes would end a C string.
  std::string number =
      BiffRecord(0x0203, std::string(6, '\0') + std::string("\0\0\0\0\0\0\xF0\x3F", 8));
  const std::string book =
      BuildCompoundFile({{u"Workbook", BuildBiffWorkbook("", {{"Data", number}})}}).Image;
  const std::string path = FDir.Write("book.xls", book);
  for (int round = 0; round < 2; ++round) {
    TConvertColumnHeaders headers;
    auto data = FConverter->Convert(path, ckExcel, &headers);
    ASSERT_TRUE(data);
    // The sheet's name comes first, then the column letters behind an empty field, then row 1 with
    // its number in that field and the cell's value after the tab.
    EXPECT_EQ(Utf8Text(*data), "Data\r\n\tA\r\n1\t1.00");
    ASSERT_EQ(headers.size(), 3u);
    EXPECT_EQ(headers[1].Caption, u"A");
  }
  EXPECT_EQ(FConverter->ConversionCount(), 1);
  // A record of type 0x002F ahead of the sheets is enough for the workbook to count as encrypted;
  // no cell is needed.
  const std::string locked = FDir.Write(
      "locked.xls",
      BuildCompoundFile(
          {{u"Workbook", BuildBiffWorkbook(BiffRecord(0x002F, std::string(4, '\0')), {})}})
          .Image);
  EXPECT_THROW(FConverter->Convert(locked, ckExcel), EConvertPassword);
  // For Lotus files a record of type 0x0037 after the opening one has the same effect.
  const std::string lotus = FDir.Write(
      "locked.wk1", BiffRecord(0x0000, std::string("\x04\x04", 2)) + BiffRecord(0x0037, "x"));
  EXPECT_THROW(FConverter->Convert(lotus, ckLotus), EConvertPassword);
  EXPECT_EQ(TempFiles().size(), 1u);  // the workbook's
}

// A cell record too short for its fields costs that cell, with a notice
// that comes again with the kept text; the rest of the workbook is read.
TEST_F(ConverterDocuments, ShortCellRecordIsSkippedWithANotice) {
  // Three cells in the first column, one to a row: a full number, a number with 3 bytes ("cut")
  // where 8 are needed, and a text. Row 2 comes out empty and row 3 is still read, so the reader
  // goes on with the next record.
  const std::string cells = BiffRecord(0x0203, U16s({0, 0, 0}) + DoubleBytes(1)) +
                            BiffRecord(0x0203, U16s({1, 0, 0}) + "cut") +
                            BiffRecord(0x0204, U16s({2, 0, 0, 5}) + std::string(1, '\0') + "after");
  const std::string path = FDir.Write(
      "short.xls", BuildCompoundFile({{u"Workbook", BuildBiffWorkbook("", {{"S", cells}})}}).Image);
  for (int round = 0; round < 2; ++round) {
    // Declared inside the loop, so that a notice left from the first round cannot pass for one of
    // the second.
    TConvertNotices notices;
    TConvertOptions options;
    options.Notices = &notices;
    auto data = FConverter->Convert(path, ckExcel, nullptr, options);
    ASSERT_TRUE(data);
    EXPECT_EQ(Utf8Text(*data), "S\r\n\tA\r\n1\t1.00\r\n2\t\r\n3\tafter") << round;
    ASSERT_EQ(notices.size(), 1u) << round;
    EXPECT_NE(notices[0].find("type 0x0203 at offset"), std::string::npos) << notices[0];
    EXPECT_NE(notices[0].find("Its cell was skipped."), std::string::npos) << notices[0];
  }
  EXPECT_EQ(FConverter->ConversionCount(), 1);
}

// A released document's text is given up; others stay kept.
TEST_F(ConverterDocuments, ReleaseGivesUpOneText) {
  const std::string a = FDir.Write("a.doc", BuildWord97({{u"one\r"}}));
  const std::string b = FDir.Write("b.doc", BuildWord97({{u"two\r"}}));
  FConverter->Convert(a, ckWord);
  FConverter->Convert(b, ckWord);
  ASSERT_EQ(TempFiles().size(), 2u);
  FConverter->Release(a);
  // Releasing a path that was never converted must do nothing: b stays kept.
  FConverter->Release(FDir / "never.doc");
  EXPECT_EQ(FConverter->CachedFileNames(), std::vector<std::string>{b});
  EXPECT_EQ(TempFiles().size(), 1u);
  FConverter->Convert(a, ckWord);
  // Two first conversions and one more for a, whose text was given up.
  EXPECT_EQ(FConverter->ConversionCount(), 3);
}

}  // namespace
}  // namespace scandroft::test
