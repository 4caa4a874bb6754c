/*
 * Gathers the outcome of a run: one record per file, match totals, and the unique texts found
 * across files with their counts. SetAction comes first, because the roles given to file nodes
 * depend on the action type. A record is made by AddFile or AddArchiveFile, then counted by
 * CountFile or dropped again by ReleaseIfEmpty. FFiles and FUniqueMatches own their entries, while
 * the sorted lists hold plain pointers and are rebuilt on demand behind dirty flags. Global and
 * per-file unique texts point at each other, so code that frees a global text must first clear the
 * links to it.
 */
#include "model/results/results.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "foundations/editdata/offset_corrector.h"
#include "model/action/action.h"
#include "model/prefs/base_prefs.h"
#include "model/selection/fs_archive.h"
#include "model/selection/fs_item.h"

namespace scandroft {

TScandroftResults::TScandroftResults() = default;

TScandroftResults::~TScandroftResults() {
  // Must come before the files are freed, because it writes to the per-file entries that they own.
  FreeUniqueMatches();
  FFiles.clear();
}

void TScandroftResults::FreeUniqueMatches() {
  // The files' texts must not point at global texts that are gone.
  for (auto& global : FUniqueMatches.Items())
    for (TResultsUniqueFileMatch* fileMatch : global->FFileMatches) fileMatch->FGlobalMatch = nullptr;
  FUniqueMatches.Clear();
  // These are plain pointers to the entries just freed, so the two lists have to be emptied
  // together.
  FUniqueByCount.clear();
}

// Copies the message, so the caller's view need not outlive the call. A later error replaces an
// earlier one.
void TScandroftResults::SetError(TErrorType type, AnsiStringView message) {
  FErrorType = type;
  FErrorMessage.assign(message);
}

void TScandroftResults::SetAborted(AnsiStringView lastDone) {
  FAborted = true;
  FAbortedAfter.assign(lastDone);
}

void TScandroftResults::SetAction(const TScandroftAction& action) {
  FActionType = action.ActionType;
  FCaseSensitive = action.CaseSensitive;
  FGroupMatches = action.UsesGroupMatches();
  FCollectSort = action.CollectSort;
  // The minimum applies only to a collect action that groups its matches. With CollectMinimum 3
  // and no grouping, 0 is stored.
  FCollectMinimum = FGroupMatches && action.ActionType == atCollect ? action.CollectMinimum : 0;
  FLineSections = action.SectionsAreLines();
  FHexSearch = IsHexSearchType(action.SearchType);
}

// Records live on the heap, so the returned pointer stays good while the list grows, until the
// record is released or the results are destroyed.
TResultsFile* TScandroftResults::NewFile() {
  FFiles.push_back(std::make_unique<TResultsFile>(this));
  // Archive records are listed in the sorted views too, so those views
  // always hold every file.
  FFilesByCountDirty = FFilesByDateDirty = true;
  return FFiles.back().get();
}

// Without a node the record is bare: it has no name and no link to a selection item.
TResultsFile* TScandroftResults::AddFile(TFSFile* node) {
  if (!node) return NewFile();
  return AddFile(*node, node->GetPath(false));
}

TResultsFile* TScandroftResults::AddFile(TFSFile& node, AnsiString path) {
  TResultsFile* file = NewFile();
  file->FFileName = std::move(path);
  node.SetResultsFile(file, frSource);
  node.SetSyntaxRole(SourceRole());
  return file;
}

// A replace action marks its sources as replaced, except in preview mode, where they are still
// shown as plain matches.
TSyntaxMatchRole TScandroftResults::SourceRole() const {
  return FActionType == atReplace && FMode != emPreview ? smrReplaced : smrMatch;
}

// Applies the roles again to nodes already linked, for use when the action type or mode has
// changed since they were added. It goes through the setters with the stored nodes, so repeating
// it does no harm.
void TScandroftResults::SetSyntaxRoles() {
  // In the order of a run: a target that is its source takes the target's role.
  for (auto& file : FFiles) {
    if (TFSFile* source = file->SourceFile()) source->SetSyntaxRole(SourceRole());
    if (TFSFile* target = file->TargetNode()) file->SetTargetFile(target);
    if (TFSFile* backup = file->BackupNode()) file->SetBackupFile(backup);
  }
  // The run-wide files come last, so their role wins on a node that also belongs to a single
  // file's record.
  if (FTargetFile) SetTargetFile(FTargetFile);
  if (FBackupFile) SetBackupFile(FBackupFile);
}

TResultsFile* TScandroftResults::AddArchiveFile(TFSArchive* node) {
  TResultsFile* file = NewFile();
  if (!node) return file;
  file->FFileName = node->GetPath(false);
  node->SetResultsFile(file, frSource);
  return file;
}

// Call it once per file, when the file's count is final, since the count is added to the total
// here. Files with 3 and 5 matches give 2 matched files and 8 matches. Setting FMatched also
// protects the record from ReleaseIfEmpty.
void TScandroftResults::CountFile(TResultsFile* file) {
  file->FMatched = true;
  if (TFSFile* node = file->SourceFile())
    node->SetHasResults(true);
  else if (TFSArchive* archive = file->SourceArchive())
    archive->SetArchiveHasResults(true);
  ++FMatchedFileCount;
  FMatchCount += file->FMatchCount;
  FFilesByCountDirty = true;
}

// Drops the newest record if nothing was recorded in it. An older record is refused, so removal is
// always from the end of the list. After true the caller's pointer is dangling; after false the
// record stays as it was.
bool TScandroftResults::ReleaseIfEmpty(TResultsFile* file) {
  if (FKeepFilesWithoutResults || !file || FFiles.empty() || FFiles.back().get() != file) return false;
  TResultsFile& f = *file;
  // Any trace keeps the record, not just matches: an error, a notice, a skipped binary, deleted
  // matches, or a target or backup known by name or by node.
  if (f.FMatched || f.FMatchCount != 0 || f.FErrorType != etNone || !f.FNotices.empty() || f.FSkippedBinary ||
      !f.FSections.empty() || !f.FSectionSteps.empty() || f.FUniqueMatches.Count() != 0 ||
      f.FDeletedMatchCount != 0 || !f.FTargetFileName.empty() || !f.FBackupFileName.empty() || f.TargetNode() ||
      f.BackupNode() || f.TargetArchive() || f.BackupArchive())
    return false;
  // Done while the record can still name its node; after the removal there is no way to reach it
  // from here.
  if (TFSFile* node = f.SourceFile()) node->SetSyntaxRole(TSyntaxMatchRole{});
  // The record clears the nodes that point back to it as it goes.
  FFiles.pop_back();
  ++FReleasedFileCount;
  return true;
}

// Passing null forgets both the node and its name. The node gets the overall collect role only
// when collecting.
void TScandroftResults::SetTargetFile(TFSFile* node) {
  FTargetFile = node;
  FTargetFileName = node ? node->GetPath(false) : AnsiString();
  if (!node) return;
  node->SetResultsRole(frTarget);
  node->SetSyntaxRole(FActionType == atCollect ? smrCollectOverall : smrNone);
}

void TScandroftResults::SetBackupFile(TFSFile* node) {
  FBackupFile = node;
  FBackupFileName = node ? node->GetPath(false) : AnsiString();
  if (!node) return;
  node->SetResultsRole(frBackup);
  node->SetSyntaxRole(smrNone);
}

// Counts one occurrence straight into the global list, without a per-file entry. A new text goes
// through IncCount as well, so its first occurrence counts like later ones. The spelling added
// first is the one kept.
void TScandroftResults::AddUniqueMatch(WideStringView text, bool caseSensitive) {
  if (TResultsUniqueGlobalMatch* found = FUniqueMatches.Find(text, caseSensitive))
    found->IncCount();
  else
    FUniqueMatches.Add(std::make_unique<TResultsUniqueGlobalMatch>(WideString(text)),
                       caseSensitive)->IncCount();
  FUniqueByCountDirty = true;
}

// Works in two stages, each behind its own flag: merge the files' unique texts into the global
// list, then rebuild the order by count. The arguments matter only while FRegroup is set;
// otherwise a different caseSensitive changes nothing.
void TScandroftResults::GroupUniqueMatches(bool caseSensitive, bool useReplacement) {
  if (FRegroup) {
    FRegroup = false;
    // Counts flagged this way did not come from the per-file entries, so they are zeroed before
    // those entries are attached; otherwise the old totals would stay in them.
    if (FCountsFromFile) {
      FCountsFromFile = false;
      for (auto& global : FUniqueMatches.Items()) global->FCount = global->FFileCount = 0;
    }
    for (auto& file : FFiles) {
      file->GroupUniqueMatches(caseSensitive, useReplacement);
      for (auto& unique : file->FUniqueMatches.Items()) {
        // An entry that already has its global text was attached by an earlier pass, and attaching
        // it again would list it twice.
        if (unique->FGlobalMatch) continue;
        TResultsUniqueGlobalMatch* global = FUniqueMatches.Find(unique->FText, caseSensitive);
        if (!global)
          global = FUniqueMatches.Add(std::make_unique<TResultsUniqueGlobalMatch>(unique->FText),
                                      caseSensitive);
        global->AddFileMatch(unique.get());
      }
    }
    FUniqueByCountDirty = true;
  }
  if (FUniqueByCountDirty) {
    FUniqueByCountDirty = false;
    RebuildUniqueByCount();
  }
}

// With texts a, b, c counted 2, 1, 1 the result is b, c, a. DropRareUniqueMatches relies on the
// rarest coming first.
void TScandroftResults::RebuildUniqueByCount() {
  // Ascending by count, equal counts in text order.
  auto& items = FUniqueMatches.Items();
  FUniqueByCount.clear();
  FUniqueByCount.reserve(items.size());
  for (auto& item : items) FUniqueByCount.push_back(item.get());
  std::stable_sort(FUniqueByCount.begin(), FUniqueByCount.end(),
                   [](const auto* a, const auto* b) { return a->FCount < b->FCount; });
}

// Removes the global texts counted fewer than minimum times and moves their counts from the kept
// to the deleted totals. With counts 1, 2, 5 and a minimum of 3, two texts go: FMatchCount falls
// by 3, FDeletedMatchCount rises by 3 and FDeletedUniqueMatchCount by 2. The per-file entries
// survive, with their link cleared.
void TScandroftResults::DropRareUniqueMatches(std::int32_t minimum) {
  if (FUniqueByCountDirty) {
    FUniqueByCountDirty = false;
    RebuildUniqueByCount();
  }
  std::size_t rare = 0;
  // Stopping at the first text that reaches the minimum is right only because the list is in
  // ascending order.
  while (rare < FUniqueByCount.size() && FUniqueByCount[rare]->FCount < minimum) {
    TResultsUniqueGlobalMatch* global = FUniqueByCount[rare++];
    FMatchCount -= global->FCount;
    FDeletedMatchCount += global->FCount;
    ++FDeletedUniqueMatchCount;
    for (TResultsUniqueFileMatch* fileMatch : global->FFileMatches)
      fileMatch->FGlobalMatch = nullptr;
  }
  if (rare == 0) return;
  // Collected before the sorted list loses these pointers. The set lets one pass over the owners
  // find them all, and the remaining texts keep their order.
  std::unordered_set<const TResultsUniqueGlobalMatch*> doomed(
      FUniqueByCount.begin(), FUniqueByCount.begin() + static_cast<std::ptrdiff_t>(rare));
  FUniqueByCount.erase(FUniqueByCount.begin(),
                       FUniqueByCount.begin() + static_cast<std::ptrdiff_t>(rare));
  auto& items = FUniqueMatches.Items();
  items.erase(std::remove_if(items.begin(), items.end(),
                             [&](const auto& g) { return doomed.count(g.get()) > 0; }),
              items.end());
}

// Fewest matches first; files with equal counts stay in the order they were added. Counts 4, 0, 4
// give the second file, then the first, then the third.
void TScandroftResults::SortFilesByCount() {
  if (!FFilesByCountDirty) return;
  FFilesByCountDirty = false;
  FFilesByCount.clear();
  for (auto& file : FFiles) FFilesByCount.push_back(file.get());
  std::stable_sort(FFilesByCount.begin(), FFilesByCount.end(),
                   [](const auto* a, const auto* b) { return a->FMatchCount < b->FMatchCount; });
}

// Newest first, unlike the ascending order by count; files with equal dates stay in the order they
// were added.
void TScandroftResults::SortFilesByDate() {
  if (!FFilesByDateDirty) return;
  FFilesByDateDirty = false;
  FFilesByDate.clear();
  std::vector<std::pair<TDateTime, TResultsFile*>> dated;
  dated.reserve(FFiles.size());
  // Each date is fetched once up front, so the keys cannot change while the sort compares them.
  for (auto& file : FFiles) dated.emplace_back(file->FileDate(), file.get());
  std::stable_sort(dated.begin(), dated.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  for (auto& entry : dated) FFilesByDate.push_back(entry.second);
}

// Moves the stored collect ranges through the corrector. Per-file entries are reached through
// their global text, so those without a link are left alone.
void TScandroftResults::CorrectUniqueOffsets(const TOffsetCorrector& corrector) {
  auto correct = [&](TResultsUniqueMatch& unique) {
    // A stop of 0 or less means there is no range to correct. The start is no use for this test,
    // since a range from 0 to 5 is a real one.
    if (unique.FCollectStop <= 0) return;
    unique.FCollectStart = corrector.Correct(unique.FCollectStart);
    unique.FCollectStop = corrector.Correct(unique.FCollectStop);
  };
  for (auto& global : FUniqueMatches.Items()) {
    correct(*global);
    for (TResultsUniqueFileMatch* fileMatch : global->FFileMatches) correct(*fileMatch);
  }
}

// An error of the run itself decides at once; otherwise one affected file is enough. An aborted
// run does not count as an error here.
bool TScandroftResults::HasErrors() const {
  if (FErrorType != etNone) return true;
  const TScandroftBasePrefs* prefs = BasePrefs();
  // With no preferences installed, skipped binary files count. The preference is read at each
  // call, so the answer can change after the run.
  const bool showSkipped = prefs ? prefs->ShowSkippedBinaryFiles : true;
  return std::any_of(FFiles.begin(), FFiles.end(), [&](const auto& file) {
    return file->FErrorType != etNone || (showSkipped && file->FSkippedBinary);
  });
}

}  // namespace scandroft
