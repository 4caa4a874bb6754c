/*
 * Implements the folder nodes of a selection tree: sorted insertion, inclusion and result totals,
 * pruning, and the copying and merging of subtrees. A folder's flags and totals are rolled up from
 * its direct children, so a change deep down shows higher up after UpdateIncluded or CountResults
 * has run over the levels between. Pruning and filtered copying use those flags to decide about a
 * subtree without walking it. The child lists stay sorted by name, which lookup and the one-pass
 * merge need.
 */
#include <utility>

#include "model/results/results_file.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_archive.h"
#include "model/selection/fs_item.h"
#include "model/types/file_names.h"
#include "pattern/syntax/file_masks.h"
#include "platform/exceptions.h"

namespace scandroft {

namespace {

// On a miss FindFSItem leaves in index the place where the name belongs, so inserting there keeps
// the list sorted: "b" into "a", "c" gets index 1. A duplicate name throws, and the rejected item
// is destroyed with its unique_ptr.
template <class T>
T* Insert(TFSList<T>& list, std::unique_ptr<T> item) {
  int index;
  if (FindFSItem(item->Name(), list, index))
    throw EInvalidOperation("\"%s\" is already a child of its folder", {item->Name()});
  return list.insert(list.begin() + index, std::move(item))->get();
}

// Keeps the items for which keep() is true, in order.
template <class T, class Keep>
void RemoveUnless(TFSList<T>& list, Keep keep) {
  // Going from the back, an erase shifts just the entries already tested, so no index is skipped.
  for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i)
    if (!keep(*list[i])) list.erase(list.begin() + i);
}

// The cast is unchecked: the caller must pass a node that really is a TFSArchive. Null passes
// through as null, which MergeLists relies on.
std::unique_ptr<TFSArchive> AsArchive(std::unique_ptr<TFSFolder> folder) {
  return std::unique_ptr<TFSArchive>(static_cast<TFSArchive*>(folder.release()));
}

// An explicit exclusion counts as a mark too; with both flags off, the file follows the masks
// above it.
bool FileMarks(const TFSFile& file) { return file.Marked() || file.Unmarked(); }

}  // namespace

TFSFolder::TFSFolder(TFSFolder* parent, std::string name)
    : TFSItem(nullptr, parent, std::move(name)) {}

TFSFolder::TFSFolder(TScandroftFileSelection* owner, std::string name)
    : TFSItem(owner, nullptr, std::move(name)) {}

TFSFolder::~TFSFolder() = default;

TFSFolder* TFSFolder::AddFolder(std::unique_ptr<TFSFolder> folder) {
  return Insert(FFolders, std::move(folder));
}
TFSArchive* TFSFolder::AddArchive(std::unique_ptr<TFSArchive> archive) {
  return Insert(FArchives, std::move(archive));
}
TFSFile* TFSFolder::AddFile(std::unique_ptr<TFSFile> file) { return Insert(FFiles, std::move(file)); }

// ---- inclusion ---------------------------------------------------------------

void TFSFolder::SetMasks(const WideString& include, const WideString& exclude, bool regex) {
  FIncludeMasks = include;
  FExcludeMasks = exclude;
  FRegexMasks = regex;
  // An empty text drops its compiled list, so a list exists exactly when its text is not empty.
  // MaskExcludes and MaskIncludes test the text and then use the pointer unchecked.
  auto compile = [regex](std::unique_ptr<TFileMasks>& list, const WideString& text, bool allowEmpty) {
    if (text.empty()) {
      list.reset();
      return;
    }
    if (!list) list = std::make_unique<TFileMasks>();
    list->SetMasks(text, {allowEmpty, regex});
  };
  compile(FIncludeList, include, false);
  compile(FExcludeList, exclude, true);
}

// True means no error, with the outputs left untouched. Otherwise the first invalid list is
// reported, include before exclude; an error from 3 to 7 gives position 3 and length 4.
bool TFSFolder::GetMaskError(bool& isInclude, std::string& message, int& position,
                             int& length) const {
  for (const TFileMasks* list : {FIncludeList.get(), FExcludeList.get()}) {
    if (!list || list->Valid()) continue;
    isInclude = list == FIncludeList.get();
    message = list->ErrorMessage();
    position = list->ErrorStart();
    length = list->ErrorEnd() - list->ErrorStart();
    return false;
  }
  return true;
}

bool TFSFolder::MaskExcludes(const std::string& relativePath, const std::string& fileName) {
  return !FExcludeMasks.empty() && FExcludeList->Matches(relativePath, fileName);
}

// Without include masks everything is included, whereas without exclude masks nothing is excluded.
bool TFSFolder::MaskIncludes(const std::string& relativePath, const std::string& fileName) {
  return FIncludeMasks.empty() || FIncludeList->Matches(relativePath, fileName);
}

// Climbs to the nearest folder with a mark of its own, and that folder settles the answer. A
// marked folder without FRecurseMasks therefore shields its subfolders from a recursive one higher
// up: with a recursive, a/b marked but not recursive, a/b/c gets nullptr.
TFSFolder* TFSFolder::GetMaskFolder(bool inherited) {
  if (FUnmarked) return nullptr;
  if (FMarked) return !inherited || FRecurseMasks ? this : nullptr;
  return FParent ? FParent->GetMaskFolder(true) : nullptr;
}

// Rebuilds flags and totals from scratch. With recurse the subtrees are refreshed first; without
// it the children's stored values are trusted. The way up needs no recursion, as the siblings
// there have not changed.
void TFSFolder::UpdateIncluded(bool propagateUp, bool recurse) {
  FHasMarks = FMarked || FUnmarked;
  FHasIncluded = FHasResults = false;
  FIncludedFiles = FIncludedSize = 0;
  auto add = [&](TFSFolder& child) {
    if (recurse) child.UpdateIncluded(false, true);
    FHasMarks |= child.FHasMarks;
    FHasIncluded |= child.FHasIncluded;
    FHasResults |= child.FHasResults;
    FIncludedFiles += child.FIncludedFiles;
    FIncludedSize += child.FIncludedSize;
  };
  for (auto it = FFolders.rbegin(); it != FFolders.rend(); ++it) add(**it);
  for (auto it = FArchives.rbegin(); it != FArchives.rend(); ++it) add(**it);
  TFSFile::TIncludeContext context;
  // The mask folder and the relative path prefix are the same for the files of one folder, so they
  // are worked out once; DecideIncluded swaps just the file name at the end.
  if (!FFiles.empty()) context = TFSFile::IncludeContextOf(this);
  for (auto it = FFiles.rbegin(); it != FFiles.rend(); ++it) {
    TFSFile& file = **it;
    file.DecideIncluded(context);
    if (file.Included()) {
      FHasIncluded = true;
      ++FIncludedFiles;
      FIncludedSize += file.FileSize();
    }
    if (file.ResultsFile()) FHasResults = true;
    if (FileMarks(file)) FHasMarks = true;
  }
  if (propagateUp && FParent) FParent->UpdateIncluded(true, false);
}

void TFSFolder::AddIncludedSize(std::int64_t delta) {
  // Adjusts the stored size here and in the ancestors without a recount; the number of included
  // files is left as it is.
  for (TFSFolder* folder = this; folder; folder = folder->FParent) folder->FIncludedSize += delta;
}

// ---- state of whole subtrees ------------------------------------------------

void TFSFolder::StartWatching() {
  if (FParent) FParent->StartWatching();
}

bool TFSFolder::WatchFolder(TFSFolder& folder) { return FParent ? FParent->WatchFolder(folder) : true; }

TFSFolder* TFSFolder::FindFolder(std::string_view name) const {
  int index;
  return FindFSItem(name, FFolders, index);
}

// With FScanned off, the next Scan may list the folder again. Archives lose their own flag, but
// folders inside them are not visited.
void TFSFolder::InvalidateScan() {
  FScanned = false;
  for (auto& archive : FArchives) archive->FScanned = false;
  for (auto& folder : FFolders) folder->InvalidateScan();
}

// Unlike InvalidateScan, this leaves the subfolders' flags alone.
void TFSFolder::ClearArchiveScans() {
  FScanned = false;
  for (auto& archive : FArchives) archive->FScanned = false;
}

// Clears marks, masks, totals and the files' results down the subtree, yet keeps the nodes with
// their FExists and FScanned flags.
void TFSFolder::Reset() {
  FHasMarks = FHasIncluded = FHasResults = false;
  FIncludedFiles = FIncludedSize = FResultFiles = FResultMatches = 0;
  FMarked = FUnmarked = FRecurseMasks = false;
  SetMasks({}, {}, false);
  for (auto& folder : FFolders) folder->Reset();
  for (auto& archive : FArchives) archive->Reset();
  for (auto& file : FFiles) file->ClearState();
}

void TFSFolder::ClearMarks() {
  FMarked = FUnmarked = FHasMarks = FHasIncluded = FRecurseMasks = false;
  FIncludedFiles = FIncludedSize = 0;
  SetMasks({}, {}, false);
  for (auto& folder : FFolders) folder->ClearMarks();
  for (auto& archive : FArchives) archive->ClearMarks();
  // Set by hand because ClearState would also detach the results, which must survive the clearing
  // of marks.
  for (auto& file : FFiles) file->FIncluded = file->FMarked = file->FUnmarked = false;
}

void TFSFolder::ClearResults() {
  FResultFiles = FResultMatches = 0;
  if (auto* archive = dynamic_cast<TFSArchive*>(this)) archive->SetArchiveHasResults(false);
  for (auto& folder : FFolders) folder->ClearResults();
  for (auto& archive : FArchives) archive->ClearResults();
  for (auto& file : FFiles) {
    // The record must not keep pointing at a node that no longer knows it.
    file->DetachResults();
    // Cleared after DetachResults, which finds the record through this pointer.
    file->FResultsFile = nullptr;
    file->FHasResults = false;
  }
}

// As in UpdateIncluded, a call without recursion adds up what the children already hold.
void TFSFolder::CountResults(bool recursive) {
  FResultFiles = FResultMatches = 0;
  auto add = [&](TFSFolder& child) {
    if (recursive) child.CountResults(true);
    FResultFiles += child.FResultFiles;
    FResultMatches += child.FResultMatches;
  };
  for (auto& folder : FFolders) add(*folder);
  for (auto& archive : FArchives) {
    add(*archive);
    // Results of the archive itself count as one more file beside its members. An archive with its
    // own results and two members with 3 and 4 matches adds 3 files and 7 matches.
    if (archive->ArchiveHasResults()) ++FResultFiles;
  }
  for (auto& file : FFiles) {
    // A file flagged as having results but without a record counts as a file with no matches.
    if (!file->FHasResults) continue;
    ++FResultFiles;
    if (file->FResultsFile) FResultMatches += file->FResultsFile->MatchCount();
  }
}

// Replaces the marks by the results. FHasMarks and the inclusion totals are not touched here, so
// they agree with the new marks only after a recursive UpdateIncluded.
void TFSFolder::ApplyResultMarks() {
  FMarked = FUnmarked = false;
  for (auto& folder : FFolders) folder->ApplyResultMarks();
  for (auto& archive : FArchives) {
    archive->ApplyResultMarks();
    // Must follow the call above, which clears the archive's own mark.
    archive->FMarked = archive->ArchiveHasResults();
  }
  for (auto& file : FFiles) {
    file->FMarked = file->FHasResults;
    file->FUnmarked = false;
  }
}

// Looks at direct children only. A missing folder stays if FHasMarks reports a mark in it or
// below, so that flag has to be current.
void TFSFolder::RemoveMissing() {
  auto keepFolder = [](const TFSFolder& f) { return f.FExists || f.FHasMarks; };
  RemoveUnless(FFolders, keepFolder);
  RemoveUnless(FArchives, keepFolder);
  RemoveUnless(FFiles, [](const TFSFile& f) { return f.Exists() || FileMarks(f); });
}

// Cuts the subtree of a vanished folder down to the marked nodes and the folders leading to them,
// and flags those as missing. This keeps the user's marks in case the files come back.
void TFSFolder::PruneUnmarked() {
  auto keepFolder = [](TFSFolder& f) {
    if (!f.FHasMarks) return false;
    f.FExists = false;
    f.PruneUnmarked();
    return true;
  };
  RemoveUnless(FFolders, keepFolder);
  RemoveUnless(FArchives, keepFolder);
  RemoveUnless(FFiles, [](TFSFile& f) {
    if (!FileMarks(f)) return false;
    f.SetExists(false);
    return true;
  });
}

// The recursive form of RemoveMissing. The test comes before the descent, so a subtree about to go
// is not walked.
void TFSFolder::PruneMissing() {
  auto keepFolder = [](TFSFolder& f) {
    if (!f.FExists && !f.FHasMarks) return false;
    f.PruneMissing();
    return true;
  };
  RemoveUnless(FFolders, keepFolder);
  RemoveUnless(FArchives, keepFolder);
  RemoveUnless(FFiles, [](const TFSFile& f) { return f.Exists() || FileMarks(f); });
}

// Depth first, with a folder's own files before its subfolders and archives last. Archives the
// owner does not include are passed over, marked or not.
TFSItem* TFSFolder::FindFirstMarked() {
  if (FMarked) return this;
  for (auto& file : FFiles)
    if (file->Marked()) return file.get();
  for (auto& folder : FFolders)
    if (TFSItem* found = folder->FindFirstMarked()) return found;
  for (auto& archive : FArchives)
    if (FOwner->IncludesArchive(*archive))
      if (TFSItem* found = archive->FindFirstMarked()) return found;
  return nullptr;
}

// ---- copies and merging ----------------------------------------------------

void TFSFolder::CopyFolderState(TFSFolder& copy) const {
  copy.FExists = FExists;
  copy.FMarked = FMarked;
  copy.FUnmarked = FUnmarked;
  copy.FHasMarks = FHasMarks;
  copy.FHasIncluded = FHasIncluded;
  copy.FHasResults = FHasResults;
  copy.FIncludedFiles = FIncludedFiles;
  copy.FResultFiles = FResultFiles;
  copy.FResultMatches = FResultMatches;
  copy.FIncludedSize = FIncludedSize;
  // The compiled lists belong to one folder through unique_ptr, so the copy compiles its own from
  // the texts.
  copy.SetMasks(FIncludeMasks, FExcludeMasks, FRegexMasks);
  copy.FRecurseMasks = FRecurseMasks;
  copy.FIsLink = FIsLink;
}

std::unique_ptr<TFSFolder> TFSFolder::Clone(TFSFolder* newParent, bool) const {
  auto copy = std::make_unique<TFSFolder>(newParent, FName);
  CopyFolderState(*copy);
  return copy;
}

// Levels widen step by step: 0 takes marks, 1 adds included items, 2 adds results, 3 and up take
// everything. A folder that has just results fails 0 and 1 and passes 2.
bool TFSFolder::PassesLevel(int level) const {
  return level >= 3 || (level == 0 && FHasMarks) || (level == 1 && (FHasIncluded || FHasMarks)) ||
         (level == 2 && (FHasResults || FHasIncluded || FHasMarks));
}

// At level 2 a file counts by its record pointer, not by FHasResults.
bool TFSFile::PassesLevel(int level) const {
  const bool marks = FileMarks(*this);
  return level >= 3 || (level == 0 && marks) || (level == 1 && (marks || FIncluded)) ||
         (level == 2 && (marks || FIncluded || FResultsFile));
}

// A nullptr drops the whole subtree unvisited, which works because the folder's flags already
// speak for what lies below.
std::unique_ptr<TFSFolder> TFSFolder::CopyFiltered(TFSFolder* newParent, int level,
                                                   bool withResults) const {
  if (!PassesLevel(level)) return nullptr;
  std::unique_ptr<TFSFolder> copy = Clone(newParent, withResults);
  CopyFilteredChildren(*copy, level, withResults);
  return copy;
}

// The level is not tested for this folder itself. Children are appended, so the copy's lists must
// start empty to end up sorted.
void TFSFolder::CopyFilteredInto(TFSFolder& copy, int level, bool withResults) const {
  CopyFolderState(copy);
  CopyFilteredChildren(copy, level, withResults);
}

void TFSFolder::CopyFilteredChildren(TFSFolder& copy, int level, bool withResults) const {
  // At levels 0 and 2 the copy starts as not scanned, so a later Scan does not take the reduced
  // lists for a full listing.
  copy.FScanned = level == 1 || level == 3 ? FScanned : false;
  // An unwatched listing in a watching selection could go stale unseen.
  if (copy.FScanned && copy.Owner() && copy.Owner()->Watching()) copy.FScanned = copy.WatchFolder(copy);
  for (const auto& folder : FFolders)
    if (auto child = folder->CopyFiltered(&copy, level, withResults))
      copy.FFolders.push_back(std::move(child));
  for (const auto& archive : FArchives)
    if (auto child = archive->CopyFiltered(&copy, level, withResults))
      copy.FArchives.push_back(AsArchive(std::move(child)));
  for (const auto& file : FFiles)
    if (file->PassesLevel(level)) copy.FFiles.push_back(file->Clone(&copy, withResults));
}

namespace {

// One pass over two sorted lists. onlyLive(item) says whether a child only
// in the live list stays; fromSource(item) gives a copy of a child only in
// the source, or nullptr; both(live, source) merges a pair.
template <class T, class OnlyLive, class FromSource, class Both>
void MergeList(TFSList<T>& live, const TFSList<T>& source, OnlyLive onlyLive,
               FromSource fromSource, Both both) {
  // Example: live "a", "c" and source "b", "c" send "a" to onlyLive, "b" to fromSource and the
  // pair "c" to both. Live children that are refused stay in the old list and are destroyed when
  // merged replaces it.
  TFSList<T> merged;
  merged.reserve(live.size());
  std::size_t i = 0, j = 0;
  while (i < live.size() || j < source.size()) {
    // An exhausted list forces the order, so neither list is read past its end.
    const int order = i == live.size()     ? 1
                      : j == source.size() ? -1
                                           : CompareFileNames(live[i]->Name(), source[j]->Name());
    if (order < 0) {
      if (onlyLive(*live[i])) merged.push_back(std::move(live[i]));
      ++i;
    } else if (order > 0) {
      if (auto copy = fromSource(*source[j])) merged.push_back(std::move(copy));
      ++j;
    } else {
      both(*live[i], *source[j]);
      merged.push_back(std::move(live[i]));
      ++i;
      ++j;
    }
  }
  live = std::move(merged);
}

}  // namespace

void TFSFolder::MergeFrom(const TFSFolder& source) {
  // Set before MergeLists, which reads it to tell whether the source's lists may replace the live
  // ones. FExists and FIsLink are not taken over.
  FScanned = source.FScanned && FOwner->Watching() && WatchFolder(*this);
  FHasMarks = source.FHasMarks;
  FHasIncluded = source.FHasIncluded;
  FHasResults = source.FHasResults;
  FIncludedFiles = source.FIncludedFiles;
  FIncludedSize = source.FIncludedSize;
  FMarked = source.FMarked;
  FUnmarked = source.FUnmarked;
  FRecurseMasks = source.FRecurseMasks;
  SetMasks(source.FIncludeMasks, source.FExcludeMasks, source.FRegexMasks);
  FResultFiles = source.FResultFiles;
  FResultMatches = source.FResultMatches;
  MergeLists(source);
}

void TFSFolder::MergeLists(const TFSFolder& source) {
  const bool scanned = FScanned;
  const int level = FOwner->Watching() ? 3 : 1;
  // With a complete, watched listing a child unknown to the source is dropped; otherwise its
  // absence proves nothing, and it stays with its state cleared.
  auto keepFolder = [scanned](TFSFolder& f) {
    if (scanned) return false;
    f.Reset();
    return true;
  };
  auto copyFolder = [&](const TFSFolder& f) -> std::unique_ptr<TFSFolder> {
    // Without a complete listing, a child known just to the source is worth copying only for its
    // inclusion or marks.
    if ((scanned && f.FExists) || f.FHasIncluded || f.FHasMarks) return f.CopyFiltered(this, level, true);
    return nullptr;
  };
  auto mergeFolder = [](TFSFolder& live, const TFSFolder& src) { live.MergeFrom(src); };
  MergeList(FFolders, source.FFolders, keepFolder, copyFolder, mergeFolder);
  MergeList(
      FArchives, source.FArchives, keepFolder,
      [&](const TFSArchive& a) { return AsArchive(copyFolder(a)); },
      [](TFSArchive& live, const TFSArchive& src) { live.MergeFrom(src); });
  MergeList(
      FFiles, source.FFiles,
      [scanned](TFSFile& f) {
        if (scanned) return false;
        f.ClearState();
        return true;
      },
      [&](const TFSFile& f) -> std::unique_ptr<TFSFile> {
        if ((scanned && f.Exists()) || f.Included() || f.Unmarked()) return f.Clone(this, true);
        return nullptr;
      },
      [](TFSFile& live, const TFSFile& src) { live.CopyState(src); });
}

}  // namespace scandroft
