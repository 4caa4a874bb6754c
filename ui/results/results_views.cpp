/*
 * Connects two read-only editor controls to the generated text they show, one for results and one
 * for an undo action. Each control owns its data object and lends it by raw pointer to the model
 * it creates, so the model has to go first when they are torn down. The calls that show results
 * pass through Prepare, which sets parser, results, options, preferences and colour runs, and then
 * let the data object write the text. Fold ranges gathered on the way go to the model or are
 * dropped. During a run, RefreshResults leaves out Prepare and appends to the text already there.
 */
#include "ui/results/results_views.h"

#include <vector>

#include "editor_controls/ide/editor_ide.h"
#include "editor_controls/ide/folding_view.h"
#include "editor_controls/syntax/syntax_data.h"
#include "model/results/results.h"
#include "ui/prefs/prefs.h"
#include "ui/results/results_parsers.h"
#include "ui/results/scandroft_data.h"
#include "ui/results/undo_editor_data.h"

namespace scandroft {

namespace {

class TResultsIDE final : public TVXEditorIDE {
 public:
  explicit TResultsIDE(TVXEditorBaseView* view) : TVXEditorIDE(view) {}

 protected:
  // An instance made from this one has the same class, so the eliding of file names below holds
  // there too.
  std::unique_ptr<TVXEditorText> NewInstance(TVXEditorBaseView* view) const override {
    return std::make_unique<TResultsIDE>(view);
  }
  // A long file name keeps its name visible; what is copied or saved is
  // the whole path.
  bool ElidesStyle(std::int32_t style) const override { return style == rtsFileName; }
};

class TUndoSyntax final : public TVXEditorSyntax {
 public:
  explicit TUndoSyntax(TVXEditorBaseView* view) : TVXEditorSyntax(view) {}

 protected:
  std::unique_ptr<TVXEditorText> NewInstance(TVXEditorBaseView* view) const override {
    return std::make_unique<TUndoSyntax>(view);
  }
};

// Without preferences the folds start open.
bool FoldedAtStart() { return Prefs() && Prefs()->ResultsFold; }

}  // namespace

// ---- Results ----

TScandroftResultsEditor::TScandroftResultsEditor(IViewHost& host) : TVXCustomEditorControl(host) {
  HasFoldingArea = true;
}

// The model is freed here because a virtual call from the base destructor would no longer reach
// this class's DestroyModel.
TScandroftResultsEditor::~TScandroftResultsEditor() { DestroyModel(); }

std::unique_ptr<TScandroftResultsEditor> TScandroftResultsEditor::Create(IViewHost& host) {
  auto view = New<TScandroftResultsEditor>(host);
  view->WantTabs = false;
  return view;
}

// The caller takes over the released model. The data stays with the view, and the model merely
// points to it.
TVXViewableEditor* TScandroftResultsEditor::CreateModel() {
  auto model = std::make_unique<TResultsIDE>(this);
  model->ReadOnly = true;
  FData = std::make_unique<TScandroftData>();
  model->SetData(FData.get());
  return model.release();
}

void TScandroftResultsEditor::DestroyModel() {
  // The model still points to FData, so it must be gone before the data is.
  FreeModel();
  FData.reset();
}

TVXEditorData* TScandroftResultsEditor::GetData() const { return FData.get(); }

// The cast holds because CreateModel makes a TResultsIDE; it needs a model that exists.
TVXEditorIDE& TScandroftResultsEditor::IDE() const { return *static_cast<TVXEditorIDE*>(Model()); }

void TScandroftResultsEditor::PaintExtras(const TRect& rect, int, int level, int endLevel,
                                          std::uint8_t kind) {
  PaintFoldingArea(rect, level, endLevel, kind, true,
                   [this](const TRect& r) { FillRectColor(r, FoldingColor); });
}

void TScandroftResultsEditor::Prepare(TScandroftResults* results,
                                      const TResultsOptions& options) {
  // The parser is set first, since the colour runs are fetched from the model's syntax data at the
  // end.
  SetSyntaxParser(FParser);
  FData->SetResults(results);
  FData->SetOptions(options);
  // Without preferences the three flags keep the values they had.
  if (const TScandroftPrefs* prefs = Prefs()) {
    FData->ShowBackupFiles = prefs->ShowBackupFiles;
    FData->RelativePaths = prefs->ResultsRelativePaths;
    FData->ShowSkippedBinaryFiles = prefs->ShowSkippedBinaryFiles;
  }
  // The cast gives null for syntax data of another class, and the text data then gets no runs to
  // fill.
  FData->SetColorRuns(dynamic_cast<TSyntaxDataStatic*>(IDE().GetSyntaxData()));
}

void TScandroftResultsEditor::TakeFolds() {
  std::vector<std::int64_t> starts, stops;
  // Taking the ranges also empties the data's lists, so after an append just the new files are
  // folded and folds the user has opened are not sent again.
  FData->TakeFoldRanges(starts, stops);
  if (!starts.empty()) IDE().SetFoldRanges(starts, stops, FoldedAtStart());
}

void TScandroftResultsEditor::ShowResults(TScandroftResults* results,
                                          const TResultsOptions& options) {
  Prepare(results, options);
  FData->WriteResults(nullptr);
  TakeFolds();
}

void TScandroftResultsEditor::ShowFileMessages(TScandroftResults* results,
                                               const TResultsOptions& options) {
  Prepare(results, options);
  FData->WriteFileMessages();
  // These lines are not folded; ranges left behind would be handed over by the next TakeFolds.
  FData->ClearFoldRanges();
}

void TScandroftResultsEditor::ShowCollected(TScandroftResults* results,
                                            const TResultsOptions& options,
                                            TResultsUniqueFileMatch* unique) {
  Prepare(results, options);
  FData->WriteCollected(unique);
  FData->ClearFoldRanges();
}

void TScandroftResultsEditor::ShowCollectedCounts(TScandroftResults* results,
                                                  const TResultsOptions& options,
                                                  TResultsUniqueGlobalMatch* unique) {
  Prepare(results, options);
  FData->WriteCollectedCounts(unique);
  FData->ClearFoldRanges();
}

void TScandroftResultsEditor::ShowText(WideStringView text) {
  // The runs go with the parser.
  FData->SetColorRuns(nullptr);
  SetSyntaxParser(nullptr);
  FData->SetResults(nullptr);
  FData->SetPlainText(text);
  SetCaretOffset(0);
}

void TScandroftResultsEditor::Clear() { FData->Reset(); }

void TScandroftResultsEditor::RefreshResults() {
  TScandroftResults* results = FData->Results();
  // After ShowText there are no results, so a late refresh leaves the plain text alone.
  if (!results) return;
  TVXViewableEditor& model = *Model();
  model.BeginUpdate();
  // Exactly 100,000 matches still show their details; 100,001 switch to the file list. A display
  // of totals alone is kept, as it lists no matches. The switch comes before the append so that
  // the new files already follow it.
  if (results->MatchCount() > kMaxDetailedMatches && FData->Options().Display != rdoNone)
    FData->SetDisplay(rdoFile);
  FData->AppendResults();
  TakeFolds();
  model.EndUpdate();
}

// ---- Undo ----

TScandroftUndoEditor::TScandroftUndoEditor(IViewHost& host) : TVXCustomEditorControl(host) {}

// As in the results view, the model has to be freed while this class's override can still be
// reached.
TScandroftUndoEditor::~TScandroftUndoEditor() { DestroyModel(); }

std::unique_ptr<TScandroftUndoEditor> TScandroftUndoEditor::Create(IViewHost& host) {
  auto view = New<TScandroftUndoEditor>(host);
  view->WantTabs = false;
  view->SetWordWrapIndent(0);
  view->SetWordWrap(-1);
  return view;
}

TVXViewableEditor* TScandroftUndoEditor::CreateModel() {
  auto model = std::make_unique<TUndoSyntax>(this);
  model->ReadOnly = true;
  FData = std::make_unique<TUndoEditorData>();
  model->SetData(FData.get());
  return model.release();
}

void TScandroftUndoEditor::DestroyModel() {
  // Same order as in the results view: the model points to the data.
  FreeModel();
  FData.reset();
}

TVXEditorData* TScandroftUndoEditor::GetData() const { return FData.get(); }

void TScandroftUndoEditor::SetParser(TSyntaxParserUndo* parser) {
  FParser = parser;
  SetSyntaxParser(parser);
}

void TScandroftUndoEditor::ShowAction(const TUndoAction& action, bool beingWiped,
                                      bool beingUndone) {
  // The runs are fetched anew for each action, before writing, so that the text is coloured
  // through the syntax data the model has now.
  if (auto* model = dynamic_cast<TVXEditorSyntax*>(Model()))
    FData->SetColorRuns(dynamic_cast<TSyntaxDataStatic*>(model->GetSyntaxData()));
  FData->WriteAction(action, beingWiped, beingUndone);
}

void TScandroftUndoEditor::Clear() { FData->Reset(); }

}  // namespace scandroft
