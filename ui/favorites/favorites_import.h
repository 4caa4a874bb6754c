// Importing a folder dropped on the favourites dialog: the folder becomes a
// favourites folder of its name holding its files, and its subfolders are
// imported the same way. Only regular files count (no FIFOs, sockets or
// devices), and names starting with "." are left out. Links to folders are
// followed, but every folder is entered once (by device and inode), so a
// link back up the tree ends the walk instead of looping.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace scandroft {

class TFavoritesEntry;
class TFavoritesFolder;

struct TFavoritesImport {
  // The entry made for a file; a TFavoritesFile by default.
  std::function<std::unique_ptr<TFavoritesEntry>(const std::string& fileName)> CreateFavorite;
  // Called before each folder is read; false stops the import (what was
  // imported so far stays).
  std::function<bool(const std::string& folder)> KeepGoing;
};

// Imports `folder` into target. Returns false when KeepGoing stopped it.
bool ImportFavoritesFolder(TFavoritesFolder& target, const std::string& folder,
                           const TFavoritesImport& options = {});
// A dropped file: an entry of target unless target has that exact name.
void ImportFavoritesFile(TFavoritesFolder& target, const std::string& fileName,
                         const TFavoritesImport& options = {});

}  // namespace scandroft
