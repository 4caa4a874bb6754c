// TScandroftThread: the worker that runs one prepared action over the
// core's copy of the file selection. It walks the selection twice (a count
// pass, then the processing pass: thread_walk.cpp), processes each included
// file (thread_file.cpp, thread_search.cpp, thread_sections.cpp) and writes
// temporary outputs, targets and backups (thread_output.cpp,
// thread_targets.cpp). Every event reaches the main thread through the
// dispatcher's Synchronize; the core's DoFinish always runs last.
//
// The thread reads the core's action, selection, matchers and controls and
// writes the results and the undo record; the main thread leaves them alone
// while the core is Running.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/run/placed_targets.h"
#include "foundations/editdata/editor_data.h"
#include "foundations/editdata/line_text_skip.h"
#include "model/types/enums.h"
#include "model/undo/undo_action.h"
#include "platform/datetime.h"
#include "platform/nofollow_folders.h"
#include "platform/threads.h"

namespace scandroft {

class TDataFormatCache;
struct TDataFormatChoice;
class TFSArchive;
class TFSFile;
class TFSFolder;
class TListedVCLZip;
class TOffsetCorrector;
class TResultsFile;
class TResultsSection;
class TScandroftAction;
class TScandroftCore;
class TScandroftMatcher;
class TStream;
class TFileStream;
class TTempOutput;
class TVXEditorDataBinary;
class TVXEditorDataBuffered;
class TWalkFolder;

class TScandroftThread : public TThread {
 public:
  TScandroftThread(TScandroftCore& core, TExecutionMode mode);
  ~TScandroftThread() override;

  const TExecutionMode Mode;

 protected:
  void Execute() override;

 private:
  // ---- walk (thread_walk.cpp) ----
  void CountPass();
  void ProcessingPass();
  // parent: the folder above, held open (none for a root or in an archive).
  void ProcessFolder(TFSFolder& folder, TFSArchive* archive, TListedVCLZip* zip,
                     const std::shared_ptr<TWalkFolder>& parent = nullptr);
  // Opens folder from parent without following a link (by its path where
  // the user named it, or where the walk entered a link). nullptr when it
  // has no place on disk (a share not mounted) or, with refused set and an
  // error record, when it cannot be opened.
  std::shared_ptr<TWalkFolder> HoldFolder(TFSFolder& folder, const std::shared_ptr<TWalkFolder>& parent,
                                          bool& refused);
  // folderHandle: the archive's folder as the walk holds it, -1 when none.
  void ProcessArchive(TFSArchive& archive, int folderHandle);
  void HandleArchiveAsFile(TFSArchive& archive);
  void FinishRun();
  void ReleaseControls();
  // The targets of the run in an archive that could not be written: errors
  // of their files, out of the undo record, their changes dropped.
  void UnmakeArchiveTargets(const std::string& archive, const std::string& message);
  bool Aborting() const;
  void ReportResults();

  // ---- progress, through the dispatcher ----
  void SyncProgressGlob();
  void SyncProgressPosition();
  void SyncProgressSearch();
  // False when the handler refused (threw): the output is given up.
  bool SyncConfirmActionWrite(const std::string& fileName);
  void SyncProgressResults();
  void SyncFinish();

  // ---- one file (thread_file.cpp) ----
  // folderPath: the path of the file's folder with its trailing separator.
  void ProcessFile(TFSFile& file, const std::string& folderPath, TFSArchive* archive, TListedVCLZip* zip);
  // Whether a batch still waiting to be placed or written names record.
  bool StillReferenced(const TResultsFile* record) const;
  void ReadAndSearch(TFSFile& file, TListedVCLZip* zip, const std::string& memberCopy);
  bool OpenInput(TFSFile& file, const std::string& path, bool& converted);
  // size: the stream's, asked once by the caller.
  void LoadFileData(TStream& stream, std::int64_t size, TVXDataFormat format, bool detectBom);
  void DetectFileFormat(bool detectXML, bool detectBinary, bool detectUnicode);
  // True when the start of a larger file read into FInput shows it to be
  // a binary file the run skips; else FInput is empty and the stream at 0.
  bool SkippedByItsStart(const TDataFormatChoice& choice);
  void FreeInput();
  void RememberSourceState(int handle);
  // A run that listed no sizes or dates learns a file's when it opens it
  // (the second form asks its folder, for a document a converter opens).
  void LearnFileFacts(TFSFile& file, std::int64_t size, std::int64_t seconds, long nanoseconds);
  void LearnFileFacts(TFSFile& file);
  // Texts with typed line breaks take the line break of the file read.
  void UseFileLineBreak();
  std::int64_t InMemoryLimit() const;
  // What is read whole: the in-memory limit, capped by the core's
  // WholeReadLimit.
  std::int64_t WholeReadLimit() const;

  // ---- searching (thread_search.cpp, thread_sections.cpp) ----
  void SearchFile();
  void SearchPass(std::int32_t pass, std::int32_t passCount);
  // Whether the pass may count matches many at a time once they are only
  // counted: a search whose matches do nothing but add to the counts.
  bool CountsManyAtOnce() const;
  // Counts a batch of matches from pos; false ends the pass. pos moves on
  // after the last one.
  bool CountMatchBatch(std::int32_t pass, std::int32_t passCount, TVXDataCursor& pos, const TVXDataCursor& limit);
  // Handles the current match of MainMatcher; false ends the pass.
  bool HandleMatch(std::int32_t pass);
  void RecordSearchMatch(std::int32_t pass);
  void ReplaceMatch(std::int32_t pass);
  void CollectMatch(std::int32_t pass);
  void SetMatchPlaceholders(std::int64_t sectionStart, std::int64_t sectionStop);
  // For a match from start to stop; groups false: group positions empty.
  void SetMatchPlaceholders(std::int64_t start, std::int64_t stop, std::int64_t sectionStart,
                            std::int64_t sectionStop, bool groups);
  void SetCounterPlaceholders();
  void SetSectionPlaceholders(std::int64_t start, std::int64_t stop, std::int64_t number);
  // The section and line placeholders of a match in a file searched whole.
  void SetLinePlaceholders(std::int64_t start, std::int64_t stop);
  // The section of the match's line and where the match lies in its text.
  TResultsSection* LineSectionFor(std::int64_t start, std::int64_t stop, std::int64_t& dataStart,
                                  std::int64_t& dataStop);
  // The line number the results show, 0 where they show none.
  std::int32_t LineNumberAt(std::int64_t lineStart);
  // The number of the line that starts at lineStart.
  std::int64_t CountLinesTo(std::int64_t lineStart);
  bool IsLongLine(std::int64_t lineStart, std::int64_t lineStop);
  // A section of its own for a match on a long line: a window around it.
  TResultsSection* WindowSection(std::int64_t start, std::int64_t stop, std::int64_t lineStart,
                                 std::int64_t lineStop, std::int32_t number, std::int64_t& dataStart,
                                 std::int64_t& dataStop);
  // Drops what was known about the input's lines (a new file or pass).
  void ForgetLines();
  // True when the match at hand is only counted (a quick run, or the
  // results hold as many matches as they may); otherwise it takes one of
  // the places left.
  bool CountsOnly();
  void LineAround(std::int64_t start, std::int64_t stop, std::int64_t& lineStart,
                  std::int64_t& lineStop);
  void FinishFileResults();
  bool CountFileResults(bool final);
  bool MultiPass() const;
  void ProgressAt(std::int64_t position);
  void CheckTooComplex(TScandroftMatcher* matcher, TErrorType type);
  // Builds the main part's text for the current match into FOutputData.
  void BuildMatchReplacement(bool collect);
  // The format text is written in for data read in format: a binary
  // file's bytes were read as a character each, and so were the high bytes
  // of 8-bit text read as UTF-8; both are written back so (thread_search.cpp).
  TVXDataFormat TextFormat(TVXDataFormat format);

  void SearchSections();
  void SearchLineSections(bool withBreaks);
  void SearchMatchSections();
  void SearchSection(std::int64_t start, std::int64_t stop, std::int32_t sectionItem);
  struct TSectionRun;
  // False when the file or its output was decided meanwhile.
  bool SearchSectionPasses(TSectionRun& s, bool& inverted, bool& wholeSection);
  bool SectionMatch(TSectionRun& s, TVXEditorData& data, std::int32_t pass, std::int64_t from, std::int64_t to);
  bool RecordHeldBack(TSectionRun& s);
  bool QualifySection(TSectionRun& s);
  void WriteSectionText(TSectionRun& s);
  TResultsSection* SectionEntry(TSectionRun& s);
  std::int64_t SectionSourceOffset(const TSectionRun& s, std::int64_t local) const;

  // ---- output and targets (thread_output.cpp, thread_targets.cpp) ----
  bool NextOutputFile();
  void PrepareDelimiter();
  void WriteOutput(TVXEditorData& data);
  void CopyInputTo(std::int64_t position);
  void WriteCollected(TVXEditorData& text);
  void FlushOutput(bool morePasses);
  void CloseOutput();
  void DeleteTempFiles();
  void WriteFileTarget();
  void FindFileOperation(TFSFile* file, TFSArchive* archive, const std::string& path);
  // False, with the file's error, when this run already put another
  // file in the current target's place.
  bool TargetFree();
  bool MakeBackup();
  // Keeps the current target's archive file whole before the run first
  // writes into it (when backups are made), for an undo to put back.
  void KeepArchiveBeforeWrite();
  void DropBackupMadeNow();
  TFSFile* NodeFor(const std::string& path);
  void RecordTargetUndo(const std::string& sourceFile);
  void RecordUndo(const std::string& sourceFile);
  // Appends files to the run's record on disk (made on the first call);
  // with sync, they are on disk before it returns.
  void WriteRunRecord(const std::vector<TUndoFileRecord>& files, bool sync, bool pending = false);
  void RecordBackupsAhead();
  void RecordPendingAhead();
  // A move goes to the run's record as pending before its backup and its
  // rename (backupMade: again once a backup of a name not known ahead is
  // made); predicted is the backup name it recorded.
  void RecordMoveAhead(const std::string& source, bool backupMade, std::string& predicted);
  void PlaceArchiveMembers();
  void KeepArchiveCopiesUsed();
  // ---- backups staged for an archive (thread_staged.cpp) ----
  // The staged backup of the current target goes to the run's record
  // before the target changes; its new content will have newContent's size
  // and date (empty: not known).
  void RecordStagedAhead(const std::string& newContent);
  // Once the backup archives were let go of: the staged backups their
  // archives hold are recorded as members and their files go; the files
  // whose archive could not be written (failures: archive path and why)
  // are put back as they were.
  struct TFailedArchive;
  void FinishStagedBackups(const std::vector<TFailedArchive>& failures);
  std::map<std::string, std::set<std::string>> UnwrittenMembers(const std::map<std::string, std::string>& failed,
                                                                 std::set<std::string>& wholeArchives);
  struct TStagedBackup;
  // Puts the original in staged back in place of the target, its folder
  // synced; false with why when the target changed since the run put it
  // there.
  bool PutBack(const TStagedBackup& staged, const TUndoFile& record, std::string& why);
  bool DeleteFile(const std::string& path, std::string& message);
  bool DeleteFromArchive(const std::string& member, TListedVCLZip& zip, std::string& message);
  void PrepareSingleTarget();
  void FinishSingleTarget();
  void WriteCollectedUnique(bool wholeRun);
  bool SourceUnchanged(std::string& message);

  // ---- put in place in batches (thread_placement.cpp) ----
  // Whether the current file's new content may wait to be put in place
  // with others: a replace of the file itself on disk.
  bool PlacementDeferrable() const;
  // Closes the output of such a file without waiting for the disk.
  void CloseDeferredOutput();
  // Queues the closed output; the batch is placed once it is full.
  void DeferPlacement();
  // Flushes the queued outputs together, then checks, backs up and
  // replaces each file in order, as WriteFileTarget does for one.
  void PlacePending();
  // Deletes the queued outputs left after a failure of PlacePending: their
  // files stay as they were (and say why, when given).
  void DropPending(const std::string& why = {});
  struct TPendingPlacement;
  void RestorePending(const TPendingPlacement& pending);
  // Checks that the file is as it was read and makes its backup; false
  // (the record says why, the output is deleted) when it is not replaced.
  bool CheckAndBackUp(TPendingPlacement& pending);
  // Renames the checked outputs over their files, side by side.
  void RenamePending();

  TScandroftCore& Core;
  const TScandroftAction& A;

  // ---- run state ----
  std::int64_t TotalBytes = 0;
  std::int64_t DoneBytes = 0;
  std::int64_t FileBytes = 0;
  std::int64_t LastProgressAt = 0;
  std::string CurrentName;
  // The last file searched to its end: where an aborted run stopped.
  std::string LastDoneName;
  std::chrono::steady_clock::time_point LastResultsTick;
  // Past the results' match limit, matches are counted and not kept: set
  // when a file starts or when its own matches use up what was left.
  bool OverLimit = false;
  std::int64_t FKeepLeft = 0;
  // What the count pass could not list, or left out, with why.
  struct TScanError {
    std::string Path, Message;
    TErrorType Type;
  };
  std::vector<TScanError> FScanErrors;

  // ---- the current file ----
  TResultsFile* FResultsFile = nullptr;
  TFSFile* FFileNode = nullptr;
  TFSArchive* FCurrentArchive = nullptr;  // of an archive member
  TListedVCLZip* FCurrentZip = nullptr;
  // The folder of the file on disk, held open: it is read and replaced there.
  std::shared_ptr<TWalkFolder> FFolderHandle;
  std::string FSourcePath;  // the file on disk (an archive member: its copy)
  std::unique_ptr<TStream> FInputStream;
  std::unique_ptr<TVXEditorData> FInput;
  TBytes FReadBuffer;  // kept from file to file
  std::unique_ptr<TDataFormatCache> FDataFormats;
  TVXDataFormat FInputFormat = dfBytes;
  bool FInputHadBOM = false;
  bool FBinary = false;
  bool FFileDecided = false;  // a find action knows its outcome
  std::int64_t FFileMatches = 0;
  std::vector<bool> FFileItems, FSectionItems;
  std::unique_ptr<TOffsetCorrector> FCorrector;
  TResultsSection* FLineSection = nullptr;
  std::int64_t FLineNumber = 0, FLineCountedTo = 0;
  std::int64_t FLineCacheStart = -1, FLineCacheStop = -1;  // the last line found
  std::int64_t FPlaceholderLineStart = -1, FPlaceholderLineStop = -1;  // the line placeholders hold
  // The last window: its section, line, end, and its last match's end in
  // the file and in the window's text.
  TResultsSection* FWindow = nullptr;
  std::int64_t FWindowLineStart = -1, FWindowStop = -1;
  std::int64_t FWindowMatchStop = -1, FWindowMatchData = 0;
  std::set<const TResultsSection*> FWindowSections;        // of the current file
  TLineTextSkip FLineSkip;  // line bounds and numbers over bytes
  std::int64_t FSectionNumber = 0;
  std::int64_t FSectionMatchNumber = 0;
  // What the source was when read: size, modification time, inode.
  bool FSourceKnown = false;
  std::int64_t FSourceSize = 0, FSourceMTimeNs = 0;
  std::uint64_t FSourceInode = 0;

  std::uint32_t FSourceMode = 0;

  // ---- output ----
  std::string FTargetName, FBackupName;
  std::int64_t FTargetSize = 0, FBackupSize = 0;
  TDateTime FTargetDate = 0, FBackupDate = 0;
  bool FBackupNeeded = false;
  bool FBackupMadeNow = false;
  std::string FTempNames[2];
  int FTempCount = 1;  // temporary files a file's output needs
  int FOutputIndex = 0;
  std::unique_ptr<TTempOutput> FOutput;
  std::unique_ptr<TVXEditorDataBuffered> FOutputData;
  std::unique_ptr<TVXEditorDataBuffered> FDelimiterData;
  std::int64_t FLastCopied = 0;
  std::int64_t FOutputPosition = 0;
  bool FSingleTarget = false;
  bool FOutputAborted = false;
  // A replacement held a character the file's format has no form for.
  bool FLostCharacters = false;
  // Whether the current file is 8-bit text read as UTF-8: -1 until a
  // replacement first asks.
  int FEightBitText = -1;
  // Backups made in this run: a second one to the same path is refused.
  std::set<std::string> FBackupsMade;
  // Archive files of targets, and the copy of each kept before the run
  // first wrote into it (empty when none could be made).
  std::map<std::string, std::string> FArchiveCopies;
  // Targets put in place in this run: none is replaced by another file.
  TPlacedTargets FPlaced;
  // Archive members written in the run, placed once their archives commit.
  struct TPendingMember {
    TResultsFile* Record;  // nullptr: the run's single target
    std::string Path;
    bool Backup;
  };
  std::vector<TPendingMember> FPendingMembers;
  // The file the current backup waits in until its archive is written.
  TFileAt FBackupStaged;
  // Staged backups of changed targets (and, with no target, of changes
  // given up whose member could not be taken out again).
  struct TStagedBackup {
    TResultsFile* Record;  // nullptr: the run's single target
    std::string Target, Backup;
    TFileAt Staged;
  };
  std::vector<TStagedBackup> FStagedBackups;
  struct TFailedArchive {
    std::string Path, Message;
  };
  // Outputs closed, flushed and put in place together (thread_placement.cpp).
  struct TPendingPlacement {
    TResultsFile* Record = nullptr;
    TFSFile* Node = nullptr;
    std::shared_ptr<TWalkFolder> Folder;
    std::string Source, Target, Temp;
    std::unique_ptr<TTempOutput> Output;
    bool Binary = false;
    std::int64_t SourceSize = 0, SourceMTimeNs = 0;
    std::uint64_t SourceInode = 0;
    std::string Error;  // the flush or the rename failed
    // Set between the backup and the rename.
    bool Ready = false, Placed = false;
    std::string Replaced;  // the path renamed over (a link followed)
    std::string BackupName;
    TFileAt BackupStaged;
    bool BackupNeeded = false, BackupMadeNow = false;
    std::int64_t BackupSize = 0;
    TDateTime BackupDate = 0;
  };
  std::vector<TPendingPlacement> FPending;
  // A batch's files went to the run's record before their renames.
  bool FRecordedAhead = false;
  // The run's record on disk could not be written: the run goes on without.
  bool FRunRecordFailed = false;
  std::int64_t FPendingBytes = 0;
  std::unique_ptr<TTempOutput> FClosedOutput;  // the current file's, deferred
};

}  // namespace scandroft
