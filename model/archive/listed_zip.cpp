#include "model/archive/listed_zip.h"

#include <atomic>
#include <cerrno>
#include <mutex>
#include <utility>

#include "model/archive/archive_names.h"
#include "model/archive/zip_module_internal.h"
#include "model/types/file_names.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/program_module.h"
#include "platform/streams.h"
#include "platform/threads.h"

namespace scandroft {

namespace {

std::atomic<std::uint64_t> PendingLimitBytes{256ull << 20};

// The end-of-central-directory record of an archive without entries.
std::string EmptyArchiveBytes() { return std::string("PK\x05\x06", 4) + std::string(18, '\0'); }

// libzip from its module, beside the program or where the build put it;
// loaded once and kept for the process's life.
const TZipFunctions& Zip() {
  static std::once_flag once;
  static const TZipFunctions* functions = nullptr;
  static std::string failure;
  std::call_once(once, [] {
    functions = static_cast<const TZipFunctions*>(LoadProgramModule(
        kZipModuleFile, {ProgramFolder(), SCANDROFT_MODULE_DIR}, kZipModuleEntry, failure));
  });
  if (!functions) throw EZipError("Archives cannot be read: %s", {failure});
  return *functions;
}

std::string ZipErrorText(int code) {
  zip_error_t error;
  Zip().ErrorInitWithCode(&error, code);
  std::string text = Zip().ErrorStrerror(&error);
  Zip().ErrorFini(&error);
  return text;
}

}  // namespace

void TListedVCLZip::SetPendingLimit(std::uint64_t bytes) { PendingLimitBytes = bytes; }
std::uint64_t TListedVCLZip::PendingLimit() { return PendingLimitBytes; }

TListedVCLZip::TListedVCLZip(TCriticalSection& lock, std::string zipName, bool create)
    : FLock(lock), FZipName(std::move(zipName)) {
  TCriticalSectionGuard guard(FLock);
  TFileInfo info;
  if (GetFileInfo(FZipName, info)) {
    // libzip would block on a FIFO until a writer comes.
    if (info.IsDirectory || info.IsSpecial || info.IsBrokenLink)
      throw EZipError("The archive \"%s\" cannot be read: it is not a regular file", {FZipName});
    FOpenName = ResolveWriteTarget(KernelPath(FZipName));
    // An empty file (a temporary name, made for a new archive) holds none yet.
    FOnDisk = !(create && info.Size == 0);
  } else if (create) {
    FOpenName = KernelPath(FZipName);
  } else {
    throw EZipError("The archive \"%s\" cannot be read: %s", {FZipName, SysErrorMessage(ENOENT)});
  }
  Open();
}

TListedVCLZip::~TListedVCLZip() {
  if (!FZip) return;
  bool written = true;
  try {
    Close();
  } catch (...) {
    // The destructor cannot report; owners close before they free.
    written = false;
  }
  if (FZip) Zip().Discard(FZip);
  // Files whose write failed stay on disk: they may hold the only copy.
  if (written) DropAllPending();
}

void TListedVCLZip::Open() {
  int error = 0;
  FZip = Zip().Open(FOpenName.c_str(), FOnDisk ? 0 : ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!FZip)
    throw EZipError("The archive \"%s\" cannot be read: %s", {FZipName, ZipErrorText(error)});
  const zip_int64_t count = Zip().GetNumEntries(FZip, 0);
  FEntries.clear();
  FEntries.reserve(static_cast<std::size_t>(count));
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = Zip().GetName(FZip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    FEntries.push_back({static_cast<std::uint64_t>(i), name ? name : "", false});
  }
}

void TListedVCLZip::RaiseZipError(const std::string& what) {
  throw EZipError("%s \"%s\": %s", {what, FZipName, Zip().Strerror(FZip)});
}

void TListedVCLZip::CheckIndex(int index) const {
  if (!FZip || index < 0 || index >= static_cast<int>(FEntries.size()))
    throw ERangeError("Entry index %d out of range in \"%s\"", {index, FZipName});
}

int TListedVCLZip::Count() {
  TCriticalSectionGuard guard(FLock);
  return static_cast<int>(FEntries.size());
}

std::string TListedVCLZip::FullName(int index) {
  TCriticalSectionGuard guard(FLock);
  CheckIndex(index);
  return FEntries[index].Name;
}

TDateTime TListedVCLZip::DateTime(int index) {
  TCriticalSectionGuard guard(FLock);
  CheckIndex(index);
  zip_stat_t st;
  if (Zip().StatIndex(FZip, FEntries[index].Index, 0, &st) != 0 || !(st.valid & ZIP_STAT_MTIME))
    return 0;
  return FileDateToDateTime(st.mtime);
}

std::uint64_t TListedVCLZip::UncompressedSize(int index) {
  TCriticalSectionGuard guard(FLock);
  CheckIndex(index);
  zip_stat_t st;
  if (Zip().StatIndex(FZip, FEntries[index].Index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
    return 0;
  return st.size;
}

int TListedVCLZip::FindEntry(std::string_view name) {
  TCriticalSectionGuard guard(FLock);
  for (int i = static_cast<int>(FEntries.size()) - 1; i >= 0; --i)
    if (FEntries[i].Name == name) return i;
  for (int i = static_cast<int>(FEntries.size()) - 1; i >= 0; --i)
    if (SameFileNameIgnoringCase(FEntries[i].Name, name)) return i;
  return -1;
}

int TListedVCLZip::UnZipToStream(TStream& dest, int index) {
  TCriticalSectionGuard guard(FLock);
  CheckIndex(index);
  const TEntry& entry = FEntries[index];
  const auto pending = FPending.find(entry.Index);
  if (pending != FPending.end()) {
    if (pending->second.Bytes) {
      dest.WriteBuffer(pending->second.Bytes->data(), pending->second.Bytes->size());
    } else {
      TFileStream file(pending->second.FileName, fmOpenRead);
      dest.CopyFrom(file, 0);
    }
    return 1;
  }
  zip_file_t* file = Zip().FopenIndex(FZip, entry.Index, 0);
  if (!file) {
    const int code = Zip().ErrorCodeZip(Zip().GetError(FZip));
    FLastError = code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP
                     ? Format("The member \"%s\" of \"%s\" is encrypted", {entry.Name, FZipName})
                     : Format("The member \"%s\" of \"%s\" cannot be extracted: %s",
                              {entry.Name, FZipName, Zip().Strerror(FZip)});
    Zip().ErrorClear(FZip);
    return 0;
  }
  char buffer[65536];
  for (;;) {
    const zip_int64_t n = Zip().Fread(file, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      FLastError = Format("The member \"%s\" of \"%s\" cannot be extracted: %s",
                          {entry.Name, FZipName, Zip().FileStrerror(file)});
      Zip().Fclose(file);
      return 0;
    }
    dest.WriteBuffer(buffer, static_cast<std::size_t>(n));
  }
  Zip().Fclose(file);
  return 1;
}

int TListedVCLZip::UnZipToStream(TStream& dest, std::string_view name) {
  TCriticalSectionGuard guard(FLock);
  const int index = FindEntry(name);
  if (index < 0) {
    FLastError = Format("\"%s\" holds no member \"%s\"", {FZipName, std::string(name)});
    return 0;
  }
  return UnZipToStream(dest, index);
}

int TListedVCLZip::ZipFromStream(TStream& source, std::string_view name) {
  auto bytes = std::make_unique<std::string>();
  source.SetPosition(0);
  const std::int64_t size = source.Size();
  bytes->resize(static_cast<std::size_t>(size));
  if (size > 0) source.ReadBuffer(bytes->data(), bytes->size());
  TCriticalSectionGuard guard(FLock);
  const std::uint64_t added = bytes->size();
  const int stored = Store({std::move(bytes), {}}, name);
  if (stored) {
    FPendingBytes += added;
    if (FPendingBytes > PendingLimitBytes) Commit();
  }
  return stored;
}

int TListedVCLZip::ZipFromTempFile(const std::string& fileName, std::string_view name) {
  TCriticalSectionGuard guard(FLock);
  return Store({nullptr, fileName}, name);
}

int TListedVCLZip::Store(TPending pending, std::string_view name) {
  if (!FZip) throw EInvalidOperation("The archive \"%s\" is closed", {FZipName});
  if (!IsSafeMemberName(name) || name.back() == '/') {
    FLastError = Format("\"%s\" cannot be a member's name", {std::string(name)});
    return 0;
  }
  zip_source_t* source =
      pending.Bytes ? Zip().SourceBuffer(FZip, pending.Bytes->data(), pending.Bytes->size(), 0)
                    : Zip().SourceFile(FZip, KernelPath(pending.FileName).c_str(), 0, -1);
  if (!source) {
    FLastError = Zip().Strerror(FZip);
    return 0;
  }
  const int existing = FindEntry(name);
  zip_int64_t zipIndex;
  if (existing >= 0) {
    zipIndex = static_cast<zip_int64_t>(FEntries[existing].Index);
    if (Zip().FileReplace(FZip, FEntries[existing].Index, source, 0) != 0) zipIndex = -1;
  } else {
    const std::string text(name);
    zipIndex = Zip().FileAdd(FZip, text.c_str(), source, ZIP_FL_ENC_UTF_8);
    // A name that is no valid UTF-8 goes in as it is.
    if (zipIndex < 0) zipIndex = Zip().FileAdd(FZip, text.c_str(), source, ZIP_FL_ENC_RAW);
  }
  if (zipIndex < 0) {
    FLastError = Format("\"%s\" cannot be stored in \"%s\": %s",
                        {std::string(name), FZipName, Zip().Strerror(FZip)});
    Zip().SourceFree(source);
    return 0;
  }
  const auto index = static_cast<std::uint64_t>(zipIndex);
  Zip().SetFileCompression(FZip, index, ZIP_CM_DEFLATE, 9);
  if (existing < 0) FEntries.push_back({index, std::string(name), false});
  DropPending(index);
  FPending.emplace(index, std::move(pending));
  FDirty = FChanged = true;
  return 1;
}

void TListedVCLZip::DropPending(std::uint64_t zipIndex) {
  const auto it = FPending.find(zipIndex);
  if (it == FPending.end()) return;
  if (it->second.Bytes) FPendingBytes -= it->second.Bytes->size();
  if (!it->second.FileName.empty()) DeleteFile(it->second.FileName);
  FPending.erase(it);
}

void TListedVCLZip::DropAllPending() {
  for (auto& [index, pending] : FPending)
    if (!pending.FileName.empty()) DeleteFile(pending.FileName);
  FPending.clear();
  FPendingBytes = 0;
}

void TListedVCLZip::Select(int index, bool selected) {
  TCriticalSectionGuard guard(FLock);
  CheckIndex(index);
  FEntries[index].Selected = selected;
}

int TListedVCLZip::DeleteSelectedEntries() {
  TCriticalSectionGuard guard(FLock);
  int deleted = 0;
  for (int i = static_cast<int>(FEntries.size()) - 1; i >= 0; --i) {
    if (!FEntries[i].Selected) continue;
    const std::uint64_t index = FEntries[i].Index;
    if (Zip().Delete(FZip, index) != 0) RaiseZipError("Cannot delete a member of");
    // libzip has let go of the entry's pending source.
    DropPending(index);
    FEntries.erase(FEntries.begin() + i);
    ++deleted;
  }
  if (deleted) FDirty = FChanged = true;
  return deleted;
}

bool TListedVCLZip::SetDateTime(int index, TDateTime value) {
  TCriticalSectionGuard guard(FLock);
  CheckIndex(index);
  if (Zip().FileSetMtime(FZip, FEntries[index].Index, DateTimeToFileDate(value), 0) != 0) {
    FLastError = Zip().Strerror(FZip);
    return false;
  }
  FDirty = FChanged = true;
  return true;
}

void TListedVCLZip::Commit() {
  TCriticalSectionGuard guard(FLock);
  if (!FZip || !FDirty) return;
  if (FEntries.empty()) {
    // libzip would remove the file; an archive that existed stays, empty.
    if (FOnDisk) AtomicWriteFile(FOpenName, EmptyArchiveBytes());
    Zip().Discard(FZip);
  } else {
    if (Zip().Close(FZip) != 0) RaiseZipError("Cannot write the archive");
    FOnDisk = true;
  }
  FZip = nullptr;
  FDirty = false;
  DropAllPending();
  Open();
}

void TListedVCLZip::Close() {
  TCriticalSectionGuard guard(FLock);
  if (!FZip) return;
  Commit();
  Zip().Discard(FZip);
  FZip = nullptr;
  FEntries.clear();
}

void TListedVCLZip::Discard() {
  TCriticalSectionGuard guard(FLock);
  if (FZip) Zip().Discard(FZip);
  FZip = nullptr;
  FEntries.clear();
  FDirty = false;
  DropAllPending();
}

}  // namespace scandroft
