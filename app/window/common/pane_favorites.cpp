/*
 * Builds the two file lists a pane offers: a menu of recent files and a tree of favourites with
 * its pop-up menu and dialog. Both get their work from callbacks the pane passes in, one to open a
 * file and, for favourites, one to name the current file. Opening runs through RunGuarded, so an
 * error in the pane's code is dealt with there and does not reach the menu.
 */
#include "app/window/common/pane_favorites.h"

#include <QMenu>

#include "app/window/common/frame.h"
#include "platform/files.h"
#include "ui/favorites/favorites.h"
#include "ui/history/history_menu.h"
#include "ui/qt/favorites_qt.h"
#include "ui/qt/menus_qt.h"

namespace scandroft {

std::unique_ptr<TFileHistoryMenu> NewFileHistory(const char* empty, const char* itemHint,
                                                 std::function<bool(const std::string&)> open) {
  auto history = std::make_unique<TFileHistoryMenu>();
  history->SEmpty = empty;
  history->SItemHint = itemHint;
  history->SFreshen = "&Remove Missing Files";
  history->SFreshenHint = "Remove Missing Files|Take the files that no longer exist off the list.";
  history->SClear = "&Clear List";
  history->SClearHint = "Clear List|Take every file off the list.";
  TFileHistoryMenu* list = history.get();
  history->OnHistory = [list, open = std::move(open)](int index) {
    // The name is copied and looked up again after open, because open may itself change the list
    // and make index stale. If open throws, the entry stays.
    const std::string name = list->Items(index);
    RunGuarded([&] {
      if (open(name)) return;
      if (const int at = list->IndexOf(name); at >= 0) list->Delete(at);
    });
  };
  return history;
}

TPaneFavorites::TPaneFavorites(QWidget* owner, const char* menuName,
                               std::function<std::string()> current,
                               std::function<void(const std::string& fileName)> open)
    : FOwner(owner), FFavorites(std::make_unique<TFavorites>()) {
  TFavorites& favorites = *FFavorites;
  favorites.SAdd = "&Add to Favorites";
  favorites.SAddHint = "Add to Favorites|Add the file shown now to the favourites.";
  favorites.SEmpty = "(no favourites)";
  favorites.SMaintain = "&Organize Favorites...";
  favorites.SMaintainHint = "Organize Favorites|Sort, rename and remove favourites.";
  favorites.SFreshen = "&Remove Missing Files";
  favorites.SFreshenHint = "Remove Missing Files|Remove the favourites whose file is gone.";
  // current is asked at the moment of use, so the menu follows the file the pane shows then; a
  // file not on disk cannot be added.
  favorites.OnCanAddItem = [current] {
    const std::string name = current();
    return !name.empty() && FileExists(name);
  };
  favorites.OnGetItemToAdd = [current]() -> std::unique_ptr<TFavoritesData> {
    return std::make_unique<TFavoritesFile>(current());
  };
  favorites.OnSelectItem = [open](const TFavoritesEntry& entry) {
    if (const auto* file = dynamic_cast<const TFavoritesFile*>(&entry)) {
      const std::string name = file->FileName;
      RunGuarded([&] { open(name); });
    }
  };
  favorites.OnMaintainFavorites = [this] { Maintain(); };
  FMenu = new QMenu(owner);
  FMenu->setObjectName(menuName);
  // The entries are built from the tree through this, so this object must live as long as the menu
  // can pop up.
  AttachMenu(*FMenu, 0, [this] { return FFavorites->MenuItems(FFavorites->Root()); });
}

// Defined here, where TFavorites is a complete type, as the unique_ptr needs to delete it.
TPaneFavorites::~TPaneFavorites() = default;

void TPaneFavorites::Maintain() {
  if (!FDialog) {
    FDialog = new TFormFavoriteFiles(FOwner);
    // Goes through OnSelectItem, so the dialog opens a file just as the menu does.
    FDialog->OnOpen = [this](const TFavoritesEntry& entry) {
      if (FFavorites->OnSelectItem) FFavorites->OnSelectItem(entry);
    };
  }
  FDialog->Maintain(*FFavorites);
}

void TPaneFavorites::LoadFromIni(const TCustomIniFile& store, const std::string& section) {
  // The entries are made as TFavoritesFile, the one kind OnSelectItem opens.
  FFavorites->LoadFromIni(store, section, [] { return std::make_unique<TFavoritesFile>(); });
}

void TPaneFavorites::SaveToIni(TCustomIniFile& store, const std::string& section) const {
  FFavorites->SaveToIni(store, section);
}

}  // namespace scandroft
