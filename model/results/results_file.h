// One searched file, archive or document of a results set: its sections
// and matches sorted by offset, the per-step lists of list searches and the
// unique texts collected from its matches.
//
// Nodes of the file-selection tree point at their record and the record at
// its nodes, one per role; neither owns the other. A node that goes, or
// moves to another record, clears every role of its record that points to
// it; a record that goes clears only the nodes that point back to it (one
// node can be source and target at once).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "model/results/results_items.h"
#include "model/results/results_pool.h"
#include "model/results/unique_list.h"
#include "model/types/enums.h"
#include "platform/datetime.h"
#include "platform/strings.h"

namespace scandroft {

class TFSArchive;
class TFSFile;
class TFSItem;
class TOffsetCorrector;
class TScandroftResults;

// Where the sections, matches and kept lines of a results set's files live.
struct TResultsStore {
  TResultsPool<TResultsSection> Sections;
  TResultsPool<TResultsMatch> Matches;
  TResultsByteStore Lines;
};

class TResultsFile {
 public:
  // A record outside any results set (the reader and AddFile give it its
  // owner).
  explicit TResultsFile(TScandroftResults* owner = nullptr);
  ~TResultsFile();
  TResultsFile(const TResultsFile&) = delete;
  TResultsFile& operator=(const TResultsFile&) = delete;

  // ---- Links to the file-selection tree ----
  // The plain-file node of a role, or nullptr.
  TFSFile* FileNode(TResultsFileRole role) const { return FFileNodes[role]; }
  void SetFileNode(TResultsFileRole role, TFSFile* node) { FFileNodes[role] = node; }
  // The archive or document node of a role, or nullptr.
  TFSArchive* ArchiveNode(TResultsFileRole role) const { return FArchiveNodes[role]; }
  void SetArchiveNode(TResultsFileRole role, TFSArchive* node) { FArchiveNodes[role] = node; }
  // Clears every role that refers to node (called by the node).
  void ForgetNode(const TFSFile* node);
  void ForgetNode(const TFSArchive* node);

  TFSFile* SourceFile() const { return FFileNodes[frSource]; }
  TFSFile* TargetNode() const { return FFileNodes[frTarget]; }
  TFSFile* BackupNode() const { return FFileNodes[frBackup]; }
  TFSArchive* SourceArchive() const { return FArchiveNodes[frSource]; }
  TFSArchive* TargetArchive() const { return FArchiveNodes[frTarget]; }
  TFSArchive* BackupArchive() const { return FArchiveNodes[frBackup]; }

  void SetTargetFile(TFSFile* node);
  void SetTargetArchive(TFSArchive* node);
  void SetBackupFile(TFSFile* node);
  void SetBackupArchive(TFSArchive* node);
  bool TargetIsSource() const { return TargetNode() && TargetNode() == SourceFile(); }
  // The source archive's date, else the source file's, else 0.
  TDateTime FileDate() const;

  // ---- Sections and matches ----
  // A new section owning data, after the last one that starts at or before
  // fileStart; with step >= 0 it joins that section step (steps up to it
  // are created, its label set when still empty).
  TResultsSection* AddSection(std::unique_ptr<TVXEditorData> data, std::int32_t number,
                              std::int64_t fileStart, std::int64_t fileStop, std::int32_t step,
                              WideStringView stepLabel);
  // A section without a step that keeps a line as its bytes in format (a
  // copy, kept with the file's other lines).
  TResultsSection* AddLineSection(std::string_view lineBytes, TVXDataFormat format, std::int32_t number,
                                  std::int64_t fileStart, std::int64_t fileStop);
  // The same at index, whatever the order.
  TResultsSection* InsertSection(int index, std::unique_ptr<TVXEditorData> data,
                                 std::int64_t fileStart, std::int64_t fileStop,
                                 std::int32_t number, std::int32_t step, WideStringView stepLabel);
  // Removes and frees section; its matches leave the file's count and their
  // unique texts.
  void DeleteSection(TResultsSection* section);
  void AddMatchCount(std::int32_t n) { FMatchCount += n; }
  // Empties the unique texts, the section steps and the sections.
  void ClearLists();
  void ResetTargets();
  void CorrectTargetOffsets(const TOffsetCorrector& corrector);
  void CorrectOffsets(const TOffsetCorrector& corrector, bool correctSource, bool correctTarget);
  void CorrectUniqueOffsets(const TOffsetCorrector& corrector);

  // ---- Unique texts ----
  void AddUniqueMatch(WideStringView text, bool caseSensitive);
  // Links every match without a unique text to one (keyed by its text or
  // its replacement) and rebuilds the order by count when needed.
  void GroupUniqueMatches(bool caseSensitive, bool useReplacement);
  // Moves this file's unique texts into the owner's list and empties them.
  void MergeUniqueMatches(bool caseSensitive);
  // Drops the texts seen fewer than minimum times, rarest first.
  void DropRareUniqueMatches(std::int32_t minimum);

  // ---- Navigation: nullptr when nothing is there ----
  // A non-empty match whose range holds offset.
  TResultsMatch* FindMatchAt(std::int64_t offset) const;
  // The match with the smallest start >= offset (the first of equal starts).
  TResultsMatch* FindNextMatch(std::int64_t offset) const;
  // The match with the largest stop <= offset and above 0 (the last of
  // equal stops).
  TResultsMatch* FindPreviousMatch(std::int64_t offset) const;
  TResultsMatch* FindMatchAtTarget(std::int64_t offset) const;
  TResultsMatch* FindNextMatchInTarget(std::int64_t offset) const;
  TResultsMatch* FindPreviousMatchInTarget(std::int64_t offset) const;

  // ---- Fields ----
  TScandroftResults* Results() const { return FResults; }
  const AnsiString& FileName() const { return FFileName; }
  // For a record without a node (a folder or archive a run could not read).
  void SetFileName(AnsiStringView name) { FFileName = AnsiString(name); }
  const AnsiString& TargetFileName() const { return FTargetFileName; }
  const AnsiString& BackupFileName() const { return FBackupFileName; }
  bool Matched() const { return FMatched; }
  std::int32_t MatchCount() const { return FMatchCount; }
  bool HasSections() const { return FHasSections; }
  std::int32_t DeletedMatchCount() const { return FDeletedMatchCount; }
  std::int32_t DeletedUniqueMatchCount() const { return FDeletedUniqueMatchCount; }
  bool SkippedBinary() const { return FSkippedBinary; }
  void SetSkippedBinary(bool value) { FSkippedBinary = value; }
  bool Binary() const { return FBinary; }
  void SetBinary(bool value) { FBinary = value; }
  TErrorType ErrorType() const { return FErrorType; }
  const AnsiString& ErrorMessage() const { return FErrorMessage; }
  void SetError(TErrorType type, AnsiStringView message);
  // What the reading of a document passed over while the file was still
  // searched (a page of a PDF that cannot be read), a sentence each. Shown
  // in the messages view; not kept in results files.
  const std::vector<AnsiString>& Notices() const { return FNotices; }
  void AddNotice(AnsiStringView notice) { FNotices.emplace_back(notice); }

  int SectionCount() const { return static_cast<int>(FSections.size()); }
  TResultsSection* Sections(int index) const { return FSections[index]; }
  int SectionStepCount() const { return static_cast<int>(FSectionSteps.size()); }
  TResultsSectionStep* SectionSteps(int index) const { return FSectionSteps[index].get(); }
  int UniqueMatchCount() { return FUniqueMatches.Count(); }
  TResultsUniqueFileMatch* UniqueMatches(int index) { return FUniqueMatches[index]; }
  // Valid after GroupUniqueMatches.
  TResultsUniqueFileMatch* UniqueMatchesByCount(int index) { return FUniqueByCount[index]; }

 private:
  friend class TScandroftResults;
  friend class TResultsSection;
  friend struct TResultsXml;

  // Sets a new section's place.
  void PlaceSection(TResultsSection& section, std::int32_t number, std::int64_t fileStart,
                    std::int64_t fileStop, std::int32_t step);
  // Frees every section with its matches and kept lines.
  void FreeSections();
  void LinkSectionStep(TResultsSection* section, std::int32_t step, WideStringView label);
  // Takes a unique text out of its global text and its matches' links.
  void DetachUnique(TResultsUniqueFileMatch* unique);
  void RebuildUniqueByCount();
  bool ReplaceAction() const;
  void SetRegroup();

  TScandroftResults* FResults;
  TFSFile* FFileNodes[3] = {};
  TFSArchive* FArchiveNodes[3] = {};
  AnsiString FFileName;
  AnsiString FTargetFileName;
  AnsiString FBackupFileName;
  bool FMatched = false;
  std::int32_t FMatchCount = 0;
  bool FHasSections = false;
  std::int32_t FDeletedMatchCount = 0;
  std::int32_t FDeletedUniqueMatchCount = 0;
  // The owner's store, else one of the record's own.
  std::unique_ptr<TResultsStore> FOwnStore;
  TResultsStore* FStore;
  // Owned: made in FStore, freed through it.
  std::vector<TResultsSection*> FSections;
  std::vector<std::unique_ptr<TResultsSectionStep>> FSectionSteps;
  TUniqueList<TResultsUniqueFileMatch> FUniqueMatches;
  std::vector<TResultsUniqueFileMatch*> FUniqueByCount;
  bool FUniqueDirty = false;
  bool FUniqueByCountDirty = false;
  // The counts of the unique texts were read from a file: a regroup starts
  // them from 0 (until then they are what the file said).
  bool FCountsFromFile = false;
  bool FSkippedBinary = false;
  bool FBinary = false;
  TErrorType FErrorType = etNone;
  AnsiString FErrorMessage;
  std::vector<AnsiString> FNotices;
};

}  // namespace scandroft
