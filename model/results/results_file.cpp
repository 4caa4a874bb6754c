/*
 * Keeps the record of one file: ties it to its tree nodes, holds its sections by offset and counts
 * its matches by text. Sections and matches are made in a store, the owner's or the record's own,
 * and the lists here point into it. TResultsSection::AddMatch marks the unique texts dirty;
 * GroupUniqueMatches later links the new matches to texts and refreshes the order by count.
 * Matches, file texts and global texts point at one another, so the links are undone before any of
 * them is freed.
 */
#include "model/results/results_file.h"

#include <algorithm>
#include <unordered_set>

#include "foundations/editdata/editor_data.h"
#include "foundations/editdata/offset_corrector.h"
#include "model/results/ordered_insert.h"
#include "model/results/results.h"
#include "model/selection/fs_archive.h"
#include "model/selection/fs_item.h"

namespace scandroft {

namespace {

std::int64_t StartOf(const TResultsSection* s) { return s->FileStart(); }

}  // namespace

// FOwnStore is declared before FStore, so it exists when FStore takes its pointer. An owner's
// store has to outlive this record.
TResultsFile::TResultsFile(TScandroftResults* owner)
    : FResults(owner),
      FOwnStore(owner ? nullptr : std::make_unique<TResultsStore>()),
      FStore(owner ? &owner->FStore : FOwnStore.get()) {}

TResultsFile::~TResultsFile() {
  // Done while the sections still exist, because detaching writes to their matches. It also takes
  // these texts out of the global texts, which would otherwise point at freed memory.
  for (auto& unique : FUniqueMatches.Items()) DetachUnique(unique.get());
  // Only nodes that point back are ours to clear; each clear makes the node
  // forget every role it had here.
  for (TFSFile* node : FFileNodes)
    if (node && node->ResultsFile() == this) node->SetResultsFile(nullptr, frSource);
  for (TFSArchive* node : FArchiveNodes)
    if (node && node->ResultsFile() == this) node->SetResultsFile(nullptr, frSource);
  // Has to run in the body, before the members go: deleting a section frees its matches through
  // FStore, which may be FOwnStore.
  FreeSections();
}

void TResultsFile::FreeSections() {
  FSectionSteps.clear();
  for (TResultsSection* section : FSections) FStore->Sections.Delete(section);
  FSections.clear();
}

// Checks every role instead of stopping at the first hit, because one node can be both source and
// target.
void TResultsFile::ForgetNode(const TFSFile* node) {
  for (TFSFile*& n : FFileNodes)
    if (n == node) n = nullptr;
}

void TResultsFile::ForgetNode(const TFSArchive* node) {
  for (TFSArchive*& n : FArchiveNodes)
    if (n == node) n = nullptr;
}

bool TResultsFile::ReplaceAction() const {
  return FResults && FResults->FActionType == atReplace;
}

void TResultsFile::SetRegroup() {
  if (FResults) FResults->FRegroup = true;
}

void TResultsFile::SetError(TErrorType type, AnsiStringView message) {
  FErrorType = type;
  FErrorMessage.assign(message);
}

TDateTime TResultsFile::FileDate() const {
  if (SourceArchive()) return SourceArchive()->ArchiveDate();
  if (SourceFile()) return SourceFile()->FileDate();
  return 0;
}

void TResultsFile::SetTargetFile(TFSFile* node) {
  FFileNodes[frTarget] = node;
  FTargetFileName = node ? node->GetPath(false) : AnsiString();
  if (!node) return;
  // A node that is also the source already points here and is not registered again as target.
  if (node->ResultsFile() != this) node->SetResultsFile(this, frTarget);
  const TActionType type = FResults ? FResults->FActionType : atSearch;
  // A replace run or an ungrouped collect gives smrReplacement and a find gives smrNone; the rest,
  // such as a grouped collect, keep smrCollect. Without an owner the type is atSearch, so FResults
  // is not dereferenced below.
  TSyntaxMatchRole role = smrCollect;
  if (type == atReplace || (type == atCollect && !FResults->FGroupMatches))
    role = smrReplacement;
  else if (type == atFind)
    role = smrNone;
  node->SetSyntaxRole(role);
}

void TResultsFile::SetTargetArchive(TFSArchive* node) {
  FArchiveNodes[frTarget] = node;
  FTargetFileName = node ? node->GetPath(false) : AnsiString();
  if (node && node->ResultsFile() != this) node->SetResultsFile(this, frTarget);
}

void TResultsFile::SetBackupFile(TFSFile* node) {
  FFileNodes[frBackup] = node;
  FBackupFileName = node ? node->GetPath(false) : AnsiString();
  if (!node) return;
  node->SetResultsFile(this, frBackup);
  node->SetSyntaxRole(smrNone);
}

void TResultsFile::SetBackupArchive(TFSArchive* node) {
  FArchiveNodes[frBackup] = node;
  FBackupFileName = node ? node->GetPath(false) : AnsiString();
  if (node) node->SetResultsFile(this, frBackup);
}

// ---- Sections ---------------------------------------------------------------

void TResultsFile::LinkSectionStep(TResultsSection* section, std::int32_t step,
                                   WideStringView label) {
  // Fills the gap below step. With no steps yet and step 2, entries 0 and 1 are made here without
  // a label and entry 2 is made next with its own.
  while (static_cast<std::int32_t>(FSectionSteps.size()) < step)
    FSectionSteps.push_back(std::make_unique<TResultsSectionStep>());
  if (static_cast<std::int32_t>(FSectionSteps.size()) == step)
    FSectionSteps.push_back(std::make_unique<TResultsSectionStep>(WideString(label)));
  TResultsSectionStep& s = *FSectionSteps[static_cast<std::size_t>(step)];
  if (s.FLabel.empty()) s.FLabel.assign(label);
  InsertAfterNotGreater(s.FSections, section, StartOf);
}

// Has to run before a sorted insertion, which compares FFileStart. FHasSections stays true when
// sections are deleted later.
void TResultsFile::PlaceSection(TResultsSection& section, std::int32_t number, std::int64_t fileStart,
                                std::int64_t fileStop, std::int32_t step) {
  section.FNumber = number;
  section.FFileStart = fileStart;
  section.FFileStop = fileStop;
  section.FStep = step;
  FHasSections = true;
}

TResultsSection* TResultsFile::AddSection(std::unique_ptr<TVXEditorData> data,
                                          std::int32_t number, std::int64_t fileStart,
                                          std::int64_t fileStop, std::int32_t step,
                                          WideStringView stepLabel) {
  // The hold covers the section until FSections has it and FreeSections can free it. The step list
  // is just a second reference, so it is linked after Release.
  TResultsPool<TResultsSection>::THold section(FStore->Sections, FStore->Sections.New(this, std::move(data)));
  TResultsSection* s = section.Get();
  PlaceSection(*s, number, fileStart, fileStop, step);
  InsertAfterNotGreater(FSections, s, StartOf);
  section.Release();
  if (step >= 0) LinkSectionStep(s, step, stepLabel);
  return s;
}

TResultsSection* TResultsFile::AddLineSection(std::string_view lineBytes, TVXDataFormat format,
                                              std::int32_t number, std::int64_t fileStart,
                                              std::int64_t fileStop) {
  // Keeps the bytes and their format in place of editor data, which the section builds when asked.
  // Step -1 keeps it out of the step lists.
  TResultsPool<TResultsSection>::THold section(FStore->Sections,
                                               FStore->Sections.New(this, FStore->Lines.Keep(lineBytes), format));
  TResultsSection* s = section.Get();
  PlaceSection(*s, number, fileStart, fileStop, -1);
  InsertAfterNotGreater(FSections, s, StartOf);
  return section.Release();
}

TResultsSection* TResultsFile::InsertSection(int index, std::unique_ptr<TVXEditorData> data,
                                             std::int64_t fileStart, std::int64_t fileStop,
                                             std::int32_t number, std::int32_t step,
                                             WideStringView stepLabel) {
  TResultsPool<TResultsSection>::THold section(FStore->Sections, FStore->Sections.New(this, std::move(data)));
  TResultsSection* s = section.Get();
  PlaceSection(*s, number, fileStart, fileStop, step);
  // With 3 sections, index 10 becomes 3 and appends, and -1 becomes 0. FSections is not sorted
  // afterwards, but the step list still places the section by its start.
  index = std::clamp(index, 0, SectionCount());
  FSections.insert(FSections.begin() + index, s);
  section.Release();
  if (step >= 0) LinkSectionStep(s, step, stepLabel);
  return s;
}

void TResultsFile::DeleteSection(TResultsSection* section) {
  auto it = std::find(FSections.begin(), FSections.end(), section);
  if (it == FSections.end()) return;
  FMatchCount -= section->MatchCount();
  // Unique texts point at the matches that go: they leave those texts.
  for (auto& match : section->FMatches) {
    TResultsUniqueFileMatch* unique = match->FUniqueMatch;
    if (!unique) continue;
    // The file text and the global text both hold plain match pointers, so the match leaves them
    // before the pool frees it. A text whose count falls to 0 stays listed.
    auto& own = unique->FMatches;
    own.erase(std::remove(own.begin(), own.end(), match), own.end());
    --unique->FCount;
    if (TResultsUniqueGlobalMatch* global = unique->FGlobalMatch) {
      auto& all = global->FMatches;
      all.erase(std::remove(all.begin(), all.end(), match), all.end());
      --global->FCount;
      if (FResults) FResults->FUniqueByCountDirty = true;
    }
    FUniqueByCountDirty = true;
  }
  const std::int32_t step = section->FStep;
  if (step >= 0 && step < SectionStepCount()) {
    auto& list = FSectionSteps[static_cast<std::size_t>(step)]->FSections;
    list.erase(std::remove(list.begin(), list.end(), section), list.end());
  }
  FSections.erase(it);
  FStore->Sections.Delete(section);
}

// The texts go first, because detaching them walks matches that FreeSections frees. The counts of
// deleted matches and texts are kept.
void TResultsFile::ClearLists() {
  for (auto& unique : FUniqueMatches.Items()) DetachUnique(unique.get());
  FUniqueMatches.Clear();
  FUniqueByCount.clear();
  FreeSections();
  FMatchCount = 0;
}

// Sets target offsets to 0 and both replaced flags off, but leaves a stored replacement text in
// place.
void TResultsFile::ResetTargets() {
  for (auto& section : FSections) {
    if (section->FExtra) section->FExtra->TargetStart = section->FExtra->TargetStop = 0;
    for (auto& match : section->FMatches) {
      match->SetTargetOffsets(0, 0);
      match->FSourceReplaced = match->FTargetReplaced = false;
    }
  }
}

void TResultsFile::CorrectTargetOffsets(const TOffsetCorrector& corrector) {
  for (auto& section : FSections) section->CorrectTargetOffsets(corrector);
}

void TResultsFile::CorrectOffsets(const TOffsetCorrector& corrector, bool correctSource,
                                  bool correctTarget) {
  for (auto& section : FSections)
    for (auto& m : section->FMatches) {
      // The stored offsets are overwritten, so a second call with the same corrector applies the
      // correction twice.
      if (correctSource) {
        m->FFileStart = corrector.Correct(m->FFileStart);
        m->FFileStop = corrector.Correct(m->FFileStop);
      }
      if (correctTarget) m->SetTargetOffsets(corrector.Correct(m->TargetStart()), corrector.Correct(m->TargetStop()));
    }
}

void TResultsFile::CorrectUniqueOffsets(const TOffsetCorrector& corrector) {
  // Without grouping, each match has its own target range to shift; in a grouped run the ranges
  // belong to the unique texts.
  if (!FResults || !FResults->FGroupMatches) {
    CorrectOffsets(corrector, false, true);
    return;
  }
  for (auto& unique : FUniqueMatches.Items()) {
    unique->FCollectStart = corrector.Correct(unique->FCollectStart);
    unique->FCollectStop = corrector.Correct(unique->FCollectStop);
  }
}

// ---- Unique texts -------------------------------------------------------------

void TResultsFile::DetachUnique(TResultsUniqueFileMatch* unique) {
  // The order matters: RemoveFileMatch recognises this text's matches by their FUniqueMatch link,
  // so the links are cleared only after the global text has dropped them.
  if (unique->FGlobalMatch) unique->FGlobalMatch->RemoveFileMatch(unique);
  for (TResultsMatch* match : unique->FMatches)
    if (match->FUniqueMatch == unique) match->FUniqueMatch = nullptr;
}

// Counts a text without a match object behind it. Two calls with the same new text leave one entry
// with count 2 and raise FMatchCount by 2.
void TResultsFile::AddUniqueMatch(WideStringView text, bool caseSensitive) {
  if (TResultsUniqueFileMatch* found = FUniqueMatches.Find(text, caseSensitive))
    found->IncCount();
  else
    FUniqueMatches.Add(std::make_unique<TResultsUniqueFileMatch>(this, WideString(text)),
                       caseSensitive)->IncCount();
  ++FMatchCount;
  FUniqueByCountDirty = true;
  SetRegroup();
}

void TResultsFile::GroupUniqueMatches(bool caseSensitive, bool useReplacement) {
  if (FUniqueDirty) {
    FUniqueDirty = false;
    // The matches are counted afresh below. If the file said 5 and 5 matches get linked, the count
    // would end at 10 without this reset.
    if (FCountsFromFile) {
      FCountsFromFile = false;
      for (auto& unique : FUniqueMatches.Items()) unique->FCount = 0;
    }
    for (auto& section : FSections)
      for (auto& match : section->FMatches) {
        // Linked matches were counted by an earlier call, so only new ones are added.
        if (match->FUniqueMatch) continue;
        const WideString& key = useReplacement ? match->Replacement() : match->FText;
        TResultsUniqueFileMatch* unique = FUniqueMatches.Find(key, caseSensitive);
        if (!unique)
          unique = FUniqueMatches.Add(std::make_unique<TResultsUniqueFileMatch>(this, key),
                                      caseSensitive);
        unique->AddMatch(match);
      }
    FUniqueByCountDirty = true;
  }
  if (FUniqueByCountDirty) {
    FUniqueByCountDirty = false;
    RebuildUniqueByCount();
  }
}

void TResultsFile::RebuildUniqueByCount() {
  // Ascending by count; texts of equal count in descending text order.
  auto& items = FUniqueMatches.Items();
  FUniqueByCount.clear();
  FUniqueByCount.reserve(items.size());
  // Items are in ascending text order, so a backward walk and a stable sort leave ties descending.
  // With a:2, b:1 and c:2 the walk gives c, b, a and the sort b, c, a.
  for (auto it = items.rbegin(); it != items.rend(); ++it) FUniqueByCount.push_back(it->get());
  std::stable_sort(FUniqueByCount.begin(), FUniqueByCount.end(),
                   [](const auto* a, const auto* b) { return a->FCount < b->FCount; });
}

// Only counts move: a global text at 3 and a file text at 2 make 5. The matches are unlinked and
// FMatchCount keeps its value.
void TResultsFile::MergeUniqueMatches(bool caseSensitive) {
  if (!FResults) return;
  auto& global = FResults->FUniqueMatches;
  for (auto& unique : FUniqueMatches.Items()) {
    // Takes the count out of a global text that already includes it, so the addition below does
    // not count it twice.
    DetachUnique(unique.get());
    TResultsUniqueGlobalMatch* g = global.Find(unique->FText, caseSensitive);
    if (!g)
      g = global.Add(std::make_unique<TResultsUniqueGlobalMatch>(unique->FText), caseSensitive);
    g->FCount += unique->FCount;
  }
  FUniqueMatches.Clear();
  FUniqueByCount.clear();
  FResults->FUniqueByCountDirty = true;
}

// Cuts the front off the ascending count order. Counts 1, 1 and 3 with minimum 2 give rare = 2 and
// deletedMatches = 2, so an FMatchCount of 5 falls to 3.
void TResultsFile::DropRareUniqueMatches(std::int32_t minimum) {
  if (FUniqueByCountDirty) {
    FUniqueByCountDirty = false;
    RebuildUniqueByCount();
  }
  std::size_t rare = 0;
  std::int32_t deletedMatches = 0;
  while (rare < FUniqueByCount.size() && FUniqueByCount[rare]->FCount < minimum)
    deletedMatches += FUniqueByCount[rare++]->FCount;
  if (rare == 0) return;
  // FUniqueMatches is in text order, so the rare texts are scattered through it; the set lets a
  // single pass remove them.
  std::unordered_set<const TResultsUniqueFileMatch*> doomed;
  for (std::size_t i = 0; i < rare; ++i) {
    DetachUnique(FUniqueByCount[i]);
    doomed.insert(FUniqueByCount[i]);
  }
  // Drops the pointers before their texts are destroyed. The remainder is still sorted, so no
  // rebuild is needed.
  FUniqueByCount.erase(FUniqueByCount.begin(),
                       FUniqueByCount.begin() + static_cast<std::ptrdiff_t>(rare));
  auto& items = FUniqueMatches.Items();
  items.erase(std::remove_if(items.begin(), items.end(),
                             [&](const auto& u) { return doomed.count(u.get()) > 0; }),
              items.end());
  const auto deletedTexts = static_cast<std::int32_t>(rare);
  FMatchCount -= deletedMatches;
  FDeletedMatchCount += deletedMatches;
  FDeletedUniqueMatchCount += deletedTexts;
  if (FResults) {
    FResults->FDeletedMatchCount += deletedMatches;
    FResults->FDeletedUniqueMatchCount += deletedTexts;
  }
}

}  // namespace scandroft
