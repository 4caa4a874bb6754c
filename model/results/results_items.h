// The pieces of a results set below the file: sections, matches, the
// per-step lists of list searches and the unique ("collected") texts.
//
// Owned lists free their items; the step and unique-text lists only point
// at matches and sections that their file owns.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "foundations/unicode/data_format.h"
#include "platform/strings.h"

namespace scandroft {

class TOffsetCorrector;
class TResultsFile;
class TResultsSection;
class TResultsUniqueFileMatch;
class TResultsUniqueGlobalMatch;
class TScandroftResults;
class TVXEditorData;
struct TResultsXml;

class TResultsMatch {
 public:
  explicit TResultsMatch(TResultsSection* section) : FSection(section) {}

  // Sets the target offsets and the replacement; the match counts as
  // replaced in the target unless the run is a preview.
  void SetTarget(std::int32_t correctorIndex, WideStringView replacement,
                 std::int64_t targetStart, std::int64_t targetStop);
  void CorrectTargetOffsets(const TOffsetCorrector& corrector);

  TResultsSection* Section() const { return FSection; }
  std::int64_t FileStart() const { return FFileStart; }
  std::int64_t FileStop() const { return FFileStop; }
  std::int64_t SectionStart() const { return FSectionStart; }
  std::int64_t SectionStop() const { return FSectionStop; }
  const WideString& Text() const { return FText; }
  std::int64_t TargetStart() const { return FTarget ? FTarget->Start : 0; }
  std::int64_t TargetStop() const { return FTarget ? FTarget->Stop : 0; }
  std::int32_t CorrectorIndex() const { return FTarget ? FTarget->CorrectorIndex : 0; }
  const WideString& Replacement() const;
  TResultsUniqueFileMatch* UniqueMatch() const { return FUniqueMatch; }
  std::int32_t Step() const { return FStep; }
  bool SourceReplaced() const { return FSourceReplaced; }
  void SetSourceReplaced(bool value) { FSourceReplaced = value; }
  bool TargetReplaced() const { return FTargetReplaced; }
  void SetTargetReplaced(bool value) { FTargetReplaced = value; }

 private:
  friend class TResultsSection;
  friend class TResultsFile;
  friend class TResultsUniqueFileMatch;
  friend struct TResultsXml;

  // Where a replace or collect wrote the match; a search keeps none, and
  // its matches are most of what a large results set holds.
  struct TTarget {
    std::int64_t Start = 0;
    std::int64_t Stop = 0;
    std::int32_t CorrectorIndex = 0;
    WideString Replacement;
  };
  TTarget& Target();
  // Sets the target offsets, making a target only for offsets other than 0.
  void SetTargetOffsets(std::int64_t start, std::int64_t stop);

  TResultsSection* FSection;
  std::int64_t FFileStart = 0;
  std::int64_t FFileStop = 0;
  std::int64_t FSectionStart = 0;
  std::int64_t FSectionStop = 0;
  WideString FText;
  std::unique_ptr<TTarget> FTarget;
  TResultsUniqueFileMatch* FUniqueMatch = nullptr;
  std::int32_t FStep = -1;
  bool FSourceReplaced = false;
  bool FTargetReplaced = false;
};

class TResultsSectionStep {
 public:
  explicit TResultsSectionStep(WideString label = {}) : FLabel(std::move(label)) {}
  const WideString& Label() const { return FLabel; }
  int SectionCount() const { return static_cast<int>(FSections.size()); }
  TResultsSection* Sections(int index) const { return FSections[index]; }

 private:
  friend class TResultsFile;
  friend struct TResultsXml;
  WideString FLabel;
  std::vector<TResultsSection*> FSections;
};

class TResultsMatchStep {
 public:
  TResultsMatchStep();
  ~TResultsMatchStep();
  TResultsMatchStep(const TResultsMatchStep&) = delete;
  TResultsMatchStep& operator=(const TResultsMatchStep&) = delete;

  // The section text this step searched, or nullptr.
  TVXEditorData* Data() const { return FData.get(); }
  const WideString& Label() const { return FLabel; }
  int MatchCount() const { return static_cast<int>(FMatches.size()); }
  TResultsMatch* Matches(int index) const { return FMatches[index]; }

 private:
  friend class TResultsSection;
  friend struct TResultsXml;
  std::unique_ptr<TVXEditorData> FData;
  WideString FLabel;
  std::vector<TResultsMatch*> FMatches;
};

// Made and freed by its file, in the file's blocks.
class TResultsSection {
 public:
  TResultsSection(TResultsFile* file, std::unique_ptr<TVXEditorData> data);
  // A section that keeps its text as the bytes of a line in format: the
  // data object costs more than the line, and a listing never needs it.
  // The bytes stay the file's (it keeps them with its other lines).
  TResultsSection(TResultsFile* file, std::string_view lineBytes, TVXDataFormat format);
  // Frees the matches too (they live in the file's blocks).
  ~TResultsSection();
  TResultsSection(const TResultsSection&) = delete;
  TResultsSection& operator=(const TResultsSection&) = delete;

  // A new match after the last one that starts at or before fileStart. Its
  // text is the range sectionStart..sectionStop of step stepIndex's data
  // when that step has some, else of the section's data.
  TResultsMatch* AddMatch(std::int32_t stepIndex, WideStringView stepLabel,
                          std::int64_t fileStart, std::int64_t fileStop,
                          std::int64_t sectionStart, std::int64_t sectionStop);
  // Appends empty steps until there are index of them, then one step with
  // label owning data.
  void AddStep(std::unique_ptr<TVXEditorData> data, std::int32_t index, WideStringView label);
  void SetOffsets(std::int32_t correctorIndex, std::int64_t targetStart,
                  std::int64_t targetStop);
  void CorrectTargetOffsets(const TOffsetCorrector& corrector);

  TResultsFile* File() const { return FFile; }
  // The section's text. A kept line gets its data object on the first call
  // (one thread at a time; the search thread never asks).
  TVXEditorData* Data() const;
  // The section's text for one reading without keeping a data object: its
  // own, else one made in scratch from the kept line; nullptr when none.
  TVXEditorData* ReadableData(std::unique_ptr<TVXEditorData>& scratch) const;
  // A section that keeps a line: its bytes in LineFormat, read without a
  // data object.
  bool KeepsLine() const { return FKeepsLine; }
  std::string_view LineBytes() const { return FLine; }
  TVXDataFormat LineFormat() const { return FLineFormat; }
  std::int64_t FileStart() const { return FFileStart; }
  std::int64_t FileStop() const { return FFileStop; }
  std::int64_t TargetStart() const { return FExtra ? FExtra->TargetStart : 0; }
  std::int64_t TargetStop() const { return FExtra ? FExtra->TargetStop : 0; }
  std::int32_t CorrectorIndex() const { return FExtra ? FExtra->CorrectorIndex : 0; }
  std::int32_t Number() const { return FNumber; }
  std::int32_t Step() const { return FStep; }
  int MatchCount() const { return static_cast<int>(FMatches.size()); }
  TResultsMatch* Matches(int index) const { return FMatches[index]; }
  int StepCount() const { return FExtra ? static_cast<int>(FExtra->MatchSteps.size()) : 0; }
  TResultsMatchStep* Steps(int index) const { return FExtra->MatchSteps[index].get(); }

 private:
  friend class TResultsFile;
  friend struct TResultsXml;
  // The step at index, created (with empty steps before it) when missing;
  // its label is set when still empty.
  TResultsMatchStep& StepFor(std::int32_t index, WideStringView label);

  // What only a replace, a collect or a list search gives a section: a
  // search's lines, most of a large results set, do without.
  struct TExtra {
    std::int64_t TargetStart = 0;
    std::int64_t TargetStop = 0;
    std::int32_t CorrectorIndex = 0;
    std::vector<std::unique_ptr<TResultsMatchStep>> MatchSteps;
  };
  TExtra& Extra();

  TResultsFile* FFile;
  mutable std::unique_ptr<TVXEditorData> FData;
  // A kept line's bytes; they stay when the data object is made, so a
  // reader of them never races the one who asks for Data.
  std::string_view FLine;
  TVXDataFormat FLineFormat = dfBytes;
  bool FKeepsLine = false;
  std::int64_t FFileStart = 0;
  std::int64_t FFileStop = 0;
  std::int32_t FNumber = 0;
  std::int32_t FStep = -1;
  // Owned: made in the file's blocks, freed with the section.
  std::vector<TResultsMatch*> FMatches;
  std::unique_ptr<TExtra> FExtra;
};

class TResultsUniqueMatch {
 public:
  explicit TResultsUniqueMatch(WideString text) : FText(std::move(text)) {}

  void IncCount() { ++FCount; }
  // Appends the text to data and keeps where it went.
  void SetCollectOffsets(TVXEditorData& data);

  const WideString& Text() const { return FText; }
  std::int64_t CollectStart() const { return FCollectStart; }
  std::int64_t CollectStop() const { return FCollectStop; }
  std::int32_t Count() const { return FCount; }
  bool HasMatches() const { return FHasMatches; }
  int MatchCount() const { return static_cast<int>(FMatches.size()); }
  TResultsMatch* Matches(int index) const { return FMatches[index]; }

 protected:
  friend class TResultsFile;
  friend class TResultsUniqueGlobalMatch;
  friend class TScandroftResults;
  friend struct TResultsXml;
  WideString FText;
  std::int64_t FCollectStart = 0;
  std::int64_t FCollectStop = 0;
  std::int32_t FCount = 0;
  bool FHasMatches = false;
  std::vector<TResultsMatch*> FMatches;
};

class TResultsUniqueFileMatch : public TResultsUniqueMatch {
 public:
  TResultsUniqueFileMatch(TResultsFile* file, WideString text)
      : TResultsUniqueMatch(std::move(text)), FFile(file) {}

  // Links match to this text and counts it.
  void AddMatch(TResultsMatch* match);

  TResultsFile* File() const { return FFile; }
  TResultsUniqueGlobalMatch* GlobalMatch() const { return FGlobalMatch; }

 private:
  friend class TResultsFile;
  friend class TResultsUniqueGlobalMatch;
  friend class TScandroftResults;
  friend struct TResultsXml;
  TResultsFile* FFile;
  TResultsUniqueGlobalMatch* FGlobalMatch = nullptr;
};

class TResultsUniqueGlobalMatch : public TResultsUniqueMatch {
 public:
  explicit TResultsUniqueGlobalMatch(WideString text) : TResultsUniqueMatch(std::move(text)) {}

  // Adds a file's text: its count and matches join this one's.
  void AddFileMatch(TResultsUniqueFileMatch* fileMatch);
  // Takes a file's text out again (its count and matches leave too).
  void RemoveFileMatch(TResultsUniqueFileMatch* fileMatch);

  std::int32_t FileCount() const { return FFileCount; }
  int FileMatchCount() const { return static_cast<int>(FFileMatches.size()); }
  TResultsUniqueFileMatch* FileMatches(int index) const { return FFileMatches[index]; }
  // Ascending by count, equal counts in the order added.
  TResultsUniqueFileMatch* FileMatchesByCount(int index);
  // Newest file first, equal dates in the order added.
  TResultsUniqueFileMatch* FileMatchesByDate(int index);

 private:
  friend class TScandroftResults;
  friend struct TResultsXml;
  std::int32_t FFileCount = 0;
  std::vector<TResultsUniqueFileMatch*> FFileMatches;
  // Built and sorted on first use: one stable sort in place of an
  // insertion per file.
  std::vector<TResultsUniqueFileMatch*> FFileMatchesByCount;
  std::vector<TResultsUniqueFileMatch*> FFileMatchesByDate;
  bool FByCountDirty = false;
  bool FByDateDirty = false;
};

}  // namespace scandroft
