// The Lotus 1-2-3 and Quattro Pro readers over record streams built from
// the worksheet formats.
#include "conversion/sheets/lotus_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "conversion/convert_errors.h"
#include "tests/conversion/conversion_test_support.h"
#include "tests/conversion/document_builders.h"

namespace scandroft::test {
namespace {

// A Lotus or Quattro Pro stream starts with record type 0, and its 16-bit version selects the
// reader's variant. The record takes 4 + 2 = 6 bytes, which the offsets in the error tests
// include.
std::string Bof(std::uint16_t version) { return BiffRecord(0x0000, U16s({version})); }

// Worksheet-format cells: format byte, column, row, value.
std::string Cell(std::uint16_t type, int column, int row, const std::string& value) {
  // The format byte 0xFF stands for the default format, so the value keeps its plain type. The
  // column comes before the row here, the reverse of the BIFF cells.
  return BiffRecord(
      type, std::string("\xFF", 1) +
                U16s({static_cast<std::uint32_t>(column), static_cast<std::uint32_t>(row)}) +
                value);
}

// Exponent bits all set and a mantissa that is not zero: a NaN. As a formula result it says that
// there is no number and that the text, if there is one, follows in a record of its own.
std::string Nan() { return std::string("\x01\x00\x00\x00\x00\x00\xF0\x7F", 8); }

// Takes the row before the column and swaps them for GetCellValue, so the asserts read in row and
// column order.
template <typename TReader>
TCellValue At(const TReader& reader, int sheet, int row, int column) {
  return reader.Sheets().Items(sheet).Cells.GetCellValue(column, row);
}

TEST(LotusFile, Worksheet) {
  const std::string wk1 =
      Bof(0x0406) + BiffRecord(0x0001, "") + Cell(0x000D, 0, 0, U16s({0xFFFF})) +
      Cell(0x000E, 1, 0, DoubleBytes(2.5)) + Cell(0x000F, 0, 1, std::string("'caf\xE9\0", 6)) +
      Cell(0x0010, 1, 1, Nan() + "formula") + Cell(0x0010, 2, 1, DoubleBytes(7) + "formula") +
      Cell(0x000E, 0, 8191, DoubleBytes(1));
  // Row 8191 is the last one of this layout, and the Errors test shows row 8192 refused. The bytes
  // "formula" behind the results stand for formula code that must not end up in the cell.
  TLotus123 lotus;
  lotus.LoadFromBuffer(wk1);
  EXPECT_EQ(lotus.Version(), wvWR1);
  EXPECT_EQ(At(lotus, 0, 0, 0), TCellValue(std::int32_t{-1}));  // INTEGER is signed
  EXPECT_EQ(At(lotus, 0, 0, 1), TCellValue(2.5));
  // The apostrophe in front is an alignment mark and not part of the text, and the NUL ends it.
  // The byte E9 becomes U+00E9.
  EXPECT_EQ(At(lotus, 0, 1, 0), TCellValue(WideString(u"caf\u00E9")));
  // A NaN result without a string record after it gives an unsigned 0. FormatBytes has the
  // counterpart, where the text does follow.
  EXPECT_EQ(At(lotus, 0, 1, 1), TCellValue(std::uint32_t{0}));
  EXPECT_EQ(At(lotus, 0, 1, 2), TCellValue(7.0));
  EXPECT_EQ(lotus.Sheets().Items(0).Cells.RowCount(), 8192);
}

TEST(LotusFile, SheetsOfLaterVersions) {
  // Later versions put the sheet into the cell itself: a 16-bit row, then one byte for the sheet
  // and one for the column, with no format byte.
  auto sheetCell = [](std::uint16_t type, int sheet, int row, int column,
                      const std::string& value) {
    return BiffRecord(type, U16s({static_cast<std::uint32_t>(row)}) + static_cast<char>(sheet) +
                                static_cast<char>(column) + value);
  };
  std::string packed;
  // A packed number: the value 5 starts at bit 6 and the low four bits hold the power of ten 2, so
  // the cell reads 5 * 100 = 500.
  PutU32(packed, (5u << 6) | 2);
  // The third byte of a name record is the sheet index. The name of sheet 1 comes before that of
  // sheet 0, so names have to be placed by index and not in the order they arrive.
  const std::string wk3 = Bof(0x1000) + BiffRecord(0x0023, std::string("\0\0\x01\0Costs\0", 10)) +
                          BiffRecord(0x0023, std::string("\0\0\0\0Names\0", 10)) +
                          sheetCell(0x0016, 1, 0, 0, std::string("'Rent\0", 6)) +
                          sheetCell(0x0025, 1, 0, 1, packed) +
                          sheetCell(0x0028, 0, 2, 3, DoubleBytes(-1.5));
  TLotus123 lotus;
  lotus.LoadFromBuffer(wk3);
  ASSERT_EQ(lotus.Sheets().Count(), 2);
  EXPECT_EQ(lotus.Sheets().Items(0).Caption, u"Names");
  EXPECT_EQ(lotus.Sheets().Items(1).Caption, u"Costs");
  EXPECT_EQ(At(lotus, 1, 0, 0), TCellValue(WideString(u"Rent")));
  EXPECT_EQ(At(lotus, 1, 0, 1), TCellValue(500.0));
  EXPECT_EQ(At(lotus, 0, 2, 3), TCellValue(-1.5));
}

// The format byte of a worksheet-format cell shows dates, times of day and
// percentages; other formats keep the number.
TEST(LotusFile, FormatBytes) {
  // The top bit marks protection and does not change the meaning: 0xF3 is 0x73 with that bit, 0xB0
  // is 0x30. For a percentage the low four bits give the decimals, so 0x32 shows two. The value
  // stays a fraction, 0.1234 and not 12.34.
  const struct {
    std::uint8_t Format;
    double Value;
    TCellValue Expected;
  } cases[] = {
      {0x72, 45352, TCellDate{45352, dsDate, true}},    // day-month-year
      {0xF3, 45352, TCellDate{45352, dsDate, true}},    // protected day-month
      {0x74, 45352, TCellDate{45352, dsDate, true}},    // month-year
      {0x79, 45352, TCellDate{45352, dsDate, true}},    // long international
      {0x7A, 45352, TCellDate{45352, dsDate, true}},    // short international
      {0x77, 0.75, TCellDate{0.75, dsTime, true}},      // with AM/PM
      {0x78, 0.75, TCellDate{0.75, dsTime, true}},
      {0x7B, 0.75, TCellDate{0.75, dsTime, true}},      // long international
      {0x7C, 0.75, TCellDate{0.75, dsTime, true}},      // short international
      {0x32, 0.1234, TCellPercent{0.1234, 2}},
      {0xB0, 0.5, TCellPercent{0.5, 0}},
      {0x02, 0.125, 0.125},                              // fixed
      {0x42, 1234.5, 1234.5},                            // comma
      {0x71, 0.5, 0.5},                                  // general
      {0x76, 8, 8.0},                                    // hidden
      {0xFF, 2.5, 2.5},                                  // the default
  };
  for (const auto& c : cases) {
    // Cell fixes the format byte at 0xFF, so the record is put together by hand here. The format
    // byte goes through std::string(1, ...) to stay a single character whatever its value.
    std::string record = BiffRecord(0x000E, std::string(1, static_cast<char>(c.Format)) + U16s({0, 0}) +
                                                DoubleBytes(c.Value));
    TLotus123 lotus;
    lotus.LoadFromBuffer(Bof(0x0406) + record);
    // The cast to int prints the format as a number; a std::uint8_t would go out as a character.
    EXPECT_EQ(At(lotus, 0, 0, 0), c.Expected) << int{c.Format};
  }
  // Integers and formulas by their format too; a string formula's text
  // follows it.
  const std::string wk1 =
      Bof(0x0406) +
      BiffRecord(0x000D, std::string("\x72", 1) + U16s({0, 0}) + U16s({30000})) +
      BiffRecord(0x0010, std::string("\x7C", 1) + U16s({1, 0}) + DoubleBytes(0.5) + "f") +
      BiffRecord(0x0010, std::string("\xFF", 1) + U16s({2, 0}) + Nan() + "f") +
      BiffRecord(0x0033, std::string("\xFF", 1) + U16s({2, 0}) + std::string("Text\0", 5));
  // The string record repeats the column and row of its formula, column 2 in row 0, and replaces
  // the missing number there.
  TLotus123 lotus;
  lotus.LoadFromBuffer(wk1);
  EXPECT_EQ(At(lotus, 0, 0, 0), TCellValue(TCellDate{30000, dsDate, true}));
  EXPECT_EQ(At(lotus, 0, 0, 1), TCellValue(TCellDate{0.5, dsTime, true}));
  EXPECT_EQ(At(lotus, 0, 0, 2), TCellValue(WideString(u"Text")));
}

// The release 3 cells: 10-byte numbers, small numbers, formulas with a
// number or a string, errors.
TEST(LotusFile, ReleaseThreeCells) {
  // The two zero bytes are the sheet and the column, so these cells fill column 0 of the first
  // sheet and the row alone tells them apart.
  auto cell = [](std::uint16_t type, int row, const std::string& value) {
    return BiffRecord(type, U16s({static_cast<std::uint32_t>(row)}) + std::string("\0\0", 2) + value);
  };
  // An 80-bit extended number: the 64-bit mantissa, low half first, then sign and exponent in 16
  // bits with a bias of 0x3FFF. For 0x4009 the exponent is 10, and the mantissa 0x9A5... is about
  // 1.2056, which gives 1234.5. In 0xBFFE the top bit is the sign and the exponent is -1, so 1.5
  // becomes -0.75.
  auto extended = [](std::uint64_t mantissa, std::uint32_t top) {
    std::string bytes;
    PutU32(bytes, static_cast<std::uint32_t>(mantissa));
    PutU32(bytes, static_cast<std::uint32_t>(mantissa >> 32));
    PutU16(bytes, top);
    return bytes;
  };
  const std::string wk3 =
      Bof(0x1000) + cell(0x0017, 0, extended(0x9A50000000000000, 0x4009)) +  // 1234.5
      cell(0x0017, 1, extended(0xC000000000000000, 0xBFFE)) +                // -0.75
      cell(0x0017, 2, extended(0, 0)) + cell(0x0018, 3, U16s({6})) +
      cell(0x0018, 4, U16s({0xFFFE})) + cell(0x0018, 5, U16s({3 << 4 | 1})) +
      cell(0x0018, 6, U16s({5 << 4 | 2 << 1 | 1})) +
      cell(0x0018, 7, U16s({0xFFF0 | 5 << 1 | 1})) +
      cell(0x0019, 8, extended(0xA900000000000000, 0x4004) + "f") +           // 42.25
      cell(0x0019, 9, extended(0xC000000000000000, 0xFFFF) + "f") +
      cell(0x001A, 9, std::string("Text\0", 5)) + cell(0x0027, 10, DoubleBytes(27.5) + "f") +
      cell(0x0014, 11, "") + cell(0x0015, 12, "");
  TLotus123 lotus;
  lotus.LoadFromBuffer(wk3);
  // The index in this list is the row. A small number with bit 0 clear is twice an integer: 6
  // gives 3 and 0xFFFE gives -1. With bit 0 set, the upper 12 bits are a signed value and bits 1
  // to 3 choose a factor: 3 * 5000 = 15000, 5 / 20 = 0.25 and -1 / 20000 = -0.00005. The exponent
  // 0xFFFF in row 9 marks a string result, taken from the record after it.
  const TCellValue expected[] = {1234.5, -0.75, 0.0, std::int32_t{3}, std::int32_t{-1},
                                 std::int32_t{15000}, 0.25, -0.00005, 42.25,
                                 WideString(u"Text"), 27.5, WideString(u"ERR"), WideString(u"NA")};
  for (int row = 0; row < static_cast<int>(std::size(expected)); ++row)
    EXPECT_EQ(At(lotus, 0, row, 0), expected[row]) << row;
}

TEST(LotusFile, PackedNumbers) {
  // Bit 4 turns the power of ten into a divisor, so 5 with exponent 2 is 500 without it and 0.05
  // with it. Exponent 0 gives an integer cell and not a double.
  EXPECT_EQ(LotusPackedNumber((5u << 6) | 2), TCellValue(500.0));
  EXPECT_EQ(LotusPackedNumber((5u << 6) | (1u << 4) | 2), TCellValue(0.05));
  EXPECT_EQ(LotusPackedNumber(5u << 6), TCellValue(std::int32_t{5}));
}

TEST(LotusFile, Errors) {
  TLotus123 lotus;
  // Record 0x0037 stops the load with an exception type of its own, so a caller can tell a
  // password from damage. The cell behind it is not reached.
  EXPECT_THROW(lotus.LoadFromBuffer(Bof(0x0404) + Cell(0x000E, 0, 0, DoubleBytes(1)) +
                                    BiffRecord(0x0037, "x") + Cell(0x000E, 0, 1, DoubleBytes(1))),
               EConvertPassword);
  EXPECT_EQ(At(lotus, 0, 0, 0), TCellValue(1.0));  // what came before stays
  // A stream has to open with a BOF of a known version; a cell record alone is refused. The offset
  // 23 is the BOF with 6 bytes plus one cell with 4 + 13 bytes, and the length 0x40 is the 64 of
  // the message.
  const std::pair<std::string, const char*> cases[] = {
      {"plain text", "File is not a Lotus 1-2-3 file"},
      {Bof(0x0999), "File is not a Lotus 1-2-3 file"},
      {Cell(0x000E, 0, 0, DoubleBytes(1)), "File is not a Lotus 1-2-3 file"},
      {Bof(0x0404) + Cell(0x000E, 0, 8192, DoubleBytes(1)), "outside the sheet (row 8192"},
      {Bof(0x0404) + BiffRecord(0x000E, "\xFF\x01"), "too short for its fields"},
      // A length that runs past the end: the rest is lost, which is said.
      {Bof(0x0404) + Cell(0x000E, 0, 0, DoubleBytes(1)) + std::string("\x0E\x00\x40\x00\xFF", 5),
       "a record (type 0x000E at offset 23, 64 bytes long) runs past the end of its stream, so "
       "the rest cannot be read. 1 cell was read before it."},
  };
  for (const auto& [bytes, error] : cases) {
    const std::string message = ConversionError([&] { TLotus123().LoadFromBuffer(bytes); });
    EXPECT_NE(message.find(error), std::string::npos) << message;
  }
}

TEST(QuattroPro, NotebookOfWorksheetLayout) {
  // Rows above 255 are kept, not folded onto their low byte.
  const std::string wq1 = Bof(0x5120) + Cell(0x000D, 0, 300, U16s({0x8000})) +
                          Cell(0x000F, 1, 0, std::string("'Total\0", 7)) +
                          Cell(0x0010, 2, 0, DoubleBytes(4.25) + "f");
  // Row 300 is 0x012C, and its low byte alone would put the cell into row 44. The integer 0x8000
  // is signed, as in the Lotus reader.
  TQuattroPro quattro;
  quattro.LoadFromBuffer(wq1);
  EXPECT_EQ(quattro.Version(), qvWQ1);
  EXPECT_EQ(At(quattro, 0, 300, 0), TCellValue(std::int32_t{-32768}));
  EXPECT_EQ(At(quattro, 0, 0, 1), TCellValue(WideString(u"Total")));
  EXPECT_EQ(At(quattro, 0, 0, 2), TCellValue(4.25));
}

TEST(QuattroPro, LaterVersionsAndSheets) {
  // One more byte follows column and row in this layout. What precedes the value itself differs by
  // type, so callers add it: one zero byte before a double, two before a text.
  auto cell = [](std::uint16_t type, int column, int row, const std::string& value) {
    return BiffRecord(
        type, U16s({static_cast<std::uint32_t>(column), static_cast<std::uint32_t>(row)}) + "\x01" +
                  value);
  };
  // Record 0x00CA selects the sheet for what follows, and 0x00CC names the selected one. The first
  // cell comes before any selection and lands in sheet 0. The reader has to allow jumping back to
  // a sheet, as sheet 2 gets its cell first and its name at the end. A name may end with a NUL or
  // with its record.
  const std::string wb = Bof(0x1002) + cell(0x000E, 1, 2, std::string(1, '\0') + DoubleBytes(9)) +
                         BiffRecord(0x00CA, std::string("\x02", 1)) +
                         cell(0x000F, 0, 0, std::string("\0\0'Two\0", 7)) +
                         BiffRecord(0x00CA, std::string("\x01", 1)) +
                         BiffRecord(0x00CC, std::string("Named\0", 6)) +
                         BiffRecord(0x00CA, std::string("\x02", 1)) + BiffRecord(0x00CC, "Last");
  TQuattroPro quattro;
  quattro.LoadFromBuffer(wb);
  EXPECT_EQ(quattro.Version(), qvWQ2);
  // Sheet 1 has a name but no cells and still counts. Sheet 0 was not named and gets the default
  // caption.
  ASSERT_EQ(quattro.Sheets().Count(), 3);
  EXPECT_EQ(quattro.Sheets().Items(0).Caption, u"Sheet1");
  EXPECT_EQ(quattro.Sheets().Items(1).Caption, u"Named");
  EXPECT_EQ(quattro.Sheets().Items(2).Caption, u"Last");
  EXPECT_EQ(At(quattro, 0, 2, 1), TCellValue(9.0));
  EXPECT_EQ(At(quattro, 2, 0, 0), TCellValue(WideString(u"Two")));
}

TEST(QuattroPro, CompoundFilesAndErrors) {
  const std::string first =
      Bof(0x1007) + BiffRecord(0x00CA, std::string("\0", 1)) + BiffRecord(0x00CC, "First");
  const std::string second =
      Bof(0x1007) + BiffRecord(0x00CA, std::string("\0", 1)) + BiffRecord(0x00CC, "Second");
  TQuattroPro quattro;
  // Both streams hold a valid notebook and differ in the sheet name alone, so the caption shows
  // which one was read: the one named Other_main.
  quattro.LoadFromBuffer(
      BuildCompoundFile({{u"NativeContent_MAIN", first}, {u"Other_main", second}}).Image);
  EXPECT_EQ(quattro.Version(), qvWB3);
  EXPECT_EQ(quattro.Sheets().Items(0).Caption, u"Second");
  // These messages are compared whole. The broken record starts right after the 6 bytes of the
  // BOF, which gives offset 6, and with no cell read the count takes the plural.
  const std::pair<std::string, const char*> cases[] = {
      {BuildCompoundFile({{u"Book", "x"}}).Image, "File is not a valid Quattro Pro notebook"},
      {"not a notebook at all", "File is not a Quattro Pro file"},
      {Bof(0x4444), "File is not a Quattro Pro file"},
      {Bof(0x5120) + std::string("\x0E\x00\x40\x00", 4),
       "The spreadsheet is damaged: a record (type 0x000E at offset 6, 64 bytes long) runs past "
       "the end of its stream, so the rest cannot be read. 0 cells were read before it."},
  };
  for (const auto& [bytes, error] : cases)
    EXPECT_EQ(ConversionError([&] { TQuattroPro().LoadFromBuffer(bytes); }), error);
}

}  // namespace
}  // namespace scandroft::test
