/*
 * Implements what a file record is made of: matches, the sections that hold them, and the unique
 * texts that count them per file and across files. AddMatch copies the matched text, sorts the
 * match in by start and tells the file that its texts need regrouping. Target data and step lists
 * are allocated on first need, so plain search results stay small. A global text takes over the
 * count and matches of a file text when the two are linked, and gives them back when they are
 * unlinked.
 */
#include "model/results/results_items.h"

#include <algorithm>

#include "foundations/editdata/big_buffer.h"
#include "foundations/editdata/editor_data.h"
#include "foundations/editdata/offset_corrector.h"
#include "foundations/unicode/char_decoding.h"
#include "foundations/unicode/unicode_tables.h"
#include "model/results/results.h"
#include "model/results/ordered_insert.h"
#include "model/results/results_file.h"
#include "model/results/unique_list.h"

namespace scandroft {

// The first differing WideChar decides, lower-cased when case is ignored. If one text begins the
// other, the shorter comes first: "ab" against "abc" gives -1.
int CompareUniqueTexts(WideStringView a, WideStringView b, bool caseSensitive) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    WideChar ca = a[i], cb = b[i];
    if (!caseSensitive) {
      ca = UnicodeLowerTable[ca];
      cb = UnicodeLowerTable[cb];
    }
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Lower-cases just as CompareUniqueTexts does: texts that compare equal have to hash equal, or a
// lookup by hash would miss them.
std::size_t HashUniqueText(WideStringView text, bool caseSensitive) {
  std::uint64_t h = 14695981039346656037ull;
  for (WideChar c : text) {
    if (!caseSensitive) c = UnicodeLowerTable[c];
    h = (h ^ c) * 1099511628211ull;
  }
  return static_cast<std::size_t>(h);
}

// ---- TResultsMatch ---------------------------------------------------------

const WideString& TResultsMatch::Replacement() const {
  // Static because a reference to it is returned and has to outlive the call.
  static const WideString none;
  return FTarget ? FTarget->Replacement : none;
}

TResultsMatch::TTarget& TResultsMatch::Target() {
  if (!FTarget) FTarget = std::make_unique<TTarget>();
  return *FTarget;
}

void TResultsMatch::SetTargetOffsets(std::int64_t start, std::int64_t stop) {
  // Resetting a match without a target allocates nothing; with a target present, zeros are written
  // like other offsets.
  if (!FTarget && start == 0 && stop == 0) return;
  Target().Start = start;
  FTarget->Stop = stop;
}

void TResultsMatch::SetTarget(std::int32_t correctorIndex, WideStringView replacement,
                              std::int64_t targetStart, std::int64_t targetStop) {
  TTarget& target = Target();
  target.CorrectorIndex = correctorIndex;
  target.Replacement.assign(replacement);
  target.Start = targetStart;
  target.Stop = targetStop;
  const TScandroftResults* owner =
      FSection && FSection->File() ? FSection->File()->Results() : nullptr;
  // Outside a preview the match counts as replaced in the target; in a preview the flag keeps its
  // value.
  if (owner && owner->Mode() != emPreview) FTargetReplaced = true;
}

void TResultsMatch::CorrectTargetOffsets(const TOffsetCorrector& corrector) {
  const std::int32_t index = CorrectorIndex();
  SetTargetOffsets(corrector.CorrectFrom(index, TargetStart()), corrector.CorrectFrom(index, TargetStop()));
}

// ---- TResultsMatchStep / TResultsSection -----------------------------------

TResultsMatchStep::TResultsMatchStep() = default;
TResultsMatchStep::~TResultsMatchStep() = default;

TResultsSection::TResultsSection(TResultsFile* file, std::unique_ptr<TVXEditorData> data)
    : FFile(file), FData(std::move(data)) {}

TResultsSection::TResultsSection(TResultsFile* file, std::string_view lineBytes, TVXDataFormat format)
    : FFile(file), FLine(lineBytes), FLineFormat(format), FKeepsLine(true) {}

TVXEditorData* TResultsSection::Data() const {
  // Decodes a kept line on the first call and caches it, so the section holds the data from then
  // on.
  if (!FData && FKeepsLine) FData = TVXEditorDataBigBuffer::CreateFromString(FLine, FLineFormat);
  return FData.get();
}

// Reads a kept line without caching it: the result lives in scratch and is valid only as long as
// scratch keeps it. Data already present is returned directly.
TVXEditorData* TResultsSection::ReadableData(std::unique_ptr<TVXEditorData>& scratch) const {
  if (FData || !FKeepsLine) return FData.get();
  scratch = TVXEditorDataBigBuffer::CreateFromString(FLine, FLineFormat);
  return scratch.get();
}

TResultsSection::~TResultsSection() {
  // FMatches holds plain pointers into the store, so the record and its store have to be alive
  // here.
  for (TResultsMatch* match : FMatches) FFile->FStore->Matches.Delete(match);
}

TResultsSection::TExtra& TResultsSection::Extra() {
  if (!FExtra) FExtra = std::make_unique<TExtra>();
  return *FExtra;
}

TResultsMatchStep& TResultsSection::StepFor(std::int32_t index, WideStringView label) {
  auto& steps = Extra().MatchSteps;
  while (static_cast<std::int32_t>(steps.size()) < index) steps.push_back(std::make_unique<TResultsMatchStep>());
  // Index 2 with one step present: the loop adds step 1 without a label, then step 2 is added here
  // with its own.
  if (static_cast<std::int32_t>(steps.size()) == index) {
    steps.push_back(std::make_unique<TResultsMatchStep>());
    steps.back()->FLabel.assign(label);
  }
  TResultsMatchStep& step = *steps[static_cast<std::size_t>(index)];
  if (step.FLabel.empty()) step.FLabel.assign(label);
  return step;
}

TResultsMatch* TResultsSection::AddMatch(std::int32_t stepIndex, WideStringView stepLabel,
                                         std::int64_t fileStart, std::int64_t fileStop,
                                         std::int64_t sectionStart, std::int64_t sectionStop) {
  TResultsPool<TResultsMatch>::THold match(FFile->FStore->Matches, FFile->FStore->Matches.New(this));
  TResultsMatch* m = match.Get();
  m->FFileStart = fileStart;
  m->FFileStop = fileStop;
  m->FSectionStart = sectionStart;
  m->FSectionStop = sectionStop;
  m->FStep = stepIndex;
  // An empty range leaves FText empty.
  if (sectionStop > sectionStart) {
    // A step that kept the text it searched holds the match; the section's
    // own text is that of the first step only.
    TVXEditorData* data = stepIndex >= 0 && stepIndex < StepCount() ? Steps(stepIndex)->FData.get() : nullptr;
    // Decodes just this range from the kept bytes, so adding matches builds no editor data for the
    // line.
    if (!data && FKeepsLine) DecodeTextRange(FLine, FLineFormat, sectionStart, sectionStop, m->FText);
    else if (!data) data = FData.get();
    if (data) data->GetRangeText(m->FText, sectionStart, sectionStop);
  }
  auto byStart = [](const TResultsMatch* p) { return p->FFileStart; };
  InsertAfterNotGreater(FMatches, m, byStart);
  match.Release();
  ++FFile->FMatchCount;
  // The new match has no unique text yet; the flag makes the next GroupUniqueMatches link it.
  FFile->FUniqueDirty = true;
  FFile->SetRegroup();
  if (stepIndex >= 0) InsertAfterNotGreater(StepFor(stepIndex, stepLabel).FMatches, m, byStart);
  return m;
}

void TResultsSection::AddStep(std::unique_ptr<TVXEditorData> data, std::int32_t index,
                              WideStringView label) {
  // The new step lands at index only while no more than index steps exist. Add steps in ascending
  // order, and before AddMatch, which reads a step's text and creates the steps it lacks.
  auto& steps = Extra().MatchSteps;
  while (static_cast<std::int32_t>(steps.size()) < index) steps.push_back(std::make_unique<TResultsMatchStep>());
  auto step = std::make_unique<TResultsMatchStep>();
  step->FLabel.assign(label);
  step->FData = std::move(data);
  steps.push_back(std::move(step));
}

void TResultsSection::SetOffsets(std::int32_t correctorIndex, std::int64_t targetStart,
                                 std::int64_t targetStop) {
  if (!FExtra && correctorIndex == 0 && targetStart == 0 && targetStop == 0) return;
  TExtra& extra = Extra();
  extra.CorrectorIndex = correctorIndex;
  extra.TargetStart = targetStart;
  extra.TargetStop = targetStop;
}

void TResultsSection::CorrectTargetOffsets(const TOffsetCorrector& corrector) {
  // A stop of 0 means the section has no target range, so there is nothing to shift. Its matches
  // are still corrected below.
  if (FExtra && FExtra->TargetStop > 0) {
    FExtra->TargetStart = corrector.CorrectFrom(FExtra->CorrectorIndex, FExtra->TargetStart);
    FExtra->TargetStop = corrector.CorrectFrom(FExtra->CorrectorIndex, FExtra->TargetStop);
  }
  for (auto& match : FMatches) match->CorrectTargetOffsets(corrector);
}

// ---- Unique texts --------------------------------------------------------

void TResultsUniqueFileMatch::AddMatch(TResultsMatch* match) {
  // A global text is not told of the match; it takes count and matches over in AddFileMatch.
  FMatches.push_back(match);
  match->FUniqueMatch = this;
  FHasMatches = true;
  ++FCount;
}

void TResultsUniqueMatch::SetCollectOffsets(TVXEditorData& data) {
  // Size before and after the append gives the text's range: 100 growing to 112 yields 100 to 112.
  FCollectStart = data.Size;
  data.AppendText(FText);
  FCollectStop = data.Size;
}

void TResultsUniqueGlobalMatch::AddFileMatch(TResultsUniqueFileMatch* fileMatch) {
  FFileMatches.push_back(fileMatch);
  fileMatch->FGlobalMatch = this;
  ++FFileCount;
  FByCountDirty = FByDateDirty = true;
  // A text that was only counted has no matches to copy, but its count is still added below.
  if (fileMatch->FHasMatches) {
    FHasMatches = true;
    FMatches.insert(FMatches.end(), fileMatch->FMatches.begin(), fileMatch->FMatches.end());
  }
  FCount += fileMatch->FCount;
}

void TResultsUniqueGlobalMatch::RemoveFileMatch(TResultsUniqueFileMatch* fileMatch) {
  auto drop = [fileMatch](std::vector<TResultsUniqueFileMatch*>& list) {
    list.erase(std::remove(list.begin(), list.end(), fileMatch), list.end());
  };
  const std::size_t before = FFileMatches.size();
  drop(FFileMatches);
  // A text that was not linked here leaves the counts untouched, so removing it twice subtracts
  // once.
  if (FFileMatches.size() == before) return;
  FByCountDirty = FByDateDirty = true;
  --FFileCount;
  FCount -= fileMatch->FCount;
  if (fileMatch->FHasMatches)
    FMatches.erase(std::remove_if(FMatches.begin(), FMatches.end(),
                                  [fileMatch](const TResultsMatch* m) {
                                    // Relies on the matches still pointing at fileMatch, so
                                    // callers clear those links afterwards.
                                    return m->UniqueMatch() == fileMatch;
                                  }),
                   FMatches.end());
  fileMatch->FGlobalMatch = nullptr;
}

TResultsUniqueFileMatch* TResultsUniqueGlobalMatch::FileMatchesByCount(int index) {
  // Re-sorts a copy, so FFileMatches keeps the order of linking, which also decides between equal
  // counts.
  if (FByCountDirty) {
    FByCountDirty = false;
    FFileMatchesByCount = FFileMatches;
    std::stable_sort(FFileMatchesByCount.begin(), FFileMatchesByCount.end(),
                     [](const auto* a, const auto* b) { return a->FCount < b->FCount; });
  }
  return FFileMatchesByCount[static_cast<std::size_t>(index)];
}

TResultsUniqueFileMatch* TResultsUniqueGlobalMatch::FileMatchesByDate(int index) {
  if (FByDateDirty) {
    FByDateDirty = false;
    FFileMatchesByDate = FFileMatches;
    std::stable_sort(FFileMatchesByDate.begin(), FFileMatchesByDate.end(),
                     [](const auto* a, const auto* b) {
                       // Greater first puts the newest on top; a file without a source node has
                       // date 0.
                       return a->FFile->FileDate() > b->FFile->FileDate();
                     });
  }
  return FFileMatchesByDate[static_cast<std::size_t>(index)];
}

}  // namespace scandroft
