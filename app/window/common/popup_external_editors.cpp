/*
 * Fills a menu with the ways to open a file or folder and carries out the one chosen. A Build call
 * first stores the target (name, folder, node, position, results), then makes the item list, and
 * ShowItems turns that into actions. A click brings back just the item's tag, and ItemClick
 * applies it to the stored target, so the target and the items must belong together. Files pass
 * through ExtractArchived before an outside program gets them. The type icons, the archive copies
 * and the setting for the maker's editor are shared by every menu.
 */
#include "app/window/common/popup_external_editors.h"

#include <memory>

#include <QAction>

#include "app/panes/archived_copies.h"
#include "app/panes/html_text.h"
#include "app/window/common/frame.h"
#include "app/window/common/icons.h"
#include "model/results/results.h"
#include "model/results/results_file.h"
#include "model/results/results_items.h"
#include "model/selection/fs_item.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/process.h"
#include "ui/prefs/editor_prefs.h"
#include "ui/prefs/prefs.h"
#include "ui/qt/shell_icons.h"
#include "ui/qt/text_editor_form.h"
#include "ui/shell/file_actions.h"

namespace scandroft {

namespace {

// What every menu shares for the program's life: the desktop's programs
// per file type with their icons, the copies of archive members, and
// where the maker's editor was configured.
struct TShared {
  // Images and IconCache must stay ahead of FileActions, which is given their addresses; members
  // are initialized in the order they are declared.
  TQtShellImages Images;
  std::vector<std::string> IconCache;
  TFileActions FileActions{&Images, &IconCache};
  std::string QuillonSetting;
};

// Icons outlive the application object: never destroyed.
TShared& Shared() {
  static TShared* shared = new TShared;
  return *shared;
}

// Removed once, at the program's end, not when the first menu goes: a
// running editor may still read a copy.
TArchivedCopies& Copies() {
  static TArchivedCopies copies;
  return copies;
}

// An editor's place in this list is the tag of its menu item. The pointers lead into the
// preferences, so the list is fetched anew for each use and not kept. Without preferences it is
// empty.
std::vector<const TScandroftEditorPrefs*> ConfiguredEditors() {
  std::vector<const TScandroftEditorPrefs*> editors;
  if (TScandroftPrefs* prefs = Prefs())
    for (int i = 0; i < prefs->GetEditorCount(); ++i) editors.push_back(&prefs->GetEditor(i));
  return editors;
}

// The item's own image wins if its index lies within the shared list; otherwise the tag decides,
// with a general edit icon for configured editors and other tags.
QIcon ItemIcon(const TExternalEditorItem& item) {
  if (item.ImageIndex >= 0 && item.ImageIndex < Shared().Images.Count())
    return Shared().Images.Icon(item.ImageIndex);
  switch (item.Tag) {
    case eeScandroft: return Icons().Icon(icEditor);
    case eeQuillon:
    case eeQuillonAll:
    case eeQuillonFolder: return QIcon::fromTheme("accessories-text-editor");
    case eeExplore: return QIcon::fromTheme("system-file-manager", QIcon::fromTheme("folder"));
    default: return QIcon::fromTheme("document-edit");
  }
}

}  // namespace

TPopupExternalEditors::TPopupExternalEditors(QWidget* parent, const char* objectName)
    : QMenu(parent) {
  setObjectName(objectName);
  // aboutToShow comes before the menu is laid out, so OnPopup can still replace the items.
  connect(this, &QMenu::aboutToShow, this, [this] {
    if (OnPopup) OnPopup();
  });
  BuildEmpty();
}

TPopupExternalEditors::~TPopupExternalEditors() = default;

void TPopupExternalEditors::SetQuillonProgram(const std::string& path) {
  Shared().QuillonSetting = path;
}

std::string TPopupExternalEditors::ExtractArchived(const std::string& path) {
  return Copies().ExtractPath(path);
}

// For a member of an archive the folder is that of the outermost archive on disk:
// "/home/a/b.zip::docs/c.txt" is cut at the first "::" and gives the folder of "/home/a/b.zip". A
// "::" within the first two characters is not taken as a separator. node and results are borrowed
// and must stay alive until the next build, since a later click uses them.
void TPopupExternalEditors::StoreState(const std::string& fileName, TFSItem* node,
                                       std::int64_t start, std::int64_t stop, int line,
                                       int column, const TScandroftResults* results) {
  FFileName = fileName;
  std::string disk = fileName;
  if (const std::size_t archive = disk.find("::"); archive != std::string::npos && archive >= 2)
    disk.resize(archive);
  FFolder = ExtractFilePath(disk);
  FNode = node;
  FPosition = {start, stop, line, column};
  FResults = results;
}

void TPopupExternalEditors::BuildForFile(const std::string& fileName, TFSItem* node,
                                         std::int64_t start, std::int64_t stop, int line,
                                         int column, const TScandroftResults* results) {
  StoreState(fileName, node, start, stop, line, column, results);
  // The file type comes from what follows the last "::", so "a.zip::b.zip::c.txt" is offered the
  // programs for ".txt", not those for an archive. Without "::" the whole name is used.
  FItems = BuildFileItems(ConfiguredEditors(), fileName, results != nullptr,
                          Shared().FileActions.GetFileAction(ExtractFileExt(ExtractFileName(
                              fileName.substr(fileName.rfind("::") == std::string::npos
                                                  ? 0
                                                  : fileName.rfind("::") + 2)))));
  ShowItems();
}

void TPopupExternalEditors::BuildForFolder(const std::string& folder, TFSItem*) {
  // Clears the file, node and results of an earlier build. FFolder is set afterwards because
  // StoreState overwrites it.
  StoreState("", nullptr, 0, 0, 0, 0, nullptr);
  FFolder = folder;
  FItems = BuildFolderItems(folder);
  ShowItems();
}

void TPopupExternalEditors::BuildEmpty() {
  FItems = BuildEmptyItems();
  ShowItems();
}

void TPopupExternalEditors::ShowItems() {
  clear();
  for (const TExternalEditorItem& item : FItems) {
    // No separator goes above the first item, even if that item begins a group.
    if (item.BeginGroup && !actions().isEmpty()) addSeparator();
    QAction* action = addAction(ItemIcon(item), QString::fromStdString(item.Caption));
    action->setEnabled(item.Enabled);
    // Copied, because item refers into FItems, which the next build replaces.
    const int tag = item.Tag;
    connect(action, &QAction::triggered, this, [this, tag] { RunGuarded([&] { ItemClick(tag); }); });
  }
}

bool TPopupExternalEditors::OpenWithDefaultEditor(const std::string& fileName, TFSItem* node,
                                                  std::int64_t start, std::int64_t stop,
                                                  int line, int column,
                                                  const TScandroftResults* results) {
  // The old items go first: they would otherwise act on the file stored next, though they were
  // built for another one.
  FItems.clear();
  clear();
  StoreState(fileName, node, start, stop, line, column, results);
  const int index = DefaultEditorIndex(ConfiguredEditors(), fileName);
  if (index < 0) return false;
  RunEditor(index);
  return true;
}

// Tags from 0 up are places in the list of configured editors; the fixed entries can be reached
// only with negative tags. An unknown tag does nothing.
void TPopupExternalEditors::ItemClick(int tag) {
  if (tag >= 0) {
    RunEditor(tag);
    return;
  }
  switch (tag) {
    case eeScandroft:
      if (OnEditInScandroft) OnEditInScandroft(FFileName, FNode);
      break;
    case eeQuillon: FindQuillon(FFileName, false, FPosition.Start, FPosition.Stop); break;
    case eeQuillonAll: EditAllFiles(); break;
    case eeShellOpen: RunShellOpen(); break;
    case eeExplore: ExploreFolder(FFolder); break;
    case eeQuillonFolder: FindQuillon(FFolder, true, 0, 0); break;
    default: break;
  }
}

// Command and message are escaped because the text is shown as HTML: a "<" in a path would
// otherwise be read as a tag. Without OnRunError the failure goes untold.
void TPopupExternalEditors::ShowRunError(const std::string& caption, const std::string& command,
                                         const std::string& message) {
  if (!OnRunError) return;
  OnRunError(Format("Unable to Run %s", caption),
             Format("An error occurred while trying to execute %0:s<BR><BR>%1:s",
                    EscapeHtml(command), EscapeHtml(message)));
}

void TPopupExternalEditors::RunEditor(int index) {
  const std::vector<const TScandroftEditorPrefs*> editors = ConfiguredEditors();
  // The preferences may have changed since the menu was built, so the index is checked against the
  // list as it is now.
  if (index < 0 || index >= static_cast<int>(editors.size())) return;
  const std::string path = ExtractArchived(FFileName);
  // No path to hand over ends the run without a message from here. An exception from the
  // extraction is not caught in this method; after a click it reaches RunGuarded.
  if (path.empty()) return;
  const TEditorCommand command = ExpandEditorCommand(*editors[index], path, FPosition);
  try {
    StartEditorCommand(command);
  } catch (const Exception& e) {
    ShowRunError(editors[index]->Caption, command.Display(), e.what());
  }
}

void TPopupExternalEditors::RunShellOpen() {
  const std::string path = ExtractArchived(FFileName);
  if (path.empty()) return;
  TProcessOptions options;
  options.Quiet = true;
  options.CloseOtherDescriptors = true;
  try {
    StartDetachedProcess({"xdg-open", path}, options);
  } catch (const Exception&) {
    // The desktop's programs start unchecked, as a click in a file manager.
  }
}

// A failed start is ignored here, as in RunShellOpen.
void TPopupExternalEditors::ExploreFolder(const std::string& folder) {
  TProcessOptions options;
  options.Quiet = true;
  options.CloseOtherDescriptors = true;
  try {
    StartDetachedProcess({"xdg-open", folder}, options);
  } catch (const Exception&) {
  }
}

bool TPopupExternalEditors::FindQuillon(const std::string& fileName, bool isFolder,
                                        std::int64_t start, std::int64_t stop) {
  // A folder is passed on as it stands; only a file may have to be copied out of an archive first.
  const std::string path = isFolder ? fileName : ExtractArchived(fileName);
  if (path.empty()) return false;
  // Looked up on every call, so a changed setting takes effect at once.
  const std::string program = FindQuillonProgram(Shared().QuillonSetting);
  if (program.empty()) {
    ShowQuillonProAd(window());
    return false;
  }
  TProcessOptions options;
  options.CloseOtherDescriptors = true;
  try {
    StartDetachedProcess(QuillonArguments(program, path, isFolder, start, stop), options);
  } catch (const Exception& e) {
    ShowRunError("Quillon Pro", program, e.what());
    return false;
  }
  return true;
}

// Opens the matched files of the results one after another, each at its first match.
void TPopupExternalEditors::EditAllFiles() {
  if (!FResults) return;
  for (int i = 0; i < FResults->FileCount(); ++i) {
    const TResultsFile& file = *FResults->Files(i);
    if (!file.Matched()) continue;
    // The target file is preferred to the source, and the offsets below must come from the same
    // side, as positions in one need not fit the other.
    const TFSFile* node = file.TargetNode() ? file.TargetNode() : file.SourceFile();
    if (!node) continue;
    std::int64_t start = 0, stop = 0;
    // Sections(0) and Matches(0) are read only after the counts show that they exist. Otherwise
    // start and stop stay 0 and the file opens without a range.
    if (file.SectionCount() > 0 && file.MatchCount() >= 1 && file.Sections(0)->MatchCount() > 0) {
      const TResultsMatch& match = *file.Sections(0)->Matches(0);
      const bool target = file.TargetNode() != nullptr;
      start = target ? match.TargetStart() : match.FileStart();
      stop = target ? match.TargetStop() : match.FileStop();
    }
    // Stops at the first failure, so a missing program brings up its dialog once and not once for
    // each file.
    if (!FindQuillon(node->GetPath(false), false, start, stop)) break;
  }
}

}  // namespace scandroft
