/*
 * Names, reaches and stores one item at a time, either a file on disk or a member of an archive.
 * SetPath splits a path into its parts; for a member, SwitchArchive then takes a reference from
 * the shared archive list, and for a file ForceFolder prepares the folder. The store methods put
 * content into the current archive under FItemName and finish with Stamp, so the archive must be
 * open and the name set before them. The reference is given back on a switch, by
 * ReleaseCurrentArchive or at destruction, and write errors can surface there.
 */
#include "model/target/file_control.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "model/archive/archive_list.h"
#include "model/archive/archive_names.h"
#include "model/archive/listed_zip.h"
#include "model/types/enums.h"
#include "pattern/syntax/path_extracter.h"
#include "platform/exceptions.h"
#include "platform/file_time.h"
#include "platform/files.h"
#include "platform/streams.h"

namespace scandroft {

namespace {

// Position of the first "%N%" (any case), or npos.
std::size_t FindNumberMark(const std::string& text) {
  // The bound lets both following characters be read, and a miss moves on by one character, so
  // "%%N%" is found at position 1.
  for (std::size_t at = text.find('%'); at != std::string::npos && at + 2 < text.size();
       at = text.find('%', at + 1))
    if ((text[at + 1] == 'N' || text[at + 1] == 'n') && text[at + 2] == '%') return at;
  return std::string::npos;
}

// The candidates of text: "%N%" replaced by 1, 2, 3 ...; the first that
// passes. Without the mark, text itself.
template <class Passes>
std::string Number(const std::string& text, Passes passes) {
  // Without a mark the text comes back untested and may name something that exists. With one, the
  // loop ends when passes accepts a candidate: "b%N%.zip" is tried as "b1.zip", "b2.zip" and so
  // on, and a second mark stays as text.
  const std::size_t at = FindNumberMark(text);
  if (at == std::string::npos) return text;
  for (long long n = 1;; ++n) {
    std::string candidate = text;
    candidate.replace(at, 3, std::to_string(n));
    if (passes(candidate)) return candidate;
  }
}

// Contents up to this size are stored from memory.
constexpr std::uint64_t kStoreInMemory = 16u << 20;

// Permission bits of the file at path, which a member stored from it
// keeps: a private file stays private in an archive too. -1 when unknown.
int FileMode(const std::string& path) {
  // stat follows a link, so the bits are those of the file it leads to; the mask drops
  // set-user-ID, set-group-ID and sticky bits.
  struct stat st;
  return ::stat(KernelPath(path).c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

// Anything stands at path (a file, a folder, a link).
bool Occupied(const std::string& path) {
  // The trailing "/" goes first, so that a plain file or a link standing where a folder is wanted
  // is found too.
  TFileInfo info;
  return GetFileInfo(ExcludeTrailingPathDelimiter(path), info) || info.IsBrokenLink;
}

}  // namespace

std::string JoinMessage(const std::string& text, const std::string& reason) {
  return reason.empty() ? text : text + "\r\n" + reason;
}

// An empty path means the base folder itself and passes without the member name test.
bool IsSafeRelativePath(const std::string& path) { return path.empty() || IsSafeMemberName(path); }

std::string MembersAsFolders(const std::string& path) {
  std::string result;
  result.reserve(path.size());
  // "/d/a.zip::b.txt" becomes "/d/a.zip/b.txt"; a single ":" is kept, and ":::" gives "/:".
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == ':' && i + 1 < path.size() && path[i + 1] == ':') {
      result += '/';
      ++i;
    } else {
      result += path[i];
    }
  }
  return result;
}

bool SameDiskPath(const std::string& a, const std::string& b) {
  if (a == b) return true;
  // weakly_canonical accepts a path whose last parts do not exist, so a backup not made yet can be
  // compared. Paths are compared, not inodes: two hard links to one file count as different
  // places.
  auto canonical = [](const std::string& path) {
    std::string real = path;
    try {
      real = ResolveWriteTarget(path);
    } catch (const Exception&) {
      // A link loop: compare the name as it stands.
    }
    std::error_code error;
    const auto result = std::filesystem::weakly_canonical(ExpandFileName(real), error);
    return error ? ExpandFileName(real) : result.string();
  };
  return canonical(a) == canonical(b);
}

TFileControl::TFileControl() : FPathExtracter(std::make_unique<TPathExtracter>()) {}

TFileControl::~TFileControl() {
  try {
    ReleaseCurrentArchive();
  } catch (const Exception&) {
    // The archive list keeps the changes and reports them at the end.
  }
}

void TFileControl::SetPath(const std::string& path) {
  FFullPath = path;
  // The position is that of the second colon, counted from 0: for "/d/a.zip::b" it is 9, so the
  // archive is the first 8 characters and the item starts at 10. FArchive is not touched here;
  // SwitchArchive has to follow for a member.
  const int split = SplitArchivePath(path);
  if (split >= 1) {
    FArchivePath = path.substr(0, split - 1);
    FItemName = path.substr(split + 1);
    FFolder.clear();
  } else {
    FArchivePath.clear();
    FItemName = ExtractFileName(path);
    FFolder = ExtractFilePath(path);
  }
}

std::string TFileControl::GetFileName() const { return ExtractFileName(FItemName); }

// FFolderCreated keeps its value, so a caller going on to a new folder clears it, as
// MakeBackupName does; otherwise ForceFolder returns at once.
void TFileControl::SetWriteRoot(const std::string& root) {
  FWriteRoot = root;
  FDiskFolder.clear();
  FHeldFolder.clear();
}

// A held folder and a write root exclude each other. A held folder exists already, so ForceFolder
// is told that nothing is left to make.
void TFileControl::UseHeldFolder(const std::string& heldFolder) {
  FWriteRoot.clear();
  FHeldFolder = heldFolder;
  FDiskFolder = heldFolder;
  if (!heldFolder.empty()) FFolderCreated = true;
}

bool TFileControl::ForceFolder() {
  if (FFolderCreated) return true;
  FFolderError.clear();
  FLinkInTheWay = false;
  if (!FWriteRoot.empty() && FFolder.compare(0, FWriteRoot.size(), FWriteRoot) == 0) {
    // The walk gets the part below the root: root "/out/" and folder "/out/a/b/" hand over "a/b/".
    if (!FNoFollow.Reach(FWriteRoot, FFolder.substr(FWriteRoot.size()), FDiskFolder)) {
      FFolderError = FNoFollow.Error();
      FLinkInTheWay = FNoFollow.LinkInTheWay();
      FDiskFolder.clear();
      return false;
    }
    // This check follows Reach because the bare name is looked up in the folder Reach arrived at.
    if (FNoFollow.IsLink(FItemName)) {
      FFolderError = "\"" + FFullPath + "\" is a symbolic link";
      FLinkInTheWay = true;
      return false;
    }
    FFolderCreated = true;
    return true;
  }
  FDiskFolder.clear();
  // Files that follow each other in one folder create it once. FLastFolder is set after success,
  // so a folder that failed is tried again for the next file.
  if (!FFolder.empty() && FFolder != FLastFolder) {
    if (!ForceDirectories(FFolder)) {
      FFolderError = SysErrorMessage(errno);
      return false;
    }
    FLastFolder = FFolder;
  }
  FFolderCreated = true;
  return true;
}

// Zero for both values stands for a missing archive, member or file, and for a folder or special
// file; Stamp in turn takes a date of 0 as no date.
void TFileControl::GetSourceInfo(TDateTime& date, std::int64_t& size) {
  date = 0;
  size = 0;
  if (InArchive()) {
    if (!FArchive) return;
    const int index = FArchive->FindEntry(FItemName);
    if (index < 0) return;
    date = FArchive->DateTime(index);
    size = static_cast<std::int64_t>(FArchive->UncompressedSize(index));
    return;
  }
  TFileInfo info;
  if (!GetFileInfo(DiskPath(), info) || info.IsDirectory || info.IsSpecial) return;
  date = info.ModTime;
  size = info.Size;
}

bool TFileControl::SwitchArchive(bool create) {
  // With the archive already current, create has no effect and the reference is kept.
  if (FArchive && FArchive->Path() == FArchivePath) return true;
  TListedVCLZip* opened = nullptr;
  try {
    opened = ArchiveList().OpenArchive(FArchivePath, create);
    if (!opened) FErrorMessage = Format("The archive \"%s\" does not exist", {FArchivePath});
  } catch (const Exception& error) {
    FErrorMessage = error.Message();
  }
  // The new archive is opened before the old one is released, and FArchive is replaced first, so a
  // failing release cannot leave it pointing at the old one. That failure is recorded for the old
  // path and does not change the result, which tells about the new archive.
  TListedVCLZip* old = FArchive;
  FArchive = opened;
  if (old) {
    // Copied now, as the object may be gone after the release.
    const std::string path = old->Path();
    try {
      ArchiveList().ReleaseArchive(old, false);
    } catch (const Exception& error) {
      FArchiveErrors.push_back(error.Message());
      FFailedArchives.push_back({path, error.Message()});
    }
  }
  return opened != nullptr;
}

void TFileControl::ReleaseCurrentArchive() {
  TListedVCLZip* old = FArchive;
  // Cleared before the release, so that after a throw a second call does nothing. The destructors
  // count on this: TBackupControl's calls here first, then the base class's does.
  FArchive = nullptr;
  if (!old) return;
  const std::string path = old->Path();
  try {
    ArchiveList().ReleaseArchive(old, false);
  } catch (const Exception& error) {
    // Recorded before the exception goes on, because TBackupControl's destructor reads this list
    // to decide which staged files to leave in place.
    FFailedArchives.push_back({path, error.Message()});
    throw;
  }
}

bool TFileControl::CommitArchive(const std::string& prefix) {
  try {
    // A second reference given back with commit writes at once and leaves
    // ours in place.
    TListedVCLZip* again = ArchiveList().OpenArchive(FArchive->Path(), false);
    ArchiveList().ReleaseArchive(again, true);
    return true;
  } catch (const Exception& error) {
    FErrorMessage = JoinMessage(prefix, error.Message());
    return false;
  }
}

// Expand works from the path set here last, so this call has to come before it.
void TFileControl::SetPlaceholderPath(const std::string& path) {
  FPathExtracter->SetPath(MembersAsFolders(path));
}

std::string TFileControl::Expand(const std::string& text) {
  return FPathExtracter->ExpandPlaceholders(text);
}

void TFileControl::ExpandLocation(const std::string& searchFolder, TLocationKind kind,
                                  const std::string& location, std::string& folder,
                                  std::string& archivePath) {
  // This replaces the extracter's path for every kind, lkOther included; a target's own path must
  // be set again before its placeholders are expanded.
  SetPlaceholderPath(searchFolder);
  switch (kind) {
    case lkFolder: {
      const std::string expanded = Expand(location);
      // An empty result stays empty, since MakeBackupName takes an empty folder as a location it
      // must refuse.
      folder = expanded.empty() ? std::string() : IncludeTrailingPathDelimiter(expanded);
      break;
    }
    case lkArchive:
      archivePath = Expand(location);
      break;
    case lkNumberedArchive:
      archivePath = NumberedArchivePath(Expand(location));
      break;
    case lkOther:
      break;
  }
}

std::string TFileControl::UniqueArchiveName(const std::string& text) {
  // A name handed out earlier passes although it exists by now, so one template leads all files to
  // one archive. With "b1.zip" on disk beforehand, "b%N%.zip" gives "b2.zip" on the first call and
  // again on later ones.
  std::string result = Number(text, [&](const std::string& candidate) {
    return FUsedArchiveNames.count(candidate) > 0 || !Occupied(candidate);
  });
  FUsedArchiveNames.insert(result);
  return result;
}

std::string TFileControl::UniqueFolderName(const std::string& text) {
  // Names given out before are reused as for archives; "/b/%N%/" is tested as "/b/1", without its
  // trailing "/".
  std::string result = Number(text, [&](const std::string& candidate) {
    return FUsedFolderNames.count(candidate) > 0 || !Occupied(candidate);
  });
  FUsedFolderNames.insert(result);
  return result;
}

std::string TFileControl::UniqueDiskName(const std::string& text) {
  // Nothing is remembered here: two calls before the file is created give the same name.
  return Number(text, [](const std::string& candidate) { return !Occupied(candidate); });
}

std::string TFileControl::UniqueEntryName(const std::string& text) {
  return Number(text, [&](const std::string& candidate) { return !EntryExists(candidate); });
}

bool TFileControl::EntryExists(const std::string& name) {
  // With no archive open the answer is false, which also ends the numbering loops at their first
  // candidate. FArchivePath or the folder must be set before names are tested.
  if (InArchive()) return FArchive && FArchive->FindEntry(name) >= 0;
  return Occupied(DiskFolder() + name);
}

bool TFileControl::FileExists() {
  if (InArchive()) return FArchive && FArchive->FindEntry(FItemName) >= 0;
  // The qualifier is needed because the member of the same name hides the free function.
  return scandroft::FileExists(DiskPath());
}

TFileControl::TStoreResult TFileControl::StoreFromArchive(TListedVCLZip& from, int index,
                                                          TDateTime date, std::string& reason) {
  TFileTime exact;
  const bool timed = from.ModifiedTime(index, exact);
  std::string temp;
  try {
    int stored;
    // The limit is 16777216 bytes: a member of just that size goes through memory, one byte more
    // goes through a temporary file.
    if (from.UncompressedSize(index) <= kStoreInMemory) {
      TMemoryStream data;
      if (from.UnZipToStream(data, index) != 1) {
        reason = from.LastError();
        return srReadFailed;
      }
      stored = FArchive->ZipFromStream(data, FItemName);
    } else {
      temp = MakeTempFileName();
      bool extracted;
      {
        // The inner block closes the file before it is handed to the archive or deleted.
        TFileStream file(temp, fmOpenWrite);
        extracted = from.UnZipToStream(file, index) == 1;
      }
      if (!extracted) {
        reason = from.LastError();
        DeleteFile(temp);
        return srReadFailed;
      }
      stored = FArchive->ZipFromTempFile(temp, FItemName);
      if (stored) temp.clear();  // the archive's now
    }
    if (!stored) {
      reason = FArchive->LastError();
      // A name still in temp marks a file the archive did not take, which is removed here or in
      // the handler below.
      if (!temp.empty()) DeleteFile(temp);
      return srStoreFailed;
    }
  } catch (const Exception& error) {
    if (!temp.empty()) DeleteFile(temp);
    reason = error.Message();
    return srStoreFailed;
  }
  // Done after storing, since Stamp looks the member up by its name.
  Stamp(date, from.Mode(index), timed ? &exact : nullptr);
  return srStored;
}

TFileControl::TStoreResult TFileControl::StoreFromFile(const std::string& fileName, TDateTime date,
                                                       std::string& reason) {
  TFileTime exact;
  const bool timed = GetFileModified(fileName, exact);
  std::string temp;
  try {
    TFileStream in(fileName, fmOpenRead | fmShareDenyNone);
    int stored;
    if (static_cast<std::uint64_t>(in.Size()) <= kStoreInMemory) {
      stored = FArchive->ZipFromStream(in, FItemName);
    } else {
      // The archive takes over the file given to ZipFromTempFile, so a large source is copied
      // first and the source itself stays with its owner.
      temp = MakeTempFileName();
      AtomicWriteFile(temp, [&](TStream& out) { out.CopyFrom(in, 0); });
      stored = FArchive->ZipFromTempFile(temp, FItemName);
      if (stored) temp.clear();
    }
    if (!stored) {
      reason = FArchive->LastError();
      if (!temp.empty()) DeleteFile(temp);
      return srStoreFailed;
    }
  } catch (const EFOpenError& error) {
    // Kept apart from the general handler so that a source that cannot be opened is told as a read
    // failure.
    reason = error.Message();
    return srReadFailed;
  } catch (const Exception& error) {
    if (!temp.empty()) DeleteFile(temp);
    reason = error.Message();
    return srStoreFailed;
  }
  Stamp(date, FileMode(fileName), timed ? &exact : nullptr);
  return srStored;
}

TFileControl::TStoreResult TFileControl::StoreLaterFromFile(int fromDir, const std::string& fromName, TDateTime date,
                                                            TFileAt& staged, std::string& reason) {
  // Emptied at the start and after each failure, so the caller holds a file just when srStored
  // comes back.
  staged = TFileAt();
  const std::string& zipName = FArchive->ZipName();
  try {
    // Beside the archive in the folder it was opened in, whatever the
    // folder's path names by now.
    staged = KeepNewFileAt(fromDir, fromName, StagingFolder(), ExtractFilePath(zipName), ExtractFileName(zipName));
  } catch (const Exception& error) {
    staged = TFileAt();
    reason = error.Message();
    return srReadFailed;
  }
  // From here the archive reads its new member from the staged file, which has to stay until the
  // archive is written. If the archive refuses it, nobody else knows the file, so it is deleted at
  // once.
  if (!FArchive->ZipFromKeptFile(staged, FItemName)) {
    reason = FArchive->LastError();
    DeleteFileAt(staged);
    staged = TFileAt();
    return srStoreFailed;
  }
  // The staged file is the original itself, or a copy with its date and mode.
  const std::string kept = staged.HandlePath();
  TFileTime exact;
  // Mode and time are read from the staged file, not from the source's name, which may lead to
  // another file by then.
  Stamp(date, FileMode(kept), GetFileModified(kept, exact) ? &exact : nullptr);
  return srStored;
}

std::shared_ptr<const TFolderHandle> TFileControl::StagingFolder() {
  int fd = FArchive->FolderHandle();
  TFolderHandle opened;
  if (fd < 0) {
    // Only read so far (a nested archive's temporary copy): its folder now.
    std::string name;
    opened = TFolderHandle(OpenParentHandle(KernelPath(FArchive->ZipName()), name));
    fd = opened.Fd();
  }
  struct stat now, held;
  // Device and inode together identify a folder, so backups going to the same one share a single
  // handle instead of opening one each. If either fstat fails, a new handle is made.
  if (FStagingFolder && fstat(fd, &now) == 0 && fstat(FStagingFolder->Fd(), &held) == 0 && now.st_dev == held.st_dev &&
      now.st_ino == held.st_ino)
    return FStagingFolder;
  // A folder opened here is moved into the shared handle; a descriptor that belongs to the archive
  // goes through ShareFolderHandle instead.
  FStagingFolder = opened.Fd() >= 0 ? std::make_shared<const TFolderHandle>(std::move(opened))
                                    : ShareFolderHandle(fd, ExtractFilePath(FArchive->ZipName()));
  return FStagingFolder;
}

void TFileControl::Stamp(TDateTime date, int mode, const TFileTime* exact) {
  const int index = FArchive->FindEntry(FItemName);
  // The file's own time goes in as integers: a TDateTime rounds it.
  if (exact)
    FArchive->SetModifiedTime(index, *exact);
  else if (date > 0)
    FArchive->SetDateTime(index, date);
  if (mode >= 0) FArchive->SetMode(index, mode);
}

std::string TFileControl::NumberedArchivePath(const std::string& path) {
  // The first answer for a path is kept, because the archive exists once written and a fresh
  // search would then move on to the next number.
  const auto known = FNumberedArchives.find(path);
  if (known != FNumberedArchives.end()) return known->second;
  std::string result = path;
  if (FindNumberMark(path) != std::string::npos) {
    result = UniqueDiskName(path);
  } else if (Occupied(path)) {
    // The number goes before the extension; a name without one (a dot-file
    // included) gets ".zip".
    const std::size_t nameStart = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
    const std::size_t dot = path.rfind('.');
    // The dot must lie after the first character of the name: "/b/.cfg" gives "/b/.cfg2.zip", and
    // in "/b.d/a" the folder's dot does not count, giving "/b.d/a2.zip".
    const bool hasExt = dot != std::string::npos && dot > nameStart;
    const std::string stem = hasExt ? path.substr(0, dot) : path;
    const std::string ext = hasExt ? path.substr(dot) : ".zip";
    // The name without a number counts as the first, so an occupied "/b/a.zip" leads to
    // "/b/a2.zip", then "/b/a3.zip".
    for (long long n = 2;; ++n) {
      result = stem + std::to_string(n) + ext;
      if (!Occupied(result)) break;
    }
  }
  FNumberedArchives[path] = result;
  return result;
}

}  // namespace scandroft
