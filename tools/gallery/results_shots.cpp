// The results view, the messages view and the undo view of the gallery,
// over Go's errors package: a replace of "Unwrap", one fold per file, a
// file that did not open, an undo action with files in several states.
#include "tools/gallery/results_shots.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QPixmap>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "editor_controls/ide/editor_ide.h"
#include "foundations/editdata/big_buffer.h"
#include "model/action/action.h"
#include "model/model.h"
#include "model/results/results.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_drive.h"
#include "model/selection/fs_item.h"
#include "model/undo/undo_action.h"
#include "ui/prefs/prefs.h"
#include "ui/qt/matches_editor_widget.h"
#include "ui/qt/results_widgets.h"
#include "ui/results/results_parsers.h"
#include "tools/shots/shots.h"
#include "ui/results/results_views.h"
#include "ui/ui.h"

namespace scandroft {

namespace {

// Gives an empty string when the file cannot be opened. Binary mode keeps every byte, so positions
// in the text are also positions in the file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every line of each file that holds word becomes a section with a match
// per occurrence, replaced by replacement, as a preview run leaves them.
void AddWordMatches(TScandroftFileSelection& selection, TScandroftResults& results,
                    const std::string& path, const std::string& word,
                    const WideString& replacement) {
  auto* node =
      dynamic_cast<TFSFile*>(selection.Root()->FindOrCreateChild(path, false, true, false));
  // Added before the text is read, so a file without any match still takes its place in the
  // results; the match editor's picture below relies on that order.
  TResultsFile* file = results.AddFile(node);
  const std::string text = ReadFile(path);
  std::size_t lineStart = 0;
  int number = 1;
  while (lineStart < text.size()) {
    std::size_t lineEnd = text.find('\n', lineStart);
    // The end lies past the newline, or at the end of the text when the last line has none. For
    // "ab\ncd" the lines are 0 to 3 and 3 to 5. The end is greater than the start each time, so
    // the loop finishes.
    lineEnd = lineEnd == std::string::npos ? text.size() : lineEnd + 1;
    const std::string line = text.substr(lineStart, lineEnd - lineStart);
    if (line.find(word) != std::string::npos) {
      // The section holds the line with its newline, its number counted from 1, and its start and
      // end in the file.
      TResultsSection* section = file->AddSection(
          TVXEditorDataBigBuffer::CreateFromString(line, dfUTF8), number,
          static_cast<std::int64_t>(lineStart), static_cast<std::int64_t>(lineEnd), -1, u"");
      // The search resumes after the whole word, so matches never overlap.
      for (std::size_t at = line.find(word); at != std::string::npos;
           at = line.find(word, at + word.size())) {
        const auto a = static_cast<std::int64_t>(at);
        const auto b = a + static_cast<std::int64_t>(word.size());
        // Positions are given twice, in the file and in the line: a six-letter word at 5 in a line
        // starting at 100 is 105 to 111 and 5 to 11. The target starts at the same place as the
        // source, which fits later matches on the line only while replacement and word are equally
        // long, as "Unwrap" and "Unpack" are.
        section->AddMatch(-1, u"", static_cast<std::int64_t>(lineStart) + a,
                          static_cast<std::int64_t>(lineStart) + b, a, b)
            ->SetTarget(0, replacement, a, a + static_cast<std::int64_t>(replacement.size()));
      }
    }
    lineStart = lineEnd;
    ++number;
  }
  // Counted after all matches are in, and left out when there are none.
  if (file->MatchCount() > 0) results.CountFile(file);
}

// A window of 760 by 440 around widget, shown and settled.
std::unique_ptr<QWidget> Window(const char* title, QWidget*& slot) {
  // Adding the widget to the layout makes the window its parent, so destroying the returned window
  // also deletes the widget.
  auto window = std::make_unique<QWidget>();
  window->setWindowTitle(title);
  window->resize(760, 440);
  auto* layout = new QVBoxLayout(window.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(slot);
  return window;
}

// When the window is not exposed in time, the result is false and no picture is tried.
bool Save(QWidget& window, const std::string& path) {
  window.show();
  return QTest::qWaitForWindowExposed(&window) && SaveShot(window, path);
}

}  // namespace

int ResultsViewShots(const std::string& out, const std::string& go) {
  InitModel();
  InitUi();
  InitPrefs();
  TScandroftPrefs& prefs = *Prefs();
  // Changes the shared preferences in place, before they are applied to the views below, and the
  // change outlasts this function.
  prefs.EditFont.Name = "DejaVu Sans Mono";
  prefs.EditFont.Size = 10;

  // The selection, action and results are declared ahead of the windows, so they outlive the views
  // that are given pointers to them.
  TScandroftFileSelection selection;
  TScandroftAction action;
  action.ActionType = atReplace;
  action.SearchText = u"Unwrap";
  action.Replacement = u"Unpack";
  TScandroftResults results;
  results.SetAction(action);
  for (const char* name : {"errors.go", "wrap.go", "join.go"})
    AddWordMatches(selection, results, go + "/errors/" + name, "Unwrap", u"Unpack");
  // This file is never read: the entry exists only to carry an error, so it needs no file on the
  // disk.
  TResultsFile* locked = results.AddFile(dynamic_cast<TFSFile*>(
      selection.Root()->FindOrCreateChild(go + "/errors/locked.go", false, true, false)));
  locked->SetError(etFileOpen, "Permission denied");

  TSyntaxParserScandroft parser;
  bool ok = true;
  {
    QWidget* slot = nullptr;
    auto* view = new ResultsEditorWidget();
    slot = view;
    auto window = Window("Results", slot);
    view->Control().SetParser(&parser);
    prefs.ApplyToResultsView(view->Control());
    TResultsOptions options;
    options.Display = rdoMatchContextNumber;
    options.Group = rgoFile;
    options.Totals = rtoAfter;
    options.Replace = rroSeparate;
    view->Control().ShowResults(&results, options);
    ok = Save(*window, out + "/results-view.png") && ok;

    // The same options object is reused, so grouping and totals stay as set above; the same window
    // is shot again with its new content.
    options.Display = rdoMatchNumber;
    options.Replace = rroInline;
    view->Control().ShowFileMessages(&results, options);
    ok = Save(*window, out + "/results-messages.png") && ok;
  }
  {
    QWidget* slot = nullptr;
    auto* view = new UndoEditorWidget();
    slot = view;
    auto window = Window("Undo", slot);
    TSyntaxParserUndo undoParser;
    view->Control().SetParser(&undoParser);
    prefs.ApplyToUndoView(view->Control());
    TUndoAction undo(&selection, &action);
    const std::vector<std::pair<std::string, UndoStatusFile>> files = {
        {"errors.go", usfOk}, {"wrap.go", usfBackupDeleted}, {"join.go", usfTargetModified}};
    for (const auto& [name, status] : files) {
      TUndoFileRecord record;
      record.TargetFile = go + "/errors/" + name;
      record.BackupFile = "/home/user/.local/share/Scandroft/backup/" + name;
      record.BackupNeeded = true;
      // The record carries no status, so it is set on the entry AddFile returns.
      undo.AddFile(record).Status = status;
    }
    // Only the target is filled in, so this entry, unlike the three above, names no backup.
    TUndoFileRecord created;
    created.TargetFile = "/home/user/report.txt";
    undo.AddFile(created);
    view->Control().ShowAction(undo, false, false);
    ok = Save(*window, out + "/undo-view.png") && ok;
    // The parser is declared after the window and is destroyed before it, so the view must let go
    // of it first.
    view->Control().SetParser(nullptr);
  }
  {
    // The editor pane over one file of the run: matches highlighted in
    // place, the second one already replaced in the source.
    QWidget* slot = nullptr;
    auto* editor = new MatchesEditorWidget();
    slot = editor;
    auto window = Window("Match editor", slot);
    prefs.ApplyToEditor(editor->Editor());
    // The second file added, wrap.go.
    TResultsFile* wrap = results.Files(1);
    // Marks the first match of the second matching line. With fewer than two such lines nothing is
    // marked and the picture is still taken.
    if (wrap->SectionCount() > 1 && wrap->Sections(1)->MatchCount() > 0)
      wrap->Sections(1)->Matches(0)->SetSourceReplaced(true);
    editor->Editor().OpenFile(go + "/errors/wrap.go", &results, wrap, smrMatch);
    editor->Editor().ApplyScreenColors();
    ok = Save(*window, out + "/match-editor.png") && ok;
    // Detaches the editor from the results while both still exist.
    editor->Editor().ClearResults();
  }
  return ok ? 0 : 1;
}

}  // namespace scandroft
