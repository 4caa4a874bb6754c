// TScandroftResults: what one run of an action found. The engine fills it
// while it runs; the panes show, sort and navigate it afterwards; a results
// file stores it as the "results" element.
//
// Sorted views (files by count and by date, unique texts by count) are
// rebuilt lazily: changes mark them dirty, and they are read after
// SortFilesByCount, SortFilesByDate or GroupUniqueMatches. A results object
// belongs to one thread at a time and is not locked.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/results/results_file.h"
#include "model/types/enums.h"
#include "model/types/results_options.h"
#include "platform/strings.h"

namespace scandroft {

class TFSArchive;
class TFSFile;
class TOffsetCorrector;
class TScandroftAction;
class TScandroftFileSelection;
class TVXXMLReader;
class TVXXMLWriter;

class TScandroftResults {
 public:
  // A run keeps at most this many matches (not for quick runs); the rest
  // are counted, in the file that reaches the limit as in the files after.
  static constexpr std::int32_t MaxKeptMatches = 100000;

  TScandroftResults();
  ~TScandroftResults();
  TScandroftResults(const TScandroftResults&) = delete;
  TScandroftResults& operator=(const TScandroftResults&) = delete;

  // Reads a "results" element whose name the caller has read, up to and
  // including its end tag; options are filled from its "options" child and
  // paths are placed in selection (nodes found or created). Errors are
  // EVXXMLReader, or EConvertError for a number that is not decimal.
  static std::unique_ptr<TScandroftResults> CreateFromXML(TVXXMLReader& reader,
                                                          TResultsOptions& options,
                                                          TScandroftFileSelection& selection);
  // Writes the whole "results" element, opened and closed here.
  void SaveToXML(TVXXMLWriter& writer, const TResultsOptions& options);

  void SetAction(const TScandroftAction& action);
  // The editor's roles of every file node linked here, as a run gives them
  // (stored results keep no roles): after SetAction on results read from a
  // file, so that an editor opened on one of its files shows its matches.
  void SetSyntaxRoles();
  TResultsFile* AddFile(TFSFile* node);
  // The same, for a caller that has the node's path (GetPath(false))
  // already: a walk over many files builds each path once.
  TResultsFile* AddFile(TFSFile& node, AnsiString path);
  TResultsFile* AddArchiveFile(TFSArchive* node);
  // The file had matches: it and its node count as matched.
  void CountFile(TResultsFile* file);
  // Whether a file's record stays when the file ends without anything to
  // show (no match, error, notice, skip or target). Off for a run whose
  // records nothing lists but the files with results (a batch run): its
  // memory then grows with what it finds, not with what it searches.
  bool KeepsFilesWithoutResults() const { return FKeepFilesWithoutResults; }
  void SetKeepFilesWithoutResults(bool value) { FKeepFilesWithoutResults = value; }
  // Lets file go when it is the last record, nothing keeps it and records
  // without results are not kept; FileTotal still counts it. False when
  // it stays.
  bool ReleaseIfEmpty(TResultsFile* file);
  void SetTargetFile(TFSFile* node);
  void SetBackupFile(TFSFile* node);

  void AddUniqueMatch(WideStringView text, bool caseSensitive);
  void GroupUniqueMatches(bool caseSensitive, bool useReplacement);
  void DropRareUniqueMatches(std::int32_t minimum);
  void SortFilesByCount();
  void SortFilesByDate();
  void CorrectUniqueOffsets(const TOffsetCorrector& corrector);
  // A run-wide error, a file error, or (when the preferences show them) a
  // file skipped as binary.
  bool HasErrors() const;

  // The records held (see KeepsFilesWithoutResults).
  int FileCount() const { return static_cast<int>(FFiles.size()); }
  // Every record the run made: those held and those let go without results.
  int FileTotal() const { return FileCount() + FReleasedFileCount; }
  TResultsFile* Files(int index) const { return FFiles[index].get(); }
  // Ascending by match count, equal counts in processing order.
  TResultsFile* FilesByCount(int index) const { return FFilesByCount[index]; }
  // Newest first, equal dates in processing order.
  TResultsFile* FilesByDate(int index) const { return FFilesByDate[index]; }
  int UniqueMatchCount() { return FUniqueMatches.Count(); }
  TResultsUniqueGlobalMatch* UniqueMatches(int index) { return FUniqueMatches[index]; }
  // Ascending by count, equal counts in text order.
  TResultsUniqueGlobalMatch* UniqueMatchesByCount(int index) { return FUniqueByCount[index]; }

  std::int32_t MatchedFileCount() const { return FMatchedFileCount; }
  std::int32_t MatchCount() const { return FMatchCount; }
  std::int32_t DeletedMatchCount() const { return FDeletedMatchCount; }
  std::int32_t DeletedUniqueMatchCount() const { return FDeletedUniqueMatchCount; }
  TFSFile* TargetFile() const { return FTargetFile; }
  TFSFile* BackupFile() const { return FBackupFile; }
  // The paths of the run's target and backup files as set or read.
  const AnsiString& TargetFileName() const { return FTargetFileName; }
  const AnsiString& BackupFileName() const { return FBackupFileName; }
  TActionType ActionType() const { return FActionType; }
  bool CaseSensitive() const { return FCaseSensitive; }
  bool GroupMatches() const { return FGroupMatches; }
  TResultsSortMatchesOption CollectSort() const { return FCollectSort; }
  std::int32_t CollectMinimum() const { return FCollectMinimum; }
  bool LineSections() const { return FLineSections; }
  bool HexSearch() const { return FHexSearch; }
  TExecutionMode Mode() const { return FMode; }
  void SetMode(TExecutionMode value) { FMode = value; }
  TErrorType ErrorType() const { return FErrorType; }
  const AnsiString& ErrorMessage() const { return FErrorMessage; }
  void SetError(TErrorType type, AnsiStringView message);
  // The run was stopped before its end. lastDone: the last file searched to
  // its end, empty when none was; the files after it are missing or
  // partial. Only a run sets this; results files do not keep it.
  bool Aborted() const { return FAborted; }
  const AnsiString& AbortedAfter() const { return FAbortedAfter; }
  void SetAborted(AnsiStringView lastDone);

 private:
  friend class TResultsFile;
  friend struct TResultsXml;

  TResultsFile* NewFile();
  // The role of a file the run read.
  TSyntaxMatchRole SourceRole() const;
  void RebuildUniqueByCount();
  void FreeUniqueMatches();

  std::int32_t FMatchedFileCount = 0;
  std::int32_t FMatchCount = 0;
  TFSFile* FTargetFile = nullptr;
  TFSFile* FBackupFile = nullptr;
  AnsiString FTargetFileName;
  AnsiString FBackupFileName;
  std::int32_t FDeletedMatchCount = 0;
  std::int32_t FDeletedUniqueMatchCount = 0;
  // Declared before the files, whose sections live in it.
  TResultsStore FStore;
  std::vector<std::unique_ptr<TResultsFile>> FFiles;
  std::vector<TResultsFile*> FFilesByCount;
  std::vector<TResultsFile*> FFilesByDate;
  TUniqueList<TResultsUniqueGlobalMatch> FUniqueMatches;
  std::vector<TResultsUniqueGlobalMatch*> FUniqueByCount;
  bool FRegroup = false;
  bool FUniqueByCountDirty = false;
  bool FFilesByCountDirty = false;
  bool FFilesByDateDirty = false;
  // See TResultsFile::FCountsFromFile.
  bool FCountsFromFile = false;
  TActionType FActionType = atSearch;
  bool FCaseSensitive = false;
  bool FGroupMatches = false;
  TResultsSortMatchesOption FCollectSort = rsmNone;
  std::int32_t FCollectMinimum = 0;
  bool FLineSections = false;
  bool FHexSearch = false;
  TExecutionMode FMode = emPreview;
  TErrorType FErrorType = etNone;
  AnsiString FErrorMessage;
  bool FAborted = false;
  AnsiString FAbortedAfter;
  bool FKeepFilesWithoutResults = true;
  int FReleasedFileCount = 0;
};

}  // namespace scandroft
