/*
 * Turns the member list of a zip archive into nodes of the selection tree and keeps those nodes in
 * step with later listings. A scan first marks what it knows as missing, then AddMembers creates
 * or revives a node for each accepted member, and SettleMembers drops what stayed missing and goes
 * on into nested archives. Path lookups scan an existing archive on their way, so its members are
 * nodes before the rest of the path is resolved. Whether the archive file itself counts as
 * included depends on its marks, the masks of its parent, the time span and the results of the
 * last run.
 */
#include "model/selection/fs_archive.h"

#include "platform/network_paths.h"

#include "model/archive/archive_list.h"
#include "model/archive/listed_zip.h"
#include "model/results/results_file.h"
#include "model/selection/file_selection.h"

namespace scandroft {

namespace {

// Gives the archive back to the list however the scan ends.
class TArchiveHold {
 public:
  explicit TArchiveHold(TListedVCLZip* zip) : FZip(zip) {}
  ~TArchiveHold() {
    // There is nothing to give back when the listing was kept or the archive could not be opened.
    if (!FZip) return;
    try {
      ArchiveList().ReleaseArchive(FZip, false);
    } catch (const Exception&) {
      // A scan changes nothing; the list keeps the archive for its end.
    }
  }
  // A copy would release the same archive a second time.
  TArchiveHold(const TArchiveHold&) = delete;
  TArchiveHold& operator=(const TArchiveHold&) = delete;

 private:
  TListedVCLZip* FZip;
};

}  // namespace

// ---- TFSArchiveFolder --------------------------------------------------------

TFSArchiveFolder::TFSArchiveFolder(TFSFolder* parent, std::string name)
    : TFSFolder(parent, std::move(name)) {
  // The archive is taken from the parent once, at construction, so a node must be built under its
  // final parent. Under a parent that is no archive folder the field stays null, and GetMaskFolder
  // then returns nullptr.
  if (auto* folder = dynamic_cast<TFSArchiveFolder*>(parent)) FArchiveNode = folder->FArchiveNode;
}

std::unique_ptr<TFSFolder> TFSArchiveFolder::Clone(TFSFolder* newParent, bool) const {
  auto copy = std::make_unique<TFSArchiveFolder>(newParent, FName);
  CopyFolderState(*copy);
  return copy;
}

void TFSArchiveFolder::Scan(TScanMode, const TScanEvents&) {}

TFSFolder* TFSArchiveFolder::GetMaskFolder(bool inherited) {
  if (!FArchiveNode || !FOwner->IncludesArchive(*FArchiveNode)) return nullptr;
  return TFSFolder::GetMaskFolder(inherited);
}

// Resolves one segment per call and hands the rest to the node it found: "docs/a.txt" finds or
// makes the folder docs, which then looks for a.txt. onlyExisting overrules create.
TFSItem* TFSArchiveFolder::FindOrCreateChild(std::string_view path, bool onlyExisting, bool create,
                                             bool) {
  const TChildPath split = SplitChildPath(path);
  const std::string& name = split.Name;
  // An empty segment is skipped; an empty path means this node itself.
  if (name.empty()) return split.Rest.empty() ? this : FindOrCreateChild(split.Rest, onlyExisting, create, false);
  const bool mayCreate = create && !onlyExisting;
  auto goOn = [&](TFSFolder* node) -> TFSItem* {
    return split.Rest.empty() ? node : node->FindOrCreateChild(split.Rest, onlyExisting, create, false);
  };
  int index;
  const TArchiveKind kind = GetArchiveKind(name);
  if (!split.ArchiveSeparator && kind == akNone) {
    // Folders are tried before files, so a folder wins when both carry the name.
    if (TFSFolder* folder = FindFSItem(name, FFolders, index)) return goOn(folder);
    if (!split.MoreFollows) {
      if (TFSFile* file = FindFSItem(name, FFiles, index)) return file;
      return mayCreate ? AddFile(std::make_unique<TFSFile>(this, name)) : nullptr;
    }
    if (!mayCreate) return nullptr;
    return goOn(AddFolder(std::make_unique<TFSArchiveFolder>(this, name)));
  }
  TFSArchive* archive = FindFSItem(name, FArchives, index);
  if (archive) {
    // The scan comes before the descent so that the members can be found as nodes. A kept listing
    // is not read again.
    if (archive->Exists()) archive->Scan(smDisplay);
    return goOn(archive);
  }
  if (!mayCreate) return nullptr;
  // A name followed by the archive separator becomes an archive even when its kind is akNone; it
  // is then treated as a zip. The new node is not scanned here.
  return goOn(AddArchive(std::make_unique<TFSArchive>(this, name, kind == akNone ? akZip : kind)));
}

// ---- TFSArchive ----------------------------------------------------------------

TFSArchive::TFSArchive(TFSFolder* parent, std::string name, TArchiveKind kind)
    : TFSArchiveFolder(parent, std::move(name)), FKind(kind) {
  FArchiveNode = this;
}

TFSArchive::~TFSArchive() {
  if (FResultsFile) FResultsFile->ForgetNode(this);
}

void TFSArchive::SetResultsFile(TResultsFile* record, TResultsFileRole role) {
  // The former record must drop this node before the new one takes it, or both would refer to it.
  if (FResultsFile && record != FResultsFile) FResultsFile->ForgetNode(this);
  FResultsFile = record;
  FResultsRole = role;
  if (record) record->SetArchiveNode(role, this);
}

std::unique_ptr<TFSFolder> TFSArchive::Clone(TFSFolder* newParent, bool withResults) const {
  auto copy = std::make_unique<TFSArchive>(newParent, FName, FKind);
  CopyFolderState(*copy);
  copy->FArchiveDate = FArchiveDate;
  copy->FArchiveHasResults = FArchiveHasResults;
  copy->FIncludedDocument = FIncludedDocument;
  copy->FRefusedMembers = FRefusedMembers;
  // The fields are set directly, not through SetResultsFile, so the record is not redirected to
  // the copy.
  if (withResults) {
    copy->FResultsFile = FResultsFile;
    copy->FResultsRole = FResultsRole;
  }
  return copy;
}

void TFSArchive::Reset() {
  FArchiveHasResults = false;
  TFSFolder::Reset();
}

void TFSArchive::MergeFrom(const TFSFolder& source) {
  if (auto* archive = dynamic_cast<const TFSArchive*>(&source))
    FArchiveHasResults = archive->FArchiveHasResults;
  TFSFolder::MergeFrom(source);
}

namespace {

void MarkMissing(TFSFolder& folder) {
  folder.SetExists(false);
  for (int i = 0; i < folder.FolderCount(); ++i) MarkMissing(*folder.Folders(i));
  // Only the nested archive's own node is marked; its members are marked by its own scan.
  for (int i = 0; i < folder.ArchiveCount(); ++i) folder.Archives(i)->SetExists(false);
  for (int i = 0; i < folder.FileCount(); ++i) folder.Files(i)->SetExists(false);
}

}  // namespace

void TFSArchive::MarkEntriesMissing() { MarkMissing(*this); }

bool TFSArchive::PassesMasks() {
  // The parent is asked because this node's own GetMaskFolder speaks for the members, not for the
  // archive file.
  TFSFolder* maskFolder = FParent ? FParent->GetMaskFolder(false) : nullptr;
  if (!maskFolder) return false;
  const std::string relative = GetRelativePath(maskFolder, false);
  return !maskFolder->MaskExcludes(relative, FName) && maskFolder->MaskIncludes(relative, FName);
}

void TFSArchive::UpdateIncluded(bool propagateUp, bool recurse) {
  const TScandroftFileSelection& owner = *FOwner;
  // True when the search is confined to files with results, the last run had some and this archive
  // has none.
  const bool resultsOnly = owner.SearchResults() && owner.HasResults() && !FArchiveHasResults;
  if (owner.IncludesArchive(*this)) {
    if (FKind == akDocument) {
      // A document can be searched itself besides its members, so it gets a flag of its own. An
      // unmark beats a mark, and a mark beats the masks; the time span can still rule it out.
      FIncludedDocument = !resultsOnly && !FUnmarked && (FMarked || PassesMasks());
      if (FIncludedDocument) FIncludedDocument = InTimeSpan(FArchiveDate);
    }
    TFSFolder::UpdateIncluded(propagateUp, recurse);
    return;
  }
  // Members are not searched: the flags speak of the archive file itself.
  FIncludedFiles = FIncludedSize = 0;
  if (resultsOnly) {
    FHasIncluded = FHasMarks = false;
  } else if (FUnmarked) {
    FHasIncluded = false;
    // An explicit unmark is a user's choice too, so it counts as a mark although nothing is
    // included.
    FHasMarks = true;
  } else if (FMarked) {
    FHasIncluded = FHasMarks = true;
  } else {
    FHasMarks = false;
    FHasIncluded = PassesMasks();
  }
  if (FHasIncluded) FHasIncluded = InTimeSpan(FArchiveDate);
  if (propagateUp && FParent) FParent->UpdateIncluded(true, false);
}

void TFSArchive::AddMembers(TListedVCLZip& zip) {
  const int count = zip.Count();
  FRefusedMembers.clear();
  // First to last, so that of two entries of one name the last one, which
  // lookups find, gives the node its date and size.
  for (int i = 0; i < count; ++i) {
    const std::string fullName = zip.FullName(i);
    // Absolute names, "." and ".." could lead a path out of its folder.
    if (!IsSafeMemberName(fullName)) {
      if (!fullName.empty() && fullName.back() != '/') FRefusedMembers.push_back(fullName);
      continue;
    }
    const std::size_t slash = fullName.rfind('/');
    const std::string fileName = slash == std::string::npos ? fullName : fullName.substr(slash + 1);
    // The skip comes before any folder is made, so a folder without members gets no node from its
    // entry.
    if (fileName.empty()) continue;  // a folder entry
    TFSFolder* folder = this;
    // Walks the folder part segment by segment. For "docs/img/a.png" slash is 8: start 0 gives
    // "docs", start 5 gives "img", and start 9 ends the loop.
    for (std::size_t start = 0; slash != std::string::npos && start <= slash;) {
      const std::size_t end = fullName.find('/', start);
      const std::string name = fullName.substr(start, end - start);
      int index;
      // When nothing is found, index is the place to insert at, which keeps the list in the order
      // the lookup relies on.
      TFSFolder* child = FindFSItem(name, folder->FFolders, index);
      if (!child)
        child = folder->FFolders.insert(folder->FFolders.begin() + index,
                                        std::make_unique<TFSArchiveFolder>(folder, name))->get();
      child->FExists = true;
      folder = child;
      start = end + 1;
    }
    int index;
    const TArchiveKind kind = GetArchiveKind(fileName);
    if (kind != akNone) {
      TFSArchive* archive = FindFSItem(fileName, folder->FArchives, index);
      if (!archive)
        archive = folder->FArchives.insert(folder->FArchives.begin() + index,
                                           std::make_unique<TFSArchive>(folder, fileName, kind))->get();
      archive->FExists = true;
      archive->FArchiveDate = zip.DateTime(i);
    } else {
      TFSFile* file = FindFSItem(fileName, folder->FFiles, index);
      if (!file)
        file = folder->FFiles.insert(folder->FFiles.begin() + index,
                                     std::make_unique<TFSFile>(folder, fileName))->get();
      file->SetExists(true);
      file->SetFileDate(zip.DateTime(i));
      file->SetFileSize(static_cast<std::int64_t>(zip.UncompressedSize(i)));
    }
  }
}

void TFSArchive::Scan(TScanMode mode, const TScanEvents& events) {
  const bool own = GetMaskFolder(false) != nullptr;
  const bool sub = GetMaskFolder(true) != nullptr;
  TListedVCLZip* zip = nullptr;
  // A run opens the archive only when a mask folder applies to its members; other modes open it
  // regardless. A kept listing is never reopened here.
  if (!FScanned && (mode != smRun || own)) {
    const std::string path = GetPath(false);
    if (events.Progress) {
      bool abort = false;
      events.Progress(path, abort);
      // Leaving here, before anything is marked missing, keeps the old nodes intact.
      if (abort) return;
    }
    // Marking comes before opening, so that after a failed open every entry counts as missing and
    // SettleMembers can clear the unmarked ones.
    MarkEntriesMissing();
    try {
      zip = ArchiveList().OpenArchive(ToOsPath(path), false);
    } catch (const Exception& error) {
      if (events.Error) events.Error(path, error.Message());
    }
    FExists = zip != nullptr;
  }
  // The hold lasts until the function returns, so this archive is still held while SettleMembers
  // scans the archives nested in it.
  TArchiveHold hold(zip);
  if (zip) {
    // The lock covers the reading of the member list and ends before SettleMembers, which may open
    // further archives.
    TCriticalSectionGuard guard(ArchiveList().Lock());
    AddMembers(*zip);
    if (FOwner->KeepScans()) {
      FScanned = true;
      if (FOwner->Watching()) StartWatching();
    }
  }
  // Told on every scan that lists the members, also from a kept listing,
  // so no run passes over them in silence.
  if (events.Refused && (mode != smRun || own) && FExists) {
    for (const std::string& name : FRefusedMembers)
      events.Refused(GetPath(false) + "::" + name,
                     "The member's name could lead outside its folder; the member is left out.");
  }
  SettleMembers(*this, mode, sub, events);
  // Counts are refreshed from here downwards only; the ancestors are left to the caller.
  if (mode == smDisplay) UpdateIncluded(false, true);
}

void TFSArchive::SettleMembers(TFSFolder& folder, TScanMode mode, bool sub,
                               const TScanEvents& events) {
  // Members that vanished without marks go; marked ones stay as missing.
  folder.RemoveMissing();
  // Folders of the same archive are settled by recursion, with sub passed on unchanged; a nested
  // archive gets a full Scan of its own instead.
  for (int i = folder.FolderCount() - 1; i >= 0; --i)
    SettleMembers(*folder.Folders(i), mode, sub, events);
  for (int i = folder.ArchiveCount() - 1; i >= 0; --i) {
    TFSArchive& archive = *folder.Archives(i);
    // A missing archive that is still here was kept for its marks, so only its unmarked parts are
    // pruned.
    if (!archive.Exists())
      archive.PruneUnmarked();
    else if (FOwner->IncludesArchive(archive) && ShouldDescend(archive, mode, sub))
      archive.Scan(mode, events);
  }
}

}  // namespace scandroft
