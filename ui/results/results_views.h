// The read-only views of generated text, without a toolkit: the results
// view with one fold per file (the results pane shows results and
// messages in two of them) and the view of one undo action. Both are
// editor controls: Tab and Shift+Tab move the focus, clicks on coloured
// pieces go to their parser.
#pragma once

#include <cstdint>
#include <memory>

#include "editor_controls/control/editor_control.h"
#include "model/types/results_options.h"
#include "platform/strings.h"

namespace scandroft {

class TResultsUniqueFileMatch;
class TResultsUniqueGlobalMatch;
class TScandroftData;
class TScandroftResults;
class TSyntaxParserScandroft;
class TSyntaxParserUndo;
class TUndoAction;
class TUndoEditorData;
class TVXEditorIDE;
class TVXEditorSyntax;

class TScandroftResultsEditor : public TVXCustomEditorControl {
 public:
  // A run past this many matches goes on as a file list.
  static constexpr std::int32_t kMaxDetailedMatches = 100000;

  explicit TScandroftResultsEditor(IViewHost& host);
  ~TScandroftResultsEditor() override;
  // A view made and set up (read-only, Tab moves the focus).
  static std::unique_ptr<TScandroftResultsEditor> Create(IViewHost& host);

  TScandroftData& Data() const { return *FData; }
  TVXEditorIDE& IDE() const;
  // The colouring parser, given by the owner (one for both views of the
  // results pane); not owned.
  TSyntaxParserScandroft* Parser() const { return FParser; }
  void SetParser(TSyntaxParserScandroft* parser) { FParser = parser; }
  // The colour of the fold boxes and lines.
  TColor FoldingColor = 0x000000;

  // Rebuilds the text from results with the display options; each file
  // becomes a fold, folded when the preferences say so.
  void ShowResults(TScandroftResults* results, const TResultsOptions& options);
  void ShowFileMessages(TScandroftResults* results, const TResultsOptions& options);
  void ShowCollected(TScandroftResults* results, const TResultsOptions& options,
                     TResultsUniqueFileMatch* unique);
  void ShowCollectedCounts(TScandroftResults* results, const TResultsOptions& options,
                           TResultsUniqueGlobalMatch* unique);
  // Plain text without colouring; the caret goes to its start.
  void ShowText(WideStringView text);
  void Clear();
  // During a run: appends the files that arrived; past 100,000 matches the
  // rest of the run is listed by file.
  void RefreshResults();

  TVXEditorData* GetData() const override;
  void PaintExtras(const TRect& rect, int mark, int level, int endLevel,
                   std::uint8_t kind) override;

 protected:
  TVXViewableEditor* CreateModel() override;
  void DestroyModel() override;

 private:
  // Parser, results, options, preferences and colour runs for a rebuild.
  void Prepare(TScandroftResults* results, const TResultsOptions& options);
  void TakeFolds();

  std::unique_ptr<TScandroftData> FData;
  TSyntaxParserScandroft* FParser = nullptr;
};

class TScandroftUndoEditor : public TVXCustomEditorControl {
 public:
  explicit TScandroftUndoEditor(IViewHost& host);
  ~TScandroftUndoEditor() override;
  // A view made and set up (read-only, word wrap at the window's edge,
  // Tab moves the focus).
  static std::unique_ptr<TScandroftUndoEditor> Create(IViewHost& host);

  TUndoEditorData& Data() const { return *FData; }
  // Remembers the parser (the undo pane owns it) and colours with it.
  void SetParser(TSyntaxParserUndo* parser);
  TSyntaxParserUndo* Parser() const { return FParser; }

  void ShowAction(const TUndoAction& action, bool beingWiped, bool beingUndone);
  void Clear();

  TVXEditorData* GetData() const override;

 protected:
  TVXViewableEditor* CreateModel() override;
  void DestroyModel() override;

 private:
  std::unique_ptr<TUndoEditorData> FData;
  TSyntaxParserUndo* FParser = nullptr;
};

}  // namespace scandroft
