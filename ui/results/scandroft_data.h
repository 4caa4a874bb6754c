// The results of a run as text: every combination of the display options,
// the messages view, the listings of one collected text, and appends while
// a run goes on. Each piece remembers its results object (a click leads
// back to it) and each file's block becomes a fold range.
#pragma once

#include <cstdint>
#include <vector>

#include "model/types/enums.h"
#include "model/types/results_options.h"
#include "ui/results/scandroft_data_base.h"

namespace scandroft {

class TResultsFile;
class TResultsMatch;
class TResultsSection;
class TResultsUniqueFileMatch;
class TResultsUniqueGlobalMatch;
class TScandroftAction;
class TScandroftResults;

// Text styles of the results text (the colouring parser maps them).
enum TResultsTextStyle : std::int32_t {
  rtsPlain = 0, rtsMatch = 1, rtsReplaced = 2, rtsReplacement = 3, rtsError = 4, rtsFileName = 5,
  rtsTargetName = 6, rtsBackupName = 7, rtsSection = 8, rtsUniqueCount = 10, rtsCount = 11,
  rtsWarning = 12, rtsStepHeader = 13,
};

// The words of an error that ended a run (the first message of the
// results), CR LF between its lines; empty for etNone and for the types the
// results give no words of their own. A run without a window says the same.
WideString RunErrorText(TErrorType type, const std::string& message);

class TScandroftData : public TScandroftDataBase {
 public:
  TScandroftData();
  ~TScandroftData() override;

  // Also forgets the results.
  void Clear() override;

  // What to show and how; set before a rebuild.
  void SetResults(TScandroftResults* results) { FResults = results; }
  TScandroftResults* Results() const { return FResults; }
  void SetOptions(const TResultsOptions& options);
  const TResultsOptions& Options() const { return FOptions; }
  // Display alone (a run past 100,000 matches goes on as a file list).
  void SetDisplay(TResultsDisplayOption display) { FOptions.Display = display; }
  // The preferences the text follows, copied in by the caller.
  bool ShowBackupFiles = false;
  bool RelativePaths = false;
  bool ShowSkippedBinaryFiles = false;

  // Rebuilds the whole text; with an action, a heading comes first.
  void WriteResults(const TScandroftAction* action);
  // Rebuilds the text as the messages view: run-wide messages, each file's
  // error or what its reading passed over, the files skipped as binary.
  void WriteFileMessages();
  // Rebuilds the text as the listing of one collected text of one file,
  // or of one collected text over all files.
  void WriteCollected(TResultsUniqueFileMatch* unique);
  void WriteCollectedCounts(TResultsUniqueGlobalMatch* unique);
  // Brings the text up to date during a run: the files that arrived since
  // the last call are appended and only the totals line changes.
  void AppendResults();
  // How many results files the text shows.
  int FilesWritten() const { return FFilesWritten; }

  // The results file of the file entry at or before run index; the match
  // nearest before it within the same file, else the first after it before
  // the next file. Indexes beyond the end mean the last run.
  TResultsFile* GetFileAtLine(int runIndex) const;
  TResultsMatch* GetMatchAtLine(int runIndex) const;

  // One fold per file block (start and end byte offsets) since the last
  // TakeFoldRanges; the caller takes them.
  const std::vector<std::int64_t>& FoldStarts() const { return FFoldStarts; }
  const std::vector<std::int64_t>& FoldStops() const { return FFoldStops; }
  void TakeFoldRanges(std::vector<std::int64_t>& starts, std::vector<std::int64_t>& stops);
  void ClearFoldRanges();

 private:
  struct THexSegment {
    std::uint8_t First = 0;
    std::int32_t Style = 0;
    TRunObject Object;
    bool Indent = false;
  };

  // results_writer.cpp
  void WriteBody();
  void WriteFiles(bool fileList);
  void WriteFileListEntry(TResultsFile* file);
  void WriteFileBlock(TResultsFile* file, bool withHeader, bool grouped);
  void WriteFileHeader(TResultsFile* file, const WideString& path, bool showTargets);
  void WriteFileCountLine(TResultsFile* file, const WideString& path, bool grouped);
  void WriteDropped(std::int32_t matches, std::int32_t groups, WideString& text) const;
  void WriteFileUnique(TResultsUniqueFileMatch* unique, bool withHeader, bool grouped);
  void WriteUniqueLine(const WideString& text, std::int32_t count, TRunObject object);
  void WriteGlobalUniques();
  void WriteMatch(TResultsMatch* match, bool binary, bool indent);
  void WriteSection(TResultsSection* section, TResultsMatch* one, bool binary);
  void WriteNumber(std::int32_t number, std::int32_t style, TRunObject object);
  void WriteSectionNumber(TResultsSection* section, bool binary);
  void WriteContext(TResultsSection* section, std::int32_t step, TResultsMatch* one, bool binary);
  WideString TotalsText();
  void WriteTotalsLine();
  TResultsFile* FileInOrder(int index) const;
  void PrepareFileOrder();
  WideString FilePath(const TResultsFile* file) const;
  WideString OtherPath(const AnsiString& path) const;
  bool ShowsMatchText() const;
  bool HasReplacement(const TResultsMatch* match) const;
  std::int32_t MatchStyle() const;
  bool CollectAction() const;
  bool FileListMode() const;

  // results_hex.cpp
  void HexAppend(const AnsiString& bytes, std::int32_t style, TRunObject object, bool indent);
  void HexFlush();

  // results_messages.cpp
  void WriteRunMessage();
  // The line of a stopped run: where it stopped.
  void WriteAbortMessage();
  void WriteFileError(TResultsFile* file);
  // What the reading of a searched document passed over.
  void WriteFileNotices(TResultsFile* file);
  void WriteSkippedBinary();

  TScandroftResults* FResults = nullptr;
  TResultsOptions FOptions;
  int FFilesWritten = 0;
  bool FIncludeEmpty = false;
  bool FNoteEmpty = false;
  bool FSkippedNoteWritten = false;
  // Where the totals lines stand: the first line's run (-1: none) and
  // whether the text ends with one.
  int FLeadingTotalsRun = -1;
  bool FTrailingTotals = false;
  std::vector<std::int64_t> FFoldStarts;
  std::vector<std::int64_t> FFoldStops;

  std::uint8_t FHexBytes[16] = {};
  std::uint8_t FHexCount = 0;
  std::uint8_t FHexSegmentCount = 0;
  THexSegment FHexSegments[16];
  bool FHexPendingIndent = false;
};

}  // namespace scandroft
