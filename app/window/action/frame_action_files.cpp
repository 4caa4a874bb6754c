// The action pane's commands: clearing, the editing commands of its boxes,
// action files (open, save, history, favourites), adding to the library,
// the pane's settings and the regex-building tool.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include "app/panes/action_check.h"
#include "app/panes/help_topics.h"
#include "app/panes/html_text.h"
#include "app/panes/load_errors.h"
#include "app/panes/remembered_xml.h"
#include "app/panes/regex_tool_request.h"
#include "app/window/action/frame_action.h"
#include "app/window/action/frame_search_list.h"
#include "app/window/action/placeholder_forms.h"
#include "app/window/assistant/frame_assistant.h"
#include "app/window/common/pane_favorites.h"
#include "app/window/common/theme_icon.h"
#include "app/window/file_selector/frame_file_selector.h"
#include "app/window/form/form_scandroft.h"
#include "editor_controls/control/hex_editor_control.h"
#include "editor_controls/qt/editor_control_widget.h"
#include "editor_model/clipboard/clipboard_ext.h"
#include "editor_model/undo.h"
#include "editor_model/linear_editor.h"
#include "editor_model/viewable_editor.h"
#include "foundations/editdata/editor_file.h"
#include "foundations/editdata/wide_string_data.h"
#include "platform/streams.h"
#include "foundations/xml_reader/xml_reader.h"
#include "foundations/xml_writer/xml_writer.h"
#include "model/action/action.h"
#include "model/selection/file_selection.h"
#include "model/stored/stored_files.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "ui/history/history_list.h"
#include "ui/history/history_menu.h"
#include "ui/messenger/file_chooser.h"
#include "ui/messenger/messenger.h"
#include "ui/prefs/prefs.h"
#include "ui/qt/history_qt.h"
#include "ui/qt/regex_tool_form.h"
#include "ui/qt/undo_popups.h"
#include "ui/regex/list_parsers.h"
#include "ui/regex/regex_parsers.h"
#include "ui/regex_tool/regex_tool.h"

namespace scandroft {

namespace {

const char kActionFilter[] = "Scandroft Actions";

// Opening offers result files too, while SaveCommand builds a shorter list without them.
std::vector<TFileFilter> ActionFilters() {
  return {{kActionFilter, "*.mxa"}, {"Scandroft Results", "*.mxr"}, {"All files", "*"}};
}

// The last file gives both folder and name. Without one, the documents folder is used if the
// preferences ask for it; otherwise the choice stays as it came.
void StartIn(TFileChoice& choice, const std::string& last) {
  if (!last.empty()) {
    choice.Folder = ExtractFileDir(last);
    choice.FileName = ExtractFileName(last);
  } else if (Prefs() && Prefs()->UseMyDocsFolder) {
    choice.Folder = Prefs()->MyDocsFolder;
  }
}

// Cuts spaces and control characters from both ends. The unsigned cast matters for UTF-8: bytes
// from 128 up would be negative in a signed char and be cut as well. Text made of blanks alone
// ends with a equal to b and gives an empty string.
std::string TrimmedBelow33(const std::string& text) {
  std::size_t a = 0, b = text.size();
  while (a < b && static_cast<unsigned char>(text[a]) < 33) ++a;
  while (b > a && static_cast<unsigned char>(text[b - 1]) < 33) --b;
  return text.substr(a, b - a);
}

// Tests a range of the enum, so it depends on the regex types being declared next to each other
// between these two.
bool IsRegexType(TSearchType type) { return type >= stRegex && type <= stRegexDelimited; }

// Section names by location kind: kinds count from 1, so kind 3 uses entry 2,
// TargetLocationHistory3. Reordering them would give stored lists to the wrong kinds.
const char* const kTargetHistories[] = {"TargetLocationHistory1", "TargetLocationHistory2",
                                        "TargetLocationHistory3", "TargetLocationHistory4"};
const char* const kBackupHistories[] = {"BackupLocationHistory1", "BackupLocationHistory2",
                                        "BackupLocationHistory3"};

}  // namespace

// ---- commands ------------------------------------------------------------------

void TFrameAction::BuildFileCommands() {
  ActionClear = AddCommand("ActionClear", "C&lear", "Clear|Start a new action: every box and "
                           "option back to its default.", [this] { ClearCommand(); });
  ActionUndo = AddCommand("ActionUndo", "&Undo", "Undo|Undo the last change in this box.", [this] {
    // The command can arrive with no box focused, with a control that has no undo object or with
    // nothing to undo; each case ends here without effect.
    if (EditorControlWidget* box = FocusedBox(); box && box->Control().Undo() &&
                                                 box->Control().Undo()->UndoCount() > 0)
      box->Control().Undo()->Undo();
  });
  ActionRedo = AddCommand("ActionRedo", "&Redo", "Redo|Do the undone change again.", [this] {
    if (EditorControlWidget* box = FocusedBox(); box && box->Control().Undo() &&
                                                 box->Control().Undo()->RedoCount() > 0)
      box->Control().Undo()->Redo();
  });
  // This and the next three commands work through FocusedModel, which aborts the command when no
  // box of the pane has the focus.
  ActionCut = AddCommand("ActionCut", "Cu&t", "Cut|Move the selection to the clipboard.",
                         [this] { FocusedModel().CutToClipboard(false); });
  ActionCopy = AddCommand("ActionCopy", "&Copy", "Copy|Copy the selection to the clipboard.",
                          [this] { FocusedModel().CopyToClipboard(false); });
  ActionPaste = AddCommand("ActionPaste", "&Paste", "Paste|Insert what the clipboard holds.",
                           [this] { FocusedModel().PasteFromClipboard(false); });
  ActionSelectAll = AddCommand("ActionSelectAll", "Select &All", "Select All|Select the whole "
                               "text of this box.", [this] { FocusedModel().SelectAll(); });
  ActionInsertFile = AddCommand("ActionInsertFile", "Insert &File...", "Insert File|Insert the "
                                "contents of a file at the caret.", [this] { InsertFileCommand(); });
  ActionPlaceholders = AddCommand("ActionPlaceholders", "P&laceholders...", "Placeholders|Insert "
                                  "a path placeholder at the caret.",
                                  [this] { PlaceholdersCommand(); });
  ActionOpen = AddCommand("ActionOpen", "&Open...", "Open|Open an action file.",
                          [this] { OpenCommand(); });
  ActionSave = AddCommand("ActionSave", "&Save...", "Save|Save the action, with the files marked "
                          "in the file selector, in an action file.", [this] { SaveCommand(); });
  ActionLibrary = AddCommand("ActionLibrary", "Add to Li&brary", "Add to Library|Keep a copy of "
                             "this action in the library, described by its comments.",
                             [this] { LibraryCommand(); });
  ActionZelmora = AddCommand("ActionZelmora", "Re&gex Tool...", "Regex Tool|Edit the regular "
                             "expression at the caret in the regex-building tool.",
                             [this] { ZelmoraCommand(); });
  ActionOpen->setIcon(ThemeIcon("document-open", QStyle::SP_DialogOpenButton));
  ActionSave->setIcon(ThemeIcon("document-save", QStyle::SP_DialogSaveButton));
  ActionClear->setIcon(ThemeIcon("edit-clear", QStyle::SP_DialogResetButton));
  ActionLibrary->setIcon(ThemeIcon("bookmark-new", QStyle::SP_FileDialogNewFolder));

  FFileHistory = NewFileHistory("(no action files opened)", "Open Action|Open this action file.",
                                [this](const std::string& name) { return OpenActionFile(name); });
  FFileHistory->SMaintain = "&Organize List...";
  FFileHistory->SMaintainHint = "Organize List|Sort and remove the files of the list.";
  // The organizing dialog is made on first use, then kept as a child of the pane and used again.
  FFileHistory->OnMaintain = [this] {
    if (!FHistoryDialog) {
      FHistoryDialog = new TFormHistoryMenu(this);
      FHistoryDialog->MultiOpen = false;
    }
    FHistoryDialog->Maintain(*FFileHistory);
  };
  // MultiOpen is off, so the first row is the one that counts. A file that no longer exists is
  // passed over here without the question OpenActionFile would ask. The dialog is raised
  // afterwards because loading switches the main window to the action view.
  FFileHistory->OnMaintainOpen = [this](const std::vector<THistoryRow>& rows) {
    if (!rows.empty() && FileExists(rows.front().Text)) LoadActionFile(rows.front().Text);
    if (FHistoryDialog) FHistoryDialog->raise();
  };
  PopupHistory = new QMenu(this);
  PopupHistory->setObjectName("PopupActionHistory");
  AttachHistoryMenu(*PopupHistory, *FFileHistory);
  // The first function tells the favourites which action file is current, and the second opens a
  // chosen one. The object has to exist before its menu goes on the toolbar below.
  FFavorites = std::make_unique<TPaneFavorites>(
      this, "PopupActionFavorites", [this] { return FActionFileName; },
      [this](const std::string& name) { OpenActionFile(name); });
  ActionFavorites = AddCommand("ActionFavorites", "Fa&vorites...",
                               "Favorites|Organize your favourite action files.",
                               [this] { FFavorites->Maintain(); });
  ActionFavorites->setIcon(ThemeIcon("bookmarks", QStyle::SP_DirIcon));

  FToolBar->addSeparator();
  FToolBar->addWidget(MakeUndoListButton(ActionOpen, PopupHistory, FToolBar));
  FToolBar->addWidget(MakeUndoListButton(ActionFavorites, FFavorites->Menu(), FToolBar));
  FToolBar->addAction(ActionSave);
  FToolBar->addAction(ActionLibrary);
  FToolBar->addAction(ActionClear);
  // The editing commands follow the focused box.
  FFocusHook = connect(qApp, &QApplication::focusChanged, this, [this] { UpdateEditCommands(); });
  // The popup menus share the commands made above, so they can be built no earlier than this.
  BuildPopupMenus();
}

void TFrameAction::BuildPopupMenus() {
  auto menu = [this](const char* name, const QList<QList<QAction*>>& groups) {
    auto* popup = new QMenu(this);
    popup->setObjectName(name);
    for (const QList<QAction*>& group : groups) {
      // The separator goes in front of a group once the menu has entries, so none leads or trails:
      // four groups get three separators.
      if (!popup->isEmpty()) popup->addSeparator();
      popup->addActions(group);
    }
    // Selection, undo counts and clipboard can change while the focus stays put, so the states are
    // brought up to date again as the menu opens.
    connect(popup, &QMenu::aboutToShow, this, [this] { UpdateEditCommands(); });
    return popup;
  };
  PopupSearchText = menu("PopupSearchText", {{ActionUndo, ActionRedo},
                                             {ActionCut, ActionCopy, ActionPaste, ActionSelectAll},
                                             {ActionPlaceholders, ActionZelmora},
                                             {ActionInsertFile}});
  PopupComments = menu("PopupComments", {{ActionUndo, ActionRedo},
                                         {ActionCut, ActionCopy, ActionPaste, ActionSelectAll}});
  for (EditorControlWidget* box : {EditSearchText, EditReplaceText, EditReplaceText2,
                                   EditReplaceText3, EditExtraText, EditExtraReplace,
                                   EditSectionText, EditSectionCollect})
    box->SetPopupMenu(PopupSearchText);
  // The comments are plain text about the action, so their menu goes without the placeholder,
  // regex tool and file commands.
  EditComments->SetPopupMenu(PopupComments);
}

// Walks up from the focused widget, since the focus may sit on a child inside an editor. The first
// editor found counts only if FPanel is its direct parent. Null means that the focus is in a list,
// in another kind of control or outside the pane.
EditorControlWidget* TFrameAction::FocusedBox() const {
  for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
    if (auto* box = dynamic_cast<EditorControlWidget*>(w))
      return box->parentWidget() == FPanel ? box : nullptr;
    if (w == this) break;
  }
  return nullptr;
}

// Callers get a reference and need no null test of their own. That rests on Abort not returning,
// as the next line dereferences the pointer.
TVXViewableEditor& TFrameAction::FocusedModel() const {
  EditorControlWidget* box = FocusedBox();
  TVXViewableEditor* model = box ? box->Control().Model() : nullptr;
  if (!model) Abort();
  return *model;
}

void TFrameAction::UpdateEditCommands() {
  // Focus changes and menus both lead here; without the commands there is nothing to enable.
  if (!ActionUndo) return;
  EditorControlWidget* box = FocusedBox();
  TUndoBase* undo = box ? box->Control().Undo() : nullptr;
  ActionUndo->setEnabled(undo && undo->UndoCount() > 0);
  ActionRedo->setEnabled(undo && undo->RedoCount() > 0);
  EnableTextCommands(box ? &box->Control() : nullptr, ActionCut, ActionCopy, ActionSelectAll);
  for (QAction* a : {ActionInsertFile, ActionPlaceholders}) a->setEnabled(box != nullptr);
  ActionPaste->setEnabled(box != nullptr && ClipboardExt().CanPaste());
  // Not tied to a focused box like the lines above, because the regex tool also works from the
  // search lists.
  ActionZelmora->setEnabled(ZelmoraApplies());
}

// The action is cleared first and the controls are then filled from it. Dropping the file name
// keeps the next save from proposing the old file. The file selector is not touched.
void TFrameAction::ClearCommand() {
  FAction->Clear();
  ActionToControls();
  SetActionFileName("");
}

void TFrameAction::InsertFileCommand() {
  auto* box = dynamic_cast<FileEditorWidget*>(FocusedBox());
  if (!box) return;
  TFileChoice choice;
  choice.Title = "Insert File";
  choice.Filters = {{"All files", "*"}, {"Text files", "*.txt"}};
  if (!ChooseFileToOpen(choice)) return;
  auto file = std::make_unique<TVXEditorFile>();
  TVXFileEditorControl& control = box->Control();
  // A hex editor takes the file as raw bytes. Otherwise the preferences choose a format by file
  // name, and detection may refine it after loading.
  if (control.HexEditor()) {
    file->LoadFromFile(choice.FileName, {}, dfBytes);
  } else {
    const TDataFormatChoice format = Prefs()->GetDataFormat(choice.FileName);
    file->LoadFromFile(choice.FileName, {}, format.DataFormat);
    file->DetectDataFormat(false, format.DetectUnicode);
  }
  TVXViewableEditor* model = control.Model();
  auto* linear = dynamic_cast<TVXLinearEditor*>(model);
  if (!linear) return;
  // InsertFile is handed the owning pointer itself, so the file is first converted to an owner of
  // the base type. When the model is not a linear editor, the method has already returned and the
  // loaded file is freed.
  std::unique_ptr<TVXEditorData> data = std::move(file);
  linear->InsertFile(data, choice.FileName);
}

void TFrameAction::PlaceholdersCommand() {
  // The box is looked up before the dialog runs, because the dialog takes the focus and FocusedBox
  // would then find nothing. The focus goes back to the box after an insertion.
  EditorControlWidget* box = FocusedBox();
  if (!box) return;
  if (!FPathPlaceholders) {
    FPathPlaceholders = std::make_unique<TFormPathPlaceholders>(this);
    FPathPlaceholders->OnHelp = [this] { Form().ShowHelp(kPathPlaceholdersHelp); };
  }
  const int result = FPathPlaceholders->exec();
  const std::string placeholder = FPathPlaceholders->SelectedPlaceholder();
  if (result == QDialog::Accepted && !placeholder.empty() && box->Control().Model()) {
    box->Control().Model()->InsertString(Utf8ToWide(placeholder));
    box->setFocus();
  }
}

// ---- action files ----------------------------------------------------------------

void TFrameAction::SetActionFileName(const std::string& fileName) {
  // Stored before the callback runs, so a listener that asks for the name gets the new one. An
  // empty name stands for an action that belongs to no file.
  FActionFileName = fileName;
  if (OnActionFileNameChanged) OnActionFileNameChanged();
}

// The way in for names that may be out of date: history, favourites and the file remembered from
// the last session. If AskWhileMissing returns false, nothing is loaded.
bool TFrameAction::OpenActionFile(const std::string& fileName) {
  if (!AskWhileMissing(fileName, 5)) return false;
  return LoadActionFile(fileName);
}

// Returns true only after the action, the controls, the history and the file name have all been
// brought up to date. A failed read shows its error here, so callers need no message of their own.
bool TFrameAction::LoadActionFile(const std::string& fileName) {
  // Read into objects of their own: a file that does not load changes
  // nothing in the pane.
  std::unique_ptr<TScandroftFileSelection> selection;
  std::unique_ptr<TScandroftAction> action;
  try {
    scandroft::LoadActionFile(fileName, selection, action);
  } catch (const std::exception& e) {
    Form().FrameAssistant->ShowError("Unable to Open Scandroft Action",
                                     StoredFileLoadError(e, fileName, leExplanationFirst));
    return false;
  }
  // A file can be read without yielding an action. This test stands before the first change, so
  // the pane keeps what it had.
  if (!action) return false;
  // Copies into the existing object instead of replacing it, so pointers and references to the
  // pane's action stay good.
  FAction->Assign(*action);
  ActionToControls();
  // An action stored without a selection leaves the file selector's present one in place.
  if (selection) Form().FrameFileSelector->SetSelection(*selection, true);
  if (Form().ActionViewAction) Form().ActionViewAction->trigger();
  FFileHistory->Add(fileName);
  SetActionFileName(fileName);
  Form().FrameAssistant->ResetHint();
  return true;
}

// Nothing is caught here: an exception from the free function of the same name skips the two steps
// after it and goes on to the caller.
void TFrameAction::SaveActionFile(const std::string& fileName) {
  // Written whole under a temporary name first: a failed save leaves the
  // old file, the name and the history as they were.
  scandroft::SaveActionFile(fileName, &Form().FrameFileSelector->FileSelection(), *FAction);
  FFileHistory->Add(fileName);
  SetActionFileName(fileName);
}

void TFrameAction::OpenCommand() {
  TFileChoice choice;
  choice.Title = "Open Action";
  choice.Filters = ActionFilters();
  choice.DefaultExtension = "mxa";
  StartIn(choice, FActionFileName);
  // A cancelled dialog changes nothing. The chosen file goes directly to LoadActionFile, without
  // the question for missing files.
  if (ChooseFileToOpen(choice)) LoadActionFile(choice.FileName);
}

void TFrameAction::SaveCommand() {
  TFileChoice choice;
  choice.Title = "Save Action";
  choice.Filters = {{kActionFilter, "*.mxa"}, {"All files", "*"}};
  choice.DefaultExtension = "mxa";
  StartIn(choice, FActionFileName);
  if (ChooseFileToSave(choice)) SaveActionFile(choice.FileName);
}

// The action must pass the same check as a run, and it needs a description. Comments holding
// nothing but spaces and line breaks trim to an empty string and count as missing. Both refusals
// leave before OnAddToLibrary is called.
void TFrameAction::LibraryCommand() {
  if (!CheckAction()) return;
  if (TrimmedBelow33(WideToUtf8(FAction->Comments)).empty()) {
    Form().FrameAssistant->ShowError(
        "Description needed",
        "Please enter a description for this Scandroft Action into the <A "
        "HREF=\"Action.EditComments\">Comments</A> field.  This discription will allow you to "
        "identify the action in the Scandroft Library at a later time.");
    return;
  }
  Form().FrameAssistant->ResetHint();
  if (OnAddToLibrary) OnAddToLibrary(*FAction);
}

// ---- settings --------------------------------------------------------------------

void TFrameAction::LoadSettings(const TCustomIniFile& store) {
  FFileHistory->LoadFromIni(store, "ActionHistory");
  FFavorites->LoadFromIni(store, "ActionFavorites");
  static const char* const kHistories[] = {"HistorySearchText", "HistoryExtraText",
                                           "HistorySectionText"};
  // The outer index is TPart, as in kHistories, so one loop can load a part's search texts
  // together with its three delimiter lists. The section names have to agree with those
  // SaveSettings writes.
  const std::array<std::array<std::pair<THistoryComboBox*, const char*>, 3>, 3> delimiters = {{
      {{{ComboPrefixDelimiter, "PrefixDelimiter"}, {ComboSearchDelimiter, "SearchDelimiter"},
        {ComboReplaceDelimiter, "ReplaceDelimiter"}}},
      {{{ComboExtraPrefixDelimiter, "ExtraPrefixDelimiter"},
        {ComboExtraSearchDelimiter, "ExtraSearchDelimiter"},
        {ComboExtraReplaceDelimiter, "ExtraReplaceDelimiter"}}},
      {{{ComboSectionPrefixDelimiter, "SectionPrefixDelimiter"},
        {ComboSectionDelimiter, "SectionDelimiter"},
        {ComboSectionCollectDelimiter, "SectionCollectDelimiter"}}},
  }};
  {
    // Keeps the boxes' change handlers from taking this filling for the user's typing. It ends
    // with the block, before the location boxes are set.
    const TFillingGuard filling(*this);
    for (TPart part : {ptMain, ptExtra, ptSection}) {
      SearchTextHistory(part).LoadFromIni(store, kHistories[part]);
      for (const auto& [box, section] : delimiters[part]) {
        // Loading a list may disturb what the box shows, so the current text is kept and put back
        // afterwards.
        const QString text = box->currentText();
        box->LoadFromIni(store, section, false);
        box->setEditText(text);
      }
    }
    for (int k = 0; k < 4; ++k)
      FTargetLocations.Histories[k] = ReadHistorySection(store, kTargetHistories[k]);
    for (int k = 0; k < 3; ++k)
      FBackupLocations.Histories[k] = ReadHistorySection(store, kBackupHistories[k]);
  }
  // The boxes show the lists of the kinds they edit now.
  if (FTargetLocations.Kind >= 1)
    SetLocationBox(ComboTargetLocation, {ComboTargetLocation->currentText().toStdString(),
                                         FTargetLocations.Histories[FTargetLocations.Kind - 1], true});
  // Kinds count from 1 and lists from 0: kind 2 shows Histories[1], read from
  // BackupLocationHistory2. Below 1 there is no list and the box stays as it is. The current text
  // is passed back in, so the list changes and the text does not.
  if (FBackupLocations.Kind >= 1)
    SetLocationBox(ComboBackupLocation, {ComboBackupLocation->currentText().toStdString(),
                                         FBackupLocations.Histories[FBackupLocations.Kind - 1], true});

  // 1 restores the whole action from stored XML and 2 reopens the last action file by name; with
  // any other value, or without preferences, the action stays as it is. This comes after the
  // histories, so a reopened file is added to the loaded list and not overwritten by it.
  const int remember = Prefs() ? Prefs()->RememberSearchTerms : 0;
  if (remember == 1) {
    try {
      const std::string xml = store.ReadBinary("Action", "Action");
      ReadRememberedXml(xml, "action", [this](TVXXMLReader& reader) {
        FAction->Assign(*TScandroftAction::CreateFromXML(reader));
        ActionToControls();
      });
    } catch (...) {
      // A remembered action that does not read is forgotten quietly.
    }
  } else if (remember == 2) {
    const std::string file = store.ReadString("Action", "ActionFile", "");
    // An empty name was stored if the action belonged to no file, and then there is nothing to
    // reopen.
    if (!file.empty()) OpenActionFile(file);
  }
}

void TFrameAction::SaveSettings(TCustomIniFile& store) const {
  FFileHistory->SaveToIni(store, "ActionHistory");
  FFavorites->SaveToIni(store, "ActionFavorites");
  static const char* const kHistories[] = {"HistorySearchText", "HistoryExtraText",
                                           "HistorySectionText"};
  for (TPart part : {ptMain, ptExtra, ptSection}) {
    const THistoryMenu& history = SearchTextHistory(part);
    // Entries are written from 0 up, each object in a numbered section. With 4 entries and a
    // MaxSavedCount of 10, say, the loop below erases sections 4 to 9.
    history.SaveToIni(store, kHistories[part]);
    // Entries no longer kept leave their sections behind otherwise.
    for (int i = history.Count(); i < history.MaxSavedCount; ++i)
      store.EraseSection(kHistories[part] + std::to_string(i));
  }
  // These nine names repeat the table in LoadSettings; a name changed on one side alone would lose
  // that list at the next start.
  ComboPrefixDelimiter->SaveToIni(store, "PrefixDelimiter");
  ComboSearchDelimiter->SaveToIni(store, "SearchDelimiter");
  ComboReplaceDelimiter->SaveToIni(store, "ReplaceDelimiter");
  ComboExtraPrefixDelimiter->SaveToIni(store, "ExtraPrefixDelimiter");
  ComboExtraReplaceDelimiter->SaveToIni(store, "ExtraReplaceDelimiter");
  ComboExtraSearchDelimiter->SaveToIni(store, "ExtraSearchDelimiter");
  ComboSectionCollectDelimiter->SaveToIni(store, "SectionCollectDelimiter");
  ComboSectionDelimiter->SaveToIni(store, "SectionDelimiter");
  ComboSectionPrefixDelimiter->SaveToIni(store, "SectionPrefixDelimiter");
  // The boxes' lists belong to the kinds they edit now.
  std::array<std::vector<std::string>, 4> targets = FTargetLocations.Histories;
  // Copies are changed instead of the members, because this method is const. The list of the kind
  // being edited may have grown in its box, so it is taken from there, while the other kinds keep
  // their stored lists.
  std::array<std::vector<std::string>, 3> backups = FBackupLocations.Histories;
  // Both bounds are tested because the kind becomes an index: kind 4 writes targets[3], and kind 0
  // has no list to replace.
  if (FTargetLocations.Kind >= 1 && FTargetLocations.Kind <= 4)
    targets[FTargetLocations.Kind - 1] = LocationBox(ComboTargetLocation).Items;
  if (FBackupLocations.Kind >= 1 && FBackupLocations.Kind <= 3)
    backups[FBackupLocations.Kind - 1] = LocationBox(ComboBackupLocation).Items;
  for (int k = 0; k < 4; ++k) WriteHistorySection(store, kTargetHistories[k], targets[k]);
  for (int k = 0; k < 3; ++k) WriteHistorySection(store, kBackupHistories[k], backups[k]);

  const int remember = Prefs() ? Prefs()->RememberSearchTerms : 0;
  // Remembering the action drops the file name and remembering the file drops the XML, so the two
  // modes do not leave each other's data behind.
  if (remember == 1) {
    const std::string xml =
        RememberedXml("action", [this](TVXXMLWriter& writer) { FAction->SaveToXML(writer); });
    store.WriteBinary("Action", "Action", xml);
    store.DeleteKey("Action", "ActionFile");
  } else {
    store.DeleteKey("Action", "Action");
    if (remember == 2) store.WriteString("Action", "ActionFile", FActionFileName);
  }
}

// ---- the regex-building tool -------------------------------------------------------

void TFrameAction::SetRegexTool(std::unique_ptr<IRegexTool> tool) {
  // The pane owns the tool from here on. Null is allowed and just drops the present one;
  // ZelmoraCommand then creates another when it needs it.
  FRegexTool = std::move(tool);
  if (!FRegexTool) return;
  FRegexTool->OnFinishAction = [this](IRegexTool&, TToolValue& answer) {
    // The tool calls back at a time of its own choosing, so exceptions from writing the answer are
    // handled by RunGuarded instead of reaching the tool.
    RunGuarded([&] { ZelmoraFinish(answer); });
  };
}

bool TFrameAction::ZelmoraApplies() const {
  // The regex and regex list parsers derive from the replacement's, so a
  // replacement box counts as well.
  if (EditorControlWidget* box = FocusedBox())
    return dynamic_cast<TSyntaxParserRegexReplace*>(box->Control().SyntaxParser()) != nullptr;
  // With no box focused, a focused list decides by its own part's search type. Focus anywhere else
  // falls through to the main part.
  QWidget* focus = QApplication::focusWidget();
  if (focus && focus == ListExtra->List) return IsRegexType(FAction->ExtraSearchType);
  if (focus && focus == ListSection->List) return IsRegexType(FAction->SectionSearchType);
  return IsRegexType(FAction->SearchType);
}

namespace {

// Returns the box's whole text. The offsets in the regex tool code are positions in this string,
// in units of two bytes.
WideString AllText(FileEditorWidget* box) {
  WideString text;
  box->Control().FileData().GetAllText(text);
  return text;
}

}  // namespace

void TFrameAction::ZelmoraCommand() {
  // Uses the same test that enables the command, so a call that comes when it does not apply ends
  // here.
  if (!ZelmoraApplies()) return;
  // What goes: a search box and a replacement box (or none), each with a
  // range of UTF-16 units.
  FileEditorWidget* search = EditSearchText;
  // A null replacement box means that no replacement is sent or written back. An empty visible box
  // still counts as a replacement.
  FileEditorWidget* replace = EditReplaceText->isVisible() ? EditReplaceText : nullptr;
  std::int64_t searchRange[2] = {0, -1}, replaceRange[2] = {0, -1};  // -1: to the end
  TDelimitedItem item;
  EditorControlWidget* focused = FocusedBox();
  QWidget* focus = QApplication::focusWidget();
  // Set when the focused box holds a delimited list. In that case just the item at the caret goes
  // to the tool; otherwise whole boxes go.
  auto* list = focused ? dynamic_cast<TSyntaxParserRegexList*>(focused->Control().SyntaxParser())
                       : nullptr;
  if (!focused) {
    if (focus && focus == ListExtra->List) {
      search = EditExtraText;
      replace = EditExtraReplace;
    } else if (focus && focus == ListSection->List) {
      search = EditSectionText;
      replace = EditSectionCollect->isVisible() ? EditSectionCollect : nullptr;
    }
  } else if (!list) {
    // Left empty on purpose: the main search box and its replacement are already the defaults set
    // above.
    if (focused == EditSearchText) {
    } else if (focused == EditReplaceText || focused == EditReplaceText2 || focused == EditReplaceText3) {
      // Any of the three replacement boxes can go with the main search text, so the one with the
      // focus is sent.
      replace = static_cast<FileEditorWidget*>(focused);
    } else if (focused == EditExtraText || focused == EditExtraReplace) {
      search = EditExtraText;
      replace = EditExtraReplace;
    } else if (focused == EditSectionText) {
      search = EditSectionText;
      replace = EditSectionCollect->isVisible() ? EditSectionCollect : nullptr;
    } else if (focused == EditSectionCollect) {
      search = EditSectionText;
      replace = EditSectionCollect;
    } else {
      return;
    }
  } else {
    search = dynamic_cast<FileEditorWidget*>(focused);
    if (!search) return;
    const WideString text = AllText(search);
    auto* model = dynamic_cast<TVXLinearEditor*>(search->Control().Model());
    // The model counts bytes and the text counts UTF-16 units, so byte offset 14 is unit 7.
    // Without a linear editor the first item is taken.
    const std::int64_t caret = model ? model->GetCaretOffset() / 2 : 0;
    item = ExtractDelimitedItemAtCaret(text, caret, list->DelimiterRegex, list->DelimiterPrefix,
                                       list->DelimiterReplace, list->ReplacementsPerRegex);
    searchRange[0] = item.RegexStart;
    searchRange[1] = item.RegexEnd;
    // In a list, regex and replacement lie in the same box and differ only by their ranges.
    replace = item.HasReplacement ? search : nullptr;
    replaceRange[0] = item.ReplacementStart;
    replaceRange[1] = item.ReplacementEnd;
  }
  // Reach the tool before anything changes: without it the user's text
  // stays as it was and only the information dialog shows.
  if (!FRegexTool) SetRegexTool(CreateRegexTool());
  // A failed connection is a normal case here: the user gets the information dialog and the
  // request ends without being recorded.
  try {
    FRegexTool->Connect();
  } catch (const Exception&) {
    if (OnShowRegexToolInfo)
      OnShowRegexToolInfo();
    else
      ShowZelmoraAd(this);
    return;
  }
  // The caret's item has no replace delimiter yet and needs one. It must go in before the texts
  // are read below, so that the ranges are applied to the text including it.
  if (item.InsertReplaceDelimiter && list) {
    if (auto* model = dynamic_cast<TVXLinearEditor*>(search->Control().Model())) {
      // Start and end are equal, so ReplaceMatch inserts without removing anything. A RegexEnd of
      // 5 gives byte offset 10; a delimiter of two units then puts the caret four bytes further
      // on.
      std::int64_t at = item.RegexEnd * 2, end = at;
      model->ReplaceMatch(at, end, std::make_unique<TVXEditorDataWideString>(list->DelimiterReplace));
      search->Control().SetCaretOffset(at + 2 * static_cast<std::int64_t>(list->DelimiterReplace.size()));
    }
  }
  // An action from draft.mxa is announced as "Scandroft - [draft.mxa]", and one without a file as
  // plain "Scandroft".
  const std::string name = ExtractFileName(FActionFileName);
  FRegexTool->IdentifyApp(Utf8ToWide(name.empty() ? "Scandroft" : "Scandroft - [" + name + "]"),
                          static_cast<std::int64_t>(winId()));
  // Cuts a range out of a box and writes the corrected bounds back, since they are kept for the
  // answer. In a text of 12 units, {0, -1} becomes {0, 12} and {5, 20} becomes {5, 12}. The end is
  // clamped from the start upwards, so the length cannot be negative.
  auto range = [](FileEditorWidget* box, std::int64_t (&r)[2]) {
    const WideString text = AllText(box);
    if (r[1] < 0) r[1] = static_cast<std::int64_t>(text.size());
    r[0] = std::clamp<std::int64_t>(r[0], 0, static_cast<std::int64_t>(text.size()));
    r[1] = std::clamp<std::int64_t>(r[1], r[0], static_cast<std::int64_t>(text.size()));
    return text.substr(static_cast<std::size_t>(r[0]), static_cast<std::size_t>(r[1] - r[0]));
  };
  const WideString regex = range(search, searchRange);
  WideString replacement;
  if (replace) replacement = range(replace, replaceRange);
  // The part follows from the chosen search box and not from the focus, which may be on a list or
  // on a replacement box.
  const TPart part = search == EditExtraText ? ptExtra : search == EditSectionText ? ptSection : ptMain;
  const bool dotAll = part == ptExtra ? FAction->ExtraDotAll
                      : part == ptSection ? FAction->SectionDotAll : FAction->DotAll;
  const bool caseSensitive = part == ptExtra ? FAction->ExtraCaseSensitive
                             : part == ptSection ? FAction->SectionCaseSensitive
                                                 : FAction->CaseSensitive;
  FRegexTool->SendRegex(TToolValue(
      BuildRegexToolRequest(regex, replace ? &replacement : nullptr, dotAll, caseSensitive)));
  // Remembers where the answer belongs. The ranges are now real positions without -1, and the
  // order of the values has to match the struct's fields.
  FZelmora = {search, replace, searchRange[0], searchRange[1], replaceRange[0], replaceRange[1]};
}

void TFrameAction::ZelmoraFinish(TToolValue& answer) {
  // Without an open request there is nowhere to put an answer. The request is cleared at the end,
  // so a second answer to it is ignored.
  if (!FZelmora.Search) return;
  const TRegexToolAnswer read = ReadRegexToolAnswer(answer);
  const TPart part = FZelmora.Search == EditExtraText ? ptExtra
                     : FZelmora.Search == EditSectionText ? ptSection : ptMain;
  QCheckBox* dotAll = part == ptExtra ? CheckExtraDotAll : part == ptSection ? CheckSectionDotAll : CheckDotAll;
  QCheckBox* caseSensitive = part == ptExtra ? CheckExtraCaseSensitive
                             : part == ptSection ? CheckSectionCaseSensitive : CheckCaseSensitive;
  // The options go into the check boxes of the part the request came from, the same part whose
  // settings were sent.
  dotAll->setChecked(read.DotAll);
  caseSensitive->setChecked(read.CaseSensitive);
  // The replacement first: in a delimited list it lies after the regex,
  // whose positions then stay valid.
  auto put = [](FileEditorWidget* box, std::int64_t a, std::int64_t b, const WideString& text) {
    TVXFileEditorControl& control = box->Control();
    auto* model = dynamic_cast<TVXLinearEditor*>(control.Model());
    if (!model) return;
    // Back from UTF-16 units to the model's bytes: units 3 to 8 are bytes 6 to 16.
    std::int64_t from = a * 2, to = b * 2;
    model->ReplaceMatch(from, to, std::make_unique<TVXEditorDataWideString>(text));
  };
  // Suppose the regex is at 0 to 5 and its replacement at 7 to 9. A regex three units longer
  // written first would move the replacement to 10 to 12, and the stored range would hit other
  // text.
  if (FZelmora.Replace)
    put(FZelmora.Replace, FZelmora.ReplaceStart, FZelmora.ReplaceEnd, read.Replacement);
  put(FZelmora.Search, FZelmora.SearchStart, FZelmora.SearchEnd, read.Regex);
  FZelmora.Search->setFocus();
  FZelmora = {};
}

}  // namespace scandroft
