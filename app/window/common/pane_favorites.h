// A pane's own files (results files, editor files, ...): its list of
// recent ones, and its favourites: the tree, its pop-up menu and its
// maintain dialog, made on first use.
#pragma once

#include <functional>
#include <memory>
#include <string>

class QMenu;
class QWidget;

namespace scandroft {

class TCustomIniFile;
class TFavorites;
class TFileHistoryMenu;
class TFormFavoriteFiles;

// A pane's list of recent files with the words every pane's list shares:
// empty stands in the menu while the list is empty, itemHint is each
// entry's hint. Choosing an entry opens it; one that does not open any
// more leaves the list.
std::unique_ptr<TFileHistoryMenu> NewFileHistory(const char* empty, const char* itemHint,
                                                 std::function<bool(const std::string&)> open);

class TPaneFavorites {
 public:
  // current: the pane's file ("" for none); open: opens a chosen one.
  TPaneFavorites(QWidget* owner, const char* menuName, std::function<std::string()> current,
                 std::function<void(const std::string& fileName)> open);
  ~TPaneFavorites();

  TFavorites& Favorites() const { return *FFavorites; }
  QMenu* Menu() const { return FMenu; }
  // The favourite-files dialog.
  void Maintain();
  void LoadFromIni(const TCustomIniFile& store, const std::string& section);
  void SaveToIni(TCustomIniFile& store, const std::string& section) const;

 private:
  QWidget* FOwner;
  std::unique_ptr<TFavorites> FFavorites;
  QMenu* FMenu = nullptr;
  TFormFavoriteFiles* FDialog = nullptr;
};

}  // namespace scandroft
