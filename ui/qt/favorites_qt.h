// Favourites on screen: the pop-up menu (submenus filled as they open) and
// the maintain dialogs, which edit a copy of the tree that OK puts in place.
// TFormFavoriteFiles also adds files from a file dialog or dropped from a
// file manager; dropped folders are imported as folder trees, with a
// progress window and Cancel when that takes longer than half a second.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/favorites/favorites.h"
#include "ui/messenger/messenger.h"
#include "ui/qt/menus_qt.h"

class QMenu;
class QVBoxLayout;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace scandroft {

// Shows favorites in menu, rebuilt whenever it is about to show.
void AttachFavoritesMenu(QMenu& menu, TCustomFavorites& favorites, TImageSource images = {});

class TFavoritesTree;

class TFormFavorites : public QDialog {
 public:
  explicit TFormFavorites(QWidget* parent = nullptr);
  ~TFormFavorites() override;

  bool MultiOpen = false;
  TImageSource Images;
  std::function<void(const TFavoritesEntry& entry)> OnOpen;
  TMessenger MsgNewFolder, MsgRenameFolder, MsgDragDrop;

  // Edits a copy of the tree; OK puts it in place. Returns the result.
  int Maintain(TCustomFavorites& favorites);
  // Fills from a copy without showing; Apply puts the copy in place.
  void Fill(TCustomFavorites& favorites);
  void Apply();
  // The tree being edited.
  TFavoritesFolder* Copy() const { return FCopy.get(); }

  QTreeWidget* Tree() const;
  QPushButton* BtnOpen() const { return FOpen; }
  QPushButton* BtnRemove() const { return FRemove; }
  QPushButton* BtnNewFolder() const { return FNewFolder; }
  QPushButton* BtnRenameFolder() const { return FRenameFolder; }
  // The tree's item that shows data.
  QTreeWidgetItem* ItemOf(const TFavoritesData* data) const;
  TFavoritesData* DataOf(const QTreeWidgetItem* item) const;

  void OpenSelected();
  void RemoveSelected();
  void NewFolder();
  void RenameFolder();
  // What dropping the selected nodes on item does (null: the root).
  void DropOn(QTreeWidgetItem* item);
  virtual void DropFiles(const std::vector<std::string>& paths, QTreeWidgetItem* on);
  virtual bool AcceptsFiles() const { return false; }

 protected:
  // Selected folder, parent of a selected entry, or the root.
  TFavoritesFolder& TargetOf(QTreeWidgetItem* item) const;
  void Refill();
  QVBoxLayout* ButtonColumn() const { return FButtons; }

 private:
  void SelectionChanged();
  void AddNodes(QTreeWidgetItem* parent, TFavoritesFolder& folder);

  TCustomFavorites* FFavorites = nullptr;
  std::unique_ptr<TFavoritesFolder> FCopy;
  TFavoritesTree* FTree;
  QVBoxLayout* FButtons;
  QPushButton *FOpen, *FRemove, *FNewFolder, *FRenameFolder;
};

class TFormFavoriteFiles : public TFormFavorites {
 public:
  explicit TFormFavoriteFiles(QWidget* parent = nullptr);

  // The files the add button asks for; a file dialog by default.
  std::function<std::vector<std::string>()> ChooseFiles;
  QPushButton* BtnAddFiles() const { return FAddFiles; }

  virtual std::unique_ptr<TFavoritesEntry> CreateFavorite(const std::string& fileName);
  void AddFiles();
  void DropFiles(const std::vector<std::string>& paths, QTreeWidgetItem* on) override;
  bool AcceptsFiles() const override { return true; }

 private:
  QPushButton* FAddFiles;
};

}  // namespace scandroft
