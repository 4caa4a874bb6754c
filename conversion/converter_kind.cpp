/*
 * Maps a file name to a document kind through a table of extensions, and a kind to its display
 * name, without opening the file.
 */
#include "conversion/converter_kind.h"

#include <array>
#include <utility>

#include "platform/files.h"

namespace scandroft {

namespace {

// Entries must be in lower case, with the dot, and at most four characters long, or
// ConverterKindOf cannot match them.
constexpr std::pair<std::string_view, TConverterKind> kExtensions[] = {
    {".pdf", ckPdf}, {".doc", ckWord}, {".dot", ckWord}, {".wp", ckWordPerfect},
    {".wp4", ckWordPerfect}, {".wp5", ckWordPerfect}, {".wp6", ckWordPerfect},
    {".wpd", ckWordPerfect}, {".wri", ckWrite}, {".xls", ckExcel}, {".wq1", ckQuattroPro},
    {".wq2", ckQuattroPro}, {".wb1", ckQuattroPro}, {".wb2", ckQuattroPro},
    {".wb3", ckQuattroPro}, {".qpw", ckQuattroPro}, {".wkq", ckQuattroPro}, {".wks", ckLotus},
    {".wk1", ckLotus}, {".wk3", ckLotus}, {".wk4", ckLotus},
};

// Indexed by the enum's value, so the order must follow TConverterKind.
constexpr std::array<std::string_view, kConverterKindCount> kNames{
    "none", "PDF", "Word", "WordPerfect", "Write", "Excel", "Quattro Pro", "Lotus 1-2-3"};

}  // namespace

TConverterKind ConverterKindOf(const std::string& fileName) {
  std::string ext = ExtractFileExt(ExtractFileName(fileName));
  // Every extension of the table is short ASCII; anything longer is none.
  if (ext.size() > 4) return ckNone;
  // "Report.XLS" becomes ".xls" and gives ckExcel; letters outside ASCII are left as they are.
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const auto& [known, kind] : kExtensions)
    if (ext == known) return kind;
  return ckNone;
}

std::string_view ConverterKindName(TConverterKind kind) {
  // The check keeps a value beyond the enum from reading past the array.
  return kind < kConverterKindCount ? kNames[kind] : std::string_view("unknown");
}

}  // namespace scandroft
