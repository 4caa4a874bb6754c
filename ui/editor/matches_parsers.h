// The colouring parsers of the match editor: a decorator that lays the
// highlights of a run's results over a file's colouring scheme, and a
// parser of its own for files that no scheme colours. Both read the linked
// results through the offset corrector of the model they colour, so typing
// before a match does not move its highlight.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor_controls/syntax/syntax_colors.h"
#include "editor_controls/syntax/syntax_data.h"
#include "editor_controls/syntax/syntax_parser.h"
#include "ui/editor/match_highlights.h"

namespace scandroft {

class TOffsetCorrector;

// The colouring state of the standalone parser: the corrector of the model
// that owns it (not owned).
class TSyntaxDataMatches : public TSyntaxData {
 public:
  TOffsetCorrector* Corrector = nullptr;
};

class TSyntaxDataMatchesPlugIn : public TSyntaxDataPlugIn {
 public:
  using TSyntaxDataPlugIn::TSyntaxDataPlugIn;
  TOffsetCorrector* Corrector = nullptr;
};

// Styles: 0 plain text (default colours), 1 to 3 highlights 1 to 3.
class TSyntaxParserScandroftMatches : public TSyntaxParser {
 public:
  TSyntaxParserScandroftMatches();

  TSyntaxColor ColorPlain;
  TSyntaxColor Highlights[3];

  const TMatchesLink& Link() const { return FLink; }
  void SetResults(TScandroftResults* results, TResultsFile* resultsFile, TSyntaxMatchRole mode);

  int GetSyntaxColorCount() const override { return 4; }
  TSyntaxColor& GetSyntaxColors(int index) override;
  std::string GetSyntaxColorNames(int) const override { return {}; }
  void Parse(std::int64_t& start, std::int64_t& stop, std::int64_t min, std::int64_t max) override;
  bool ClickAt(TVXLinearEditor&, std::int64_t) override { return false; }
  std::unique_ptr<TSyntaxData> CreateSyntaxData() override;
  void ResetColors() override {}
  // Items 2, 3 and 4 of a results colour set become highlights 1 to 3.
  void AssignColors(const TSyntaxColors& colors) override;

 private:
  TMatchesLink FLink;
};

// Styles 0 .. n-1 the scheme's own, then the same under highlight 1, 2
// and 3: a highlighted span keeps its scheme style plus k times n.
class TSyntaxParserPlugInScandroft : public TSyntaxParserPlugIn {
 public:
  TSyntaxParserPlugInScandroft();

  TSyntaxColor ColorMatched;
  TSyntaxColor ColorReplaced;
  TSyntaxColor ColorCollected;

  int PlugInColorCount() const { return FPlugInColorCount; }
  const TMatchesLink& Link() const { return FLink; }
  void SetResults(TScandroftResults* results, TResultsFile* resultsFile, TSyntaxMatchRole mode);

  int GetSyntaxColorCount() const override { return 4 * FPlugInColorCount; }
  TSyntaxColor& GetSyntaxColors(int index) override;
  std::string GetSyntaxColorNames(int index) const override;
  void Parse(std::int64_t& start, std::int64_t& stop, std::int64_t min, std::int64_t max) override;
  bool ClickAt(TVXLinearEditor&, std::int64_t) override { return false; }
  std::unique_ptr<TSyntaxData> CreateSyntaxData() override;
  void ResetColors() override {}
  // Fresh state: the highlights must be walked again.
  std::unique_ptr<TSyntaxData> ConvertSyntaxData(std::unique_ptr<TSyntaxData> oldData,
                                                 TSyntaxParser* oldParser) override;
  // As the standalone parser, then the overlays are rebuilt.
  void AssignColors(const TSyntaxColors& colors) override;

 protected:
  // Rebuilds the overlays; the plug-in's comment texts are not taken.
  void PlugInChanged() override;

 private:
  std::vector<TSyntaxColor> FOverlays[3];
  int FPlugInColorCount = 0;
  TMatchesLink FLink;
};

}  // namespace scandroft
