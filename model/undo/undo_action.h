// One executed action as the undo history keeps it: the selection and the
// action that ran, when it ran, and every file it wrote.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/undo/undo_status.h"
#include "platform/datetime.h"
#include "platform/file_time.h"
#include "platform/strings.h"

namespace scandroft {

class TScandroftAction;
class TScandroftFileSelection;
class TUndoAction;
class TUndoDrive;
class TVXXMLReader;
class TVXXMLWriter;

// What the engine or the editor knows of one written file.
struct TUndoFileRecord {
  AnsiString SourceFile;  // empty for an editor save of the same file
  AnsiString TargetFile;
  AnsiString BackupFile;  // empty when none was made
  TDateTime TargetAge = 0;
  TDateTime BackupAge = 0;
  std::int64_t TargetSize = 0;
  std::int64_t BackupSize = 0;
  bool BackupNeeded = false;  // the target existed before
  bool Hexadecimal = false;   // edited as bytes
  // For a member: the whole archive file as it was before the run, kept
  // beside it, and the archive's size and time once the run wrote it (0
  // while not known). An undo puts the copy back when the archive is still
  // as the run left it: the archive's own bytes, not rewritten members.
  AnsiString ArchiveCopy;
  std::int64_t ArchiveSize = 0;
  TFileTime ArchiveTime;
};

class TUndoFile {
 public:
  explicit TUndoFile(TUndoAction* action) : Action(action) {}
  // Reads the attributes of a "file" element whose name was just read.
  static std::unique_ptr<TUndoFile> CreateFromXML(TUndoAction* action, TVXXMLReader& reader);
  // Leaves the path trees of its drives.
  ~TUndoFile();
  TUndoFile(const TUndoFile&) = delete;
  TUndoFile& operator=(const TUndoFile&) = delete;

  // The attributes of the element the caller opened.
  void WriteXML(TVXXMLWriter& writer) const;
  // What AddFile would make this file from.
  TUndoFileRecord Record() const;

  // Enter the backup (target) tree of a drive; a link held before is
  // dropped first.
  void LinkBackupDrive(TUndoDrive* drive);
  void LinkTargetDrive(TUndoDrive* drive);
  void UnlinkBackupDrive();
  void UnlinkTargetDrive();
  TUndoDrive* BackupDrive() const { return FBackupDrive; }
  TUndoDrive* TargetDrive() const { return FTargetDrive; }

  TUndoAction* Action;
  AnsiString SourceFile;
  AnsiString TargetFile;
  AnsiString BackupFile;
  // Where an undo kept the target it found changed since the run; empty
  // when it kept none.
  AnsiString KeptFile;
  TDateTime TargetAge = 0;
  TDateTime BackupAge = 0;
  std::int64_t TargetSize = 0;
  std::int64_t BackupSize = 0;
  AnsiString ArchiveCopy;  // as in TUndoFileRecord
  std::int64_t ArchiveSize = 0;
  TFileTime ArchiveTime;
  UndoStatusFile Status = usfOk;
  std::atomic<bool> StatusValid{false};  // memory only; change watchers clear it
  bool BackupNeeded = false;
  bool Hexadecimal = false;

 private:
  TUndoDrive* FBackupDrive = nullptr;
  TUndoDrive* FTargetDrive = nullptr;
};

class TUndoAction {
 public:
  // An action of a run, with copies of the selection and the action (both
  // or neither), dated now, without files.
  TUndoAction(const TScandroftFileSelection* fileSelection, const TScandroftAction* action);
  // An editor save: no selection or action, that one file, dated now.
  static std::unique_ptr<TUndoAction> CreateSingleFile(const TUndoFileRecord& file);
  // Reads an "undoaction" element whose name was just read; the reader ends
  // on its end tag.
  static std::unique_ptr<TUndoAction> CreateFromXML(TVXXMLReader& reader);
  ~TUndoAction();
  TUndoAction(const TUndoAction&) = delete;
  TUndoAction& operator=(const TUndoAction&) = delete;

  // Appends a file: "nobackupcreated" when a backup was needed and none
  // was made, else "ok".
  TUndoFile& AddFile(const TUndoFileRecord& file);
  // Takes a file out again (a target that was not written after all).
  void RemoveFile(int index);
  // Attributes and children of the element the caller opened; withUnchecked
  // adds Unchecked, which only the manager's answers carry. withoutFiles
  // (an answer for a client that asks for file lists when it shows them)
  // gives a run's action its number of files in place of the files; an
  // editor save keeps its file, which names it.
  void WriteXML(TVXXMLWriter& writer, bool withUnchecked = false, bool withoutFiles = false) const;

  // Marks every status current; a file without its needed backup makes
  // the action "partially", or "no" when no file has one.
  void InitStatus();

  int FileCount() const { return static_cast<int>(FFiles.size()); }
  TUndoFile& Files(int index) const;
  bool IsEditorSave() const { return !ActionDef; }
  // "Edit file "name"" for an editor save, else the action's label.
  AnsiString GetCaption() const;
  WideString GetDescription() const;

  std::int32_t Id = 0;
  std::unique_ptr<TScandroftFileSelection> FileSelection;
  std::unique_ptr<TScandroftAction> ActionDef;
  TDateTime Date = 0;
  UndoStatusAction Status = usaFully;
  std::atomic<bool> StatusValid{false};  // memory only; change watchers clear it
  // Status as recorded, not yet checked against the disk since the history
  // was read (the manager checks in the background); sent to clients.
  bool Unchecked = false;
  // The files the manager left out of its answer (FileCount() is then 0);
  // they come when asked for. Never in a file.
  int OmittedFiles = 0;
  // Its files are here (none were left out).
  bool HasFiles() const { return OmittedFiles == 0; }

 private:
  TUndoAction() = default;
  void ReadChildren(TVXXMLReader& reader);

  std::vector<std::unique_ptr<TUndoFile>> FFiles;
};

}  // namespace scandroft
