// Where the target files of a run go, and putting them there.
//
// For each source file PrepareTarget works out the target path by the
// action's TargetType and TargetDest; the new content is then written to
// the temporary file(s) of MakeTempName and put in place by SaveTarget, or
// the source is copied or moved (CopyToTarget, MoveToTarget), or editor
// data is written (SaveEditorTarget).
//
// A target on disk is never truncated in place and never deleted first:
// its new content takes its place by rename(2), written through a symbolic
// link to the file it names, so a backup linked to the old file keeps the
// old content and a failure leaves the old target as it was. Temporary
// files beside a disk target have no name until they take its place
// (CreateUnnamedTemp); one that cannot take it is deleted. An archive
// target's lies in the temporary folder.
//
// Member paths built from source paths take "::" as "/"; one that would
// climb out of its folder ("..", absolute) is refused.
#pragma once

#include <functional>
#include <set>
#include <string>

#include "model/target/file_control.h"
#include "model/types/enums.h"

namespace scandroft {

class TStream;
class TVXEditorData;

class TTargetControl : public TFileControl {
 public:
  TTargetControl(TTargetType targetType, TTargetDest targetDest, const std::string& targetLocation);
  ~TTargetControl() override;

  // The searched folder (with its trailing "/") the next sources lie in.
  void SetSearchFolder(const std::string& folder);
  // The target path of source, in targetPath. False (with ErrorMessage())
  // when the target is refused or its archive cannot be opened; every
  // write to it then fails too.
  bool PrepareTarget(const std::string& source, std::string& targetPath);
  // Creates the target's folder (nothing for an archive target).
  bool ForceTargetFolder();
  // One (mode 1) or two (mode 2) new, empty temporary files for the
  // target's content. False with ErrorMessage() when they cannot be made.
  bool MakeTempName(int mode, std::string& tempName, std::string& tempName2);
  // The current archive member's content into stream, and its date; -1
  // (nothing written) on disk or when the member cannot be read.
  TDateTime GetArchiveEntryDate(TStream& stream);
  bool CopyToTarget();
  bool MoveToTarget();
  // Puts temporary file 1 or 2 in the target's place, with fileDate when it
  // is above 0. When a disk target cannot be replaced it stays as it was
  // and the temporary file is deleted.
  bool SaveTarget(int which, TDateTime fileDate);
  // Hands temporary file 1 or 2 over to the caller, who deletes it or puts
  // it in place itself; the control forgets it.
  std::string TakeTempName(int which);
  // The failure of putting a flushed temporary file in place of the
  // current disk target (MoveFlushedFileReplacing raised reason): the
  // message, the temporary file deleted; false.
  bool FlushedTargetFailed(const std::string& temp, const std::string& reason);
  bool SaveEditorTarget(TVXEditorData& data, bool writeBOM, TDateTime fileDate);
  void DeleteTempFiles();

  TTargetType TargetType() const { return FTargetType; }
  TTargetDest TargetDest() const { return FTargetDest; }
  const std::string& TargetLocation() const { return FTargetLocation; }
  const std::string& SearchFolder() const { return FSearchFolder; }
  const std::string& SourcePath() const { return FSourcePath; }
  const std::string& TempName() const { return FTempName; }
  const std::string& TempName2() const { return FTempName2; }
  bool TempInTempFolder() const { return FTempInTempFolder; }

 private:
  // The source's path below the searched folder ("::" as "/").
  std::string RelativeSource() const;
  // Refuses the prepared target: false, with the message naming path.
  bool Refuse(const std::string& path);
  bool TargetUsable();
  bool SameAsSource();
  // The failure of a disk write: the message and false.
  bool DiskFailure(const std::string& reason);
  // The failure of ForceFolder: the message and false.
  bool FolderFailure();
  // Targets in place are written through links; copies below a folder never.
  bool FollowLinks() const { return FWriteRoot.empty(); }
  // Mode bits of a copy's new file: its source's; -1 in place.
  int CopyMode() const;
  // A new content of the current disk target, written as FollowLinks says.
  void WriteDisk(const std::function<void(TStream&)>& write);
  bool SaveFailure(const std::string& reason);
  bool CopyFromMember(bool move);
  bool CopyFromDisk(bool move);
  bool StoreDiskFile(const std::string& fileName, TDateTime date);
  bool SaveInArchive(const std::string& temp, TDateTime fileDate);

  std::string FTempFolder;
  bool FTempInTempFolder = false;
  TTargetType FTargetType;
  TTargetDest FTargetDest;
  std::string FTargetLocation;
  std::string FSearchFolder;
  bool FSearchFolderSet = false;
  std::string FTargetFolder;
  std::string FTargetArchivePath;
  std::string FTempName;
  std::string FTempName2;
  bool FRefused = false;
  std::string FRefusal;
  // Folders already rid of a killed run's temporary files.
  std::set<std::string> FSweptFolders;
};

}  // namespace scandroft
