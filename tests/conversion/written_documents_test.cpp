// Documents that LibreOffice, Gnumeric and xlwt wrote (fixtures/written,
// with the script that rebuilds them): the converter finds the words those
// programs' own text or CSV export holds, in the same order, and reports
// the documents it cannot read with their reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "conversion/cfb/compound_file.h"
#include "conversion/convert_errors.h"
#include "conversion/converter.h"
#include "conversion/readers/document_output.h"
#include "conversion/readers/word_document.h"
#include "foundations/editdata/editor_data.h"
#include "tests/conversion/conversion_test_support.h"
#include "tests/support/file_io.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace scandroft::test {
namespace {

std::string Written(const std::string& name) { return Fixture("written/" + name); }

// Direction marks that poppler puts around right-to-left runs: invisible,
// and no part of any word.
bool IsDirectionMark(char32_t c) {
  return c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || c == 0xFEFF;
}

std::vector<std::string> Words(const std::string& utf8) {
  std::u32string text;
  for (char16_t c : Utf8ToWide(utf8)) text += static_cast<char32_t>(c);
  std::vector<std::string> words;
  std::u16string word;
  auto flush = [&] {
    if (!word.empty()) words.push_back(WideToUtf8(word));
    word.clear();
  };
  for (char32_t c : text) {
    if (IsDirectionMark(c)) continue;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
      flush();
    } else {
      word += static_cast<char16_t>(c);
    }
  }
  flush();
  return words;
}

// Rows of cells of a CSV export.
std::vector<std::vector<std::string>> CsvRows(const std::string& csv) {
  std::vector<std::vector<std::string>> rows(1);
  std::string cell;
  bool quoted = false, any = false;
  for (std::size_t i = 0; i < csv.size(); ++i) {
    const char c = csv[i];
    if (quoted) {
      if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
        cell += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cell += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().push_back(cell);
      cell.clear();
    } else if (c == '\n') {
      rows.back().push_back(cell);
      cell.clear();
      rows.emplace_back();
    } else if (c != '\r') {
      cell += c;
    }
    any = true;
  }
  if (!cell.empty()) rows.back().push_back(cell);
  if (rows.back().empty()) rows.pop_back();
  if (!any) rows.clear();
  // Empty cells at a row's end are no cells at all.
  for (auto& row : rows)
    while (!row.empty() && row.back().empty()) row.pop_back();
  return rows;
}

// Rows of cells of the converter's sheet text: the caption and column
// letters passed over, each row's number taken off.
std::vector<std::vector<std::string>> SheetRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::size_t at = 0;
  int line = 0;
  while (at <= text.size()) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    const std::string row = text.substr(at, end - at);
    if (line++ >= 2) {
      std::vector<std::string> cells;
      std::size_t from = row.find('\t');
      while (from != std::string::npos) {
        const std::size_t next = row.find('\t', from + 1);
        cells.push_back(row.substr(from + 1, next == std::string::npos ? std::string::npos
                                                                        : next - from - 1));
        from = next;
      }
      while (!cells.empty() && cells.back().empty()) cells.pop_back();
      rows.push_back(cells);
    }
    at = end + 2;
  }
  return rows;
}

// Numbers compare by value ("1,234.50" and "1234.5" are one number), and
// Gnumeric's dates ("2024/03/01") in our form; anything else by its text.
bool SameCell(const std::string& ours, std::string theirs) {
  if (theirs.size() >= 10 && theirs[4] == '/' && theirs[7] == '/') theirs[4] = theirs[7] = '-';
  if (ours == theirs) return true;
  std::string digits;
  for (char c : ours)
    if (c != ',') digits += c;
  char* end1 = nullptr;
  char* end2 = nullptr;
  const double a = std::strtod(digits.c_str(), &end1);
  const double b = std::strtod(theirs.c_str(), &end2);
  return !digits.empty() && !theirs.empty() && *end1 == '\0' && *end2 == '\0' &&
         std::fabs(a - b) < 0.005;
}

class WrittenDocuments : public ::testing::Test {
 protected:
  TTempDir FTemp;
  TScandroftConverter FConverter{FTemp.Path()};

  std::string Text(const std::string& name, TConvertNotices* notices = nullptr) {
    const std::string path = Written(name);
    TConvertOptions options;
    options.Notices = notices;
    auto data = FConverter.Convert(path, TScandroftConverter::ConverterKind(path), nullptr, options);
    if (!data) return ReadFile(path);  // read as an ordinary file
    return Utf8Text(*data);
  }
};

TEST_F(WrittenDocuments, WordsOfTheWritersOwnExport) {
  const struct {
    const char* Document;
    const char* Export;
    const char* Shows;  // a word that the mended faults lost
  } cases[] = {
      {"sections.doc", "sections.doc.txt", "Secondsection"},
      {"rtl.pdf", "rtl.pdf.txt", "\u05E9\u05DC\u05D5\u05DD"},
      {"plain.wri", "plain.wri.txt", "A"},
      {"missingkid.pdf", "missingkid.pdf.txt", "Firstword"},
      {"formatted.doc", "formatted.doc.txt", "Boldword"},
      // LibreOffice's reading of our RTF and HTML of it.
      {"formatted.doc", "formatted.doc.rtf.txt", "\u03A9mega"},
      {"formatted.doc", "formatted.doc.html.txt", "\u4E2D\u6587"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> ours = Words(Text(c.Document));
    EXPECT_EQ(ours, Words(ReadFile(Written(c.Export)))) << c.Document;
    EXPECT_NE(std::find(ours.begin(), ours.end(), c.Shows), ours.end()) << c.Document;
  }
}

// WordPerfect 6, WordPerfect 5.1 and Write documents built by hand
// (fixtures/handbuilt/make_handbuilt.py; no program here writes them): the
// words LibreOffice reads in them, a phrase across a soft return included.
TEST_F(WrittenDocuments, WordsOfHandBuiltDocuments) {
  for (const char* name : {"letter.wpd", "letter.wp5", "letter.wri"}) {
    const std::string path = Fixture(std::string("handbuilt/") + name);
    auto data = FConverter.Convert(path, TScandroftConverter::ConverterKind(path));
    ASSERT_TRUE(data) << name;
    const std::string text = Utf8Text(*data);
    EXPECT_EQ(Words(text), Words(ReadFile(path + ".txt"))) << name;
    EXPECT_NE(text.find("here continues"), std::string::npos) << name << ": " << text;
  }
}

TEST_F(WrittenDocuments, CellsOfTheWritersOwnExport) {
  for (const char* name :
       {"date1904.xls", "rich8.xls", "rich7.xls", "times.xls", "times_gnumeric.xls"}) {
    TConvertNotices notices;
    const auto ours = SheetRows(Text(name, &notices));
    const auto theirs = CsvRows(ReadFile(Written(std::string(name) + ".csv")));
    EXPECT_TRUE(notices.empty()) << name;
    ASSERT_EQ(ours.size(), theirs.size()) << name;
    for (std::size_t r = 0; r < ours.size(); ++r) {
      ASSERT_EQ(ours[r].size(), theirs[r].size()) << name << " row " << r;
      for (std::size_t c = 0; c < ours[r].size(); ++c)
        EXPECT_TRUE(SameCell(ours[r][c], theirs[r][c]))
            << name << " row " << r << ": " << ours[r][c] << " / " << theirs[r][c];
    }
  }
}

// Hand-built Lotus worksheets (fixtures/handbuilt/make_lotus.py) read as
// Gnumeric reads them: every release 3 number record, and the dates, times
// and percentages of the worksheet format's format bytes (percentages and
// rounded decimals as Gnumeric shows them, errors under 1-2-3's own words).
TEST_F(WrittenDocuments, LotusCellsAsGnumericReadsThem) {
  for (const char* name : {"numbers.wk3", "formats.wk1"}) {
    const std::string path = Fixture(std::string("handbuilt/") + name);
    const auto ours = SheetRows(Text("../handbuilt/" + std::string(name)));
    const auto theirs = CsvRows(ReadFile(path + ".csv"));
    const auto shown = CsvRows(ReadFile(path + ".shown.csv"));
    ASSERT_EQ(ours.size(), theirs.size()) << name;
    for (std::size_t r = 0; r < ours.size(); ++r) {
      ASSERT_EQ(ours[r].size(), 2u) << name << " row " << r;
      const std::string& cell = ours[r][1];
      const std::string& their = theirs[r][1];
      const bool error = (cell == "ERR" && their == "#VALUE!") || (cell == "NA" && their == "#N/A");
      EXPECT_TRUE(error || SameCell(cell, their) || cell == shown[r][1])
          << name << " " << ours[r][0] << ": " << cell << " / " << their << " / " << shown[r][1];
    }
  }
  const std::string text = Text("../handbuilt/formats.wk1");
  for (const char* cell : {"Percent\t12.34%\r\n", "Whole\t13%\r\n", "Fixed\t0.13\r\n",
                           "Dm\t2024-03-01\r\n", "Short\t18:00:00\r\n"})
    EXPECT_NE(text.find(cell), std::string::npos) << cell;
}

// Times of day and durations read as times, not as days of 1899; the
// first dates of 1900 fall on their own day; a number too long for plain
// digits reads in exponent form. Each workbook as xlwt wrote it and as
// Gnumeric wrote it again.
TEST_F(WrittenDocuments, TimesEarlyDatesAndHugeNumbers) {
  for (const char* name : {"times.xls", "times_gnumeric.xls"}) {
    const std::string text = Text(name);
    for (const char* cell : {"Elapsed\t37:15:00\r\n", "Short\t0:45:00\r\n",
                             "Long\t1000:30:00\r\n", "Clock\t00:45:00\r\n",
                             "Seconds\t13:30:07\r\n", "Minutes\t00:01:30\r\n",
                             "Firstday\t1900-01-01\r\n", "January\t1900-01-31\r\n",
                             "Lastfeb\t1900-02-28\r\n", "March\t1900-03-01\r\n",
                             "Noon\t1900-02-01 12:00:00\r\n", "Huge\t1E+300\r\n",
                             "Large\t1.5E+20\r\n", "Negative\t-2.5E+19\r\n",
                             "T47\t15:50:00"})
      EXPECT_NE(text.find(cell), std::string::npos) << name << ": " << cell;
    EXPECT_EQ(text.find("1899-"), std::string::npos) << name;
  }
}

// The RTF and HTML of a Word file that LibreOffice wrote, as committed
// (LibreOffice reads both back to its own text of the file, the test above
// says); the code page they name is the system's.
TEST_F(WrittenDocuments, RtfAndHtmlOfWord) {
  const std::string codePage = std::to_string(OutputCodePage());
  for (const char* kind : {"rtf", "html"}) {
    std::string expected = ReadFile(Written(std::string("formatted.doc.") + kind));
    for (const std::string from : {"ansicpg1252", "charset=windows-1252"}) {
      const std::size_t at = expected.find(from);
      if (at != std::string::npos) expected.replace(at + from.size() - 4, 4, codePage);
    }
    const TRun run = RunProgram(std::string(DOC2TEXT_PATH) + " --output " + kind + " '" +
                                Written("formatted.doc") + "'");
    EXPECT_EQ(run.Status, 0) << kind;
    EXPECT_EQ(run.Out, expected) << kind;
  }
  const TRun text = RunProgram(DOC2TEXT_PATH " --output text '" + Written("formatted.doc") + "'");
  EXPECT_EQ(Words(text.Out), Words(ReadFile(Written("formatted.doc.txt"))));
}

// A page-tree entry that names a missing object costs that page, not the
// document: poppler moves the later pages up, as pdftotext shows, and the
// last page it counts cannot be read. A PDF fails only when no page can be
// read, with the first complaint of the step that failed, not poppler's
// last word on something it read before.
TEST_F(WrittenDocuments, DamagedPdfPagesAreSkipped) {
  TConvertNotices notices;
  const std::string text = Text("missingkid.pdf", &notices);
  EXPECT_EQ(notices, TConvertNotices{"Page 12 of the PDF document cannot be read and was skipped."});
  EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 11);
  EXPECT_NE(text.find("Page 4 opens"), std::string::npos);
  EXPECT_EQ(text.find("Page 5 opens"), std::string::npos);
  EXPECT_NE(text.find("Page 12 opens"), std::string::npos);
  // The notices come with the text from the cache too.
  notices.clear();
  EXPECT_EQ(Text("missingkid.pdf", &notices), text);
  EXPECT_EQ(notices.size(), 1u);

  const std::string error = ConversionError([&] { Text("nopagetree.pdf"); });
  EXPECT_EQ(error.rfind("The PDF document is damaged and cannot be read (xref num ", 0), 0u) << error;
  EXPECT_EQ(MxrFiles(FTemp.Path()).size(), 1u);  // missingkid.pdf's text only
}

// xlwt's workbook with a FONT record whose length says 0 (Gnumeric
// refuses it, badfont.xls.err says): an error naming that record, not an
// empty workbook read without a word.
TEST_F(WrittenDocuments, DamagedWorkbookIsAnError) {
  const std::string err = ReadFile(Written("badfont.xls.err"));
  EXPECT_EQ(err.rfind("exit 1 font at 270\n", 0), 0u) << err;
  EXPECT_EQ(ConversionError([&] { Text("badfont.xls"); }),
            "The spreadsheet is damaged: a record (type 0x0031 at offset 270) is too short for its "
            "fields.");
  EXPECT_TRUE(MxrFiles(FTemp.Path()).empty());
}

// The row "R2C1 | | R2C3" stays one line, its empty cell a tab; breaks of
// sections and columns end their lines.
TEST_F(WrittenDocuments, TableRowsAndBreaksOfWord) {
  const std::string text = Text("sections.doc");
  EXPECT_NE(text.find("ends here\r\nSecondsection"), std::string::npos) << text;
  EXPECT_NE(text.find("Leftcolumn words\r\nRightcolumn words"), std::string::npos) << text;
  EXPECT_NE(text.find("R1C1\tR1C2\tR1C3\r\nR2C1\t\tR2C3\r\n"), std::string::npos) << text;
}

// A table in a cell: its cells go on the outer row's line, between the
// outer cells, one tab apart.
TEST_F(WrittenDocuments, NestedTableKeepsTheOuterRowOnOneLine) {
  const std::string text = Text("nested.doc");
  EXPECT_NE(text.find("Outerleft\tInnerone\tInnertwo\tInnerthree\tInnerfour\tOuterright\r\n"
                      "Nextleft\tNextmiddle\tNextright\r\nAfter the tables"),
            std::string::npos)
      << text;
}

TEST_F(WrittenDocuments, DocumentsThatCannotBeRead) {
  for (const char* name : {"locked.doc", "locked.xls"}) {
    try {
      Text(name);
      ADD_FAILURE() << name << " converted";
    } catch (const EConvertPassword& e) {
      EXPECT_STREQ(e.what(), kConvertPasswordMessage) << name;
    }
  }
  EXPECT_NE(ConversionError([&] { Text("scanned.pdf"); }).find("holds no text"),
            std::string::npos);
  // Text that only has the Write extension is no Write document, and
  // AbiWord's ".doc" (RTF) no Word document: both are read as they are,
  // where the words are found too.
  EXPECT_EQ(FConverter.Convert(Written("plain.wri"), ckWrite), nullptr);
  EXPECT_EQ(FConverter.Convert(Written("abiword.doc"), ckWord), nullptr);
  const std::string rtf = ReadFile(Written("abiword.doc"));
  for (const std::string& word : Words(ReadFile(Written("abiword.doc.txt"))))
    EXPECT_NE(rtf.find(word), std::string::npos) << word;
  EXPECT_TRUE(MxrFiles(FTemp.Path()).empty());
}

// LibreOffice's Word file with a word in each story: every story's list
// holds its own, and the converter's text still holds them all.
TEST(WrittenDocumentProperties, WordSubTexts) {
  TMSWordDocument doc;
  doc.LoadFromFile(Written("subtexts.doc"));
  const std::vector<std::vector<std::string>> expected = {
      {"\tFootnoteword explains"}, {"Headerword on top", "Footerword below"},
      {"Commentword remarks"},     {"\tEndnoteword closes"},
      {"Boxword inside"},          {"Headboxword inside"}};
  for (int i = 0; i < kWordSubTextCount; ++i) {
    const auto which = static_cast<TWordSubText>(i);
    EXPECT_EQ(Utf8Lines(doc.SubText(which)), expected[static_cast<std::size_t>(i)])
        << WordSubTextName(which);
  }
  TTempDir temp;
  TScandroftConverter converter(temp.Path());
  const std::string text = Utf8Text(*converter.Convert(Written("subtexts.doc"), ckWord));
  for (const char* word : {"Main text with a note", "Footnoteword", "Headboxword"})
    EXPECT_NE(text.find(word), std::string::npos) << word;
  const TRun run = RunProgram(DOC2TEXT_PATH " --subtexts '" + Written("subtexts.doc") + "'");
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out,
            "Footnotes:\n  \tFootnoteword explains\nHeaders:\n  Headerword on top\n  Footerword "
            "below\nAnnotations:\n  Commentword remarks\nEndnotes:\n  \tEndnoteword closes\nText "
            "boxes:\n  Boxword inside\nHeader text boxes:\n  Headboxword inside\n");
}

TEST(WrittenDocumentProperties, WordSummaryInformation) {
  TMSWordDocument doc;
  doc.LoadFromFile(Written("sections.doc"));
  const TQDWordSummaryInformation& info = doc.SummaryInformation();
  EXPECT_EQ(info.Title, u"Breaks and tables");
  EXPECT_EQ(info.Subject, u"Fixture of section breaks");
  EXPECT_EQ(info.Author, u"Ada Example");
  EXPECT_EQ(info.Keywords, u"sections");
  EXPECT_EQ(info.Comments, u"Made by LibreOffice");

  const TRun run = RunProgram(DOC2TEXT_PATH " --properties '" + Written("sections.doc") + "'");
  EXPECT_EQ(run.Status, 0);
  EXPECT_NE(run.Out.find("Title: Breaks and tables\nSubject: Fixture of section breaks\n"
                         "Author: Ada Example\n"),
            std::string::npos)
      << run.Out;
}

}  // namespace
}  // namespace scandroft::test
