/*
 * Keeps open archives in one list, found by path, and counts their holders. OpenArchive looks for
 * the path first, then opens the file or hands a "::" path to OpenNested, which extracts the
 * member to a temporary file and keeps a reference on the outer archive. Releasing runs the other
 * way: at count 0 CloseArchive stores the changes, then the parent gets its reference back and may
 * close in turn. The private helpers rely on the caller holding the re-entrant FLock.
 */
#include "model/archive/archive_list.h"

#include <utility>

#include "model/archive/archive_names.h"
#include "model/archive/listed_zip.h"
#include "model/types/enums.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/streams.h"

namespace scandroft {

namespace {

std::unique_ptr<TArchiveList> TheArchiveList;

// Deeper nesting is refused: an archive that holds itself would otherwise
// be extracted without end.
constexpr int kMaxNesting = 16;

// Counts the separators, not the archives: "/d/a.zip::b.zip::c.zip" gives 2.
int Nesting(const std::string& path) {
  int count = 0;
  for (std::size_t at = path.find("::"); at != std::string::npos; at = path.find("::", at + 2)) ++count;
  return count;
}

}  // namespace

TArchiveList& ArchiveList() {
  if (!TheArchiveList) throw EInvalidOperation("The archive list is used before InitModel()");
  return *TheArchiveList;
}

void CreateArchiveList() {
  if (!TheArchiveList) TheArchiveList = std::make_unique<TArchiveList>();
}

TArchiveList::TArchiveList() = default;

TArchiveList::~TArchiveList() { ReleaseAll(); }

int TArchiveList::Count() {
  TCriticalSectionGuard guard(FLock);
  return static_cast<int>(FItems.size());
}

// Compares addresses without reading through them, so ReleaseArchive can be handed a pointer whose
// archive has already been closed and freed, and gets -1.
int TArchiveList::IndexOf(const TListedVCLZip* archive) const {
  for (int i = static_cast<int>(FItems.size()) - 1; i >= 0; --i)
    if (FItems[i].get() == archive) return i;
  return -1;
}

// The caller's reference is the first one. The returned pointer survives later growth of FItems,
// which moves the owning pointers and not the archives.
TListedVCLZip* TArchiveList::Add(std::unique_ptr<TListedVCLZip> archive) {
  archive->FRefCount = 1;
  FItems.push_back(std::move(archive));
  return FItems.back().get();
}

TListedVCLZip* TArchiveList::OpenArchive(const std::string& path, bool create, int homeFolder) {
  TCriticalSectionGuard guard(FLock);
  // An archive left at count 0 by a failed write is found here too, so opening it again brings
  // back its unwritten changes.
  for (int i = static_cast<int>(FItems.size()) - 1; i >= 0; --i) {
    if (FItems[i]->FPath == path) {
      // Read before, written now: its name is checked as a new one's is.
      if (create) OwnChain(FItems[i].get());
      ++FItems[i]->FRefCount;
      return FItems[i].get();
    }
  }
  const int split = SplitArchivePath(path);
  if (split > 0) {
    if (Nesting(path) > kMaxNesting)
      throw EZipError("\"%s\" is nested more than %d archives deep", {path, kMaxNesting});
    return OpenNested(path, split, create);
  }
  std::unique_ptr<TListedVCLZip> archive;
  TFileInfo info;
  if (homeFolder >= 0 && !create) {
    archive = std::make_unique<TListedVCLZip>(FLock, path, false, homeFolder);
  } else if (GetFileInfo(path, info)) {
    archive = std::make_unique<TListedVCLZip>(FLock, path, create);
  } else if (create) {
    const std::string folder = ExtractFileDir(path);
    if (!folder.empty() && !ForceDirectories(folder))
      throw EZipError("The folder \"%s\" cannot be created: %s", {folder, SysErrorMessage(errno)});
    archive = std::make_unique<TListedVCLZip>(FLock, path, true);
    archive->FCreated = true;
  } else {
    return nullptr;
  }
  archive->FPath = path;
  return Add(std::move(archive));
}

void TArchiveList::OwnChain(TListedVCLZip* archive) {
  // A nested archive is written into its parent: the file on disk at the
  // top of the chain is the one whose name is taken.
  while (archive->FParentArchive) archive = archive->FParentArchive;
  archive->OwnForWriting();
}

TListedVCLZip* TArchiveList::OpenNested(const std::string& path, int split, bool create) {
  // split is the position of the second colon: for "/d/a.zip::b.zip" it is 9, which gives
  // "/d/a.zip" and "b.zip".
  const std::string outerPath = path.substr(0, split - 1);
  const std::string member = path.substr(split + 1);
  // This reference belongs to the nested archive from here on; each way out without one has to
  // give it back.
  TListedVCLZip* outer = OpenArchive(outerPath, create);
  if (!outer) return nullptr;
  std::string temp;
  try {
    std::unique_ptr<TListedVCLZip> archive;
    const int index = outer->FindEntry(member);
    if (index >= 0) {
      temp = MakeTempFileName();
      {
        TFileStream file(temp, fmOpenWrite);
        if (!outer->UnZipToStream(file, index)) throw EZipError(outer->LastError());
      }
      archive = std::make_unique<TListedVCLZip>(FLock, temp, false);
      // The stored spelling, since FindEntry may have matched ignoring case and the write-back
      // must hit the same member.
      archive->FEntryName = outer->FullName(index);
    } else if (create) {
      if (!IsSafeMemberName(member))
        throw EZipError("\"%s\" cannot be a member's name", {member});
      temp = MakeTempFileName();
      archive = std::make_unique<TListedVCLZip>(FLock, temp, true);
      archive->FCreated = true;
      archive->FEntryName = member;
    } else {
      ReleaseArchive(outer, false);
      return nullptr;
    }
    archive->FPath = path;
    archive->FParentArchive = outer;
    return Add(std::move(archive));
  } catch (...) {
    // archive went out of scope with the try block, so its handle on temp is closed before the
    // file is deleted.
    if (!temp.empty()) DeleteFile(temp);
    try {
      ReleaseArchive(outer, false);
    } catch (const Exception&) {
      // The first error is the one to report; the outer archive stays listed.
    }
    throw;
  }
}

bool TArchiveList::ReleaseArchive(TListedVCLZip* archive, bool commit) {
  TCriticalSectionGuard guard(FLock);
  const int index = IndexOf(archive);
  if (index < 0) return false;
  // A count of 0 is legal here: an archive whose write failed can be released once more for
  // another try.
  if (archive->FRefCount > 0) --archive->FRefCount;
  if (archive->FRefCount > 0) {
    if (commit) CommitChain(archive);
    return true;
  }
  // A throw from here leaves the archive listed and its parent referenced, which another try
  // needs. The parent is read before the erase, which frees the archive.
  CloseArchive(archive);
  TListedVCLZip* parent = archive->FParentArchive;
  FItems.erase(FItems.begin() + index);
  if (parent) ReleaseArchive(parent, commit);
  return true;
}

std::vector<std::string> TArchiveList::DiscardChanges(const std::string& path) {
  TCriticalSectionGuard guard(FLock);
  for (int i = static_cast<int>(FItems.size()) - 1; i >= 0; --i) {
    TListedVCLZip* archive = FItems[i].get();
    if (archive->FPath != path || archive->FRefCount > 0) continue;
    std::vector<std::string> unwritten = archive->UnwrittenNames();
    TListedVCLZip* parent = archive->FParentArchive;
    archive->Discard();
    // A nested archive's ZipName() is its temporary file; a disk archive's is the user's own file
    // and stays.
    if (parent) DeleteFile(archive->ZipName());
    FItems.erase(FItems.begin() + i);
    if (parent) ReleaseArchive(parent, false);
    return unwritten;
  }
  return {};
}

void TArchiveList::CloseArchive(TListedVCLZip* archive) {
  TListedVCLZip* parent = archive->FParentArchive;
  if (archive->FCreated && archive->Count() == 0) {
    archive->Discard();
    DeleteFile(archive->ZipName());
    if (parent) {
      // An earlier CommitChain may already have stored the member in the parent; it goes, so that
      // the empty archive is left out.
      for (int i = parent->Count() - 1; i >= 0; --i) {
        if (parent->FullName(i) != archive->FEntryName) continue;
        parent->Select(i);
        parent->DeleteSelectedEntries();
        break;
      }
    }
  } else if (parent) {
    WriteBack(archive);
  } else {
    archive->Close();
  }
}

void TArchiveList::WriteBack(TListedVCLZip* archive) {
  if (!archive->Changed()) {
    archive->Discard();
    DeleteFile(archive->ZipName());
    return;
  }
  archive->Close();
  // The parent takes the temporary file over and deletes it once written.
  if (!archive->FParentArchive->ZipFromTempFile(archive->ZipName(), archive->FEntryName)) {
    archive->Open();  // still listed, for another try
    throw EZipError(archive->FParentArchive->LastError());
  }
  archive->ClearChanged();
}

// Works from the inside out: for a.zip::b.zip::c.zip, c is written to its temporary file, a copy
// goes into b, b is written, a copy goes into a, and a is written to disk.
void TArchiveList::CommitChain(TListedVCLZip* archive) {
  archive->Commit();
  TListedVCLZip* parent = archive->FParentArchive;
  if (!parent) return;
  // Commit clears only the dirty flag; Changed() stays set until the parent has the data, so
  // commits made earlier because of the pending limit are carried up too.
  if (archive->Changed()) {
    // The open archive keeps reading its file: the parent gets a copy.
    const std::string copy = MakeTempFileName();
    try {
      CopyFile(archive->ZipName(), copy, false);
    } catch (...) {
      DeleteFile(copy);
      throw;
    }
    if (!parent->ZipFromTempFile(copy, archive->FEntryName)) {
      DeleteFile(copy);
      throw EZipError(parent->LastError());
    }
    archive->ClearChanged();
  }
  CommitChain(parent);
}

std::vector<std::string> TArchiveList::ReleaseAll() {
  TCriticalSectionGuard guard(FLock);
  std::vector<std::string> errors;
  // A nested archive always stands after its parent, so the last one has
  // no children left open.
  while (!FItems.empty()) {
    TListedVCLZip* archive = FItems.back().get();
    TListedVCLZip* parent = archive->FParentArchive;
    try {
      CloseArchive(archive);
    } catch (const Exception& error) {
      errors.push_back(error.Message());
      // Without this the destructor would try the failed write again.
      archive->Discard();
      if (parent) DeleteFile(archive->ZipName());
    }
    FItems.pop_back();
    if (parent && parent->FRefCount > 0) --parent->FRefCount;
  }
  return errors;
}

}  // namespace scandroft
