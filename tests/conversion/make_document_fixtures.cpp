// Writes a set of documents built from their formats' layouts into a
// folder: the seeds of the document readers' fuzz target and the documents
// doc2text is tried on.
//
//   build/tests/conversion/make_document_fixtures fuzz/corpus/document_readers
#include <cstdio>
#include <string>

#include "foundations/foundations.h"
#include "tests/conversion/document_builders.h"
#include "tests/support/file_io.h"

using namespace scandroft;
using namespace scandroft::test;

namespace {

// The control groups hold zero bytes, so each is built with an explicit length; a plain literal
// would end at the first zero. Change a count together with its literal.
std::string Wp6Body() {
  std::string body = "Caf\x10 au lait\xCC";
  // The third and fourth bytes of these two groups give the whole group's length, low byte first:
  // 05 00 for five bytes, 04 00 for four.
  body +=
      std::string("\xD0\x04\x05\x00\x00", 5) + "Tab" + std::string("\xE0\x11\x04\x00", 4) + "end";
  body +=
      std::string("\xF1\x00\x00\x00\xF1", 5) + "undone" + std::string("\xF1\x01\x00\x00\xF1", 5);
  body += std::string("\xF0\x1C\x04\xF0", 4) + "quoted" + std::string("\xF0\x1F\x04\xF0", 4);
  return body;
}

// A BIFF8 workbook: a chart sheet, then a sheet of numbers, a string, a
// Boolean and a string formula result.
std::string Workbook() {
  std::string cells;
  // Row, column and format index, two zero bytes each, precede the double 1.0.
  std::string number(6, '\0');
  number += std::string("\0\0\0\0\0\0\xF0\x3F", 8);
  cells += BiffRecord(0x0203, number);
  // Row 1, column 0, length 3, a zero flag byte, then the letters. The zeros are octal because
  // \x00abc would be read as a single hex escape.
  cells += BiffRecord(0x0204, std::string("\x01\0\0\0\0\0\x03\0\0abc", 12));
  cells += BiffRecord(0x0205, std::string("\x02\0\0\0\0\0\x01\0", 8));
  // One string in total, one distinct: length 2, flag 1 for 16-bit characters, then U+0391 and
  // U+0392. The cell record below holds just index 0 into this table.
  std::string sst("\x01\0\0\0\x01\0\0\0\x02\0\x01\x91\x03\x92\x03", 15);
  cells += BiffRecord(0x00FD, std::string("\x03\0\0\0\0\0\0\0\0\0", 10));
  return BuildCompoundFile(
             {{u"Workbook", BuildBiffWorkbook(BiffRecord(0x00FC, sst),
                                              {{"Chart", "", 0x0020}, {"Data", cells}})}})
      .Image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_document_fixtures FOLDER\n");
    return 2;
  }
  InitFoundations();
  const std::string dir = argv[1];
  // The flag is set on even pieces alone, so it changes at every piece boundary. The trailing
  // space keeps the words apart.
  std::vector<TWordPiece> many;
  for (int i = 0; i < 501; ++i)
    many.push_back({u"w" + Utf8ToWide(std::to_string(i)) + u" ", i % 2 == 0});
  TWordOptions version4;
  version4.MajorVersion = 4;
  version4.TableOne = false;
  version4.StaleOther = true;
  TWordOptions locked;
  locked.Encrypted = true;
  TWordOptions macros;
  macros.ExtraStreams = BuildVBAProject({{"NewMacros", "Sub Hello()\r\n  MsgBox \"Hi\"\r\nEnd Sub\r\n"}});
  // The whole array is built before the loop writes anything, so a builder that throws leaves no
  // new file. In notebook.wq1 the row bytes 2C 01 are 300, counted from zero, hence the text Row
  // 301.
  const std::pair<const char*, std::string> files[] = {
      {"word97.doc", BuildWord97({{kSampleWordBody}})},
      {"word97_8bit.doc",
       BuildWord97({{u"Note: 10 items!  Two & \"x\" ok\r", true}, {kSampleWordBody, true}})},
      {"word97_v4_0table.doc", BuildWord97({{u"\u0152uvre \u4E2D\r"}}, version4)},
      {"word97_501_text_runs.doc", BuildWord97(many)},
      {"word97_locked.doc", BuildWord97({{u"secret"}}, locked)},
      {"word97_macros.doc", BuildWord97({{u"With macros\r"}}, macros)},
      {"word6.doc", BuildWord6({u"Gr\u00FC\u00DFe ", u"aus K\u00F6ln\r"}, dfWin1252, 0x0407, true)},
      {"word95.doc",
       BuildWord6({u"\u041F\u0440\u0438\u0432\u0435\u0442\r"}, dfWin1251, 0x0419, false, 104)},
      {"letter.wpd", BuildWordPerfect(Wp6Body())},
      {"workbook.xls", Workbook()},
      {"sheet.wk1",
       BiffRecord(0x0000, std::string("\x06\x04", 2)) +
           BiffRecord(0x000E, std::string("\xFF\x01\0\x02\0\0\0\0\0\0\0\xF0\x3F", 13)) +
           BiffRecord(0x000F, std::string("\xFF\0\0\0\0'Text\0", 11))},
      {"notebook.wq1", BiffRecord(0x0000, std::string("\x20\x51", 2)) +
                           BiffRecord(0x000F, std::string("\xFF\0\0\x2C\x01'Row 301\0", 14))},
      {"biff2.xls", BiffRecord(0x0009, std::string("\x02\0\x10\0", 4)) +
                        BiffRecord(0x0004, std::string("\0\0\0\0\0\0\0\x02hi", 10)) +
                        BiffRecord(0x000A, "")},
      {"letter.wri", BuildWrite({{"Running head\x0C\r\n", 6},
                                 {"Caf\xE9 cr\xE8me\x0C page two\r\n"},
                                 {"\x01\x02PICTURE\r\n", 16},
                                 {"The end.\r\n"}})},
  };
  for (const auto& [name, bytes] : files) WriteFile(dir + "/" + name, bytes);
  return 0;
}
