/*
 * Gives access to the members of one zip archive through libzip and collects changes until Commit
 * writes them. Open builds a source for the file, opens it and fills FEntries, whose Index is
 * libzip's number for the member. Stored data waits in FPending under that number, because libzip
 * reads it no earlier than the commit; sizes and extraction consult FPending first. Commit writes,
 * drops the pending data and opens the archive again, so positions held by callers can change
 * across it. FDirty tells of changes not yet in the file, while FChanged outlasts the commit.
 */
#include "model/archive/listed_zip.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <algorithm>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "model/archive/archive_file_internal.h"
#include "model/archive/archive_names.h"
#include "model/archive/zip_module_internal.h"
#include "model/types/file_names.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/nofollow_folders.h"
#include "platform/program_module.h"
#include "platform/streams.h"
#include "platform/threads.h"

namespace scandroft {

namespace {

std::atomic<std::uint64_t> PendingLimitBytes{256ull << 20};
std::atomic<std::uint64_t> ExtractLimitBytes{2ull << 30};
std::atomic<std::uint64_t> ExtractLimitRatio{500};
// Below this a member may inflate at any ratio (runs of one byte).
std::atomic<std::uint64_t> RatioFreeBytes{64ull << 20};

// Extra fields that keep a member's time exactly.
constexpr zip_uint16_t kTimestampField = 0x5455;
constexpr zip_uint16_t kNtfsField = 0x000A;
// 1970-01-01 in the NTFS field's tenths of microseconds since 1601-01-01.
constexpr std::uint64_t kUnixEpochTicks = 116444736000000000ull;

std::uint64_t ReadLE(const zip_uint8_t* bytes, int count) {
  std::uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

void WriteLE(zip_uint8_t* bytes, std::uint64_t value, int count) {
  for (int i = 0; i < count; ++i, value >>= 8) bytes[i] = static_cast<zip_uint8_t>(value);
}

// The end-of-central-directory record of an archive without entries.
std::string EmptyArchiveBytes() { return std::string("PK\x05\x06", 4) + std::string(18, '\0'); }

// Per thread, since libzip calls back on the thread that runs the write: cancelling one thread's
// write leaves another's alone.
thread_local const std::atomic<bool>* WriteCancel = nullptr;

// libzip asks while it writes an archive; non-zero stops the write.
int CancelWrite(zip_t*, void*) { return WriteCancel && WriteCancel->load(std::memory_order_relaxed) ? 1 : 0; }

std::string ZipErrorText(int code) {
  zip_error_t error;
  Zip().ErrorInitWithCode(&error, code);
  std::string text = Zip().ErrorStrerror(&error);
  Zip().ErrorFini(&error);
  return text;
}

}  // namespace

// Beside the program, or where the build put it.
const TZipFunctions& Zip() {
  std::string failure;
  const TZipFunctions* functions = ProgramModuleEntry<const TZipFunctions>(
      kZipModuleFile, [] { return std::vector<std::string>{ProgramFolder(), SCANDROFT_MODULE_DIR}; }, kZipModuleEntry,
      failure);
  if (!functions) throw EZipError("Archives cannot be read: %s", {failure});
  return *functions;
}

// Guards may be nested: each puts back the flag it found. Only the address is kept, so flag must
// outlive the guard.
TArchiveWriteCancel::TArchiveWriteCancel(const std::atomic<bool>& flag) : FPrevious(WriteCancel) {
  WriteCancel = &flag;
}

TArchiveWriteCancel::~TArchiveWriteCancel() { WriteCancel = FPrevious; }

void TListedVCLZip::SetPendingLimit(std::uint64_t bytes) { PendingLimitBytes = bytes; }
void TListedVCLZip::SetExtractLimits(std::uint64_t maxBytes, std::uint64_t maxRatio, std::uint64_t ratioFreeBytes) {
  ExtractLimitBytes = maxBytes;
  ExtractLimitRatio = maxRatio;
  RatioFreeBytes = ratioFreeBytes;
}
std::uint64_t TListedVCLZip::PendingLimit() { return PendingLimitBytes; }

// Takes one of three ways: by the folder handle when homeFolder is given and the name is no link,
// by claiming the name when create is set, or by the plain path with links followed. A missing
// file is accepted only with create.
TListedVCLZip::TListedVCLZip(TCriticalSection& lock, std::string zipName, bool create, int homeFolder)
    : FLock(lock), FZipName(std::move(zipName)) {
  TCriticalSectionGuard guard(FLock);
  if (homeFolder >= 0 && !create && OpenInHome(homeFolder)) return;
  if (create) ClaimName();
  TFileInfo info;
  if (GetFileInfo(FZipName, info)) {
    // libzip would block on a FIFO until a writer comes.
    if (info.IsDirectory || info.IsSpecial || info.IsBrokenLink)
      throw EZipError("The archive \"%s\" cannot be read: it is not a regular file", {FZipName});
    // For an own archive ClaimName has refused a link, so the name stands as it is; otherwise the
    // write must land on the file the link names, not replace the link.
    FOpenName = FOwn ? KernelPath(FZipName) : ResolveWriteTarget(KernelPath(FZipName));
    // An empty file (a temporary name, made for a new archive) holds none yet.
    FOnDisk = !(create && info.Size == 0);
  } else if (create) {
    FOpenName = KernelPath(FZipName);
  } else {
    throw EZipError("The archive \"%s\" cannot be read: %s", {FZipName, SysErrorMessage(ENOENT)});
  }
  Open();
}

// Returns false for a symbolic link, with FHome reset so that the constructor goes on by the path;
// other failures raise. The handle is duplicated, so the caller may close its own while the
// archive is open.
bool TListedVCLZip::OpenInHome(int homeFolder) {
  FHome = TFolderHandle(fcntl(homeFolder, F_DUPFD_CLOEXEC, 0));
  if (FHome.Fd() < 0) throw EZipError("The archive \"%s\" cannot be read: %s", {FZipName, SysErrorMessage(errno)});
  FBaseName = ExtractFileName(FZipName);
  struct stat st;
  if (fstatat(FHome.Fd(), FBaseName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    throw EZipError("The archive \"%s\" cannot be read: %s", {FZipName, SysErrorMessage(errno)});
  if (S_ISLNK(st.st_mode)) {
    // A link the user searched is changed in place in the file it names.
    FHome = TFolderHandle();
    return false;
  }
  // libzip would block on a FIFO until a writer comes.
  if (!S_ISREG(st.st_mode))
    throw EZipError("The archive \"%s\" cannot be read: it is not a regular file", {FZipName});
  FOpenName = KernelPath(FZipName);
  FOnDisk = true;
  Open();
  return true;
}

// OverlappingMembers takes a path, so the folder handle is put into one: handle 7 and "a.zip" give
// "/proc/self/fd/7/a.zip", which stays in the held folder even when that folder is renamed.
std::string TListedVCLZip::ReadName() const {
  const int folder = FolderHandle();
  if (folder < 0) return FOpenName;
  return "/proc/self/fd/" + std::to_string(folder) + "/" + FBaseName;
}

void TListedVCLZip::ClaimName() {
  // A target or backup archive: written only as a file of its own name,
  // never through a link, never into someone else's file, and always in
  // the folder that held its name when it was opened.
  try {
    if (FHome.Fd() >= 0) {
      // Written where it was read.
      FFolder = TFolderHandle(fcntl(FHome.Fd(), F_DUPFD_CLOEXEC, 0));
      if (FFolder.Fd() < 0) throw Exception(SysErrorMessage(errno));
    } else {
      FFolder = TFolderHandle(OpenParentHandle(KernelPath(FZipName), FBaseName));
    }
  } catch (const Exception& error) {
    throw EZipError("The archive \"%s\" cannot be made: %s", {FZipName, error.Message()});
  }
  struct stat st;
  FNew = fstatat(FFolder.Fd(), FBaseName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0;
  if (!FNew && S_ISLNK(st.st_mode)) throw EZipError("The archive \"%s\" is a symbolic link", {FZipName});
  if (!FNew && geteuid() == 0 && st.st_uid != 0)
    throw EZipError("The archive \"%s\" belongs to another user", {FZipName});
  FOwn = true;
}

void TListedVCLZip::OwnForWriting() {
  TCriticalSectionGuard guard(FLock);
  if (FOwn) return;
  // Opened to be read (or changed in place, links followed): what it holds
  // goes where it was meant to go before the name is claimed.
  Commit();
  ClaimName();
  // Commit has written the changes or found none, so this drops nothing. The handle has to go
  // because the write mode is fixed when its source is created; Open makes a new source for the
  // claimed name.
  if (FZip) Zip().Discard(FZip);
  FZip = nullptr;
  FOpenName = KernelPath(FZipName);
  FOnDisk = !FNew;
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
  // A failed Close leaves FZip set, with sources that still point into the pending data; Discard
  // has to come before that data is freed.
  if (FZip) Zip().Discard(FZip);
  // Files whose write failed stay on disk: they may hold the only copy.
  if (written) DropAllPending();
}

void TListedVCLZip::Open() {
  int error = 0;
  // A claimed name that does not exist yet is written with afNew. The first commit sets FOnDisk,
  // and the reopened source then uses afOwn, because afNew would find the file it made itself
  // standing there.
  zip_source_t* file =
      CreateArchiveFileSource(FOpenName, error, FOwn ? (FNew && !FOnDisk ? afNew : afOwn) : FHome.Fd() >= 0 ? afHeld : afFollow,
                              FolderHandle());
  if (!file) throw EZipError("The archive \"%s\" cannot be read: %s", {FZipName, ZipErrorText(error)});
  zip_error_t failure;
  Zip().ErrorInit(&failure);
  // OpenFromSource takes the source over only on success, so a failure frees it here. FSource
  // stays as a plain pointer for the retry in Commit.
  FSource = file;
  FZip = Zip().OpenFromSource(file, FOnDisk ? 0 : ZIP_CREATE | ZIP_TRUNCATE, &failure);
  const std::string reason = FZip ? std::string() : Zip().ErrorStrerror(&failure);
  Zip().ErrorFini(&failure);
  if (!FZip) {
    Zip().SourceFree(file);
    FSource = nullptr;
    throw EZipError("The archive \"%s\" cannot be read: %s", {FZipName, reason});
  }
  Zip().RegisterCancelCallbackWithState(FZip, CancelWrite, nullptr, nullptr);
  const zip_int64_t count = Zip().GetNumEntries(FZip, 0);
  FEntries.clear();
  FEntries.reserve(static_cast<std::size_t>(count));
  const std::vector<bool> overlapping = FOnDisk ? OverlappingMembers(ReadName()) : std::vector<bool>();
  // Index equals the position only until a deletion: when member 1 of 0, 1 and 2 goes, position 1
  // holds index 2, as libzip keeps its numbers until the archive is written.
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = Zip().GetName(FZip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    const bool shared = static_cast<std::size_t>(i) < overlapping.size() && overlapping[i];
    FEntries.push_back({static_cast<std::uint64_t>(i), name ? name : "", false, shared});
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
  TFileTime time;
  return ModifiedTime(index, time) ? FileTimeToDateTime(time) : 0;
}

// Tries the most exact source first: the NTFS field, then the extended timestamp in whole seconds,
// then the time libzip reports. On false, time has not been set.
bool TListedVCLZip::ModifiedTime(int index, TFileTime& time) {
  TCriticalSectionGuard guard(FLock);
  CheckIndex(index);
  const zip_uint64_t entry = FEntries[index].Index;
  zip_uint16_t length = 0;
  const zip_uint8_t* ntfs = Zip().FileExtraFieldGetById(FZip, entry, kNtfsField, 0, &length, ZIP_FL_CENTRAL);
  // The tag at 4 and its size at 6 must announce the times before the 8 bytes at 8 are read. The
  // length is tested first, so a short field is not read past its end.
  if (ntfs && length >= 32 && ReadLE(ntfs + 4, 2) == 1 && ReadLE(ntfs + 6, 2) >= 8) {
    const std::uint64_t ticks = ReadLE(ntfs + 8, 8);
    if (ticks >= kUnixEpochTicks) {
      // 15,000,000 ticks past the epoch give 1 second and, from the remaining 5,000,000,
      // 500,000,000 nanoseconds.
      time.Seconds = static_cast<std::int64_t>((ticks - kUnixEpochTicks) / 10000000);
      time.Nanoseconds = static_cast<long>((ticks - kUnixEpochTicks) % 10000000 * 100);
      return true;
    }
  }
  const zip_uint8_t* stamp = Zip().FileExtraFieldGetById(FZip, entry, kTimestampField, 0, &length, ZIP_FL_CENTRAL);
  // Bit 0 says that a modification time follows. The cast to 32 signed bits keeps times before
  // 1970: FF FF FF FF becomes -1.
  if (stamp && length >= 5 && (stamp[0] & 1)) {
    time = {static_cast<std::int32_t>(static_cast<std::uint32_t>(ReadLE(stamp + 1, 4))), 0};
    return true;
  }
  // Data stored since the last commit without a date of its own gets one
  // at the commit; libzip's stat of it is not to be relied on before.
  if (FPending.count(entry)) return false;
  zip_stat_t st;
  if (Zip().StatIndex(FZip, entry, 0, &st) != 0 || !(st.valid & ZIP_STAT_MTIME)) return false;
  time = {st.mtime, 0};
  return true;
}

std::uint64_t TListedVCLZip::UncompressedSize(int index) {
  TCriticalSectionGuard guard(FLock);
  CheckIndex(index);
  // Data stored since the last commit is still ours: libzip's stat of it
  // is not to be relied on before the commit.
  const auto pending = FPending.find(FEntries[index].Index);
  if (pending != FPending.end()) {
    if (pending->second.Bytes) return pending->second.Bytes->size();
    TFileInfo info;
    return GetFileInfo(pending->second.FileName, info) ? static_cast<std::uint64_t>(info.Size) : 0;
  }
  zip_stat_t st;
  if (Zip().StatIndex(FZip, FEntries[index].Index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
    return 0;
  return st.size;
}

// The exact pass runs to its end first, so "A.txt" is found even when "a.txt" stands after it.
// Going backwards, the later of two equal names wins; -1 when neither pass finds one.
int TListedVCLZip::FindEntry(std::string_view name) {
  TCriticalSectionGuard guard(FLock);
  for (int i = static_cast<int>(FEntries.size()) - 1; i >= 0; --i)
    if (FEntries[i].Name == name) return i;
  for (int i = static_cast<int>(FEntries.size()) - 1; i >= 0; --i)
    if (SameFileNameIgnoringCase(FEntries[i].Name, name)) return i;
  return -1;
}

std::string TListedVCLZip::TExtractBounds::Check(std::uint64_t bytes) const {
  if (bytes > Declared)
    return Format("The member \"%s\" of \"%s\" holds more data than its header declares (%s bytes)",
                  {Name, Archive, std::to_string(Declared)});
  if (bytes > Limit)
    return Format("The member \"%s\" of \"%s\" is larger than %s bytes, the limit for searching one member",
                  {Name, Archive, std::to_string(Limit)});
  // A compressed size of 0 counts as 1 to avoid dividing by zero. With a ratio of 500 and 200,000
  // compressed bytes, 99,999,999 bytes give 499 and pass, 100,000,000 give 500 and are refused;
  // both lie above the default free 64 MiB.
  if (bytes > RatioFree && Compressed != UINT64_MAX && bytes / std::max<std::uint64_t>(Compressed, 1) >= Ratio)
    return Format("The member \"%s\" of \"%s\" expands more than %s times, the limit for searching one member",
                  {Name, Archive, std::to_string(Ratio)});
  return {};
}

TListedVCLZip::TExtractBounds TListedVCLZip::Bounds(const TEntry& entry, bool bounded) {
  TExtractBounds bounds;
  bounds.Name = entry.Name;
  bounds.Archive = FZipName;
  // Declared sizes are checked against what comes out, never trusted.
  zip_stat_t st;
  Zip().StatInit(&st);
  if (Zip().StatIndex(FZip, entry.Index, 0, &st) == 0) {
    if (st.valid & ZIP_STAT_SIZE) bounds.Declared = st.size;
    if (st.valid & ZIP_STAT_COMP_SIZE) bounds.Compressed = st.comp_size;
  }
  if (bounded) {
    bounds.Limit = ExtractLimitBytes;
    bounds.Ratio = ExtractLimitRatio;
    bounds.RatioFree = RatioFreeBytes;
  }
  return bounds;
}

// Returns 1, or 0 with the reason in FLastError. After a 0, dest may hold the start of the member,
// since data is passed on as it is inflated.
int TListedVCLZip::UnZipToStream(TStream& dest, int index, bool bounded) {
  TCriticalSectionGuard guard(FLock);
  CheckIndex(index);
  const TEntry& entry = FEntries[index];
  const auto pending = FPending.find(entry.Index);
  // Data not yet committed comes from our own copy, and the bounds are not applied to it.
  if (pending != FPending.end()) {
    if (pending->second.Bytes) {
      dest.WriteBuffer(pending->second.Bytes->data(), pending->second.Bytes->size());
    } else {
      TFileStream file(pending->second.FileName, fmOpenRead);
      dest.CopyFrom(file, 0);
    }
    return 1;
  }
  if (entry.Overlapping) {
    FLastError = Format("The member \"%s\" of \"%s\" shares its data with another member: it is not extracted",
                        {entry.Name, FZipName});
    return 0;
  }
  const TExtractBounds bounds = Bounds(entry, bounded);
  // Refuses by the header alone, before inflating: a declared 3 GiB against a limit of 2 GiB is
  // checked as 2 GiB + 1 byte, enough for the limit's message. A member without a declared size is
  // left to the loop below.
  FLastError = bounds.Check(std::min(bounds.Declared, bounds.Limit + 1));
  if (bounds.Declared != UINT64_MAX && !FLastError.empty()) return 0;
  FLastError.clear();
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
  std::uint64_t total = 0;
  for (;;) {
    const zip_int64_t n = Zip().Fread(file, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      FLastError = Format("The member \"%s\" of \"%s\" cannot be extracted: %s",
                          {entry.Name, FZipName, Zip().FileStrerror(file)});
      Zip().Fclose(file);
      return 0;
    }
    // Counted and checked before the write, so the block that crosses a bound does not reach dest.
    total += static_cast<std::uint64_t>(n);
    FLastError = bounds.Check(total);
    if (!FLastError.empty()) {
      Zip().Fclose(file);
      return 0;
    }
    dest.WriteBuffer(buffer, static_cast<std::size_t>(n));
  }
  Zip().Fclose(file);
  return 1;
}

int TListedVCLZip::UnZipToStream(TStream& dest, std::string_view name, bool bounded) {
  TCriticalSectionGuard guard(FLock);
  const int index = FindEntry(name);
  if (index < 0) {
    FLastError = Format("\"%s\" holds no member \"%s\"", {FZipName, std::string(name)});
    return 0;
  }
  return UnZipToStream(dest, index, bounded);
}

// Copies the whole stream, whatever its position, before taking the lock, so a slow source does
// not by itself hold up other threads.
int TListedVCLZip::ZipFromStream(TStream& source, std::string_view name) {
  auto bytes = std::make_unique<std::string>();
  source.SetPosition(0);
  const std::int64_t size = source.Size();
  bytes->resize(static_cast<std::size_t>(size));
  if (size > 0) source.ReadBuffer(bytes->data(), bytes->size());
  TCriticalSectionGuard guard(FLock);
  const std::uint64_t added = bytes->size();
  const int stored = Store({std::move(bytes), {}, true, nullptr}, name);
  if (stored) {
    // Store has already taken off a buffer that this one replaces. With the default limit of 256
    // MiB, a third buffer of 100 MiB brings the sum to 300 MiB and commits, which frees the memory
    // and may raise.
    FPendingBytes += added;
    if (FPendingBytes > PendingLimitBytes) Commit();
  }
  return stored;
}

// The file is ours once stored, and is deleted when it has been written or dropped. On a return of
// 0 it still belongs to the caller.
int TListedVCLZip::ZipFromTempFile(const std::string& fileName, std::string_view name) {
  TCriticalSectionGuard guard(FLock);
  return Store({nullptr, fileName, true, nullptr}, name);
}

// The file stays the caller's and has to exist unchanged until the commit, when libzip reads it.
int TListedVCLZip::ZipFromKeptFile(const std::string& fileName, std::string_view name) {
  TCriticalSectionGuard guard(FLock);
  return Store({nullptr, fileName, false, nullptr}, name);
}

int TListedVCLZip::ZipFromKeptFile(const TFileAt& file, std::string_view name) {
  TCriticalSectionGuard guard(FLock);
  return Store({nullptr, file.HandlePath(), false, file.Folder}, name);
}

// Hands libzip a source and keeps the data behind it in FPending. The buffer source borrows the
// bytes, so they must not move or go before the commit; they sit behind a unique_ptr, and moving
// pending leaves their address alone.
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
  // A replaced member keeps its index and its stored spelling, even when the new name differs in
  // case.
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
  // After libzip has let go of the old source, and before the emplace, which would keep an old
  // record under the same index.
  DropPending(index);
  FPending.emplace(index, std::move(pending));
  FDirty = FChanged = true;
  return 1;
}

void TListedVCLZip::DropPending(std::uint64_t zipIndex) {
  const auto it = FPending.find(zipIndex);
  if (it == FPending.end()) return;
  if (it->second.Bytes) FPendingBytes -= it->second.Bytes->size();
  if (it->second.Owned && !it->second.FileName.empty()) DeleteFile(it->second.FileName);
  FPending.erase(it);
}

void TListedVCLZip::DropAllPending() {
  for (auto& [index, pending] : FPending)
    if (pending.Owned && !pending.FileName.empty()) DeleteFile(pending.FileName);
  FPending.clear();
  FPendingBytes = 0;
}

std::vector<std::string> TListedVCLZip::UnwrittenNames() {
  TCriticalSectionGuard guard(FLock);
  std::vector<std::string> names;
  for (const TEntry& entry : FEntries)
    if (FPending.count(entry.Index)) names.push_back(entry.Name);
  return names;
}

void TListedVCLZip::Select(int index, bool selected) {
  TCriticalSectionGuard guard(FLock);
  CheckIndex(index);
  FEntries[index].Selected = selected;
}

int TListedVCLZip::DeleteSelectedEntries() {
  TCriticalSectionGuard guard(FLock);
  int deleted = 0;
  // Backwards, so that an erase shifts only positions already visited.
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
  return SetModifiedTime(index, DateTimeToFileTime(value));
}

bool TListedVCLZip::SetModifiedTime(int index, const TFileTime& time) {
  TCriticalSectionGuard guard(FLock);
  CheckIndex(index);
  const zip_uint64_t entry = FEntries[index].Index;
  const std::int64_t seconds = time.Seconds;
  const long nanoseconds = time.Nanoseconds;
  // The exact time beside the DOS time, in both headers: the extended
  // timestamp (whole seconds, read by unzip) and the NTFS field (tenths of
  // microseconds), so a file taken out again gets its own time back.
  zip_uint8_t stamp[5] = {1};
  WriteLE(stamp + 1, static_cast<std::uint32_t>(seconds), 4);
  zip_uint8_t ntfs[32] = {};
  WriteLE(ntfs + 4, 1, 2);
  WriteLE(ntfs + 6, 24, 2);
  // 1.5 seconds after 1970 give 10,000,000 + 5,000,000 ticks on top of the epoch, the inverse of
  // what ModifiedTime does.
  const std::uint64_t ticks =
      kUnixEpochTicks + static_cast<std::uint64_t>(seconds) * 10000000 + static_cast<std::uint64_t>(nanoseconds / 100);
  for (int at : {8, 16, 24}) WriteLE(ntfs + at, ticks, 8);
  const zip_flags_t both = ZIP_FL_LOCAL | ZIP_FL_CENTRAL;
  // Old fields go first: ModifiedTime prefers the NTFS field, so one left behind would hide the
  // new time.
  Zip().FileExtraFieldDeleteById(FZip, entry, kTimestampField, ZIP_EXTRA_FIELD_ALL, both);
  Zip().FileExtraFieldDeleteById(FZip, entry, kNtfsField, ZIP_EXTRA_FIELD_ALL, both);
  // Times before 1970, or past what a signed 32-bit count of seconds holds, get neither extra
  // field; the coarser DOS time alone remains.
  const bool exact = seconds >= 0 && seconds <= INT32_MAX;
  if (Zip().FileSetMtime(FZip, entry, static_cast<time_t>(seconds), 0) != 0 ||
      (exact && (Zip().FileExtraFieldSet(FZip, entry, kTimestampField, ZIP_EXTRA_FIELD_NEW, stamp, 5, both) < 0 ||
                 Zip().FileExtraFieldSet(FZip, entry, kNtfsField, ZIP_EXTRA_FIELD_NEW, ntfs, 32, both) < 0))) {
    FLastError = Zip().Strerror(FZip);
    return false;
  }
  FDirty = FChanged = true;
  return true;
}

// Unix keeps type and permissions in the upper 16 bits: 0100644 there gives 0644. The result is -1
// when the member is not marked as made on Unix or carries no mode.
int TListedVCLZip::Mode(int index) {
  TCriticalSectionGuard guard(FLock);
  CheckIndex(index);
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (Zip().FileGetExternalAttributes(FZip, FEntries[index].Index, 0, &system, &attributes) != 0 ||
      system != ZIP_OPSYS_UNIX || (attributes >> 16) == 0)
    return -1;
  return static_cast<int>((attributes >> 16) & 07777);
}

bool TListedVCLZip::SetMode(int index, int mode) {
  TCriticalSectionGuard guard(FLock);
  CheckIndex(index);
  // Marks a regular file and keeps the nine permission bits: 04755 is stored as 0100755.
  const zip_uint32_t attributes = static_cast<zip_uint32_t>(0100000 | (mode & 0777)) << 16;
  if (Zip().FileSetExternalAttributes(FZip, FEntries[index].Index, 0, ZIP_OPSYS_UNIX, attributes) != 0) {
    FLastError = Zip().Strerror(FZip);
    return false;
  }
  FDirty = FChanged = true;
  return true;
}

// Writes the changes and opens the result anew. When libzip's write fails it raises with FZip,
// FDirty and the pending data kept for another try.
void TListedVCLZip::Commit() {
  TCriticalSectionGuard guard(FLock);
  if (!FZip || !FDirty) return;
  if (FEntries.empty()) {
    // libzip would remove the file; an archive that existed stays, empty.
    if (FOnDisk && FOwn) {
      const std::string empty = EmptyArchiveBytes();
      AtomicWriteAt(FFolder.Fd(), FBaseName, FZipName,
                    [&](TStream& out) { out.WriteBuffer(empty.data(), empty.size()); }, OwnArchiveOptions(false));
    }
    else if (FOnDisk && FHome.Fd() >= 0) {
      const std::string empty = EmptyArchiveBytes();
      AtomicWriteAt(FHome.Fd(), FBaseName, FZipName, [&](TStream& out) { out.WriteBuffer(empty.data(), empty.size()); });
    }
    else if (FOnDisk) AtomicWriteFile(FOpenName, EmptyArchiveBytes());
    Zip().Discard(FZip);
  } else {
    if (Zip().Close(FZip) != 0) {
      // libzip closed the archive's file before the failed rename and
      // would read nothing from it at the next write.
      const bool renameFailed = Zip().ErrorCodeZip(Zip().GetError(FZip)) == ZIP_ER_RENAME;
      const std::string reason = Zip().Strerror(FZip);
      // Opens the source again for the retry; when that fails too, the message carries both
      // reasons.
      if (renameFailed && FOnDisk && Zip().SourceOpen(FSource) != 0)
        throw EZipError("Cannot write the archive \"%s\": %s; it cannot be read again to retry: %s",
                        {FZipName, reason, Zip().ErrorStrerror(Zip().SourceError(FSource))});
      throw EZipError("Cannot write the archive \"%s\": %s", {FZipName, reason});
    }
    FOnDisk = true;
  }
  // Close or Discard has freed the handle, so it is cleared before Open can raise. The pending
  // files go only now, since libzip read them during its close. FChanged stays set, because a
  // parent archive may still need the data.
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

// The handle goes before the pending buffers its sources point into. With FZip null the destructor
// has nothing left to write.
void TListedVCLZip::Discard() {
  TCriticalSectionGuard guard(FLock);
  if (FZip) Zip().Discard(FZip);
  FZip = nullptr;
  FEntries.clear();
  FDirty = false;
  DropAllPending();
}

}  // namespace scandroft
