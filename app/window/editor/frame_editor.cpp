/*
 * Runs the editor pane: one text control, its undo list, the commands that act on them and the
 * name of the open file. Opening settles unsaved edits, empties the pane, then loads the text and
 * starts a fresh undo list. Events of the control and the undo list lead back to UpdateCommands,
 * which sets the command states. Result views enter through the Edit methods, which turn sections
 * and matches into offset ranges for OpenNode. An empty name stands for an untitled file, and a
 * name with "::" for a member of an archive.
 */
#include "app/window/editor/frame_editor.h"

#include <algorithm>
#include <cstdio>

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/panes/html_text.h"
#include "app/panes/results_progress.h"
#include "app/window/assistant/frame_assistant.h"
#include "app/window/common/frame_print.h"
#include "app/window/common/pane_favorites.h"
#include "app/window/common/popup_external_editors.h"
#include "app/window/common/theme_icon.h"
#include "app/window/form/form_scandroft.h"
#include "editor_controls/print/editor_printer.h"
#include "editor_controls/print/qt/print_preview.h"
#include "editor_model/text/editor_text.h"
#include "editor_model/viewable_editor.h"
#include "engine/run/scandroft_core.h"
#include "foundations/editdata/editor_file.h"
#include "model/results/results.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_item.h"
#include "model/undo/undo_action.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/network_paths.h"
#include "platform/settings.h"
#include "ui/editor/matches_editor.h"
#include "ui/history/history_menu.h"
#include "ui/messenger/file_chooser.h"
#include "ui/messenger/messenger.h"
#include "ui/prefs/prefs.h"
#include "ui/qt/history_qt.h"
#include "ui/qt/matches_editor_widget.h"
#include "ui/qt/menus_qt.h"
#include "ui/qt/undo_popups.h"

namespace scandroft {

namespace {

// Yes, No and Cancel; Yes answers Enter.
int AskCanClose(const std::string& text) {
  // Callers compare the answer with mrYes and mrNo and take any other value as Cancel, so the text
  // is kept unless one of those two was chosen.
  TMessenger question;
  question.Caption = "Scandroft";
  question.BitmapType = 2;
  question.Buttons[0] = {"&Yes", mrYes, true, false, true, true};
  question.Buttons[1] = {"&No", mrNo, false, false, true, true};
  question.Buttons[2] = {"Cancel", mrCancel, false, true, true, true};
  return question.ExecuteText(text);
}

// A member name is no path on disk, so saving in place, the folder of a file dialog and SameFile
// must be kept away from it; this test guards those places.
bool IsMemberName(const std::string& name) { return name.find("::") != std::string::npos; }

}  // namespace

// The order of the steps matters. The control comes first, because the commands capture its
// editor. The commands, history and favourites come before the toolbar, which takes their actions
// and menus, and the layout before the bar that is put into it. The events are connected once the
// actions exist, since UpdateCommands uses them unchecked.
TFrameEditor::TFrameEditor(TFormScandroft& form)
    : TFrame(form, "FrameEditor"), FUndo(std::make_unique<TUndo>()) {
  FEditor = new MatchesEditorWidget(this);
  FEditor->setObjectName("Editor");
  TScandroftMatchesEditor& editor = MatchesEditor();
  editor.SetUndo(FUndo.get());
  editor.SetNumberLines(numParas);
  editor.SetScrollBars(TScrollStyle::ssBoth);
  editor.Converter = &form.Converter();
  // The pane's own OnSaveUndo is looked up at each call, so it may be set or changed after
  // construction. With none set, the record is destroyed when the handler returns.
  editor.OnSaveUndo = [this](TScandroftMatchesEditor&, std::unique_ptr<TUndoAction> record) {
    if (OnSaveUndo) OnSaveUndo(std::move(record));
  };
  SetControlHint(FEditor,
                 "Editor|The built-in text and hexadecimal editor.  Matches of the results are "
                 "highlighted in the file.");
  BuildCommands();
  FFileHistory = NewFileHistory("(no files opened)", "Open|Open this file in the editor.",
                                [this](const std::string& name) { return OpenListed(name); });
  FFileHistory->SMaintain = "&Maintain List...";
  FFileHistory->SMaintainHint = "Maintain List|Reorder the files of the list, open or remove them.";
  FFileHistory->OnMaintain = [this] { RunGuarded([this] { MaintainHistory(); }); };
  FFileHistory->OnMaintainOpen = [this](const std::vector<THistoryRow>& rows) {
    // The pane holds one file, so only the first of the chosen rows is opened.
    if (!rows.empty()) RunGuarded([&] { OpenListed(rows[0].Text); });
  };
  PopupHistory = new QMenu(this);
  PopupHistory->setObjectName("PopupEditorHistory");
  AttachMenu(*PopupHistory, 0, [this] { return FFileHistory->MenuItems(); });
  // For an archive member the favourites are given an empty name, the same as for an untitled
  // file.
  FFavorites = std::make_unique<TPaneFavorites>(
      this, "PopupEditorFavorites", [this] { return IsMemberName(FFileName) ? std::string() : FFileName; },
      [this](const std::string& name) { OpenListed(name); });
  ActionFavorites = AddCommand("ActionFavorites", "&Favorites...",
                               "Favorites|Organize your favourite files.",
                               [this] { FFavorites->Maintain(); });
  ActionFavorites->setIcon(ThemeIcon("bookmarks", QStyle::SP_DirIcon));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  BuildToolBar();
  BuildPopupMenu();
  layout->addWidget(FEditor, 1);
  WatchEditor();
  NewEmptyFile();
}

TFrameEditor::~TFrameEditor() {
  // These handlers capture the pane and would run UpdateCommands on it during its destruction,
  // should the undo list or the control raise an event while the control is deleted below.
  FUndo->OnChange = nullptr;
  TScandroftMatchesEditor& editor = MatchesEditor();
  for (auto* event : {&editor.OnDataChanged, &editor.OnCaretMoved, &editor.OnSelectionMoved,
                      &editor.OnModeChanged})
    *event = nullptr;
  // The control goes before the undo list it uses.
  delete FEditor;
}

// Save, Undo, Redo, Delete and the match commands follow every edit, undo
// step, save point, caret move and selection as it happens: a key routed
// to a command finds it in the state the text is in.
void TFrameEditor::WatchEditor() {
  TScandroftMatchesEditor& editor = MatchesEditor();
  // One handler serves all three events because UpdateCommands works out the states afresh and
  // need not know what happened.
  const auto changed = [this](TVXEditorBaseView&) { UpdateCommands(); };
  editor.OnDataChanged = changed;
  editor.OnCaretMoved = changed;
  editor.OnSelectionMoved = changed;
  // Insert and overwrite have carets of their own.
  editor.OnModeChanged = [&editor](TVXEditorBaseView&) {
    if (Prefs()) Prefs()->UpdateCaret(editor);
  };
  FUndo->OnChange = [this](TUndoBase&) { UpdateCommands(); };
}

TScandroftMatchesEditor& TFrameEditor::MatchesEditor() const { return FEditor->Editor(); }

bool TFrameEditor::Modified() const { return MatchesEditor().FileData().Modified; }

void TFrameEditor::BuildCommands() {
  TScandroftMatchesEditor& editor = MatchesEditor();
  // The clipboard, delete and select commands look up the model on each run instead of keeping a
  // pointer to it. With no model, Abort ends the command before the pointer is followed.
  const auto model = [this]() -> TVXViewableEditor& {
    TVXViewableEditor* m = MatchesEditor().Model();
    if (!m) Abort();
    return *m;
  };
  ActionNew = AddCommand("ActionNew", "&New", "New|Start a new, empty file.",
                         [this] { NewCommand(); });
  ActionNew->setIcon(ThemeIcon("document-new", QStyle::SP_FileIcon));
  ActionOpen = AddCommand("ActionOpen", "&Open...", "Open|Open a file in the editor.",
                          [this] { OpenCommand(); });
  ActionOpen->setIcon(ThemeIcon("document-open", QStyle::SP_DialogOpenButton));
  ActionSave = AddCommand("ActionSave", "&Save",
                          "Save|Save the file, keeping a backup of the old one as actions do.",
                          [this] { SaveCommand(); });
  ActionSave->setIcon(ThemeIcon("document-save", QStyle::SP_DialogSaveButton));
  ActionSaveAs = AddCommand("ActionSaveAs", "Save A&s...", "Save As|Save the file under a new name.",
                            [this] { SaveAsCommand(); });
  ActionSaveAs->setIcon(ThemeIcon("document-save-as", QStyle::SP_DialogSaveButton));
  ActionPrint = AddCommand("ActionPrint", "Pri&nt...", "Print|Print the file.",
                           [this] { PrintEditor(); });
  ActionPrint->setIcon(ThemeIcon("document-print", QStyle::SP_FileIcon));
  ActionUndo = AddCommand("ActionUndo", "&Undo", "Undo|Undo the last change.",
                          [this] { FUndo->Undo(); });
  ActionUndo->setIcon(ThemeIcon("edit-undo", QStyle::SP_ArrowBack));
  ActionRedo = AddCommand("ActionRedo", "&Redo", "Redo|Do the undone change again.",
                          [this] { FUndo->Redo(); });
  ActionRedo->setIcon(ThemeIcon("edit-redo", QStyle::SP_ArrowForward));
  ActionCut = AddCommand("ActionCut", "Cu&t", "Cut|Move the selection to the clipboard.",
                         [model] { model().CutToClipboard(false); });
  ActionCut->setIcon(ThemeIcon("edit-cut", QStyle::SP_FileIcon));
  ActionCopy = AddCommand("ActionCopy", "&Copy", "Copy|Copy the selection to the clipboard.",
                          [model] { model().CopyToClipboard(false); });
  ActionCopy->setIcon(ThemeIcon("edit-copy", QStyle::SP_FileIcon));
  ActionPaste = AddCommand("ActionPaste", "&Paste", "Paste|Insert the text on the clipboard.",
                           [model] { model().PasteFromClipboard(false); });
  ActionPaste->setIcon(ThemeIcon("edit-paste", QStyle::SP_FileIcon));
  ActionDelete = AddCommand("ActionDelete", "&Delete", "Delete|Delete the selection.",
                            [model] { model().DeleteSelection(); });
  ActionSelectAll = AddCommand("ActionSelectAll", "Select &All", "Select All|Select the whole text.",
                               [model] { model().SelectAll(); });
  ActionWordWrap = AddCommand("ActionWordWrap", "&Word Wrap",
                              "Word Wrap|Wrap long lines at the edge of the pane.",
                              [this] { SetWordWrap(ActionWordWrap->isChecked()); });
  // Qt flips a checkable action before it emits triggered, so the handlers of this and the two
  // other checkable commands read the new state from isChecked, not the old one.
  ActionWordWrap->setCheckable(true);
  ActionWordWrap->setIcon(ThemeIcon("format-justify-left", QStyle::SP_FileDialogDetailedView));
  ActionNumberLines = AddCommand(
      "ActionNumberLines", "&Line Numbers", "Line Numbers|Number the lines in the margin.",
      [this, &editor] { editor.SetNumberLines(ActionNumberLines->isChecked() ? numParas : numNone); });
  ActionNumberLines->setCheckable(true);
  ActionAutoIndent = AddCommand(
      "ActionAutoIndent", "Auto &Indent", "Auto Indent|Indent a new line as the one above it.",
      [this, &editor] {
        // Only the editAutoIndent bit is set or cleared; the other options must come through
        // unchanged, so the current value is read first.
        const TVXEditorOptions options = editor.Options();
        editor.SetOptions(ActionAutoIndent->isChecked() ? options | editAutoIndent
                                                        : options & ~editAutoIndent);
      });
  ActionAutoIndent->setCheckable(true);
  ActionNextMatch = AddCommand("ActionNextMatch", "Ne&xt Match",
                               "Next Match|Go to the next match of the results in this file.",
                               [&editor] { editor.GotoMatch(false); });
  ActionNextMatch->setIcon(ThemeIcon("go-down", QStyle::SP_ArrowDown));
  ActionNextMatch->setShortcut(QKeySequence(Qt::Key_F3));
  ActionPrevMatch = AddCommand("ActionPrevMatch", "Previous &Match",
                               "Previous Match|Go to the previous match of the results.",
                               [&editor] { editor.GotoMatch(true); });
  ActionPrevMatch->setIcon(ThemeIcon("go-up", QStyle::SP_ArrowUp));
  ActionPrevMatch->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
  ActionReplace = AddCommand("ActionReplace", "R&eplace",
                             "Replace|Replace the match at the caret with its replacement.",
                             [&editor] { editor.MakeReplacement(false); });
  ActionReplace->setIcon(ThemeIcon("edit-find-replace", QStyle::SP_BrowserReload));
  ActionRevert = AddCommand("ActionRevert", "Re&vert",
                            "Revert|Put the match text back in place of its replacement.",
                            [&editor] { editor.MakeReplacement(true); });
  ActionRevert->setIcon(ThemeIcon("edit-undo", QStyle::SP_ArrowBack));
  // F3 and Shift+F3 should work with the focus anywhere in the pane. Qt judges this shortcut
  // context by the widgets an action was added to, which is why the next call adds both actions to
  // the pane itself: the toolbar alone does not contain the text control.
  for (QAction* a : {ActionNextMatch, ActionPrevMatch})
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  addActions({ActionNextMatch, ActionPrevMatch});
}

void TFrameEditor::BuildToolBar() {
  auto* bar = new QToolBar;
  bar->setObjectName("BarEditor");
  bar->setIconSize(QSize(16, 16));
  bar->addAction(ActionNew);
  bar->addWidget(MakeUndoListButton(ActionOpen, PopupHistory, bar));
  bar->addWidget(MakeUndoListButton(ActionFavorites, FFavorites->Menu(), bar));
  for (QAction* a : {ActionSave, ActionPrint}) bar->addAction(a);
  bar->addSeparator();
  auto* undoMenu = new QMenu(this);
  undoMenu->setObjectName("PopupUndo");
  auto* redoMenu = new QMenu(this);
  redoMenu->setObjectName("PopupRedo");
  // The undo list is a member of the pane and the menus are its child objects, so the list is
  // destroyed before them and does not hold menus that are already gone.
  FUndo->SetPopupUndo(undoMenu);
  FUndo->SetPopupRedo(redoMenu);
  bar->addWidget(MakeUndoListButton(ActionUndo, undoMenu, bar));
  bar->addWidget(MakeUndoListButton(ActionRedo, redoMenu, bar));
  bar->addSeparator();
  for (QAction* a : {ActionPrevMatch, ActionNextMatch, ActionReplace, ActionRevert})
    bar->addAction(a);
  bar->addSeparator();
  bar->addAction(ActionWordWrap);
  // The bar was made without a parent; the layout gives it the pane as parent, which then deletes
  // it. The cast relies on the constructor having installed a QVBoxLayout, and the bar ends up on
  // top because the editor is added later.
  static_cast<QVBoxLayout*>(layout())->addWidget(bar);
}

void TFrameEditor::BuildPopupMenu() {
  PopupEditor = new QMenu(this);
  PopupEditor->setObjectName("PopupEditor");
  const QList<QList<QAction*>> groups = {
      {ActionUndo, ActionRedo},
      {ActionCut, ActionCopy, ActionPaste, ActionDelete, ActionSelectAll},
      {ActionPrevMatch, ActionNextMatch, ActionReplace, ActionRevert},
      {ActionSaveAs, ActionPrint},
      {ActionWordWrap, ActionNumberLines, ActionAutoIndent},
  };
  for (const QList<QAction*>& group : groups) {
    // The separator goes before each group but the first, so none stands at the top or the bottom
    // of the menu.
    if (!PopupEditor->isEmpty()) PopupEditor->addSeparator();
    PopupEditor->addActions(group);
  }
  // The states are worked out again just before the menu shows, as they also depend on the form's
  // Busy, which the editor's own events do not report.
  connect(PopupEditor, &QMenu::aboutToShow, this, [this] { RunGuarded([this] { UpdateCommands(); }); });
  FEditor->SetPopupMenu(PopupEditor);
}

// Nothing is remembered between calls, so an extra call does no harm and a caller need only make
// one after a change that raises no event. New, Open, Save, Save As and Print are held back while
// the form is busy; the undo, edit and match commands do not look at that.
void TFrameEditor::UpdateCommands() {
  TScandroftMatchesEditor& editor = MatchesEditor();
  const TVXViewableEditor* model = editor.Model();
  const bool busy = Form().Busy();
  ActionSave->setEnabled(Modified() && !busy);
  ActionSaveAs->setEnabled(!busy);
  ActionNew->setEnabled(!busy);
  ActionOpen->setEnabled(!busy);
  ActionPrint->setEnabled(editor.FileData().Size > 0 && !busy);
  // The undo list supplies the caption and hint along with the enabled state, so the texts given
  // in BuildCommands last only until the first call.
  const TUndoActionState undo = FUndo->UpdateUndoAction();
  const TUndoActionState redo = FUndo->UpdateRedoAction();
  ActionUndo->setEnabled(undo.Enabled);
  ActionUndo->setText(QString::fromStdString(undo.Caption));
  ActionUndo->setToolTip(QString::fromStdString(undo.Hint));
  ActionRedo->setEnabled(redo.Enabled);
  ActionRedo->setText(QString::fromStdString(redo.Caption));
  ActionRedo->setToolTip(QString::fromStdString(redo.Hint));
  ActionDelete->setEnabled(model && model->HasSelection());
  EnableTextCommands(&editor, ActionCut, ActionCopy, ActionSelectAll);
  ActionWordWrap->setChecked(editor.WordWrap() != 0);
  ActionNumberLines->setChecked(editor.NumberLines() != numNone);
  ActionAutoIndent->setChecked((editor.Options() & editAutoIndent) != 0);
  const bool linked = editor.HasResults();
  ActionNextMatch->setEnabled(linked);
  ActionPrevMatch->setEnabled(linked);
  // Replace and Revert need a match at the caret, not just linked results, so every caret move has
  // to lead here. Without results the editor is not asked for a match.
  const bool atMatch = linked && editor.HasMatchAtCaret();
  ActionReplace->setEnabled(atMatch);
  ActionRevert->setEnabled(atMatch);
}

void TFrameEditor::ApplyPreferences() {
  Prefs()->ApplyToEditor(MatchesEditor());
  FEditor->update();
}

void TFrameEditor::SetWordWrap(bool on) {
  TScandroftMatchesEditor& editor = MatchesEditor();
  // A value of -1 wraps at the edge of the pane and 0 turns wrapping off. Wrapped lines do not run
  // past the edge, so the horizontal scroll bar goes with them. The check mark is set as well,
  // because LoadSettings calls this without a click on the command.
  editor.SetWordWrap(on ? -1 : 0);
  editor.SetScrollBars(on ? TScrollStyle::ssVertical : TScrollStyle::ssBoth);
  ActionWordWrap->setChecked(on);
}

// ---- results -------------------------------------------------------------------

void TFrameEditor::WireCoreEvents(TScandroftCore& core) {
  // The handler returns nothing: ConfirmActionWrite refuses by Abort, which leaves through the
  // caller. Links to earlier results are dropped in the same call.
  core.OnConfirmActionWrite = [this](const std::string& fileName) { ConfirmActionWrite(fileName); };
  ClearMatches();
}

void TFrameEditor::SetExternalEditorsMenu(TPopupExternalEditors* menu) {
  // The function below keeps the bare menu pointer, so null must be passed before the menu is
  // destroyed. With the function empty, OpenNode goes straight to this pane.
  if (!menu) {
    OpenWithDefaultEditor = nullptr;
    return;
  }
  OpenWithDefaultEditor = [menu](const std::string& path, TFSFile* node, std::int64_t start,
                                 std::int64_t stop, std::int32_t line, std::int32_t column,
                                 TScandroftResults* results) {
    return menu->OpenWithDefaultEditor(path, node, start, stop, line, column, results);
  };
}

void TFrameEditor::ClearMatches() {
  // Both pointers are borrowed and the pane cannot tell when their objects go. They must be
  // cleared before those are deleted, since OpenListed, OpenCommand and the Edit methods follow
  // any pointer that is not null.
  FSelection = nullptr;
  FResults = nullptr;
  MatchesEditor().ClearResults();
}

void TFrameEditor::SetResults(TScandroftFileSelection* selection, TScandroftResults* results) {
  // The pointers are stored before the checks, even when no file is open or the open one is not in
  // the selection, because files opened later look up their results record through them.
  FSelection = selection;
  FResults = results;
  if (FFileName.empty() || !selection || !results) return;
  auto* node = dynamic_cast<TFSFile*>(selection->FindItem(FFileName, false, false, false));
  if (!node) return;
  TScandroftMatchesEditor& editor = MatchesEditor();
  if (!editor.FileData().HasChangedOnDisk())
    editor.SetResults(results, node->ResultsFile(), node->SyntaxRole());
  else
    RunGuarded([&] { OpenFile(FFileName, node->ResultsFile(), node->SyntaxRole()); });
}

// ---- the open file ---------------------------------------------------------------

bool TFrameEditor::IsOpenFile(const std::string& fileName) const {
  // An untitled pane matches nothing, not even an empty name. If either name is an archive member,
  // only equal text counts: "/a/x.zip::b.txt" is not the open file while "/a/x.zip" itself is
  // open.
  if (FFileName.empty() || fileName.empty()) return false;
  if (IsMemberName(fileName) || IsMemberName(FFileName)) return fileName == FFileName;
  // A link or another name of the open file is the open file too.
  return fileName == FFileName || SameFile(fileName, FFileName);
}

void TFrameEditor::NewEmptyFile() {
  TScandroftMatchesEditor& editor = MatchesEditor();
  editor.ClearResults();
  editor.ResetForNewFile();
  editor.SetHexEditor(false);
  editor.FileData().NewFile(Prefs()->GetDefaultDataFormat());
  // The undo list is emptied after the text was replaced, so no step of the former file can be
  // undone into the new one. The save point then marks this empty list as the unchanged state.
  FUndo->Clear();
  FUndo->SetSavePoint();
  SetFileName(std::string());
}

// Not while the window is still being made.
void TFrameEditor::SetFileName(const std::string& fileName) {
  FFileName = fileName;
  // The constructor gets here through NewEmptyFile, before the form's FrameEditor points to this
  // pane.
  if (Form().FrameEditor == this) Form().UpdateCaption();
}

bool TFrameEditor::HasUnsavedEdits() const {
  const TVXEditorFile& data = MatchesEditor().FileData();
  // The size counts too: an untitled pane in which text was typed and deleted again closes without
  // a question.
  return data.Size > 0 && data.Modified;
}

bool TFrameEditor::SaveOrDiscard() {
  // True means the caller may drop the text: there was nothing to save, it was saved, or the user
  // chose No. The text itself is left in place, and emptying the pane is up to the caller.
  if (!HasUnsavedEdits()) return true;
  const int answer = AskCanClose(
      (FFileName.empty() ? std::string("The current, untitled file") : "The file " + FFileName) +
      " has been modified.\r\nDo you want to save the file before closing it?\r\nIf you do not "
      "save it, all modifications since the last save will be abandoned.");
  // A Save As the user cancels keeps the text.
  if (answer == mrYes) return SaveCommand();
  return answer == mrNo;
}

void TFrameEditor::QuerySave() {
  // On Cancel, Abort leaves before anything has changed. After a normal return the pane is empty
  // and untitled, so a caller that still wants the old name must copy it first, as OpenCommand
  // does.
  if (!SaveOrDiscard()) Abort();
  NewEmptyFile();
}

bool TFrameEditor::CanClose(bool ask) {
  // With ask false nobody is there to answer, so the loss is only reported on stderr and closing
  // goes on.
  if (ask) return SaveOrDiscard();
  if (HasUnsavedEdits())
    std::fprintf(stderr, "Scandroft: %s had unsaved changes in the editor; they were not saved.\n",
                 FFileName.empty() ? "the untitled file" : FFileName.c_str());
  return true;
}

// The run reads the file before it asks; a save now changes the file
// under it, so the run leaves the saved file alone (error 11) and says so.
void TFrameEditor::ConfirmActionWrite(const std::string& fileName) {
  // A file that is not open here passes without a question. For the open one, Yes saves and then
  // empties the pane, No empties it at once, and Cancel aborts with the text kept. The pane does
  // not go on showing a text that the action is about to replace.
  if (!IsOpenFile(fileName)) return;
  if (HasUnsavedEdits()) {
    const int answer = AskCanClose(
        "You have modified the file " + fileName +
        " in the editor.  This file is about to be written to by the Scandroft action you are "
        "executing.\r\nDo you want to save the file before closing it in the editor?\r\nIf you "
        "do, the saved file changed after the action read it, so the action leaves it out and "
        "reports it as changed during the run.");
    if (answer == mrYes) {
      // Run commands wait while the save waits for the undo manager.
      TFormScandroft::TBusy busy(Form());
      // SaveCommand returns false when it had to become a Save As, as for an archive member, and
      // the user cancelled that; it then counts as Cancel.
      if (!SaveCommand()) Abort();
    } else if (answer != mrNo) {
      Abort();
    }
  }
  NewEmptyFile();
  UpdateCommands();
}

bool TFrameEditor::OpenFile(const std::string& fileName, TResultsFile* resultsFile,
                            TSyntaxMatchRole syntaxRole) {
  TScandroftMatchesEditor& editor = MatchesEditor();
  // An open file that is unchanged on disk is not loaded again, so its edits and undo steps
  // survive; only its link to the results is renewed. That needs both a record of the file and the
  // results, otherwise the present link stays.
  if (IsOpenFile(fileName) && !editor.FileData().HasChangedOnDisk()) {
    if (resultsFile && FResults) editor.SetResults(FResults, resultsFile, syntaxRole);
    return true;
  }
  const std::size_t split = fileName.find("::");
  // Only the archive can be looked for on disk, not its member. Without "::" the position is npos
  // and substr returns the whole name.
  const std::string outer = fileName.substr(0, split);
  // This check comes before QuerySave, so a file that stays missing leaves the current text in the
  // pane.
  if (!AskWhileMissing(outer, 5)) return false;
  QuerySave();
  return LoadFile(fileName, resultsFile, syntaxRole);
}

bool TFrameEditor::LoadFile(const std::string& fileName, TResultsFile* resultsFile,
                            TSyntaxMatchRole syntaxRole) {
  // Replaces the text without asking, so callers run QuerySave first. False means the error has
  // been shown and the pane is empty.
  TScandroftMatchesEditor& editor = MatchesEditor();
  try {
    // In "/s/a.zip::b/c.txt" the first "::" is at 8, so the archive is "/s/a.zip" and the member,
    // from 10 on, is "b/c.txt". Later "::" stay part of the member's name.
    const std::size_t split = fileName.find("::");
    // A share's file is read through the folder its share is mounted at;
    // the pane keeps naming it by the share.
    const std::string outer = ToOsPath(fileName.substr(0, split));
    if (split == std::string::npos)
      editor.OpenFile(outer, FResults, resultsFile, syntaxRole);
    else
      editor.OpenArchivedFile(fileName.substr(split + 2), outer, FResults, resultsFile, syntaxRole);
  } catch (const EAbort&) {
    // A cancel is passed on to the caller and shows no error.
    throw;
  } catch (const Exception& e) {
    // The pane is emptied so that no partly loaded text stays in it. The name and the message are
    // escaped because ShowError is given HTML, in which a "<" or "&" of a file name would be taken
    // for markup.
    NewEmptyFile();
    Form().FrameAssistant->ShowError("Unable to Open File",
                                     EscapeHtml(fileName) + ": " + EscapeHtml(e.Message()));
    return false;
  }
  // Loading must not count as a change: the former file's steps go, and the loaded text becomes
  // the saved state. Name and history follow only now, so a file that failed to load enters
  // neither.
  FUndo->Clear();
  FUndo->SetSavePoint();
  SetFileName(fileName);
  // The full name is kept, with any "::" part, so that OpenListed can open an archive member
  // again.
  FFileHistory->Add(fileName);
  UpdateCommands();
  return true;
}

bool TFrameEditor::SaveCommand() {
  // An untitled text has no path and an archive member cannot be written in place, so Save turns
  // into Save As for both. False is returned only when that dialog is cancelled.
  if (FFileName.empty() || IsMemberName(FFileName)) return SaveAsCommand();
  MatchesEditor().Save();
  // Reached only if Save did not throw; after a failed write the save point stays where it was.
  FUndo->SetSavePoint();
  UpdateCommands();
  return true;
}

bool TFrameEditor::SaveAsCommand() {
  TFileChoice choice;
  choice.Title = "Save As";
  choice.Filters = {{"All files", "*"}};
  // An untitled text and an archive member have no folder of their own to propose, so both start
  // in the documents folder if the preferences say so.
  if (!FFileName.empty() && !IsMemberName(FFileName)) {
    choice.Folder = ExtractFileDir(FFileName);
    choice.FileName = ExtractFileName(FFileName);
  } else if (Prefs()->UseMyDocsFolder) {
    choice.Folder = Prefs()->MyDocsFolder;
  }
  if (!ChooseFileToSave(choice)) return false;
  TVXEditorFile& data = MatchesEditor().FileData();
  // A file keeps its own mark; an untitled text follows its definition.
  const bool bom = FFileName.empty() ? Prefs()->GetWriteBOM(choice.FileName)
                                     : data.HasByteOrderMark;
  data.SaveAs(choice.FileName, std::string(), bom);
  // The text belongs to the new file from here on, so a read-only mark of the old one must not
  // carry over.
  data.ReadOnly = false;
  FUndo->SetSavePoint();
  // A later Save writes to this file directly, even if the text came from an archive or was
  // untitled.
  SetFileName(choice.FileName);
  FFileHistory->Add(FFileName);
  UpdateCommands();
  return true;
}

// A file of the history or the favourites, with its results record when
// the shown results have one.
bool TFrameEditor::OpenListed(const std::string& name) {
  // Without a selection, or when the name is not a file in it, these defaults stand and the file
  // opens with no results record.
  TResultsFile* resultsFile = nullptr;
  TSyntaxMatchRole role = smrNone;
  if (FSelection) {
    if (auto* node = dynamic_cast<TFSFile*>(FSelection->FindItem(name, false, false, false))) {
      resultsFile = node->ResultsFile();
      role = node->SyntaxRole();
    }
  }
  if (!OpenFile(name, resultsFile, role)) return false;
  if (Form().ActionViewEditor) Form().ActionViewEditor->trigger();
  FEditor->setFocus();
  return true;
}

void TFrameEditor::MaintainHistory() {
  // The dialog is made at first use and kept as a child of the pane, so later calls reuse it.
  if (!FHistoryDialog) {
    FHistoryDialog = new TFormHistoryMenu(this);
    FHistoryDialog->setObjectName("FormEditorHistory");
    FHistoryDialog->setWindowTitle("Edited Files");
  }
  FHistoryDialog->Maintain(*FFileHistory);
}

void TFrameEditor::NewCommand() {
  // QuerySave already leaves an empty, untitled file, so only the view and the focus remain to be
  // set.
  QuerySave();
  if (Form().ActionViewEditor) Form().ActionViewEditor->trigger();
  FEditor->setFocus();
}

void TFrameEditor::OpenCommand() {
  // Copied because QuerySave clears the name; the dialog can then start at the previous file. As
  // the question comes before the dialog, cancelling the dialog leaves the pane empty.
  const std::string previous = FFileName;
  QuerySave();
  TFileChoice choice;
  choice.Title = "Open";
  choice.Filters = {{"All files", "*"}};
  if (!previous.empty() && !IsMemberName(previous)) {
    choice.Folder = ExtractFileDir(previous);
    choice.FileName = ExtractFileName(previous);
  } else if (Prefs()->UseMyDocsFolder) {
    choice.Folder = Prefs()->MyDocsFolder;
  }
  if (!ChooseFileToOpen(choice)) return;
  TResultsFile* resultsFile = nullptr;
  TSyntaxMatchRole role = smrNone;
  if (FSelection) {
    if (auto* node = dynamic_cast<TFSFile*>(FSelection->FindItem(choice.FileName, false, false, false))) {
      resultsFile = node->ResultsFile();
      role = node->SyntaxRole();
    }
  }
  // LoadFile is called directly, since QuerySave has already run and the pane is empty; OpenFile
  // would go through the same steps again.
  if (!LoadFile(choice.FileName, resultsFile, role)) return;
  if (Form().ActionViewEditor) Form().ActionViewEditor->trigger();
  FEditor->setFocus();
}

// ---- opening from the results -------------------------------------------------

void TFrameEditor::OpenNode(TFSFile* node, std::int64_t start, std::int64_t stop,
                            std::int32_t line, std::int32_t column) {
  // The Edit methods all end here and may pass a null node, which does nothing. The built-in
  // editor finds the place by start and stop alone; line and column are only handed to the
  // external editor.
  if (!node) return;
  const std::string path = node->GetPath(false);
  // The external editor goes first if one is set. When it returns false, the file is opened in
  // this pane instead.
  if (OpenWithDefaultEditor && OpenWithDefaultEditor(path, node, start, stop, line, column, FResults))
    return;
  if (!OpenFile(path, node->ResultsFile(), node->SyntaxRole())) return;
  TScandroftMatchesEditor& editor = MatchesEditor();
  // A long file is still being split into lines in the background: the
  // lines up to the match are waited for, so the caret and the scroll
  // land on its line and not on the last one split so far.
  if (auto* text = dynamic_cast<TVXEditorText*>(editor.Model())) text->LineFromOffset(std::max(start, stop));
  // EditResultsFile passes 0 and 0, an empty range at the start of the file.
  editor.SelectFileRange(start, stop);
  if (Form().ActionViewEditor) Form().ActionViewEditor->trigger();
  // Once the pane shows: the match stands in the middle of its lines.
  if (editor.Model()) editor.Model()->ScrollToCaretCentered(true);
  FEditor->setFocus();
  UpdateCommands();
}

void TFrameEditor::EditResultsFile(TResultsFile* file, int role) {
  // The role comes as a plain int, so it is checked against 0 to 2 before the cast to the enum.
  // FileNode may still give null, which OpenNode ignores.
  if (!file || role < 0 || role > 2) return;
  OpenNode(file->FileNode(static_cast<TResultsFileRole>(role)), 0, 0, 0, 0);
}

namespace {

// The run wrote a target that can be opened: not a preview, and the file
// or the run has a target.
TFSFile* WrittenTarget(const TScandroftResults* results, const TResultsFile* file) {
  if (!results || results->Mode() == emPreview) return nullptr;
  // A single target of the whole run goes before the file's own. Both callers take null as a
  // request to open the source file.
  if (results->TargetFile()) return results->TargetFile();
  return file ? file->TargetNode() : nullptr;
}

}  // namespace

void TFrameEditor::EditResultsSection(TResultsSection* section) {
  if (!section) return;
  TResultsFile* file = section->File();
  // A TargetStop of 0 means the section has no place in the target. With 120 and 150 as its target
  // range, those offsets are selected in the target; with a stop of 0, FileStart to FileStop are
  // selected in the source.
  TFSFile* target = section->TargetStop() > 0 ? WrittenTarget(FResults, file) : nullptr;
  if (target)
    OpenNode(target, section->TargetStart(), section->TargetStop(), section->Number(), 0);
  else
    OpenNode(file->SourceFile(), section->FileStart(), section->FileStop(), section->Number(), 0);
}

void TFrameEditor::EditResultsMatch(TResultsMatch* match, bool inTarget) {
  if (!match) return;
  TResultsSection* section = match->Section();
  TResultsFile* file = section->File();
  TFSFile* target = inTarget ? WrittenTarget(FResults, file) : nullptr;
  // Section numbers are passed on as line numbers only if the sections are lines; otherwise line
  // and column stay 0 and the offsets alone give the place.
  const bool lines = FResults && FResults->LineSections();
  const std::int32_t line = lines ? section->Number() : 0;
  std::int32_t column = 0;
  if (target) {
    if (lines && section->Data())
      column = CharacterColumn(*section->Data(), match->TargetStart() - section->TargetStart());
    OpenNode(target, match->TargetStart(), match->TargetStop(), line, column);
  } else {
    // The column is counted from the start of the section: with the section at 200 and the match
    // at 212, CharacterColumn is given the section's data and 12.
    if (lines && section->Data())
      column = CharacterColumn(*section->Data(), match->FileStart() - section->FileStart());
    OpenNode(file->SourceFile(), match->FileStart(), match->FileStop(), line, column);
  }
}

void TFrameEditor::EditUniqueFileMatch(TResultsUniqueFileMatch* unique) {
  if (!unique || !FResults) return;
  // A unique match is found by where it was collected in the output, so the source file is no
  // substitute here. The file's own target goes first, the reverse of WrittenTarget, and with no
  // target at all OpenNode does nothing.
  TFSFile* target = unique->File()->TargetNode();
  if (!target) target = FResults->TargetFile();
  OpenNode(target, unique->CollectStart(), unique->CollectStop(), 0, 0);
}

void TFrameEditor::EditUniqueGlobalMatch(TResultsUniqueGlobalMatch* unique) {
  if (!unique || !FResults) return;
  // This match has no file of its own to ask, so only the run's target comes into question; null
  // does nothing.
  OpenNode(FResults->TargetFile(), unique->CollectStart(), unique->CollectStop(), 0, 0);
}

// ---- settings -------------------------------------------------------------------

void TFrameEditor::LoadSettings(const TCustomIniFile& store) {
  TScandroftMatchesEditor& editor = MatchesEditor();
  const TVXEditorOptions options = editor.Options();
  // A store without these keys gives no auto indent, numbered lines and no word wrap. As in the
  // command's handler, the other option bits are kept.
  editor.SetOptions(store.ReadBool("Editor", "AutoIndent", false) ? options | editAutoIndent
                                                                   : options & ~editAutoIndent);
  editor.SetNumberLines(store.ReadBool("Editor", "NumberLines", true) ? numParas : numNone);
  // SetWordWrap is used rather than the control directly, so that the scroll bars and the check
  // mark change along with it.
  SetWordWrap(store.ReadBool("Editor", "WordWrap", false));
  FFileHistory->LoadFromIni(store, "EditorHistory");
  FFavorites->LoadFromIni(store, "EditorFavorites");
  // Sets the check marks of line numbers and auto indent, which were changed above on the editor
  // only.
  UpdateCommands();
}

void TFrameEditor::SaveSettings(TCustomIniFile& store) const {
  // The state is read from the editor and not from the check marks. Section and key names must
  // stay the same as in LoadSettings, or the stored values are no longer found.
  TScandroftMatchesEditor& editor = MatchesEditor();
  store.WriteBool("Editor", "AutoIndent", (editor.Options() & editAutoIndent) != 0);
  store.WriteBool("Editor", "NumberLines", editor.NumberLines() != numNone);
  store.WriteBool("Editor", "WordWrap", editor.WordWrap() != 0);
  FFileHistory->SaveToIni(store, "EditorHistory");
  FFavorites->SaveToIni(store, "EditorFavorites");
}

void TFrameEditor::PrintEditor() {
  TScandroftMatchesEditor& editor = MatchesEditor();
  TVXViewableEditor* model = editor.Model();
  if (!model || editor.FileData().Size == 0) return;
  TVXEditorPrintPreview& preview = SharedPrintPreview(Form());
  TVXEditorPrinter& printer = preview.Printer();
  // The clone paints with the editor's colours: print ones meanwhile.
  editor.ApplyPrintColors();
  struct TRestore {
    TScandroftMatchesEditor& Editor;
    TVXEditorPrinter& Printer;
    std::unique_ptr<TVXViewableEditor> Clone;
    // Runs on every way out, also when an exception leaves the method. The printer must let go of
    // the clone and the selection before the clone is deleted, because the printer belongs to the
    // shared preview and outlives this call. The screen colours come back last, when nothing
    // paints for print any more.
    ~TRestore() {
      Printer.SetEditor(nullptr);
      Printer.SetSelection(nullptr);
      Clone.reset();
      Editor.ApplyScreenColors();
    }
  } restore{editor, printer, nullptr};
  Prefs()->ApplyPrinterFont(printer);
  // A clone is printed so that the wrapping set below does not touch the text on the screen.
  restore.Clone = model->Clone(&printer);
  // The selection is borrowed from the model in the pane, not from the clone; null when nothing is
  // selected.
  printer.SetSelection(model->HasSelection() ? &model->GetSelection() : nullptr);
  // A text is wrapped for print whatever the pane's own word wrap says; other kinds of model keep
  // their layout.
  if (auto* text = dynamic_cast<TVXEditorText*>(restore.Clone.get())) text->SetWordWrap(-1, 0);
  const std::string name = FileName().empty() ? std::string("Untitled") : FileName();
  printer.Title = u"Scandroft - " + Utf8ToWide(name);
  printer.SetEditor(restore.Clone.get());
  // Returns only when the preview is closed, so the clone and the borrowed selection last as long
  // as the preview uses them.
  preview.exec();
}

}  // namespace scandroft
