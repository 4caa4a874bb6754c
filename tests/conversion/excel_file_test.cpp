// The Excel reader over workbooks built record by record: BIFF8 and
// BIFF5/7 streams in compound files, BIFF2 to BIFF4 plain streams.
#include "conversion/sheets/excel_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <tuple>

#include "conversion/cfb/compound_file.h"
#include "tests/conversion/conversion_test_support.h"
#include "tests/conversion/document_builders.h"

namespace scandroft::test {
namespace {

// The cell fields come first as three 16-bit values, row, column and XF index, then the 8-byte
// double. That makes the payload 6 + 8 = 14 bytes, a size DamagedRecordLengths relies on to find
// the length field of the last record. The casts are there because a braced list does not accept a
// narrowing int.
std::string Number(int row, int col, int xf, double value) {
  return BiffRecord(0x0203, U16s({static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col),
                                  static_cast<std::uint32_t>(xf)}) +
                                DoubleBytes(value));
}

// An RK cell packs its number into 32 bits instead of a double. The caller passes the encoded
// form, so 0x3FF00000 stands for 1.0; RkValuesAndErrorTexts works through the encoding.
std::string Rk(int row, int col, int xf, std::uint32_t rk) {
  std::string data = U16s({static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col),
                           static_cast<std::uint32_t>(xf)});
  PutU32(data, rk);
  return BiffRecord(0x027E, data);
}

// The cell holds no text, just a 32-bit index into the strings given to Sst, counted from 0. The
// XF index is fixed at 0. An index past the table is allowed here, and Biff8WorkbookValues uses
// one on purpose.
std::string LabelSst(int row, int col, std::uint32_t index) {
  std::string data = U16s({static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col), 0});
  PutU32(data, index);
  return BiffRecord(0x00FD, data);
}

// One record type serves two kinds of cell, and the last byte tells them apart. With isError 0 the
// value is a boolean, with isError 1 it is an error code, such as 7 for #DIV/0!.
std::string BoolErr(int row, int col, int value, int isError) {
  return BiffRecord(0x0205,
                    U16s({static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col), 0}) +
                        std::string{static_cast<char>(value), static_cast<char>(isError)});
}

// A BIFF8 string: count, option byte, characters.
std::string Str8(const WideString& text, bool wide) {
  // The count is in characters, not bytes, so a wide string of 5 characters takes 2 + 1 + 10
  // bytes. Callers that keep the length elsewhere drop these two bytes with substr(2) and still
  // keep the option byte.
  std::string s = U16s({static_cast<std::uint32_t>(text.size())});
  s += wide ? '\x01' : '\x00';
  for (char16_t c : text) {
    if (wide) {
      PutU16(s, c);
    } else {
      // Narrow text stores the low byte of the character and nothing else, so pass wide = false
      // just for text up to U+00FF.
      s += static_cast<char>(c);
    }
  }
  return s;
}

// The strings arrive already encoded, which lets a test pass a malformed one. Both leading counts,
// total uses and distinct strings, get the same number, so the total does not follow how often the
// cells refer to a string.
std::string Sst(const std::vector<std::string>& strings) {
  std::string data;
  PutU32(data, static_cast<std::uint32_t>(strings.size()));
  PutU32(data, static_cast<std::uint32_t>(strings.size()));
  for (const std::string& s : strings) data += s;
  return BiffRecord(0x00FC, data);
}

// XF records: 0 General, 1 a date (format 14), 2 "0.00".
std::string XfRecords() {
  // Cells refer to an XF by its position among these records, so their order matters: a cell with
  // XF index 1 gets format 14. The format number is the second 16-bit field, and 16 zero bytes
  // fill the record up to the 20 bytes of a BIFF8 XF.
  std::string xfs;
  for (std::uint32_t format : {0u, 14u, 2u})
    xfs += BiffRecord(0x00E0, U16s({0, format}) + std::string(16, '\0'));
  return xfs;
}

// The stream name decides how the reader finds the workbook: BIFF8 tests keep the default, BIFF5/7
// tests pass u"Book".
std::string Compound(const std::string& stream, const char16_t* name = u"Workbook") {
  return BuildCompoundFile({{name, stream}}).Image;
}

// When loading throws, the reader is destroyed on the way out. Tests that look at what is left
// after an error therefore create their own TMSExcel instead of calling this.
std::unique_ptr<TMSExcel> Load(const std::string& bytes) {
  auto excel = std::make_unique<TMSExcel>();
  excel->LoadFromBuffer(bytes);
  return excel;
}

TEST(ExcelFile, Biff8WorkbookValues) {
  // A formula result whose last two bytes are FF FF is no double. Here its first byte 0 marks a
  // string result, and the text comes in the STRING record (0x0207) that follows, so the two
  // records have to stay in this order.
  const std::string formula =
      BiffRecord(0x0006, U16s({1, 2, 0}) + std::string("\x00\x00\x00\x00\x00\x00\xFF\xFF", 8) +
                             std::string(6, '\0')) +
      BiffRecord(0x0207, Str8(u"result \u03A9", true));
  // The XF index picks the type of a numeric cell: the RK cell uses XF 2 and stays a number, while
  // 45352.5 uses XF 1 and becomes a date. The last label asks for string 9 of a table that holds
  // two.
  const std::string data = Number(0, 0, 0, 1234.5) + Rk(0, 1, 2, 0x3FF00000) + LabelSst(0, 2, 0) +
                           LabelSst(1, 0, 1) + BoolErr(1, 1, 1, 0) + formula +
                           Number(2, 0, 1, 45352.5) + BoolErr(2, 1, 7, 1) + LabelSst(2, 2, 9);
  // The XF records and the string table go into the globals, which the sheets share. The sheet
  // without cells checks that an empty sheet still counts and does not disturb the name or the
  // cells of the one after it.
  const std::string workbook = BuildBiffWorkbook(
      XfRecords() +
          Sst({Str8(u"\u00E4pfel", false), Str8(u"\u0391\u03B8\u03AE\u03BD\u03B1", true)}),
      {{"Data", data}, {"Empty", ""}, {"Third", Number(0, 0, 0, 3)}});
  const auto excel = Load(Compound(workbook));
  EXPECT_EQ(excel->Version(), evExcel8);
  ASSERT_EQ(excel->Sheets().Count(), 3);
  EXPECT_EQ(excel->Sheets().Items(0).Caption, u"Data");
  EXPECT_EQ(excel->Sheets().Items(1).Caption, u"Empty");
  EXPECT_EQ(excel->Sheets().Items(2).Caption, u"Third");
  const TSpreadSheetCells& cells = excel->Sheets().Items(0).Cells;
  EXPECT_EQ(cells.RowCount(), 3);
  EXPECT_EQ(cells.ColCount(), 3);
  // GetCellValue takes the column first, the builders take the row first. The cell written by
  // Rk(0, 1, ...) is therefore read back as (1, 0).
  EXPECT_EQ(cells.GetCellValue(0, 0), TCellValue(1234.5));
  EXPECT_EQ(cells.GetCellValue(1, 0), TCellValue(1.0));
  EXPECT_EQ(cells.GetCellValue(2, 0), TCellValue(WideString(u"\u00E4pfel")));
  EXPECT_EQ(cells.GetCellValue(0, 1), TCellValue(WideString(u"\u0391\u03B8\u03AE\u03BD\u03B1")));
  EXPECT_EQ(cells.GetCellValue(1, 1), TCellValue(true));
  EXPECT_EQ(cells.GetCellValue(2, 1), TCellValue(WideString(u"result \u03A9")));
  // A date keeps its serial number, including the half day, and carries two more facts: what its
  // format shows, and whether its days count in the 1900 system, which is true here.
  EXPECT_EQ(cells.GetCellValue(0, 2), TCellValue(TCellDate{45352.5, dsDate, true}));
  EXPECT_EQ(cells.GetCellValue(1, 2), TCellValue(WideString(u"#DIV/0!")));
  EXPECT_EQ(cells.GetCellValue(2, 2), TCellValue(WideString()));  // index past the table
  EXPECT_EQ(excel->Sheets().Items(2).Cells.GetCellValue(0, 0), TCellValue(3.0));
}

// A chart sheet listed first does not shift the names of the worksheets.
TEST(ExcelFile, SheetsNamedByTheirOffsets) {
  // The third member of a sheet entry sets its type, and 0x0020 makes it a chart. The chart is
  // left out of the model, so two sheets remain. Matching names by position would call the first
  // worksheet Chart1.
  const auto excel = Load(Compound(BuildBiffWorkbook(
      "",
      {{"Chart1", "", 0x0020}, {"First", Number(0, 0, 0, 1)}, {"Second", Number(0, 0, 0, 2)}})));
  ASSERT_EQ(excel->Sheets().Count(), 2);
  EXPECT_EQ(excel->Sheets().Items(0).Caption, u"First");
  EXPECT_EQ(excel->Sheets().Items(1).Caption, u"Second");
  EXPECT_EQ(excel->Sheets().Items(1).Cells.GetCellValue(0, 0), TCellValue(2.0));
}

TEST(ExcelFile, WorkbookWinsOverBook) {
  // The two streams differ in version, sheet name and value, so the asserts can tell which one was
  // read. Book is listed first, which shows that its place in the list does not make it win.
  const std::string book = BuildBiffWorkbook("", {{"Old", Number(0, 0, 0, 1)}}, 0x0500);
  const std::string workbook = BuildBiffWorkbook("", {{"New", Number(0, 0, 0, 2)}});
  const auto both = Load(BuildCompoundFile({{u"Book", book}, {u"Workbook", workbook}}).Image);
  EXPECT_EQ(both->Version(), evExcel8);
  EXPECT_EQ(both->Sheets().Items(0).Caption, u"New");
  // Book alone: BIFF5/7, 8-bit text in the code page of the CODEPAGE record.
  std::string label = U16s({0, 0, 0, 3}) + "\xCC\xE8\xF0";
  // A BIFF5 label has a 16-bit count and no option byte, so its three bytes mean nothing without a
  // code page. Under 1251, CC E8 F0 become U+041C, U+0438 and U+0440. The same record type in
  // BIFF8 would expect an option byte after the count.
  const auto old = Load(Compound(BuildBiffWorkbook(BiffRecord(0x0042, U16s({1251})),
                                                   {{"Old", BiffRecord(0x0204, label)}}, 0x0500),
                                 u"Book"));
  EXPECT_EQ(old->Version(), evExcel7);
  EXPECT_EQ(old->Sheets().Items(0).Cells.GetCellValue(0, 0),
            TCellValue(WideString(u"\u041C\u0438\u0440")));
}

// A shared string split by a CONTINUE record that switches to 8-bit text.
TEST(ExcelFile, SharedStringsAcrossContinueRecords) {
  // The two counts announce two strings. The first string claims 6 wide characters, but this
  // record ends after 3 of them, so the reader has to carry the remaining count of 3 into the next
  // record.
  std::string first;
  PutU32(first, 2);
  PutU32(first, 2);
  first += U16s({6}) + '\x01';
  for (char16_t c : std::u16string(u"\u0391\u0392\u0393")) PutU16(first, c);
  // The continuation opens with a fresh option byte, 0 for narrow, so the 3 characters still due
  // take one byte apiece. The second string then starts in the middle of the record with its own
  // count and option byte. The explicit length keeps the NUL, which would otherwise end the
  // literal.
  const std::string continued = std::string("\x00", 1) + "def" + Str8(u"next", true);
  const std::string workbook =
      BuildBiffWorkbook(BiffRecord(0x00FC, first) + BiffRecord(0x003C, continued),
                        {{"S", LabelSst(0, 0, 0) + LabelSst(0, 1, 1)}});
  const auto excel = Load(Compound(workbook));
  EXPECT_EQ(excel->Sheets().Items(0).Cells.GetCellValue(0, 0),
            TCellValue(WideString(u"\u0391\u0392\u0393def")));
  EXPECT_EQ(excel->Sheets().Items(0).Cells.GetCellValue(1, 0), TCellValue(WideString(u"next")));
}

TEST(ExcelFile, PlainStreamsOfBiff2To4) {
  // BIFF2: INTEGER, NUMBER, LABEL, BOOLERR; BIFF3/4: NUMBER with a date XF.
  std::string cells2 =
      BiffRecord(0x0002, U16s({0, 0}) + std::string(3, '\0') + U16s({65535})) +
      BiffRecord(0x0003, U16s({0, 1}) + std::string(3, '\0') + DoubleBytes(2.5)) +
      BiffRecord(0x0004, U16s({1, 0}) + std::string(3, '\0') +
                             "\x03"
                             "abc") +
      BiffRecord(0x0005, U16s({1, 1}) + std::string(3, '\0') + std::string("\x01\x00", 2));
  // There is no compound file around these versions: the bytes start directly with BOF. In the
  // BIFF2 cells above, three attribute bytes stand where later versions have the XF index, and a
  // label has a one-byte length.
  const auto biff2 = Load(BiffRecord(0x0009, U16s({2, 0x10})) + cells2 + BiffRecord(0x000A, ""));
  EXPECT_EQ(biff2->Version(), evExcel2);
  const TSpreadSheetCells& c2 = biff2->Sheets().Items(0).Cells;
  // The stream has no sheet name, so the reader supplies one.
  EXPECT_EQ(biff2->Sheets().Items(0).Caption, u"Sheet1");
  // The INTEGER record is unsigned: 65535 must not turn into -1, unlike the integer cells of the
  // Lotus reader.
  EXPECT_EQ(c2.GetCellValue(0, 0), TCellValue(std::int32_t{65535}));
  EXPECT_EQ(c2.GetCellValue(1, 0), TCellValue(2.5));
  EXPECT_EQ(c2.GetCellValue(0, 1), TCellValue(WideString(u"abc")));
  EXPECT_EQ(c2.GetCellValue(1, 1), TCellValue(true));
  // The version shows in the high byte of the record type, 0x02 for BIFF3 and 0x04 for BIFF4, for
  // BOF and XF alike. The BIFF4 XF has its format number in the second byte, 0x0E, which is the
  // date format 14.
  for (const auto& [bof, xf, version] :
       {std::tuple{0x0209, BiffRecord(0x0243, "\0"), evExcel3},
        std::tuple{0x0409, BiffRecord(0x0443, std::string("\x00\x0E", 2)), evExcel4}}) {
    const auto excel = Load(BiffRecord(bof, U16s({0, 0x10})) + xf + Number(0, 0, 0, 45352) +
                            BiffRecord(0x000A, ""));
    EXPECT_EQ(excel->Version(), version);
    // BIFF3 XF records carry no format: the cell is a number.
    const TCellValue expected =
        version == evExcel4 ? TCellValue(TCellDate{45352, dsDate, true}) : TCellValue(45352.0);
    EXPECT_EQ(excel->Sheets().Items(0).Cells.GetCellValue(0, 0), expected) << version;
  }
}

TEST(ExcelFile, RkValuesAndErrorTexts) {
  // Bit 0 of an RK value divides by 100 and bit 1 marks a signed integer in the upper 30 bits;
  // without bit 1 those bits are the top of a double. So 6 is 4 >> 2 = 1, 7 is the same divided by
  // 100, and 0xFFFFFFFE shifts with its sign to -1. 0x40590000 is the upper half of the double
  // 100.
  const struct {
    std::uint32_t Rk;
    double Value;
  } rks[] = {{0x3FF00000, 1.0},  {0x00000006, 1},  {0x00000007, 0.01},
             {0x3FF00001, 0.01}, {0xFFFFFFFE, -1}, {0x40590000, 100}};
  for (const auto& c : rks) EXPECT_DOUBLE_EQ(DecodeRK(c.Rk), c.Value) << std::hex << c.Rk;
  EXPECT_EQ(ExcelErrorText(7), u"#DIV/0!");
  EXPECT_EQ(ExcelErrorText(42), u"#N/A");
  // A code outside the known ones still gives a text with its number, so an odd cell does not stop
  // the load.
  EXPECT_EQ(ExcelErrorText(99), u"Unknown error code 99");
}

TEST(ExcelFile, FormatsTellDatesFromNumbers) {
  // Format 164 is defined by its own FORMAT record, while 18 and 9 are built in and have none
  // here. The three XF records get the indexes 0, 1 and 2 in this order, and the cells in columns
  // 0 to 2 use them in turn. The cells share the value 1, so the format alone decides the type.
  const std::string globals = BiffRecord(0x041E, U16s({164}) + Str8(u"dd.MM.yyyy", false)) +
                              BiffRecord(0x00E0, U16s({0, 164}) + std::string(16, '\0')) +
                              BiffRecord(0x00E0, U16s({0, 18}) + std::string(16, '\0')) +
                              BiffRecord(0x00E0, U16s({0, 9}) + std::string(16, '\0'));
  const auto excel = Load(Compound(BuildBiffWorkbook(
      globals, {{"F", Number(0, 0, 0, 1) + Number(0, 1, 1, 1) + Number(0, 2, 2, 1)}})));
  const TSpreadSheetCells& cells = excel->Sheets().Items(0).Cells;
  EXPECT_EQ(cells.GetCellValue(0, 0), TCellValue(TCellDate{1, dsDate, true}));  // its own "dd.MM.yyyy"
  EXPECT_EQ(cells.GetCellValue(1, 0), TCellValue(TCellDate{1, dsTime, true}));  // "h:mm AM/PM"
  EXPECT_EQ(cells.GetCellValue(2, 0), TCellValue(1.0));           // "0%"
}

// Formats show dates by their tokens outside quotes, escapes and brackets,
// as spreadsheet programs decide.
TEST(ExcelFile, DateFormatsByTheirTokens) {
  // Most of the negative cases hold a date letter that must not count: the d of [Red], the m after
  // a backslash or an underscore, the letters in quotes. An unclosed quote hides the rest of the
  // text. Elapsed forms such as [h] are the exception among brackets, and a token in a later
  // section counts as well, as in "0.00;[Red]d".
  const struct {
    const char16_t* Format;
    bool Date;
  } cases[] = {
      {u"m/d/yy", true},        {u"d/m", true},           {u"yyyy", true},
      {u"h:mm AM/PM", true},    {u"[h]:mm:ss", true},     {u"[ss]", true},
      {u"DD.MM.YYYY", true},    {u"[$-409]d-mmm", true},  {u"0.00;[Red]d", true},
      {u"General", false},      {u"0%", false},           {u"0.00E+00", false},
      {u"0\" mm\"", false},     {u"\"dd \"0", false},     {u"0\\m", false},
      {u"#,##0_m", false},      {u"* #,##0", false},      {u"[Red]0.00", false},
      {u"[>100]0", false},      {u"@", false},            {u"\"unclosed mm", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsDateFormatText(c.Format), c.Date) << WideToUtf8(c.Format);
}

// Time tokens without date tokens show a time of day, or a duration when
// an elapsed form leads; an m is minutes beside hours or seconds.
TEST(ExcelFile, WhatDateFormatsShow) {
  // The m cases pull in both directions. In "mm:ss" it means minutes, so the format is a time;
  // "mm" alone is a month, and three of them are a month even beside an hour, so "h mmm" is a
  // date. When date and time tokens meet, the date wins.
  const struct {
    const char16_t* Format;
    TDateShown Shown;
  } cases[] = {
      {u"[h]:mm", dsElapsedHours},   {u"[h]:mm:ss", dsElapsedHours}, {u"[mm]:ss", dsElapsedMinutes},
      {u"[ss]", dsElapsedSeconds},   {u"h:mm", dsTime},              {u"hh:mm:ss", dsTime},
      {u"h:mm AM/PM", dsTime},       {u"h:mm a/p", dsTime},          {u"mm:ss", dsTime},
      {u"mm:ss.0", dsTime},          {u"[$-409]h:mm:ss", dsTime},    {u"m/d/yy", dsDate},
      {u"m/d/yy h:mm", dsDate},      {u"mmm", dsDate},               {u"h mmm", dsDate},
      {u"d-mmm-yy", dsDate},         {u"yyyy-mm-dd hh:mm", dsDate},  {u"mm", dsDate},
  };
  for (const auto& c : cases) {
    TDateShown shown = dsDate;
    // The function answers twice: it returns whether the format is a date format at all, and it
    // writes the kind to its second argument. ASSERT stops the test here, because the kind has no
    // meaning after a false.
    ASSERT_TRUE(DateFormatShows(c.Format, shown)) << WideToUtf8(c.Format);
    EXPECT_EQ(shown, c.Shown) << WideToUtf8(c.Format);
  }
}

// DATEMODE 1: day counts start in 1904, 1462 days after the 1900 system.
TEST(ExcelFile, Dates1904) {
  for (bool is1904 : {false, true}) {
    // The mode record stands ahead of the XF records in the globals, and XF 1 makes the cell a
    // date.
    const std::string globals =
        BiffRecord(0x0022, U16s({is1904 ? 1u : 0u})) + XfRecords();
    const auto excel =
        Load(Compound(BuildBiffWorkbook(globals, {{"S", Number(0, 0, 1, 43889)}})));
    EXPECT_EQ(excel->Date1904(), is1904);
    // The reader converts 1904 counts to the 1900 scale: 43889 + 1462 = 45351. The last member
    // still records where the number came from, true for the 1900 system and false for 1904.
    EXPECT_EQ(excel->Sheets().Items(0).Cells.GetCellValue(0, 0),
              TCellValue(TCellDate{is1904 ? 45351.0 : 43889.0, dsDate, !is1904}));
  }
}

// Rich-text labels (RSTRING) carry their text before their runs; a label
// longer than its record goes on in CONTINUE records.
TEST(ExcelFile, RichAndContinuedLabels) {
  // Formatting runs that follow the text of the BIFF5 label. They hold small binary values which
  // would show up as stray characters if the reader took the rest of the record as text.
  const std::string runs = std::string("\x01\x00\x04\x00\x05", 5);
  // The count in the string covers 9 characters; the run count and one 4-byte run come after them.
  // The run starts at character 4 and selects font 1, and must not leak into the cell.
  const std::string rich8 =
      BiffRecord(0x00D6, U16s({0, 0, 0}) + Str8(u"Rich\u00E9bold", false) + U16s({1}) +
                             std::string("\x04\0\x01\0", 4));
  // BIFF5 has a plain 16-bit count, 8, and no option byte before the text.
  const std::string rich5 = BiffRecord(0x00D6, U16s({0, 1, 0, 8}) + "Richbold" + runs);
  // BIFF8: each continuation starts with its own width byte.
  std::string long8 = BiffRecord(0x0204, U16s({1, 0, 0}) + Str8(u"abcdef", false).substr(0, 6));
  // The cut above keeps 6 bytes: the count 6, the option byte and "abc". This record switches to
  // wide for two characters, and the next one back to narrow for the last, so 3 + 2 + 1 gives the
  // 6 characters announced.
  long8 += BiffRecord(0x003C, std::string("\x01", 1) + U16s({u'd', u'\u03A9'}));
  long8 += BiffRecord(0x003C, std::string("\x00", 1) + "f");
  // BIFF5/7: the bytes go on as they are.
  const std::string long5 = BiffRecord(0x0204, U16s({1, 1, 0, 7}) + "Excel") +
                            BiffRecord(0x003C, "95") + Number(2, 0, 0, 1);

  // The two labels lie in different rows of column 0, so a wrong length in the first would also
  // show in the second.
  const auto biff8 = Load(Compound(BuildBiffWorkbook("", {{"S", rich8 + long8}})));
  const TSpreadSheetCells& c8 = biff8->Sheets().Items(0).Cells;
  EXPECT_EQ(c8.GetCellValue(0, 0), TCellValue(WideString(u"Rich\u00E9bold")));
  EXPECT_EQ(c8.GetCellValue(0, 1), TCellValue(WideString(u"abcd\u03A9f")));

  const auto biff5 =
      Load(Compound(BuildBiffWorkbook("", {{"S", rich5 + long5}}, 0x0500), u"Book"));
  const TSpreadSheetCells& c5 = biff5->Sheets().Items(0).Cells;
  EXPECT_EQ(c5.GetCellValue(1, 0), TCellValue(WideString(u"Richbold")));
  EXPECT_EQ(c5.GetCellValue(1, 1), TCellValue(WideString(u"Excel95")));
  // The number stands right behind the CONTINUE record of the label. Finding it proves that the
  // reader took 5 + 2 = 7 bytes of text and went on at the next record.
  EXPECT_EQ(c5.GetCellValue(0, 2), TCellValue(1.0));
}

TEST(ExcelFile, Errors) {
  // The label announces 50 characters, but after the option byte just two follow, and no CONTINUE
  // record comes to supply the rest.
  std::string shortLabel = BiffRecord(0x0204, U16s({0, 0, 0, 50}) + std::string("\x00"
                                                                                "ab",
                                                                                3));
  // The expected text is a part of the message, so the wording around it may change. The limits
  // depend on the version: a BIFF8 sheet has 256 columns, so column 300 is outside, and a BIFF5
  // sheet has 16384 rows, so row 20000 is. Some literals are split in two because a hex escape
  // would otherwise swallow a following letter such as a or b.
  const struct {
    const char* Name;
    std::string Bytes;
    const char* Error;
  } cases[] = {
      {"no workbook stream", BuildCompoundFile({{u"Other", "x"}}).Image,
       "File is not a valid Excel workbook"},
      {"not BIFF", "plain text", "File is not an Excel file"},
      {"unknown BOF", BiffRecord(0x0609, U16s({0, 0x10})), "File is not an Excel file"},
      {"label longer than its record", Compound(BuildBiffWorkbook("", {{"S", shortLabel}})),
       "too short for its fields"},
      {"row beyond BIFF8", Compound(BuildBiffWorkbook("", {{"S", Number(0, 300, 0, 1)}})),
       "outside the sheet (row 0, column 300)"},
      {"row beyond BIFF5",
       Compound(BuildBiffWorkbook("", {{"S", Number(20000, 0, 0, 1)}}, 0x0500), u"Book"),
       "outside the sheet (row 20000, column 0)"},
      {"bad SST option",
       Compound(BuildBiffWorkbook(Sst({U16s({1}) + "\x02"
                                                   "a"}),
                                  {})),
       "String in SST (Options byte is 0x02) cannot be processed."},
      {"SST cut short",
       Compound(BuildBiffWorkbook(Sst({U16s({10}) + std::string("\x00"
                                                                "abc",
                                                                4)}),
                                  {})),
       "CONTINUE record is not found in the stream"},
  };
  for (const auto& c : cases) {
    const std::string error = ConversionError([&] { Load(c.Bytes); });
    EXPECT_NE(error.find(c.Error), std::string::npos) << c.Name << ": " << error;
  }
  // This reader outlives the exception, because the password flag has to be readable after the
  // load has failed. A caller can use it to tell a locked file from a damaged one.
  TMSExcel locked;
  EXPECT_EQ(ConversionError([&] {
              locked.LoadFromBuffer(Compound(BuildBiffWorkbook(BiffRecord(0x002F, "\0\0"), {})));
            }),
            "Could not read the password protected file");
  EXPECT_TRUE(locked.PasswordProtected());
}

// The macro modules of a workbook's VBA project, listed only when asked:
// the cells are the same either way.
TEST(ExcelFile, MacroListing) {
  // The project is a set of streams below the storage named here. The workbook stream is added
  // beside them, so one compound file holds both the cells and the macros.
  std::vector<std::pair<WideString, std::string>> streams = BuildVBAProject(
      {{"Module1", "Sub Total()\r\n  Range(\"A1\") = 1\r\nEnd Sub\r\n"}, {"Sheet1", "' no code"}},
      u"_VBA_PROJECT_CUR");
  streams.push_back({u"Workbook", BuildBiffWorkbook("", {{"S", Number(0, 0, 0, 2.5)}})});
  const std::string file = BuildCompoundFile(streams).Image;

  TMSExcel plain;
  plain.LoadFromBuffer(file);
  EXPECT_TRUE(plain.MacroListing().empty());
  TMSExcel listed;
  // The switch is read during loading, so it has to be set before LoadFromBuffer.
  listed.ParseVBA = true;
  listed.LoadFromBuffer(file);
  // A line of 35 equals signs behind an apostrophe, which makes the heading a comment in Basic.
  const WideString rule = u"'" + WideString(35, u'=') + u"\r\n";
  // A module gives a rule, its heading, a second rule, its source and an empty line, in the order
  // of the project. The source of Sheet1 was given without a final line break, and the listing
  // still closes it before the empty line.
  EXPECT_EQ(listed.MacroListing(),
            rule + u"'  Macro(s) from Module1\r\n" + rule +
                u"Sub Total()\r\n  Range(\"A1\") = 1\r\nEnd Sub\r\n\r\n" + rule +
                u"'  Macro(s) from Sheet1\r\n" + rule + u"' no code\r\n\r\n");
  for (const TMSExcel* excel : {&plain, &listed}) {
    ASSERT_EQ(excel->Sheets().Count(), 1);
    EXPECT_EQ(excel->Sheets().Items(0).Cells.GetCellValue(0, 0), TCellValue(2.5));
  }

  // A damaged project costs the listing only.
  for (auto& stream : streams)
    if (stream.first == u"_VBA_PROJECT_CUR/VBA/dir") stream.second = "\x02 not compressed";
  TMSExcel damaged;
  damaged.ParseVBA = true;
  damaged.LoadFromBuffer(BuildCompoundFile(streams).Image);
  // rfind with position 0 tests for a prefix: the result is 0 when the listing starts with this
  // notice, and the text after it is left open.
  EXPECT_EQ(damaged.MacroListing().rfind(u"' The macros of the document are damaged", 0), 0u);
  EXPECT_EQ(damaged.Sheets().Items(0).Cells.GetCellValue(0, 0), TCellValue(2.5));
}

// Defined names, fonts and shared formulas stay in lists for a caller.
TEST(ExcelFile, NamesFontsAndSharedFormulas) {
  // The name length sits in a byte of its own, so the two count bytes of Str8 are cut off while
  // its option byte stays. The font test reads height, options, weight and underline back from
  // these positions, with option bit 0x0002 as italic.
  auto font = [](std::uint32_t height, std::uint32_t options, std::uint32_t weight,
                 std::uint8_t underline, const WideString& name) {
    std::string data = U16s({height, options, 0x7FFF, weight, 0});
    data += static_cast<char>(underline);
    data += std::string(3, '\0');
    data += static_cast<char>(name.size());
    data += Str8(name, true).substr(2);
    return BiffRecord(0x0031, data);
  };
  // The name length is one byte near the front and the formula length a 16-bit field; the two
  // bodies follow at the end, name first. The reader has to use both lengths, as nothing separates
  // the bodies.
  auto name = [](std::uint32_t options, std::uint32_t sheet, const WideString& text,
                 const std::string& formula) {
    std::string data = U16s({options});
    data += '\0';
    data += static_cast<char>(text.size());
    data += U16s({static_cast<std::uint32_t>(formula.size()), 0, sheet}) + std::string(4, '\0');
    data += Str8(text, false).substr(2) + formula;
    return BiffRecord(0x0018, data);
  };
  // A formula in its binary form, with NUL bytes inside, hence the explicit length. The list hands
  // it back byte for byte and does not turn it into text.
  const std::string area("\x3B\x00\x00\x00\x00\x01\x00\x00\x00\x01\x00", 11);
  // Sheet 0 marks a name that belongs to the whole workbook, and 1 ties the second name to the
  // first sheet. Option 0x0020 marks a built-in name, whose text is a one-character code: 6 comes
  // back as Print_Area.
  const std::string globals = font(200, 0x0002, 700, 1, u"Arial") + font(240, 0, 400, 0, u"\u6587") +
                              name(0, 0, u"Costs", area) + name(0x0020, 1, u"\x06", area);
  // A shared formula between a string formula and its STRING record, and
  // one standing alone.
  std::string formula = U16s({1, 0, 0}) + std::string("\x00\x00\x00\x00\x00\x00\xFF\xFF", 8) +
                        std::string(6, '\0');
  // The rows take 16 bits each, the columns share one value: 0x0100 is first column 0 in the low
  // byte and last column 1 in the high byte. After two zero bytes come the formula length 3 and
  // its bytes.
  std::string shared = U16s({1, 3, 0x0100}) + std::string(2, '\0') + U16s({3}) + std::string("\x1E\x05\x00", 3);
  // The reader has to remember that the formula cell still waits for its text while it handles the
  // record in between. In the last record, 0x0302 gives the columns 2 to 3, and the formula is
  // empty.
  const std::string records = BiffRecord(0x0006, formula) + BiffRecord(0x04BC, shared) +
                              BiffRecord(0x0207, Str8(u"text", false)) +
                              BiffRecord(0x04BC, U16s({5, 6, 0x0302}) + std::string(2, '\0') + U16s({0}));
  const auto excel = Load(Compound(BuildBiffWorkbook(globals, {{"S", records}})));
  ASSERT_EQ(excel->Fonts().size(), 2u);
  EXPECT_EQ(excel->Fonts()[0].Name, u"Arial");
  EXPECT_EQ(excel->Fonts()[0].Height, 200);
  EXPECT_TRUE(excel->Fonts()[0].Italic);
  EXPECT_EQ(excel->Fonts()[0].Weight, 700);
  EXPECT_EQ(excel->Fonts()[0].Underline, 1);
  EXPECT_EQ(excel->Fonts()[1].Name, u"\u6587");
  ASSERT_EQ(excel->Names().size(), 2u);
  EXPECT_EQ(excel->Names()[0].Name, u"Costs");
  EXPECT_EQ(excel->Names()[0].Sheet, 0);
  EXPECT_EQ(excel->Names()[0].Definition, area);
  EXPECT_EQ(excel->Names()[1].Name, u"Print_Area");
  EXPECT_EQ(excel->Names()[1].Sheet, 1);
  ASSERT_EQ(excel->SharedFormulas().size(), 2u);
  EXPECT_EQ(excel->SharedFormulas()[0].FirstRow, 1);
  EXPECT_EQ(excel->SharedFormulas()[0].LastRow, 3);
  EXPECT_EQ(excel->SharedFormulas()[0].FirstColumn, 0);
  EXPECT_EQ(excel->SharedFormulas()[0].LastColumn, 1);
  EXPECT_EQ(excel->SharedFormulas()[0].Formula, std::string("\x1E\x05\x00", 3));
  EXPECT_EQ(excel->SharedFormulas()[1].FirstRow, 5);
  EXPECT_EQ(excel->SharedFormulas()[1].LastColumn, 3);
  EXPECT_EQ(excel->Sheets().Items(0).Cells.GetCellValue(0, 1), TCellValue(WideString(u"text")));
}

// A workbook whose records cannot be read to the end is an error naming
// the record, never an empty or shortened workbook; the cells before it
// stay in the model. Zeros after the last record are padding.
TEST(ExcelFile, DamagedRecordLengths) {
  const std::string cells = Number(0, 0, 0, 1) + Number(1, 0, 0, 2);
  const std::string good = BuildBiffWorkbook("", {{"S", cells}});

  // A FONT record whose length says 0: its fields are missing.
  const std::string badFont = BuildBiffWorkbook(BiffRecord(0x0031, ""), {{"S", cells}});
  // The offset in the message counts from the start of the workbook stream, not of the compound
  // file. It is searched for in the built bytes, as type 0x0031 followed by length 0, so the test
  // does not depend on the layout of the globals.
  const std::size_t fontAt = badFont.find(std::string("\x31\x00\x00\x00", 4));
  EXPECT_EQ(ConversionError([&] { Load(Compound(badFont)); }),
            "The spreadsheet is damaged: a record (type 0x0031 at offset " + std::to_string(fontAt) +
                ") is too short for its fields.");

  // The second cell's record claims more bytes than the stream holds.
  std::string cut = good;
  // The bytes 03 02 are the NUMBER type 0x0203 in little-endian order, and the last match is the
  // second cell. Its length field starts 2 bytes further on, where 0x4000 becomes the 16384 of the
  // message.
  const std::size_t second = cut.rfind(std::string("\x03\x02", 2));
  SetU16(cut, second + 2, 0x4000);
  // The reader is kept outside the lambda so that the first cell can still be read after the
  // error.
  TMSExcel excel;
  EXPECT_EQ(ConversionError([&] { excel.LoadFromBuffer(Compound(cut)); }),
            "The spreadsheet is damaged: a record (type 0x0203 at offset " + std::to_string(second) +
                ", 16384 bytes long) runs past the end of its stream, so the rest cannot be read. 1 "
                "cell was read before it.");
  EXPECT_EQ(excel.Sheets().Items(0).Cells.GetCellValue(0, 0), TCellValue(1.0));
  // The same in a plain BIFF5 stream.
  std::string plain = BiffRecord(0x0809, U16s({0x0500, 0x0010, 0, 0})) + cells;
  // The last record ends the string, so its 14 bytes of data and the 2 bytes of its length lie at
  // the very end. The length becomes 40 where 14 bytes remain.
  SetU16(plain, plain.size() - 14 - 2, 40);
  EXPECT_NE(ConversionError([&] { Load(plain); }).find("runs past the end of its stream"), std::string::npos);

  // Padding after the end is no record; nor is anything after the last
  // sheet's EOF.
  for (const std::string& tail : {std::string(3, '\0'), std::string(100, '\0'), std::string("\x03\x02\xFF\x7F")}) {
    const auto read = Load(Compound(good + tail));
    EXPECT_EQ(read->Sheets().Items(0).Cells.GetCellValue(0, 1), TCellValue(2.0));
  }
}

}  // namespace
}  // namespace scandroft::test
