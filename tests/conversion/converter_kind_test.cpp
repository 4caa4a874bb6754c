/*
 * Checks that the name of a file alone decides its converter kind. One test takes names with
 * unusual dots, folders and cases and asks both the free function and the converter's static
 * method, which must agree. The other runs a table of extensions in lower and upper case. The
 * names are made up, so no file has to exist.
 */
#include "conversion/converter_kind.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/converter.h"

namespace scandroft {
namespace {

TEST(ConverterKind, ByLowerCasedExtension) {
  // In a name with "::" the last part decides: "/data/a.zip::sheets/Q1.XLS" is an Excel file,
  // whatever the extension of the archive.
  const struct {
    const char* Name;
    TConverterKind Kind;
  } cases[] = {
      {"REPORT.DOC", ckWord},
      {"report.doc", ckWord},
      {"report.docx", ckNone},
      {"notes.WP6", ckWordPerfect},
      {".pdf", ckNone},  // a dot-file is all name
      {"/docs/.pdf", ckNone},
      {"Makefile", ckNone},
      {"/a.pdf/README", ckNone},  // a dot in a folder is no extension
      {"file.", ckNone},
      {"paper.Pdf", ckPdf},
      {"old.pdf.bak", ckNone},
      {"/home/u/Letter.Wri", ckWrite},
      {"/data/a.zip::sheets/Q1.XLS", ckExcel},
      {"a.zip::b.wk4", ckLotus},
      {"notebook.qpw", ckQuattroPro},
      {"x.wpd", ckWordPerfect},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConverterKindOf(c.Name), c.Kind) << c.Name;
    EXPECT_EQ(TScandroftConverter::ConverterKind(c.Name), c.Kind) << c.Name;
  }
}

TEST(ConverterKind, EveryExtensionOfTheTable) {
  const struct {
    TConverterKind Kind;
    std::vector<const char*> Extensions;
  } table[] = {
      {ckPdf, {"pdf"}},
      {ckWord, {"doc", "dot"}},
      {ckWordPerfect, {"wp", "wp4", "wp5", "wp6"}},
      {ckWrite, {"wri"}},
      {ckExcel, {"xls"}},
      {ckQuattroPro, {"wq1", "wq2", "wb1", "wb2", "wb3", "qpw", "wkq"}},
      {ckLotus, {"wks", "wk1", "wk3", "wk4"}},
  };
  for (const auto& row : table)
    for (const char* ext : row.Extensions) {
      EXPECT_EQ(ConverterKindOf(std::string("f.") + ext), row.Kind) << ext;
      std::string upper = std::string("F.") + ext;
      // Shifts a to z by hand, independent of the locale; digits and the dot stay, so "F.wp6"
      // becomes "F.WP6".
      for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      EXPECT_EQ(ConverterKindOf(upper), row.Kind) << upper;
    }
}

}  // namespace
}  // namespace scandroft
