// Favourites: a tree of folders the user names, holding folders and file
// entries, kept sorted and stored in the settings store; the panes show it
// as a pop-up menu and reorganise it in a dialog (ui/qt).
//
// Store layout under a section S: "Caption", "FolderCount", "ItemCount";
// subfolder i in section S + "F" + i, entry j in S + "I" + j (key "File").
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/menu_items.h"

namespace scandroft {

class TCustomIniFile;
class TFavoritesData;

using TFavoritesImageEvent = std::function<int(const TFavoritesData& data)>;

class TFavoritesData {
 public:
  virtual ~TFavoritesData() = default;
  virtual std::unique_ptr<TFavoritesData> Clone() const = 0;
  virtual int Compare(const TFavoritesData& other) const = 0;
  virtual std::string GetCaption() const = 0;
  int GetImageIndex() const { return OnGetImageIndex ? OnGetImageIndex(*this) : -1; }
  // True asks the parent to remove this node.
  virtual bool Freshen() = 0;

  TFavoritesImageEvent OnGetImageIndex;
};

class TFavoritesEntry : public TFavoritesData {
 public:
  virtual void LoadFromIni(const TCustomIniFile& ini, const std::string& section) = 0;
  virtual void SaveToIni(TCustomIniFile& ini, const std::string& section) const = 0;
};

using TFavoritesEntryFactory = std::function<std::unique_ptr<TFavoritesEntry>()>;

class TFavoritesFile : public TFavoritesEntry {
 public:
  explicit TFavoritesFile(std::string fileName = {}) : FileName(std::move(fileName)) {}
  std::unique_ptr<TFavoritesData> Clone() const override;
  // Ignoring case first, then byte for byte: only identical names are one
  // file, and "a.txt" sits beside "A.txt".
  int Compare(const TFavoritesData& other) const override;
  std::string GetCaption() const override { return FileName; }
  // True when the name is empty or the file is gone.
  bool Freshen() override;
  void LoadFromIni(const TCustomIniFile& ini, const std::string& section) override;
  void SaveToIni(TCustomIniFile& ini, const std::string& section) const override;

  std::string FileName;
};

class TFavoritesFolder : public TFavoritesData {
 public:
  explicit TFavoritesFolder(std::string caption = {}) : Caption(std::move(caption)) {}
  std::unique_ptr<TFavoritesData> Clone() const override;
  std::unique_ptr<TFavoritesFolder> CloneFolder() const;
  // Captions ignoring case.
  int Compare(const TFavoritesData& other) const override;
  std::string GetCaption() const override { return Caption; }
  // Drops missing files and the folders that end up empty; true when this
  // folder is empty afterwards.
  bool Freshen() override;

  // Sorted insert; an entry that compares equal is replaced (freed).
  void AddItem(std::unique_ptr<TFavoritesEntry> entry);
  // Sorted insert; refused (false, folder left with the caller) when a
  // subfolder has the caption already, ignoring case.
  bool AddFolder(std::unique_ptr<TFavoritesFolder>& folder);
  // Frees a direct subfolder or entry; false when data is not one.
  bool Remove(const TFavoritesData* data);
  void ClearFolder();
  // Data is a direct child or lies anywhere below.
  bool Contains(const TFavoritesData* data) const;
  // The folder of this tree whose direct child data is, or null.
  TFavoritesFolder* ParentOf(const TFavoritesData* data);
  // Exact name and caption.
  TFavoritesEntry* FindItem(const std::string& fileName) const;
  TFavoritesFolder* FindFolder(const std::string& caption) const;

  int FolderCount() const { return static_cast<int>(FFolders.size()); }
  int ItemCount() const { return static_cast<int>(FItems.size()); }
  TFavoritesFolder& Folders(int index) const { return *FFolders.at(index); }
  TFavoritesEntry& Items(int index) const { return *FItems.at(index); }
  bool Empty() const { return FFolders.empty() && FItems.empty(); }

  void LoadFromIni(const TCustomIniFile& ini, const std::string& section,
                   const TFavoritesEntryFactory& itemClass);
  void SaveToIni(TCustomIniFile& ini, const std::string& section) const;

  std::string Caption;

 private:
  std::vector<std::unique_ptr<TFavoritesFolder>> FFolders;
  std::vector<std::unique_ptr<TFavoritesEntry>> FItems;
};

// The tree of one pane with its menu.
class TCustomFavorites {
 public:
  TCustomFavorites();

  std::string SAdd, SAddHint, SEmpty, SFreshen, SFreshenHint, SMaintain, SMaintainHint;
  std::string ShortCutAdd, ShortCutMaintain;

  std::function<bool()> OnCanAddItem;
  // The object to add (usually a file entry of the pane's current file).
  std::function<std::unique_ptr<TFavoritesData>()> OnGetItemToAdd;
  std::function<void(const TFavoritesEntry& entry)> OnSelectItem;
  std::function<void()> OnMaintainFavorites;

  void SetOnGetImageIndex(TFavoritesImageEvent event);
  const TFavoritesImageEvent& OnGetImageIndex() const { return FRoot->OnGetImageIndex; }

  TFavoritesFolder& Root() const { return *FRoot; }
  void LoadFromIni(const TCustomIniFile& ini, const std::string& section,
                   const TFavoritesEntryFactory& itemClass = {});
  void SaveToIni(TCustomIniFile& ini, const std::string& section) const;
  std::unique_ptr<TFavoritesFolder> CloneRoot() const { return FRoot->CloneFolder(); }
  void SetRoot(std::unique_ptr<TFavoritesFolder> folder);
  // Adds what OnGetItemToAdd gives to folder.
  void AddToFolder(TFavoritesFolder& folder);

  // The pop-up menu of the root (or, for a submenu, of one folder): its
  // subfolders as submenus filled when they open, its entries, the add
  // command, and for a non-empty root maintain and freshen.
  std::vector<TMenuItem> MenuItems(TFavoritesFolder& folder);

 private:
  std::unique_ptr<TFavoritesFolder> FRoot;
};

class TFavorites : public TCustomFavorites {};

// Moves the selected children of source into target, as dragging them in
// the maintain dialog does: entries always (an equal entry of the target
// is replaced), a folder only when it is not the target and does not hold
// it and target has no subfolder of its caption. Returns false, moving
// nothing, when target is source.
bool MoveFavorites(TFavoritesFolder& source, const std::vector<const TFavoritesData*>& selected,
                   TFavoritesFolder& target);

}  // namespace scandroft
