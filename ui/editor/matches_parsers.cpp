/*
 * Colours the matches of linked results in two ways: with a small set of styles of its own, or
 * laid over the styles of a plugged-in scheme. Both Parse methods settle the range, let
 * WalkHighlights go through the results with the model's corrector, and add a run for each span it
 * reports. The overlay parser lets the scheme parse first, because its own runs only shift the
 * scheme's styles to another group. Its style groups are copies, so PlugInChanged must run
 * whenever the scheme or a highlight colour changes.
 */
#include "ui/editor/matches_parsers.h"

#include <algorithm>

#include "foundations/editdata/editor_data.h"
#include "platform/exceptions.h"
#include "ui/editor/matches_models.h"

namespace scandroft {

namespace {

// The state's corrector, else that of the model listening to the data.
const TOffsetCorrector* CorrectorFor(TOffsetCorrector* own, TVXEditorData* data) {
  if (own) return own;
  // A state without a linked corrector falls back to the listener, provided that is a match editor
  // model; otherwise the walk gets null.
  auto* model = data ? dynamic_cast<TMatchesCorrection*>(data->Listener) : nullptr;
  return model ? &model->Corrector : nullptr;
}

}  // namespace

// ---- TSyntaxParserScandroftMatches ----

TSyntaxParserScandroftMatches::TSyntaxParserScandroftMatches() = default;

void TSyntaxParserScandroftMatches::SetResults(TScandroftResults* results,
                                               TResultsFile* resultsFile, TSyntaxMatchRole mode) {
  FLink = {results, resultsFile, mode};
}

TSyntaxColor& TSyntaxParserScandroftMatches::GetSyntaxColors(int index) {
  // Index 0 and an index out of range both give the plain style, whereas the overlay parser throws
  // for a bad index.
  if (index >= 1 && index <= 3) return Highlights[index - 1];
  return ColorPlain;
}

void TSyntaxParserScandroftMatches::AssignColors(const TSyntaxColors& colors) {
  for (int k = 0; k < 3; ++k) Highlights[k].AssignColors(colors.GetColors(k + 2));
}

std::unique_ptr<TSyntaxData> TSyntaxParserScandroftMatches::CreateSyntaxData() {
  return std::make_unique<TSyntaxDataMatches>();
}

void TSyntaxParserScandroftMatches::Parse(std::int64_t& start, std::int64_t& stop, std::int64_t,
                                          std::int64_t) {
  auto* data = dynamic_cast<TSyntaxDataMatches*>(SyntaxData);
  if (!data) return;
  data->GetParseRange(start, stop);
  if (stop <= start) return;
  const std::int64_t end = stop;
  WalkHighlights(FLink, CorrectorFor(data->Corrector, EditorData), start, end,
                 [&](std::int64_t a, std::int64_t, int k) { data->AddRun(k, a); });
}

// ---- TSyntaxParserPlugInScandroft ----

TSyntaxParserPlugInScandroft::TSyntaxParserPlugInScandroft() = default;

void TSyntaxParserPlugInScandroft::SetResults(TScandroftResults* results,
                                              TResultsFile* resultsFile, TSyntaxMatchRole mode) {
  FLink = {results, resultsFile, mode};
}

TSyntaxColor& TSyntaxParserPlugInScandroft::GetSyntaxColors(int index) {
  const int n = FPlugInColorCount;
  // With no scheme styles n is 0 and every index fails here, so the division below never meets a
  // zero.
  if (index < 0 || index >= 4 * n || !PlugIn())
    throw Exception("TSyntaxParserPlugInScandroft.GetSyntaxColors: Index out of range");
  if (index < n) return PlugIn()->GetSyntaxColors(index);
  const int k = std::min(index / n, 3);
  // With n = 10, index 23 gives k = 2 and style 3 of the second highlight, FOverlays[1][3].
  return FOverlays[k - 1][static_cast<std::size_t>(index - k * n)];
}

std::string TSyntaxParserPlugInScandroft::GetSyntaxColorNames(int index) const {
  if (!PlugIn() || FPlugInColorCount == 0) return {};
  // The four groups share the scheme's names: with ten styles, index 23 is named like index 3.
  return PlugIn()->GetSyntaxColorNames(index % FPlugInColorCount);
}

void TSyntaxParserPlugInScandroft::AssignColors(const TSyntaxColors& colors) {
  ColorMatched.AssignColors(colors.GetColors(2));
  ColorReplaced.AssignColors(colors.GetColors(3));
  ColorCollected.AssignColors(colors.GetColors(4));
  // The overlays hold copies of the old colours until they are rebuilt; without a scheme there is
  // nothing to overlay.
  if (PlugIn()) PlugInChanged();
}

void TSyntaxParserPlugInScandroft::PlugInChanged() {
  const TSyntaxColor* highlights[3] = {&ColorMatched, &ColorReplaced, &ColorCollected};
  FPlugInColorCount = PlugIn() ? PlugIn()->GetSyntaxColorCount() : 0;
  for (int k = 0; k < 3; ++k) {
    std::vector<TSyntaxColor>& overlays = FOverlays[k];
    overlays.clear();
    overlays.reserve(static_cast<std::size_t>(FPlugInColorCount));
    for (int i = 0; i < FPlugInColorCount; ++i) {
      // The style is copied, so laying a highlight over it leaves the scheme's own style
      // unchanged.
      overlays.push_back(PlugIn()->GetSyntaxColors(i));
      overlays.back().Overlay(*highlights[k]);
      // Set after the overlay, so that the hand pointer replaces whatever cursor the two colours
      // brought along.
      overlays.back().Cursor = crSyntaxHandPoint;
    }
  }
}

std::unique_ptr<TSyntaxData> TSyntaxParserPlugInScandroft::CreateSyntaxData() {
  return std::make_unique<TSyntaxDataMatchesPlugIn>(PlugIn() ? PlugIn()->CreateSyntaxData()
                                                             : std::make_unique<TSyntaxData>());
}

std::unique_ptr<TSyntaxData> TSyntaxParserPlugInScandroft::ConvertSyntaxData(
    std::unique_ptr<TSyntaxData>, TSyntaxParser*) {
  return nullptr;
}

void TSyntaxParserPlugInScandroft::Parse(std::int64_t& start, std::int64_t& stop,
                                         std::int64_t min, std::int64_t max) {
  TSyntaxParserPlugIn::Parse(start, stop, min, max);
  auto* data = dynamic_cast<TSyntaxDataMatchesPlugIn*>(SyntaxData);
  TSyntaxData* wrapped = data ? data->PlugInData() : nullptr;
  if (!wrapped || !PlugIn()) return;
  data->MergeRange(start, stop);
  // Highlights are laid only where the scheme has parsed. For a window of 100 to 200, min 0 and a
  // scheme parsed from 120 to 180, this leaves 120 to 180; with ParsedTo at 90, stop becomes 120
  // and the range is empty.
  start = std::max(start, std::max(wrapped->ParsedFrom, min));
  stop = std::min(stop, std::max(wrapped->ParsedTo, start));
  if (stop <= start) {
    stop = start;
    return;
  }
  const std::int64_t end = stop;
  const std::int32_t n = FPlugInColorCount;
  WalkHighlights(FLink, CorrectorFor(data->Corrector, EditorData), start, end, [&](std::int64_t a, std::int64_t b, int k) {
    // A span may reach beyond the window, so its end is cut there. The first argument is the
    // offset of the style group: with n = 10, highlight 2 adds 20 to the scheme's styles.
    data->AddOverlayRun(k * n, a, std::min(b, end));
  });
}

}  // namespace scandroft
