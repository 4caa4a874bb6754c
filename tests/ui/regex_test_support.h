// What the regex colouring tests share: trees and runs of texts given as
// UTF-8 (positions are its bytes unless the data says otherwise).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "foundations/editdata/buffered_data.h"
#include "tests/editor_controls/support/coloring_rig.h"
#include "ui/regex/list_parsers.h"

namespace scandroft::test {

inline std::string RegexTree(std::string_view text, TVXDataFormat format = dfUTF8) {
  auto data = format == dfUTF8 ? TVXEditorDataBuffered::CreateFromBytes(AnsiString(text), format)
                               : TVXEditorDataBuffered::CreateFromText(Utf8ToWide(text), format);
  TSyntaxRegex tree;
  RegexSyntax().Tokenize(*data, 0, tree, data->Size);
  return DumpTokens(tree);
}

inline std::string ReplaceTree(std::string_view text) {
  auto data = TVXEditorDataBuffered::CreateFromBytes(AnsiString(text), dfUTF8);
  TSyntaxRegex tree;
  ReplaceSyntax().Tokenize(*data, 0, tree, data->Size);
  return DumpTokens(tree);
}

// The runs of the valid range: "position:style ...".
inline std::string RunsText(const TSyntaxData& syntax, std::int64_t size) {
  std::string out;
  for (const TSyntaxRun& run : syntax.Runs) {
    if (run.Position >= size && size > 0) break;
    if (!out.empty()) out += ' ';
    out += std::to_string(run.Position) + ':' + std::to_string(run.Style);
  }
  return out;
}

// The runs of the whole text coloured at once.
inline std::string Runs(TSyntaxParser& parser, std::string_view text) {
  TColoringRig rig(parser, text, dfUTF8);
  rig.ParseRange(0, rig.Size());
  return RunsText(rig.Syntax(), rig.Size());
}

}  // namespace scandroft::test
