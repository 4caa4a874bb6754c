/*
 * Walks a directory tree depth first and mirrors it as favourites folders with an entry for each
 * regular file. One set of visited directories serves the whole walk, and a false from KeepGoing
 * is passed up through every level to end it. Folders and entries already in the target are kept
 * and added to, so a repeated import brings in only what is new.
 */
#include "ui/favorites/favorites_import.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "model/types/file_names.h"
#include "ui/favorites/favorites.h"

namespace scandroft {

namespace {

using TVisited = std::set<std::pair<dev_t, ino_t>>;

// Callers dereference the result, so CreateFavorite has to return an object.
std::unique_ptr<TFavoritesEntry> MakeEntry(const TFavoritesImport& options,
                                           const std::string& fileName) {
  if (options.CreateFavorite) return options.CreateFavorite(fileName);
  return std::make_unique<TFavoritesFile>(fileName);
}

// "/home/docs/" gives "docs", while "/" stays "/" so that the caption is not empty.
std::string LastComponent(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos || path.size() == 1 ? path : path.substr(slash + 1);
}

std::string Join(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool Import(TFavoritesFolder& target, const std::string& folder, const TFavoritesImport& options,
            TVisited& visited) {
  struct stat st;
  // A path that is missing or no directory returns true, because false is reserved for a stop by
  // KeepGoing.
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return true;
  if (!visited.insert({st.st_dev, st.st_ino}).second) return true;
  if (options.KeepGoing && !options.KeepGoing(folder)) return false;

  const std::string caption = LastComponent(folder);
  TFavoritesFolder* into = target.FindFolder(caption);
  if (!into) {
    auto made = std::make_unique<TFavoritesFolder>(caption);
    made->OnGetImageIndex = target.OnGetImageIndex;
    // The raw pointer stays valid when AddFolder takes ownership. If it refuses, made frees the
    // new folder at the end of this block, so into must be redirected before that.
    into = made.get();
    // A folder differing only in case is there already: import into it.
    if (!target.AddFolder(made)) {
      for (int i = 0; i < target.FolderCount(); ++i)
        if (SameFileNameIgnoringCase(target.Folders(i).Caption, caption)) into = &target.Folders(i);
    }
  }

  std::vector<std::string> files, folders;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      if (name.empty() || name[0] == '.') continue;
      const std::string path = Join(folder, name);
      struct stat child;
      // stat follows links, so a link counts as what it points to and a broken one is skipped.
      if (::stat(path.c_str(), &child) != 0) continue;
      if (S_ISREG(child.st_mode)) files.push_back(path);
      else if (S_ISDIR(child.st_mode)) folders.push_back(path);
    }
    ::closedir(dir);
  }
  // readdir promises no order; sorting makes the order of the walk repeatable.
  std::sort(files.begin(), files.end(), TFileNameLess());
  std::sort(folders.begin(), folders.end(), TFileNameLess());
  for (const std::string& file : files) {
    // AddItem would replace an equal entry, so this check keeps the existing object.
    if (into->FindItem(file)) continue;
    std::unique_ptr<TFavoritesEntry> entry = MakeEntry(options, file);
    entry->OnGetImageIndex = target.OnGetImageIndex;
    into->AddItem(std::move(entry));
  }
  for (const std::string& sub : folders)
    if (!Import(*into, sub, options, visited)) return false;
  return true;
}

}  // namespace

bool ImportFavoritesFolder(TFavoritesFolder& target, const std::string& folder,
                           const TFavoritesImport& options) {
  TVisited visited;
  return Import(target, folder, options, visited);
}

void ImportFavoritesFile(TFavoritesFolder& target, const std::string& fileName,
                         const TFavoritesImport& options) {
  // The path is not looked up on disk; only an entry of the same name prevents the addition.
  if (target.FindItem(fileName)) return;
  std::unique_ptr<TFavoritesEntry> entry = MakeEntry(options, fileName);
  entry->OnGetImageIndex = target.OnGetImageIndex;
  target.AddItem(std::move(entry));
}

}  // namespace scandroft
