/*
 * Reads directories into the selection tree and finds or creates nodes by path. Scan lists a
 * folder unless its FScanned flag is set, then SettleChildren removes what has vanished and goes
 * down where marks or masks lead. A listing first flags the children as missing and then revives
 * those it names, so existing nodes keep their marks. BeginDisplayListing and ApplyDisplayListing
 * split the display scan in two, with the reading of the directory left to the caller in between.
 */
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "model/prefs/base_prefs.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_archive.h"
#include "model/selection/fs_item.h"
#include "model/types/file_names.h"
#include "pattern/syntax/file_masks.h"
#include "platform/files.h"
#include "platform/mounts.h"
#include "platform/network_paths.h"
#include "platform/unnamed_temp.h"

namespace scandroft {

namespace {

// Folds the letters A to Z alone, independent of locale; other bytes, such as those of accented
// letters in UTF-8, must be equal.
bool SameAsciiIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
    if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
    if (x != y) return false;
  }
  return true;
}

// Folders of the system and of other systems at a drive's root.
bool IsSkippedAtDriveRoot(const std::string& name) {
  for (const char* skipped :
       {"Recycled", "Recycler", "$RECYCLE.BIN", "System Volume Information", "_restore"})
    if (SameAsciiIgnoringCase(name, skipped)) return true;
  // These two are compared with case. The trash folder carries the current user's id,
  // ".Trash-1000" for user 1000, so those of other users are not skipped.
  return name == "lost+found" || name == ".Trash-" + std::to_string(getuid());
}

// Walks a sorted batch of listed names against a sorted child list: each
// name finds its node, or create() makes one (nullptr: none wanted), and
// found() takes what the listing says.
template <class T, class Create, class Found>
void MergeListing(TFSList<T>& list, const std::vector<const TFileInfo*>& batch, Create create,
                  Found found) {
  // Nothing listed leaves the nodes as they are, already flagged missing by the caller.
  if (batch.empty()) return;
  TFSList<T> merged;
  merged.reserve(list.size() + batch.size());
  std::size_t i = 0;
  for (const TFileInfo* info : batch) {
    // Nodes that sort before the listed name were not listed; they move over unchanged, and
    // RemoveMissing later decides about them. With list "a", "c" and batch "b", "c", "a" moves,
    // "b" is created and "c" is found.
    while (i < list.size() && CompareFileNames(list[i]->Name(), info->Name) < 0)
      merged.push_back(std::move(list[i++]));
    T* node = nullptr;
    if (i < list.size() && list[i]->Name() == info->Name) {
      merged.push_back(std::move(list[i++]));
      node = merged.back().get();
    } else if (auto made = create(*info)) {
      merged.push_back(std::move(made));
      node = merged.back().get();
    }
    // Where create() declined, the name leaves no trace in the tree.
    if (node) found(*node, *info);
  }
  while (i < list.size()) merged.push_back(std::move(list[i++]));
  list = std::move(merged);
}

}  // namespace

void TFSFolder::Scan(TScanMode mode, const TScanEvents& events) {
  const TScandroftBasePrefs* prefs = BasePrefs();
  // Checked ahead of the listing, so a run with unusable exclusion masks stops with an error
  // instead of searching files meant to be left out.
  if (mode == smRun && prefs && !prefs->ExclusionMasks.Valid())
    throw EScanError("The permanent exclusion masks are not valid: %s",
                     {prefs->ExclusionMasks.ErrorMessage()});
  // own tells whether masks govern the files right here, sub whether they reach into subfolders.
  // They differ for a marked folder whose masks do not recurse: own is true, sub false.
  const bool own = GetMaskFolder(false) != nullptr;
  const bool sub = GetMaskFolder(true) != nullptr;
  // In a run, a folder without masks of its own is not listed. Marked items below it are already
  // nodes, and SettleChildren still leads to them.
  if (!FScanned && (mode != smRun || own)) {
    if (events.Progress) {
      bool abort = false;
      events.Progress(GetPath(false), abort);
      if (abort) return;
    }
    // After a cancelled read the children are neither flagged missing nor settled, so the tree
    // keeps its former content.
    if (!ListFolder(mode, own, sub, events)) return;
  }
  SettleChildren(mode, sub, events);
}

void TFSFolder::SettleChildren(TScanMode mode, bool sub, const TScanEvents& events) {
  // Comes first, so that a missing child met below is one kept for its marks.
  RemoveMissing();
  for (int i = FolderCount() - 1; i >= 0; --i) {
    TFSFolder& folder = *FFolders[i];
    if (!folder.FExists)
      folder.PruneUnmarked();
    else if (ShouldDescend(folder, mode, sub))
      folder.Scan(mode, events);
  }
  for (int i = ArchiveCount() - 1; i >= 0; --i) {
    TFSArchive& archive = *FArchives[i];
    if (!archive.FExists)
      archive.PruneUnmarked();
    else if (FOwner->IncludesArchive(archive) && ShouldDescend(archive, mode, sub))
      archive.Scan(mode, events);
  }
  // Runs after the removals above, so the totals no longer count children that are gone. The
  // children were brought up to date while listing.
  if (mode == smDisplay) UpdateIncluded(false, false);
}

bool TFSFolder::ShouldDescend(const TFSFolder& child, TScanMode mode, bool sub) const {
  // A display scan covers one level. The unmarked test has to precede FHasMarks, because unmarking
  // a folder sets that flag as well.
  if (mode == smDisplay || child.FUnmarked) return false;
  // A link is entered only for marks at or below it: a link to an ancestor
  // would otherwise be walked without end.
  return child.FHasMarks || (sub && !child.FIsLink);
}

// False means cancelled and nothing else. A folder that cannot be listed returns true, since its
// children are then flagged missing and still have to be settled.
bool TFSFolder::ListFolder(TScanMode mode, bool own, bool sub, const TScanEvents& events) {
  std::string here;
  bool keep = false;
  if (!BeginListing(here, keep, events)) return true;
  TDirectoryListing listing = ReadDisplayListing(here, events.Poll);
  if (listing.Cancelled) return false;
  MergeDirectoryListing(mode, own, sub, here, keep, listing, events);
  return true;
}

TDirectoryListing ReadDisplayListing(const std::string& osPath, const std::function<bool()>& keepGoing) {
  // The tree keeps no readable flag: opening the file tells. Nor does it
  // keep a folder's date or mode, so the listing's type is enough for one.
  TReadDirectoryOptions options;
  options.CheckReadable = false;
  options.FoldersByType = true;
  options.KeepGoing = keepGoing;
  return ReadDirectory(osPath, options);
}

// On true the caller reads osPath and passes the listing, with the same osPath and keep, to
// ApplyDisplayListing. On false the children are already settled and there is nothing to apply.
bool TFSFolder::BeginDisplayListing(std::string& osPath, bool& keep, const TScanEvents& events) {
  if (BeginListing(osPath, keep, events)) return true;
  SettleChildren(smDisplay, false, events);
  return false;
}

void TFSFolder::ApplyDisplayListing(const std::string& osPath, bool keep, const TDirectoryListing& listing,
                                    const TScanEvents& events) {
  // own and sub have no effect in display mode: nodes are created regardless, and ShouldDescend
  // refuses to go down.
  MergeDirectoryListing(smDisplay, true, false, osPath, keep, listing, events);
  SettleChildren(smDisplay, false, events);
}

bool TFSFolder::BeginListing(std::string& here, bool& keep, const TScanEvents& events) {
  // The watch goes on before the listing, so that no change made while
  // listing is missed.
  keep = FOwner->KeepScans() && (!FOwner->Watching() || (FExists && WatchFolder(*this)));
  // A share's path reaches the kernel only as its mount point.
  if (!TryToOsPath(GetPath(true), here)) {
    if (events.Error) events.Error(GetPath(false), NotMountedMessage(GetPath(false)));
    // Flagged instead of deleted, so marks on a share survive while it is not mounted.
    MarkChildrenMissing();
    return false;
  }
  if (!FExists) {
    MarkChildrenMissing();
    if (events.Error) events.Error(GetPath(false), SysErrorMessage(ENOENT));
    return false;
  }
  return true;
}

void TFSFolder::MergeDirectoryListing(TScanMode mode, bool own, bool sub, const std::string& here, bool keep,
                                      const TDirectoryListing& listing, const TScanEvents& events) {
  auto report = [&](int error) {
    if (events.Error) events.Error(GetPath(false), SysErrorMessage(error));
  };
  // Done before the result is looked at: whether the directory fails to open or merely lacks a
  // name, the nodes not confirmed below stay missing.
  MarkChildrenMissing();
  if (!listing.Opened) {
    report(listing.Error);
    return;
  }
  const std::vector<TFileInfo>& entries = listing.Entries;
  // A read that breaks off midway still delivers its entries. They are merged, but FScanned stays
  // off so that the folder is listed again.
  const int readError = listing.Error;
  if (readError) report(readError);

  TScandroftBasePrefs* prefs = BasePrefs();
  const bool hidden = prefs && prefs->HiddenFiles;
  const TMountLayout& mounts = FOwner->Mounts();
  // These point into listing.Entries, which must stay unchanged until the merges are done.
  std::vector<const TFileInfo*> folders, archives, files;
  for (const TFileInfo& entry : entries) {
    // Special files are never opened; a link to nowhere cannot be read.
    if (entry.IsSpecial || entry.IsBrokenLink) continue;
    if (!hidden && entry.Name[0] == '.') continue;
    // What a replace writes lives there only until its file takes it over.
    if (!entry.IsDirectory && IsHiddenTempName(entry.Name)) continue;
    if (prefs && prefs->ExclusionMasks.Matches(entry.Name, entry.Name)) continue;
    if (entry.IsDirectory) {
      if (IsDriveRoot() && IsSkippedAtDriveRoot(entry.Name)) continue;
      // Another drive, a share or a pseudo file system: listed under its
      // own root, or never.
      if (!mounts.Empty() && !entry.IsSymlink && mounts.IsMountPoint(here + entry.Name)) continue;
      folders.push_back(&entry);
    } else {
      (GetArchiveKind(entry.Name) != akNone ? archives : files).push_back(&entry);
    }
  }
  auto byName = [](const TFileInfo* a, const TFileInfo* b) { return CompareFileNames(a->Name, b->Name) < 0; };
  // MergeListing walks both sides once and needs the batches in the order of the child lists.
  for (auto* batch : {&folders, &archives, &files}) std::sort(batch->begin(), batch->end(), byName);

  // Without this, listed names just refresh nodes that are already there.
  const bool createItems = mode != smRun || own;
  MergeListing(
      FArchives, archives,
      [&](const TFileInfo& e) {
        return createItems ? std::make_unique<TFSArchive>(this, e.Name, GetArchiveKind(e.Name)) : nullptr;
      },
      [&](TFSArchive& archive, const TFileInfo& e) {
        archive.FExists = true;
        // Set before UpdateIncluded, because DecideIncluded takes the archive's date for members
        // of a document.
        archive.SetArchiveDate(e.ModTime);
        if (mode == smDisplay) archive.UpdateIncluded(false, false);
      });
  MergeListing(
      FFiles, files,
      [&](const TFileInfo& e) { return createItems ? std::make_unique<TFSFile>(this, e.Name) : nullptr; },
      [&](TFSFile& file, const TFileInfo& e) {
        file.SetExists(true);
        file.SetFileDate(e.ModTime);
        file.SetFileSize(e.Size);
        // Scan decides the files' inclusion once the folder is listed.
      });
  // A kept listing is not read again, so its subfolders are recorded even where the masks do not
  // reach them.
  const bool createFolders = mode != smRun || sub || FOwner->KeepScans();
  MergeListing(
      FFolders, folders,
      [&](const TFileInfo& e) { return createFolders ? std::make_unique<TFSFolder>(this, e.Name) : nullptr; },
      [&](TFSFolder& folder, const TFileInfo& e) {
        folder.FExists = true;
        // Refreshed with each listing, as ShouldDescend uses it to avoid endless walks through
        // links.
        folder.FIsLink = e.IsSymlink;
        if (mode == smDisplay) folder.UpdateIncluded(false, false);
      });
  // A listing that no watch keeps current is made again next time.
  FScanned = keep && !readError;
}

void TFSFolder::MarkChildrenMissing() {
  for (auto& folder : FFolders) folder->FExists = false;
  for (auto& archive : FArchives) archive->FExists = false;
  for (auto& file : FFiles) file->SetExists(false);
}

// ---- lookup by path ----------------------------------------------------------

TChildPath SplitChildPath(std::string_view path) {
  // Whichever separator comes first ends the name. "docs/a.zip::b" gives "docs" and the rest
  // "a.zip::b"; "a.zip::b/c" gives "a.zip" with ArchiveSeparator set and the rest "b/c". "docs/"
  // sets MoreFollows with an empty rest, which marks the name as a folder.
  TChildPath split;
  const std::size_t slash = path.find('/');
  const std::size_t colons = path.find("::");
  split.ArchiveSeparator = colons != std::string_view::npos && colons < slash;
  const std::size_t end = split.ArchiveSeparator ? colons : slash;
  split.Name = std::string(path.substr(0, end));
  split.MoreFollows = end != std::string_view::npos;
  if (split.MoreFollows) split.Rest = path.substr(end + (split.ArchiveSeparator ? 2 : 1));
  return split;
}

TFSItem* TFSFolder::FindOrCreateChild(std::string_view path, bool onlyExisting, bool create,
                                      bool scanNew) {
  // Resolves one name per call and hands the rest to the child found. Known folders are tried
  // first, then folders on disk, then archives, and files last.
  const TChildPath split = SplitChildPath(path);
  const std::string& name = split.Name;
  const std::string_view rest = split.Rest;
  const bool archiveSeparator = split.ArchiveSeparator;
  // Repeated separators count as one.
  if (name.empty()) return rest.empty() ? this : FindOrCreateChild(rest, onlyExisting, create, scanNew);

  int index;
  if (TFSFolder* folder = FindFSItem(name, FFolders, index))
    return rest.empty() ? folder : folder->FindOrCreateChild(rest, onlyExisting, create, scanNew);

  const std::string onDisk = GetPath(true) + name;
  // Below a missing folder the disk is not asked.
  const bool isDir = FExists && MappedDirectoryExists(onDisk);
  if (isDir && !create) return nullptr;
  // With missing items allowed, a following slash is enough to take the name for a folder:
  // "new/x.txt" makes a missing folder "new" and goes on inside it.
  if (isDir || (!onlyExisting && !archiveSeparator && split.MoreFollows)) {
    auto made = std::make_unique<TFSFolder>(this, name);
    made->FExists = isDir;
    TFSFolder* folder = AddFolder(std::move(made));
    if (rest.empty()) return folder;
    // Lists the new folder first, so the rest of the path meets its real children.
    if (isDir && scanNew) folder->Scan(smDisplay);
    return folder->FindOrCreateChild(rest, onlyExisting, create, scanNew);
  }

  if (archiveSeparator || GetArchiveKind(name) != akNone) {
    TFSArchive* archive = FindFSItem(name, FArchives, index);
    if (archive) {
      // Brings the members into the tree before the rest of the path is looked up among them.
      if (archive->FExists) archive->Scan(smDisplay);
    } else {
      if (!create) return nullptr;
      const bool isFile = FExists && MappedFileExists(onDisk);
      if (!isFile && onlyExisting) return nullptr;
      const TArchiveKind kind = GetArchiveKind(name);
      // A name before "::" is taken as an archive even if its own kind is akNone; it is then
      // treated as akZip.
      auto made = std::make_unique<TFSArchive>(this, name, kind == akNone ? akZip : kind);
      made->FExists = isFile;
      archive = AddArchive(std::move(made));
      if (isFile && !rest.empty()) archive->Scan(smDisplay);
    }
    return rest.empty() ? archive : archive->FindOrCreateChild(rest, onlyExisting, create, false);
  }

  // The name is neither a folder nor an archive, so the path cannot go on through it.
  if (!rest.empty()) return nullptr;
  if (TFSFile* file = FindFSItem(name, FFiles, index)) return file;
  if (!create) return nullptr;
  const bool isFile = FExists && MappedFileExists(onDisk);
  // With onlyExisting a file that is not on disk gets no node; otherwise it is added and flagged
  // missing.
  if (!isFile && onlyExisting) return nullptr;
  auto made = std::make_unique<TFSFile>(this, name);
  made->SetExists(isFile);
  return AddFile(std::move(made));
}

}  // namespace scandroft
