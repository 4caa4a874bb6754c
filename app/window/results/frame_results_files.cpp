// The results pane's files and settings: results files opened, saved and
// exported, the command line's results, clearing, and what the caret of
// the results view points at.
#include <QAction>

#include "app/cmdline/command_line.h"
#include "app/panes/html_text.h"
#include "app/panes/load_errors.h"
#include "app/window/action/frame_action.h"
#include "app/window/assistant/frame_assistant.h"
#include "app/window/common/pane_favorites.h"
#include "app/window/common/popup_external_editors.h"
#include "app/window/editor/frame_editor.h"
#include "app/window/file_selector/frame_file_selector.h"
#include "app/window/form/form_scandroft.h"
#include "app/window/results/frame_results.h"
#include "editor_controls/ide/editor_ide.h"
#include "engine/run/scandroft_core.h"
#include "model/action/action.h"
#include "model/results/results.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_item.h"
#include "model/stored/stored_files.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/nofollow_folders.h"
#include "platform/settings.h"
#include "ui/history/history_menu.h"
#include "ui/messenger/file_chooser.h"
#include "ui/messenger/messenger.h"
#include "ui/prefs/prefs.h"
#include "ui/qt/results_widgets.h"
#include "ui/results/results_views.h"
#include "ui/results/scandroft_data.h"

namespace scandroft {

namespace {

const char kResultsFilter[] = "Scandroft Results";

// Where an open or save dialog starts: beside the last file, else in the
// documents folder when the preferences say so.
void StartIn(TFileChoice& choice, const std::string& last) {
  // The last file wins over the preference. With last "/data/run.mxr" the dialog starts in /data
  // and proposes run.mxr; with an empty last no name is proposed, and the folder is set only if
  // UseMyDocsFolder is on.
  if (!last.empty()) {
    choice.Folder = ExtractFileDir(last);
    choice.FileName = ExtractFileName(last);
  } else if (Prefs()->UseMyDocsFolder) {
    choice.Folder = Prefs()->MyDocsFolder;
  }
}

}  // namespace

// ---- results files ----------------------------------------------------------

bool TFrameResults::OpenResultsFile(const std::string& fileName) {
  // Giving up on a missing file ends here, before anything shown has been touched. OpenCommand
  // calls LoadResultsFile directly and so skips this question.
  if (!AskWhileMissing(fileName, 5)) return false;
  return LoadResultsFile(fileName);
}

bool TFrameResults::LoadResultsFile(const std::string& fileName) {
  // Read into copies: a file that does not load changes nothing.
  std::unique_ptr<TScandroftFileSelection> selection;
  std::unique_ptr<TScandroftAction> action;
  std::unique_ptr<TScandroftResults> results;
  // Starts as a copy of the current options, so whatever the load does not set keeps its present
  // value, and an exception halfway through leaves FOptions alone.
  TResultsOptions options = FOptions;
  try {
    // The qualifier is required: inside the class the plain name finds the member function with
    // one parameter, which hides the free function that does the reading. SaveResultsFile needs it
    // for the same reason.
    scandroft::LoadResultsFile(fileName, selection, action, results, options);
  } catch (const Exception& e) {
    Form().FrameAssistant->ShowError("Unable to Open Scandroft Results",
                                     StoredFileLoadError(e, fileName, leMessageFirst));
    return false;
  }
  // A load can succeed and still yield no results or no selection. Both are needed below, so this
  // is the last exit before the pane's state changes.
  if (!results || !selection) {
    Form().FrameAssistant->ShowError(
        "Unable to Open Scandroft Results",
        EscapeHtml(ExtractFileName(fileName)) + " holds no results.");
    return false;
  }
  // An action is optional in the file. An empty one stands in, because the steps below dereference
  // it without a check.
  if (!action) action = std::make_unique<TScandroftAction>();
  FOptions = options;
  selection->SetHasResults(true);
  // The second parameter is an rvalue reference, so std::move only casts and get() still returns
  // the pointer whichever argument is evaluated first. After the call the local may be empty,
  // which is why the code goes on with FSelection. ReplaceResults below follows the same pattern.
  ReplaceSelection(selection.get(), std::move(selection));
  Form().FrameFileSelector->SetSelection(*FSelection, true);
  results->SetAction(*action);
  FAction->Assign(*action);
  Form().FrameAction->SetAction(*action);
  ReplaceResults(results.get(), std::move(results));
  AdjustOptions();
  Rebuild();
  Form().FrameEditor->SetResults(FSelection, FResults);
  if (Form().ActionViewResults) Form().ActionViewResults->trigger();
  // Name and history change only after a complete load, so a file that failed never enters the
  // history.
  SetResultsFileName(fileName);
  FFileHistory->Add(fileName);
  Form().FrameAssistant->ResetHint();
  UpdateCommands();
  return true;
}

void TFrameResults::SaveResultsFile(const std::string& fileName) {
  // Results and selection are written together; without both there is nothing to save, and name
  // and history stay as they are. An exception from the write also leaves before those two are
  // updated.
  if (!FResults || !FSelection) return;
  scandroft::SaveResultsFile(fileName, *FSelection, *FAction, *FResults, FOptions);
  SetResultsFileName(fileName);
  FFileHistory->Add(fileName);
}

// The view's text as UTF-8 with LF line breaks: what a reader of a text
// file on this system expects.
void TFrameResults::ExportResults(const std::string& fileName) {
  WideString text = ViewText();
  WideString lf;
  lf.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // CR LF and a lone CR each become one LF, and a lone LF is copied as it is: "a\r\nb\rc" comes
    // out as "a\nb\nc". The bounds test covers a CR that is the last character.
    if (text[i] == u'\r') {
      lf.push_back(u'\n');
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      lf.push_back(text[i]);
    }
  }
  AtomicWriteNoLink(fileName, WideToUtf8(lf));
}

void TFrameResults::OpenCommand() {
  TFileChoice choice;
  choice.Title = "Open Results";
  choice.Filters = {{kResultsFilter, "*.mxr"}, {"All files", "*"}};
  choice.DefaultExtension = "mxr";
  StartIn(choice, FResultsFileName);
  if (ChooseFileToOpen(choice)) LoadResultsFile(choice.FileName);
}

void TFrameResults::SaveCommand() {
  TFileChoice choice;
  choice.Title = "Save Results";
  choice.Filters = {{kResultsFilter, "*.mxr"}, {"All files", "*"}};
  choice.DefaultExtension = "mxr";
  StartIn(choice, FResultsFileName);
  if (ChooseFileToSave(choice)) SaveResultsFile(choice.FileName);
}

void TFrameResults::ExportCommand() {
  TFileChoice choice;
  choice.Title = "Export Results";
  choice.Filters = {{"Text files", "*.txt"}, {"All files", "*"}};
  choice.DefaultExtension = "txt";
  // An empty name is passed on purpose: FResultsFileName would propose the .mxr file itself as the
  // target of the text export.
  StartIn(choice, std::string());
  if (ChooseFileToSave(choice)) ExportResults(choice.FileName);
}

// ---- the command line --------------------------------------------------------

// Takes over what the command line loaded; the line keeps nothing.
void TFrameResults::SetResultsOptions(TScandroftCommandLine& line) {
  // A failed load does not return from here. The check below then finds results or selection
  // absent and still applies the display options.
  try {
    line.LoadPendingResults();
  } catch (const Exception& e) {
    Form().FrameAssistant->ShowError("Unable to Open Scandroft Results",
                                     StoredFileLoadError(e, line.ResultsFile, leMessageFirst));
  }
  if (!line.Results || !line.FileSelection) {
    SetDisplayOptions(line.DisplayOptions);
    return;
  }
  ReplaceSelection(line.FileSelection.get(), std::move(line.FileSelection));
  ReplaceResults(line.Results.get(), std::move(line.Results));
  // The action is assigned into the pane's existing object, so pointers handed out by Action()
  // stay valid. Without an action on the line the previous one remains.
  if (line.Action) FAction->Assign(*line.Action);
  FOptions = line.DisplayOptions;
  SetResultsFileName(std::string());
  AdjustOptions();
  Rebuild();
  Form().FrameEditor->SetResults(FSelection, FResults);
  UpdateCommands();
}

void TFrameResults::SetDisplayOptions(const TResultsOptions& options) {
  FOptions = options;
  AdjustOptions();
  // Without results the options are only stored and shown in the boxes; they take effect when
  // results arrive.
  if (FResults) Rebuild();
}

void TFrameResults::ClearResults() {
  // Results the core still owns cannot be cleared, so during a run that shows them this does
  // nothing.
  if (IsCoreResults(FResults)) return;
  ReplaceResults(nullptr, nullptr);
  // A selection owned by the core is passed in as its own replacement, and the next line merely
  // forgets the pointer. One the pane owns is replaced by null.
  ReplaceSelection(IsCoreSelection(FSelection) ? FSelection : nullptr, nullptr);
  FSelection = nullptr;
  SetResultsFileName(std::string());
  FStale = false;
  UpdateCommands();
}

// ---- the caret ---------------------------------------------------------------

TFrameResults::TCaretTarget TFrameResults::CaretTarget() const {
  // Filled in stages: each early return hands back what is known so far. Callers test File first,
  // then Match; a caret on a file but not on a match gives Start and Stop of 0.
  TCaretTarget target;
  TScandroftResultsEditor& view = FResultsView->Control();
  if (!FResults || !view.Parser()) return target;
  TScandroftData& data = view.Data();
  const int run = data.RunAt(view.IDE().GetCaretOffset());
  if (run < 0) return target;
  TResultsFile* file = data.GetFileAtLine(run);
  if (!file) return target;
  // The target is preferred over the source, and inTarget carries that choice on, so path, offsets
  // and column all refer to the same file.
  TFSFile* node = file->TargetNode() ? file->TargetNode() : file->SourceFile();
  if (!node) return target;
  const bool inTarget = file->TargetNode() != nullptr;
  target.File = file;
  target.Node = node;
  target.Path = node->GetPath(false);
  TResultsMatch* match = data.GetMatchAtLine(run);
  // A match belonging to another file than the one at the caret is ignored, since its offsets
  // would not fit Path.
  if (!match || match->Section()->File() != file) return target;
  target.Match = match;
  target.Start = inTarget ? match->TargetStart() : match->FileStart();
  target.Stop = inTarget ? match->TargetStop() : match->FileStop();
  TResultsSection* section = match->Section();
  if (FResults->LineSections() && section) {
    target.Line = section->Number();
    // The column comes from the match's distance to the start of its section. With a section
    // starting at 100 and a match at 112 the distance is 12, which CharacterColumn converts using
    // the section's data. Without that data the column is 1.
    const std::int64_t distance = inTarget ? match->TargetStart() - section->TargetStart()
                                           : match->FileStart() - section->FileStart();
    target.Column = section->Data() ? CharacterColumn(*section->Data(), distance) : 1;
  }
  return target;
}

void TFrameResults::EditAtCaret() {
  const TCaretTarget target = CaretTarget();
  if (!target.File) return;
  // The same test as in CaretTarget, so the editor opens the side that the caret's target
  // describes.
  const bool inTarget = target.File->TargetNode() != nullptr;
  if (target.Match)
    Form().FrameEditor->EditResultsMatch(target.Match, inTarget);
  else
    Form().FrameEditor->EditResultsFile(target.File, inTarget ? frTarget : frSource);
}

void TFrameResults::QuillonAtCaret() {
  const TCaretTarget target = CaretTarget();
  // The menu object is not owned and stays null until SetExternalEditorsMenu is called, hence the
  // check here and in PrepareExternalEditors.
  if (!target.File || !FExternalEditors) return;
  FExternalEditors->FindQuillon(target.Path, false, target.Start, target.Stop);
}

void TFrameResults::PrepareExternalEditors() {
  if (!FExternalEditors) return;
  const TCaretTarget target = CaretTarget();
  if (target.File)
    FExternalEditors->BuildForFile(target.Path, target.Node, target.Start, target.Stop,
                                   target.Line, target.Column, FResults);
  else
    FExternalEditors->BuildEmpty();
}

// ---- settings ----------------------------------------------------------------

void TFrameResults::LoadSettings(const TCustomIniFile& store) {
  // The field is set before the action, because setChecked emits toggled when the state changes
  // and anything listening should find the new value.
  FAutoUpdate = store.ReadBool("Results", "AutoUpdate", true);
  ActionAutoUpdate->setChecked(FAutoUpdate);
  // Wrapping is only ever switched on here; a false or missing key leaves the view as it is.
  if (store.ReadBool("Results", "WordWrap", false)) WordWrap(true);
  try {
    LoadResultsOptions(store, "ResultsOptions", FOptions);
  } catch (const Exception&) {
    // A damaged key keeps the options read before it.
  }
  // Runs after the catch too, so the boxes match FOptions even when only part of the options could
  // be read.
  OptionsToControls();
  FFileHistory->LoadFromIni(store, "ResultsHistory");
  FFavorites->LoadFromIni(store, "ResultsFavorites");
}

void TFrameResults::SaveSettings(TCustomIniFile& store) const {
  store.WriteBool("Results", "AutoUpdate", FAutoUpdate);
  // Wrapping has no field of its own; the results view holds the state. Sections and keys here
  // must stay the same as in LoadSettings, or the values are lost at the next start.
  store.WriteBool("Results", "WordWrap", FResultsView->Control().WordWrap() != 0);
  SaveResultsOptions(store, "ResultsOptions", FOptions);
  FFileHistory->SaveToIni(store, "ResultsHistory");
  FFavorites->SaveToIni(store, "ResultsFavorites");
}

}  // namespace scandroft
