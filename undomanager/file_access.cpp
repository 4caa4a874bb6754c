#include "undomanager/file_access.h"

#include <cerrno>

#include "model/archive/archive_list.h"
#include "model/archive/listed_zip.h"
#include "model/undo/undo_control.h"
#include "model/undo/undo_history.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/streams.h"

namespace scandroft {

namespace {

[[noreturn]] void RaiseRestore(const TUndoControl& target, const std::string& reason) {
  throw EScandroftUndo("Unable to restore the file \"%s\": %s", {target.FullPath(), reason});
}

int MemberIndex(TUndoControl& control) {
  return control.Archive() ? control.Archive()->FindEntry(control.ItemName()) : -1;
}

// Writes the archive's pending changes to the disk now.
void CommitHeldArchive(TUndoControl& control) {
  TListedVCLZip* again = ArchiveList().OpenArchive(control.Archive()->Path(), false);
  ArchiveList().ReleaseArchive(again, true);
}

// Stores source's file as target's member, dated date, and commits.
void StoreMember(TUndoControl& source, TUndoControl& target, TDateTime date) {
  if (!target.SwitchArchive(true)) RaiseRestore(target, target.ErrorMessage());
  TListedVCLZip& archive = *target.Archive();
  int stored;
  if (source.InArchive()) {
    TMemoryStream data;
    if (source.Archive()->UnZipToStream(data, MemberIndex(source)) != 1)
      RaiseRestore(target, source.Archive()->LastError());
    stored = archive.ZipFromStream(data, target.ItemName());
  } else {
    TFileStream data(source.FullPath(), fmOpenRead | fmShareDenyWrite);
    stored = archive.ZipFromStream(data, target.ItemName());
  }
  if (stored != 1) RaiseRestore(target, archive.LastError());
  const int index = archive.FindEntry(target.ItemName());
  if (index >= 0) archive.SetDateTime(index, date);
  CommitHeldArchive(target);
}

// Writes source's member as target's disk file, dated date.
void ExtractMember(TUndoControl& source, TUndoControl& target, TDateTime date) {
  const std::string folder = ExtractFilePath(target.FullPath());
  if (!folder.empty() && !ForceDirectories(folder))
    RaiseRestore(target, Format("the folder \"%s\" cannot be created", {folder}));
  AtomicWriteFile(target.FullPath(), [&](TStream& out) {
    if (source.Archive()->UnZipToStream(out, MemberIndex(source)) != 1)
      throw EReadError(source.Archive()->LastError());
  });
  FileSetDate(target.FullPath(), date);
}

}  // namespace

std::mutex& UndoControlsLock() {
  static std::mutex lock;
  return lock;
}

bool Locate(TUndoControl& control, const std::string& path) {
  control.SetPath(path);
  if (!control.InArchive()) {
    control.ReleaseCurrentArchive();
    TFileInfo info;
    return GetFileInfo(path, info) && !info.IsDirectory && !info.IsSpecial;
  }
  return control.SwitchArchive(false) && MemberIndex(control) >= 0;
}

void LocatedInfo(TUndoControl& control, TDateTime& date, std::int64_t& size) {
  control.GetSourceInfo(date, size);
}

void DeleteLocated(TUndoControl& control) {
  if (!control.InArchive()) {
    if (!DeleteFile(control.FullPath()) && errno != ENOENT)
      throw EScandroftUndo("Unable to delete the file \"%s\": %s",
                           {control.FullPath(), SysErrorMessage(errno)});
    return;
  }
  const int index = MemberIndex(control);
  if (index < 0) return;
  control.Archive()->Select(index);
  control.Archive()->DeleteSelectedEntries();
  try {
    CommitHeldArchive(control);
  } catch (const Exception& e) {
    throw EScandroftUndo("Unable to delete the file \"%s\": %s", {control.FullPath(), e.Message()});
  }
}

void RestoreLocated(TUndoControl& source, TUndoControl& target, TDateTime date) {
  try {
    if (target.InArchive()) {
      StoreMember(source, target, date);
    } else if (source.InArchive()) {
      ExtractMember(source, target, date);
    } else {
      const std::string folder = ExtractFilePath(target.FullPath());
      if (!folder.empty() && !ForceDirectories(folder))
        RaiseRestore(target, Format("the folder \"%s\" cannot be created", {folder}));
      // The backup takes the target's place whole, with its own date.
      if (!ReplaceFile(source.FullPath(), target.FullPath(), true))
        RaiseRestore(target, SysErrorMessage(errno));
      return;
    }
  } catch (const EScandroftUndo&) {
    throw;
  } catch (const Exception& e) {
    RaiseRestore(target, e.Message());
  }
  // The copy is in place: only now the source goes.
  DeleteLocated(source);
}

void ReleaseUndoControls() {
  UndoBackupControl().ReleaseCurrentArchive();
  UndoTargetControl().ReleaseCurrentArchive();
}

}  // namespace scandroft
