/*
 * Holds favourites as a tree in which a folder owns its subfolders and its entries in two separate
 * lists, and turns that tree into menu items. AddItem and AddFolder keep the lists sorted, while
 * loading and cloning append in the order they find. The image callback is stored in each node, so
 * code that makes or attaches nodes hands it on from the folder or root. Submenus and click
 * handlers capture raw pointers to nodes, so a menu has to be built again once nodes have been
 * removed or replaced.
 */
#include "ui/favorites/favorites.h"

#include <sys/stat.h>

#include <algorithm>

#include "model/types/file_names.h"
#include "platform/settings.h"

namespace scandroft {

namespace {

// Where an element comparing like `data` goes in a sorted list: walking back
// while the stored one compares greater. `equal` is set when one compares
// equal.
template <typename List>
std::size_t SortedPlace(const List& list, const TFavoritesData& data, bool& equal) {
  // Searching ["a", "c"] for "b" starts at i = 2, steps past "c" to 1 and stops at "a", so the new
  // element goes in at 1. On a match the result is the index of the equal element itself, which
  // lets AddItem overwrite it. An empty list gives 0.
  std::size_t i = list.size();
  equal = false;
  while (i > 0) {
    const int c = list[i - 1]->Compare(data);
    if (c == 0) {
      equal = true;
      return i - 1;
    }
    if (c < 0) break;
    --i;
  }
  return i;
}

}  // namespace

std::unique_ptr<TFavoritesData> TFavoritesFile::Clone() const {
  auto clone = std::make_unique<TFavoritesFile>(FileName);
  clone->OnGetImageIndex = OnGetImageIndex;
  return clone;
}

int TFavoritesFile::Compare(const TFavoritesData& other) const {
  return CompareFileNames(FileName, other.GetCaption());
}

// Any failure of stat counts as gone, and the parent then erases the entry. Since stat follows
// links, a link whose target is missing is dropped too.
bool TFavoritesFile::Freshen() {
  struct stat st;
  return FileName.empty() || ::stat(FileName.c_str(), &st) != 0;
}

void TFavoritesFile::LoadFromIni(const TCustomIniFile& ini, const std::string& section) {
  FileName = ini.ReadString(section, "File", "");
}

void TFavoritesFile::SaveToIni(TCustomIniFile& ini, const std::string& section) const {
  ini.WriteString(section, "File", FileName);
}

std::unique_ptr<TFavoritesData> TFavoritesFolder::Clone() const { return CloneFolder(); }

// A deep copy that shares no nodes with the original. The children are appended in their present
// order, so no comparing is needed to keep them sorted.
std::unique_ptr<TFavoritesFolder> TFavoritesFolder::CloneFolder() const {
  auto clone = std::make_unique<TFavoritesFolder>(Caption);
  clone->OnGetImageIndex = OnGetImageIndex;
  for (const auto& folder : FFolders) clone->FFolders.push_back(folder->CloneFolder());
  for (const auto& item : FItems) {
    std::unique_ptr<TFavoritesData> copy = item->Clone();
    // Clone returns the base type, so the cast relies on every entry class cloning itself as a
    // TFavoritesEntry.
    clone->FItems.emplace_back(static_cast<TFavoritesEntry*>(copy.release()));
  }
  return clone;
}

int TFavoritesFolder::Compare(const TFavoritesData& other) const {
  return CompareFileNamesIgnoringCase(Caption, other.GetCaption());
}

bool TFavoritesFolder::Freshen() {
  // Both loops run backwards so that an erase does not shift the indices still to be visited. The
  // recursive call cleans a subfolder before judging it, so a folder whose last file has just gone
  // is erased here, as is one that was empty before.
  for (std::size_t i = FFolders.size(); i-- > 0;)
    if (FFolders[i]->Freshen()) FFolders.erase(FFolders.begin() + i);
  for (std::size_t i = FItems.size(); i-- > 0;)
    if (FItems[i]->Freshen()) FItems.erase(FItems.begin() + i);
  return Empty();
}

// Null is ignored. Replacing an equal entry destroys the old object, so pointers to it are no
// longer valid afterwards.
void TFavoritesFolder::AddItem(std::unique_ptr<TFavoritesEntry> entry) {
  if (!entry) return;
  bool equal = false;
  const std::size_t at = SortedPlace(FItems, *entry, equal);
  if (equal)
    FItems[at] = std::move(entry);
  else
    FItems.insert(FItems.begin() + at, std::move(entry));
}

// The parameter is a reference so that ownership passes only on success: folder is null after true
// and still holds the object after false.
bool TFavoritesFolder::AddFolder(std::unique_ptr<TFavoritesFolder>& folder) {
  if (!folder) return false;
  bool equal = false;
  const std::size_t at = SortedPlace(FFolders, *folder, equal);
  if (equal) return false;
  FFolders.insert(FFolders.begin() + at, std::move(folder));
  return true;
}

// Matches by address among the direct children only. After true, data points to a destroyed
// object.
bool TFavoritesFolder::Remove(const TFavoritesData* data) {
  for (std::size_t i = 0; i < FFolders.size(); ++i)
    if (FFolders[i].get() == data) {
      FFolders.erase(FFolders.begin() + i);
      return true;
    }
  for (std::size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == data) {
      FItems.erase(FItems.begin() + i);
      return true;
    }
  return false;
}

void TFavoritesFolder::ClearFolder() {
  FFolders.clear();
  FItems.clear();
}

// A folder does not contain itself by this test, which is why MoveFavorites checks for the target
// separately.
bool TFavoritesFolder::Contains(const TFavoritesData* data) const {
  for (const auto& item : FItems)
    if (item.get() == data) return true;
  for (const auto& folder : FFolders)
    if (folder.get() == data || folder->Contains(data)) return true;
  return false;
}

TFavoritesFolder* TFavoritesFolder::ParentOf(const TFavoritesData* data) {
  for (const auto& item : FItems)
    if (item.get() == data) return this;
  for (const auto& folder : FFolders) {
    if (folder.get() == data) return this;
    if (TFavoritesFolder* found = folder->ParentOf(data)) return found;
  }
  return nullptr;
}

TFavoritesEntry* TFavoritesFolder::FindItem(const std::string& fileName) const {
  for (std::size_t i = FItems.size(); i-- > 0;)
    if (FItems[i]->GetCaption() == fileName) return FItems[i].get();
  return nullptr;
}

// Case matters here but not in AddFolder: with "Docs" present, FindFolder("docs") gives null and
// AddFolder still refuses "docs".
TFavoritesFolder* TFavoritesFolder::FindFolder(const std::string& caption) const {
  for (const auto& folder : FFolders)
    if (folder->Caption == caption) return folder.get();
  return nullptr;
}

namespace {

// How many subsections of one kind ("F" folders, "I" items) to look at. A
// count that is missing or not a number (a store damaged or edited by
// hand) reads the subsections as far as they go, so no favourite is lost;
// one beyond the store's sections would only spin over missing ones.
int StoredEntryCount(const TCustomIniFile& ini, const std::string& section, const char* key,
                     const char* kind) {
  // The default of -1 marks an unusable count, and a stored negative number is treated alike. With
  // F0 and F1 present but no F2, the loop gives 2.
  int count = ini.ReadInteger(section, key, -1);
  if (count < 0) {
    count = 0;
    while (ini.SectionExists(section + kind + std::to_string(count))) ++count;
    return count;
  }
  return static_cast<int>(std::min<std::size_t>(count, ini.ReadSections().size()));
}

}  // namespace

// Section names grow with depth: under "Fav", entry 2 of subfolder 0 is read from "FavF0I2". The
// present children are freed first, and gaps in the numbering are skipped.
void TFavoritesFolder::LoadFromIni(const TCustomIniFile& ini, const std::string& section,
                                   const TFavoritesEntryFactory& itemClass) {
  ClearFolder();
  Caption = ini.ReadString(section, "Caption", "");
  const int folders = StoredEntryCount(ini, section, "FolderCount", "F");
  for (int i = 0; i < folders; ++i) {
    if (!ini.SectionExists(section + "F" + std::to_string(i))) continue;
    auto folder = std::make_unique<TFavoritesFolder>();
    // Set before the recursive load, because the nested folders and entries copy it from this
    // folder.
    folder->OnGetImageIndex = OnGetImageIndex;
    folder->LoadFromIni(ini, section + "F" + std::to_string(i), itemClass);
    FFolders.push_back(std::move(folder));
  }
  const int items = StoredEntryCount(ini, section, "ItemCount", "I");
  for (int j = 0; j < items; ++j) {
    if (!ini.SectionExists(section + "I" + std::to_string(j))) continue;
    // Without a factory, plain file entries are made. A factory has to return an object, as the
    // result is used unchecked.
    std::unique_ptr<TFavoritesEntry> entry =
        itemClass ? itemClass() : std::make_unique<TFavoritesFile>();
    entry->OnGetImageIndex = OnGetImageIndex;
    entry->LoadFromIni(ini, section + "I" + std::to_string(j));
    // Appended as stored, without sorting or a check for duplicates; the order is right when
    // SaveToIni wrote it from sorted lists.
    FItems.push_back(std::move(entry));
  }
}

// Subsections left from a larger tree are not erased here. The counts written keep a later load
// from reaching them.
void TFavoritesFolder::SaveToIni(TCustomIniFile& ini, const std::string& section) const {
  ini.WriteString(section, "Caption", Caption);
  ini.WriteInteger(section, "FolderCount", FolderCount());
  ini.WriteInteger(section, "ItemCount", ItemCount());
  for (int i = 0; i < FolderCount(); ++i)
    FFolders[i]->SaveToIni(ini, section + "F" + std::to_string(i));
  for (int j = 0; j < ItemCount(); ++j) FItems[j]->SaveToIni(ini, section + "I" + std::to_string(j));
}

TCustomFavorites::TCustomFavorites() : FRoot(std::make_unique<TFavoritesFolder>()) {}

// Reaches the root alone. Nodes loaded or added later copy it from there, so set it before
// LoadFromIni.
void TCustomFavorites::SetOnGetImageIndex(TFavoritesImageEvent event) {
  FRoot->OnGetImageIndex = std::move(event);
}

void TCustomFavorites::LoadFromIni(const TCustomIniFile& ini, const std::string& section,
                                   const TFavoritesEntryFactory& itemClass) {
  FRoot->LoadFromIni(ini, section, itemClass);
}

void TCustomFavorites::SaveToIni(TCustomIniFile& ini, const std::string& section) const {
  FRoot->SaveToIni(ini, section);
}

// FRoot is never left null, since the other methods dereference it unchecked; null therefore
// becomes an empty folder. The old root's image callback carries over to the new root, but not to
// the nodes below it.
void TCustomFavorites::SetRoot(std::unique_ptr<TFavoritesFolder> folder) {
  if (!folder) folder = std::make_unique<TFavoritesFolder>();
  folder->OnGetImageIndex = FRoot->OnGetImageIndex;
  FRoot = std::move(folder);
}

void TCustomFavorites::AddToFolder(TFavoritesFolder& folder) {
  if (!OnGetItemToAdd) return;
  std::unique_ptr<TFavoritesData> data = OnGetItemToAdd();
  if (auto* asFolder = dynamic_cast<TFavoritesFolder*>(data.get())) {
    std::unique_ptr<TFavoritesFolder> add(asFolder);
    // add already owns the object, so data must let go of it or it would be freed twice.
    data.release();
    add->OnGetImageIndex = FRoot->OnGetImageIndex;
    // When a subfolder of that caption exists, add keeps the folder and frees it on leaving the
    // block.
    folder.AddFolder(add);
  } else if (auto* asEntry = dynamic_cast<TFavoritesEntry*>(data.get())) {
    std::unique_ptr<TFavoritesEntry> add(asEntry);
    data.release();
    add->OnGetImageIndex = FRoot->OnGetImageIndex;
    folder.AddItem(std::move(add));
  }
}

std::vector<TMenuItem> TCustomFavorites::MenuItems(TFavoritesFolder& folder) {
  std::vector<TMenuItem> items;
  const bool isRoot = &folder == FRoot.get();
  if (folder.Empty()) {
    items.push_back(TMenuItem{SEmpty, "", -1, 0, false});
  } else {
    for (int i = 0; i < folder.FolderCount(); ++i) {
      TFavoritesFolder* sub = &folder.Folders(i);
      TMenuItem item;
      item.Caption = sub->GetCaption();
      item.ImageIndex = sub->GetImageIndex();
      // Built when the submenu opens, so nested folders cost nothing until then and show their
      // contents at that moment.
      item.SubItems = [this, sub] { return MenuItems(*sub); };
      items.push_back(std::move(item));
    }
    for (int j = 0; j < folder.ItemCount(); ++j) {
      const TFavoritesEntry* entry = &folder.Items(j);
      TMenuItem item;
      item.Caption = entry->GetCaption();
      item.ImageIndex = entry->GetImageIndex();
      item.OnClick = [this, entry] {
        if (OnSelectItem) OnSelectItem(*entry);
      };
      items.push_back(std::move(item));
    }
  }
  // Set once a command has begun the group, so just the first one present gets the separator: with
  // add shown, maintain has BeginGroup false; with neither add nor maintain, freshen starts the
  // group.
  bool grouped = false;
  if (!SAdd.empty() && OnGetItemToAdd) {
    TMenuItem add;
    add.Caption = SAdd;
    add.Hint = SAddHint;
    // The add command recurs in every submenu, but only the root's carries the shortcut.
    if (isRoot) add.ShortCut = ShortCutAdd;
    add.Enabled = !OnCanAddItem || OnCanAddItem();
    add.BeginGroup = grouped = true;
    add.OnClick = [this, target = &folder] { AddToFolder(*target); };
    items.push_back(std::move(add));
  }
  if (!isRoot || folder.Empty()) return items;
  if (!SMaintain.empty() && OnMaintainFavorites) {
    TMenuItem maintain;
    maintain.Caption = SMaintain;
    maintain.Hint = SMaintainHint;
    maintain.ShortCut = ShortCutMaintain;
    maintain.BeginGroup = !grouped;
    grouped = true;
    maintain.OnClick = [this] { OnMaintainFavorites(); };
    items.push_back(std::move(maintain));
  }
  if (!SFreshen.empty()) {
    TMenuItem freshen;
    freshen.Caption = SFreshen;
    freshen.Hint = SFreshenHint;
    freshen.BeginGroup = !grouped;
    freshen.OnClick = [this] { FRoot->Freshen(); };
    items.push_back(std::move(freshen));
  }
  return items;
}

bool MoveFavorites(TFavoritesFolder& source, const std::vector<const TFavoritesData*>& selected,
                   TFavoritesFolder& target) {
  if (&source == &target) return false;
  for (const TFavoritesData* data : selected) {
    // ParentOf compares addresses without dereferencing data, so an item selected twice is skipped
    // the second time, after its original has been freed.
    if (source.ParentOf(data) != &source) continue;
    if (auto* folder = dynamic_cast<const TFavoritesFolder*>(data)) {
      // Removing a folder that is or holds the target would destroy the target along with the copy
      // just put into it.
      if (folder == &target || folder->Contains(&target)) continue;
      std::unique_ptr<TFavoritesFolder> copy = folder->CloneFolder();
      // The original goes only after the target has accepted the copy, so a refused folder stays
      // where it was.
      if (target.AddFolder(copy)) source.Remove(data);
    } else if (auto* entry = dynamic_cast<const TFavoritesEntry*>(data)) {
      std::unique_ptr<TFavoritesData> copy = entry->Clone();
      target.AddItem(std::unique_ptr<TFavoritesEntry>(static_cast<TFavoritesEntry*>(copy.release())));
      source.Remove(data);
    }
  }
  return true;
}

}  // namespace scandroft
