// The file selector's histories (selection files, paths, the two masks)
// and its favourite selection files, kept in the settings.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include "app/window/common/pane_favorites.h"
#include "app/window/common/theme_icon.h"
#include "app/window/file_selector/frame_file_selector.h"
#include "editor_controls/control/editor_control.h"
#include "editor_controls/qt/editor_control_widget.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_item.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "ui/history/history_menu.h"
#include "ui/qt/history_qt.h"

namespace scandroft {

namespace {

// Wires the pane's four drop-down histories and its favourites list to the settings and to the
// rest of the pane. BuildHistories creates them and their menus, and has to run before the other
// methods here, which dereference the owning pointers unchecked. The Add methods feed the path and
// mask lists as the pane is used; a picked entry goes back through the same paths as user input:
// OpenFileSelectionFile, EditPathChange or MasksChange. Loading and saving share the section names
// below, so renaming one orphans the list already stored under it.
const char kFileHistorySection[] = "FileSelectorHistory";
const char kPathSection[] = "HistoryPath";
const char kMasksIncludeSection[] = "HistoryMasksInclude";
const char kMasksExcludeSection[] = "HistoryMasksExclude";
const char kFavoritesSection[] = "FileSelectorFavorites";

// The point (0, height) is the button's lower left corner in its own coordinates; popup wants
// screen coordinates, hence the mapping. A button 24 high at screen (100, 200) opens its menu at
// (100, 224). popup returns at once, without waiting for a choice.
void DropDownBelow(QToolButton* button, QMenu* menu) {
  menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

}  // namespace

// The path edit, both mask boxes and the three history buttons must exist by now: the box pointers
// are copied into callbacks and the buttons are connected here.
void TFrameFileSelector::BuildHistories() {
  FFileHistory = NewFileHistory(
      "(no file selections opened)", "Open File Selection|Open this file selection.",
      [this](const std::string& name) { return OpenFileSelectionFile(name); });
  TFileHistoryMenu& files = *FFileHistory;
  files.SMaintain = "&Organize List...";
  files.SMaintainHint = "Organize List|Sort and remove the file selections of this list.";
  files.OnMaintain = [this] {
    // Created on first use and then reused; the pane is its Qt parent and deletes it.
    if (!FFileHistoryDialog) {
      FFileHistoryDialog = new TFormHistoryMenu(this);
      FFileHistoryDialog->setWindowTitle("File Selection History");
    }
    FFileHistoryDialog->Maintain(*FFileHistory);
  };
  files.OnMaintainOpen = [this](const std::vector<THistoryRow>& rows) {
    // Only the first of the chosen rows is opened, as the pane shows one selection at a time; an
    // empty choice does nothing.
    if (!rows.empty()) RunGuarded([&] { OpenFileSelectionFile(rows.front().Text); });
  };
  PopupFileSelectorHistory = new QMenu("O&pen Recent", this);
  PopupFileSelectorHistory->setObjectName("PopupFileSelectorHistory");
  AttachHistoryMenu(*PopupFileSelectorHistory, files);

  // Both history and menu are references to members, so this fills the pane's own fields. The menu
  // belongs to the pane through its Qt parent, the history through its unique_ptr.
  auto strings = [this](std::unique_ptr<THistoryMenu>& history, QMenu*& menu, const char* name,
                        const char* empty, const char* hint) {
    history = std::make_unique<THistoryMenu>();
    history->CaseSensitive = true;
    history->SEmpty = empty;
    history->SItemHint = hint;
    history->SClear = "&Clear List";
    history->SClearHint = "Clear List|Take every entry off the list.";
    menu = new QMenu(this);
    menu->setObjectName(name);
    AttachHistoryMenu(*menu, *history);
  };
  strings(FHistoryPath, PopupFileSelectorPath, "PopupFileSelectorPath", "(no folders marked)",
          "Path|Go to this folder.");
  FHistoryPath->TrimLeft = true;
  FHistoryPath->SFreshen = "&Remove Missing Folders";
  FHistoryPath->SFreshenHint = "Remove Missing Folders|Take the folders that no longer exist off the list.";
  FHistoryPath->OnHistory = [this](int index) {
    FEditPath->setText(QString::fromStdString(FHistoryPath->Items(index)));
    FEditPath->selectAll();
    RunGuarded([this] { EditPathChange(); });
  };
  FHistoryPath->OnFreshen = [this] {
    // Runs from the end because a deletion shifts the later entries down. With three entries,
    // deleting 1 moves 2 to 1, which has already been checked; counting up would skip it. An empty
    // list starts at -1 and ends at once.
    for (int i = FHistoryPath->Count() - 1; i >= 0; --i)
      if (!DirectoryExists(FHistoryPath->Items(i))) FHistoryPath->Delete(i);
  };
  strings(FHistoryMasksInclude, PopupFileSelectorMasksInclude, "PopupFileSelectorMasksInclude",
          "(no masks used)", "Masks|Include the files these masks match.");
  strings(FHistoryMasksExclude, PopupFileSelectorMasksExclude, "PopupFileSelectorMasksExclude",
          "(no masks used)", "Masks|Exclude the files these masks match.");
  auto masks = [this](THistoryMenu& history, StringEditorWidget* box) {
    // The callback keeps a reference to the history object itself, so that object must not be
    // replaced while its menu can still fire.
    history.OnHistory = [this, &history, box](int index) {
      // A pick is ignored while the box is disabled, so it can't change masks the user could not
      // type.
      if (!box->isEnabled()) return;
      box->Control().SetText(Utf8ToWide(history.Items(index)));
      // Setting the text alone would leave the selection with its old masks.
      RunGuarded([this] { MasksChange(); });
    };
  };
  masks(*FHistoryMasksInclude, EditMasksInclude);
  masks(*FHistoryMasksExclude, EditMasksExclude);
  connect(FBtnHistoryPath, &QToolButton::clicked, this,
          [this] { DropDownBelow(FBtnHistoryPath, PopupFileSelectorPath); });
  connect(FBtnHistoryMasksInclude, &QToolButton::clicked, this,
          [this] { DropDownBelow(FBtnHistoryMasksInclude, PopupFileSelectorMasksInclude); });
  connect(FBtnHistoryMasksExclude, &QToolButton::clicked, this,
          [this] { DropDownBelow(FBtnHistoryMasksExclude, PopupFileSelectorMasksExclude); });

  // The name is fetched through a callback, so the favourites see the current file name rather
  // than the one at construction.
  FFavorites = std::make_unique<TPaneFavorites>(
      this, "PopupFileSelectorFavorites", [this] { return FFileSelectionFileName; },
      [this](const std::string& name) { OpenFileSelectionFile(name); });
  FFavorites->Menu()->setTitle("Fa&vorites");
  ActionFavorites = AddCommand("ActionFavorites", "Organize &Favorites...",
                               "Favorites|Organize your favourite file selections.",
                               [this] { FFavorites->Maintain(); });
  ActionFavorites->setIcon(ThemeIcon("bookmarks", QStyle::SP_DirIcon));
}

void TFrameFileSelector::AddPathToHistory(const TFSItem& item) {
  // Items that are not folders are passed over silently, so callers may hand in whatever node was
  // acted on.
  if (dynamic_cast<const TFSFolder*>(&item)) FHistoryPath->Add(item.GetPath(true));
}

// Empty masks are skipped so no blank entry appears. The lists hold UTF-8, and picking an entry
// converts it back to wide text.
void TFrameFileSelector::AddMasksToHistory() {
  if (!FSelection->IncludeMasks().empty()) FHistoryMasksInclude->Add(WideToUtf8(FSelection->IncludeMasks()));
  if (!FSelection->ExcludeMasks().empty()) FHistoryMasksExclude->Add(WideToUtf8(FSelection->ExcludeMasks()));
}

void TFrameFileSelector::LoadHistories(const TCustomIniFile& store) {
  FFileHistory->LoadFromIni(store, kFileHistorySection);
  FHistoryPath->LoadFromIni(store, kPathSection);
  FHistoryMasksInclude->LoadFromIni(store, kMasksIncludeSection);
  FHistoryMasksExclude->LoadFromIni(store, kMasksExcludeSection);
  FFavorites->LoadFromIni(store, kFavoritesSection);
}

void TFrameFileSelector::SaveHistories(TCustomIniFile& store) const {
  FFileHistory->SaveToIni(store, kFileHistorySection);
  FHistoryPath->SaveToIni(store, kPathSection);
  FHistoryMasksInclude->SaveToIni(store, kMasksIncludeSection);
  FHistoryMasksExclude->SaveToIni(store, kMasksExcludeSection);
  FFavorites->SaveToIni(store, kFavoritesSection);
}

}  // namespace scandroft
