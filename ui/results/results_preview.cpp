/*
 * Builds a small sample text from styled pieces and shows it in a string control already coloured.
 * The colour runs are computed from the pieces while the text is joined, then stored directly in
 * the control's syntax data.
 */
#include "ui/results/results_preview.h"

#include "editor_controls/control/editor_control.h"
#include "editor_controls/syntax/syntax_data.h"
#include "ui/results/results_parsers.h"
#include "ui/results/scandroft_data.h"

namespace scandroft {

std::vector<std::pair<WideString, int>> ResultsPreviewPieces(WideStringView path) {
  return {
      {u"First and only step\n", rtsStepHeader},
      {WideString(path), rtsFileName},
      {u"\n   ", rtsPlain},
      {u"1", rtsSection},
      {u"  Search ", rtsPlain},
      {u"match", rtsMatch},
      {u".\n   ", rtsPlain},
      {u"2", rtsSection},
      {u"  Replacement ", rtsPlain},
      {u"before", rtsReplaced},
      {u"after", rtsReplacement},
      {u".\n", rtsPlain},
      {u"2 matches in this example\n", rtsCount},
      {u"Warning: This is just a sample\n", rtsWarning},
      {u"Error: This is just a sample", rtsError},
  };
}

void ShowResultsColorPreview(TVXStringEditorControl& control, TSyntaxParserScandroft& parser,
                             WideStringView path) {
  WideString text;
  std::vector<TSyntaxRun> runs;
  for (const auto& [piece, style] : ResultsPreviewPieces(path)) {
    // A run holds only its start, so it is recorded before the piece is added: the second run
    // starts at TextBytes(20), after the 20 characters of the first line.
    runs.push_back({TextBytes(text.size()), style});
    text += piece;
  }
  control.SetText(text);
  control.SetSyntaxParser(&parser);
  if (auto* data = dynamic_cast<TSyntaxDataStatic*>(control.GetSyntaxData())) {
    // Filled in after SetText and SetSyntaxParser, so neither call can disturb the runs; the range
    // marks the whole text as parsed.
    data->Runs = std::move(runs);
    data->ParsedFrom = 0;
    data->ParsedTo = TextBytes(text.size());
    data->DataSize = TextBytes(text.size());
  }
  control.InvalidateText();
}

}  // namespace scandroft
