/*
 * Finds, compares, deletes and restores files that are either plain disk files or members of an
 * archive. Locate points a control at a path and the other functions act on what it points at, so
 * a control must be positioned first. RestoreLocated picks a route by where source and target lie,
 * and the routes that copy end by deleting the source through DeleteLocated. Changes to members
 * stay pending until CommitHeldArchive writes them, or, for deletions while a batch lives on the
 * thread, until the batch's Finish does.
 */
#include "undomanager/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "model/archive/archive_list.h"
#include "model/archive/listed_zip.h"
#include "model/undo/undo_control.h"
#include "model/undo/undo_history.h"
#include "platform/exceptions.h"
#include "platform/file_time.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/streams.h"

namespace scandroft {

namespace {

[[noreturn]] void RaiseRestore(const TUndoControl& target, const std::string& reason) {
  throw EScandroftUndo("Unable to restore the file \"%s\": %s", {target.FullPath(), reason});
}

// Looked up by name at each use instead of being kept, because storing or deleting members can
// change the positions. Gives -1 when the control holds no archive.
int MemberIndex(TUndoControl& control) {
  return control.Archive() ? control.Archive()->FindEntry(control.ItemName()) : -1;
}

// Writes the archive's pending changes to the disk now.
void CommitHeldArchive(TUndoControl& control) {
  // The changes were made through the control's own pointer, so this relies on the list handing
  // back the archive already open under that path. The release with true does the writing.
  TListedVCLZip* again = ArchiveList().OpenArchive(control.Archive()->Path(), false);
  ArchiveList().ReleaseArchive(again, true);
}

// Stores source's file as target's member, dated date, and commits.
void StoreMember(TUndoControl& source, TUndoControl& target, TDateTime date) {
  if (!target.SwitchArchive(true)) RaiseRestore(target, target.ErrorMessage());
  TListedVCLZip& archive = *target.Archive();
  // The source's own time, exactly; date (the record's) when it has none.
  TFileTime exact;
  const bool timed = source.InArchive() ? source.Archive()->ModifiedTime(MemberIndex(source), exact)
                                        : GetFileModified(source.FullPath(), exact);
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
  if (index >= 0 && timed)
    archive.SetModifiedTime(index, exact);
  else if (index >= 0)
    archive.SetDateTime(index, date);
  // Committed last, so that the member's content and its date reach the disk in the same write.
  CommitHeldArchive(target);
}

// Writes source's member as target's disk file, dated date.
void ExtractMember(TUndoControl& source, TUndoControl& target, TDateTime date) {
  const std::string folder = ExtractFilePath(target.FullPath());
  if (!folder.empty() && !ForceDirectories(folder))
    RaiseRestore(target, Format("the folder \"%s\" cannot be created", {folder}));
  // An error thrown inside the writer leaves through AtomicWriteFile, and RestoreLocated rewords
  // it as EScandroftUndo.
  AtomicWriteFile(target.FullPath(), [&](TStream& out) {
    if (source.Archive()->UnZipToStream(out, MemberIndex(source)) != 1)
      throw EReadError(source.Archive()->LastError());
  });
  // The member's own time as integers: the record's TDateTime rounds it.
  TFileTime exact;
  if (source.Archive()->ModifiedTime(MemberIndex(source), exact))
    SetFileModified(target.FullPath(), exact);
  else
    FileSetDate(target.FullPath(), date);
}

}  // namespace

namespace {

// The innermost batch of this thread. FOuter links to the one around it, so batches nest like a
// stack and must end in reverse order of their creation.
thread_local TArchiveDeleteBatch* CurrentBatch = nullptr;

}  // namespace

TArchiveDeleteBatch::TArchiveDeleteBatch() : FOuter(CurrentBatch) { CurrentBatch = this; }

TArchiveDeleteBatch::~TArchiveDeleteBatch() {
  // A negative since still writes the archives but skips the removal of emptied ones.
  if (!FFinished) Finish(-1);
  CurrentBatch = FOuter;
}

TListedVCLZip* TArchiveDeleteBatch::Hold(const std::string& archivePath) {
  // One entry per path: a thousand members deleted from one archive give one open here and one
  // release in Finish. A null result is kept as well, and Finish passes over it.
  auto held = FHeld.find(archivePath);
  if (held == FHeld.end()) held = FHeld.emplace(archivePath, ArchiveList().OpenArchive(archivePath, false)).first;
  return held->second;
}

std::vector<std::string> TArchiveDeleteBatch::Finish(TDateTime since) {
  FFinished = true;
  // Taken off the stack before the work starts, so deletions after Finish go to the outer batch or
  // are committed at once. The lock taken below is not recursive: a caller already holding it
  // would deadlock.
  CurrentBatch = FOuter;
  std::vector<std::string> failures;
  std::lock_guard<std::mutex> guard(UndoControlsLock());
  for (const auto& [path, archive] : FHeld) {
    if (!archive) continue;
    try {
      ArchiveList().ReleaseArchive(archive, true);
      // Comes after the release because it judges the file on disk, which holds the members until
      // then. When the release throws, this is skipped and the archive stays.
      if (since >= 0) RemoveEmptiedArchive(path, since);
    } catch (const Exception& e) {
      failures.push_back(Format("Unable to delete the restored backups from the archive \"%s\": %s",
                                {path, e.Message()}));
    }
  }
  FHeld.clear();
  return failures;
}

std::mutex& UndoControlsLock() {
  static std::mutex lock;
  return lock;
}

bool Locate(TUndoControl& control, const std::string& path) {
  control.SetPath(path);
  if (!control.InArchive()) {
    // A control moved from a member to a plain file would otherwise keep the former archive open.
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
    // A file that is already gone counts as deleted, just as a missing member does below.
    if (!DeleteFile(control.FullPath()) && errno != ENOENT)
      throw EScandroftUndo("Unable to delete the file \"%s\": %s",
                           {control.FullPath(), SysErrorMessage(errno)});
    return;
  }
  const int index = MemberIndex(control);
  if (index < 0) return;
  control.Archive()->Select(index);
  control.Archive()->DeleteSelectedEntries();
  if (TArchiveDeleteBatch* batch = CurrentBatch) {
    // Called while the control still has the archive, so the pending deletion outlives the
    // control's move to another path.
    batch->Hold(control.Archive()->Path());
    return;
  }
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
    // Already worded for the user; the handler below would wrap the text in a second "Unable to
    // restore" message.
    throw;
  } catch (const Exception& e) {
    RaiseRestore(target, e.Message());
  }
  // The copy is in place: only now the source goes.
  DeleteLocated(source);
}

namespace {

// The located file's bytes to read from the start: the file itself, or the
// member extracted.
std::unique_ptr<TStream> OpenLocated(TUndoControl& control) {
  if (!control.InArchive()) return std::make_unique<TFileStream>(control.FullPath(), fmOpenRead);
  auto data = std::make_unique<TMemoryStream>();
  if (control.Archive()->UnZipToStream(*data, MemberIndex(control)) != 1)
    throw EReadError(control.Archive()->LastError());
  data->SetPosition(0);
  return data;
}

}  // namespace

bool SameDiskFile(TUndoControl& a, TUndoControl& b) {
  struct stat sa, sb;
  // stat follows symbolic links, so a link and its target count as one file. Inode numbers are
  // unique only within a device, hence both are compared. Members never match here.
  return !a.InArchive() && !b.InArchive() && stat(KernelPath(a.FullPath()).c_str(), &sa) == 0 &&
         stat(KernelPath(b.FullPath()).c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

namespace {

constexpr char kKeptSuffix[] = ".~undo~";

}  // namespace

bool SameContent(TUndoControl& a, TUndoControl& b) {
  if (SameDiskFile(a, b)) return true;
  try {
    std::unique_ptr<TStream> first = OpenLocated(a), second = OpenLocated(b);
    if (first->Size() != second->Size()) return false;
    constexpr std::size_t kBlock = 1 << 16;
    auto x = std::make_unique<char[]>(kBlock), y = std::make_unique<char[]>(kBlock);
    for (;;) {
      // Sizes are equal by now, yet a file may still change while it is read, so differing counts
      // end the comparison too. Two equal files of 100000 bytes give blocks of 65536 and 34464,
      // then 0 for both, which means the same.
      const std::size_t n = first->Read(x.get(), kBlock);
      if (second->Read(y.get(), kBlock) != n || std::memcmp(x.get(), y.get(), n) != 0) return false;
      if (n == 0) return true;
    }
  } catch (const Exception&) {
    return false;  // what cannot be read is not known to be the same
  }
}

std::string KeepAside(TUndoControl& control) {
  const std::string& path = control.FullPath();
  try {
    if (control.InArchive()) {
      TListedVCLZip& archive = *control.Archive();
      std::string name = control.ItemName() + kKeptSuffix;
      // The first try has no number: "a.txt.~undo~", then "a.txt.~undo~2", "a.txt.~undo~3" and so
      // on.
      for (int n = 2; archive.FindEntry(name) >= 0; ++n)
        name = control.ItemName() + kKeptSuffix + std::to_string(n);
      std::unique_ptr<TStream> data = OpenLocated(control);
      TFileTime date;
      const bool timed = archive.ModifiedTime(MemberIndex(control), date);
      if (archive.ZipFromStream(*data, name) != 1) throw Exception(archive.LastError());
      if (timed) archive.SetModifiedTime(archive.FindEntry(name), date);
      CommitHeldArchive(control);
      return control.ArchivePath() + "::" + name;
    }
    // link() fails on a name that exists, so testing and taking the name are one step and no other
    // process can slip in between. Both names then share one inode: writing into the original in
    // place would change the kept content too, so whatever follows must replace the file instead.
    for (int n = 1;; ++n) {
      const std::string kept = path + kKeptSuffix + (n > 1 ? std::to_string(n) : std::string());
      // A second name of the file: the same bytes, date and mode, at once.
      if (link(KernelPath(path).c_str(), KernelPath(kept).c_str()) == 0) {
        SyncFolder(ExtractFilePath(kept));
        return kept;
      }
      if (errno == EEXIST) continue;
      // No links here: a copy, never over another file.
      if (CopyFile(path, kept, true)) return kept;
      // EEXIST here means the name was taken between link() and the copy, so the loop goes on with
      // the next number.
      if (errno != EEXIST) throw Exception(SysErrorMessage(errno));
    }
  } catch (const Exception& e) {
    throw EScandroftUndo(
        "Unable to keep the file \"%s\", changed after the action, before restoring it: %s",
        {path, e.Message()});
  }
}

void RemoveEmptiedArchive(const std::string& archivePath, TDateTime since) {
  struct statx st;
  // The call can succeed without a birth time, so the returned mask is tested too; without it
  // nothing proves the archive is new.
  if (statx(AT_FDCWD, KernelPath(archivePath).c_str(), 0, STATX_BTIME | STATX_SIZE, &st) != 0 ||
      !(st.stx_mask & STATX_BTIME))
    return;
  // Only the end record of a zip without members or comment.
  constexpr std::size_t kEmptyZip = 22;
  if (st.stx_size != kEmptyZip) return;
  if (UnixToDateTime(st.stx_btime.tv_sec, st.stx_btime.tv_nsec) < since) return;
  char bytes[kEmptyZip];
  TFileStream file(archivePath, fmOpenRead);
  // The size alone could fit another small file, so the end record's signature is checked, and
  // bytes 10 and 11, its total member count, must be zero.
  if (file.Read(bytes, kEmptyZip) != kEmptyZip || std::memcmp(bytes, "PK\x05\x06", 4) != 0 ||
      bytes[10] != 0 || bytes[11] != 0)
    return;
  DeleteFile(archivePath);
}

void ReleaseUndoControls() {
  UndoBackupControl().ReleaseCurrentArchive();
  UndoTargetControl().ReleaseCurrentArchive();
}

}  // namespace scandroft
