// The favourite files of a pane (results files, editor files): the tree,
// its pop-up menu and its maintain dialog, made on first use.
#pragma once

#include <functional>
#include <memory>
#include <string>

class QMenu;
class QWidget;

namespace scandroft {

class TCustomIniFile;
class TFavorites;
class TFormFavoriteFiles;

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
