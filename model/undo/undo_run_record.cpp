#include "model/undo/undo_run_record.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "foundations/xml_writer/xml_writer.h"
#include "model/stored/stored_files.h"
#include "model/undo/undo_action.h"
#include "model/undo/undo_history.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/streams.h"

namespace scandroft {

namespace {

constexpr char kMagic[] = "ScandroftRunRecord 1\n";

std::string Prefix(const std::string& historyFile) {
  return "." + ExtractFileName(historyFile) + ".run~";
}

std::string DocumentOf(const TUndoAction& action) {
  TMemoryStream stream;
  WriteStoredDocument(stream, "undofile", [&](TVXXMLWriter& writer) {
    writer.OpenElement("undoaction");
    action.WriteXML(writer);
    writer.CloseElement("undoaction");
  });
  return stream.ToString();
}

std::unique_ptr<TUndoAction> ReadDocument(std::string_view bytes) {
  TCustomMemoryStream stream(bytes.data(), bytes.size());
  std::unique_ptr<TScandroftUndo> one = TScandroftUndo::CreateFromStream("", stream);
  if (one->Count() == 0) return nullptr;
  return one->ExtractAction(0);
}

[[noreturn]] void Failed(const std::string& fileName, int err) {
  throw EWriteError(Format("Cannot write file \"%s\". %s", {fileName, SysErrorMessage(err)}));
}

bool WriteAll(int fd, const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A record's kind: its files changed (no mark), about to change ("P"), or
// put back as they were after all ("D").
std::string Framed(const std::string& document, char kind = 0) {
  return (kind ? std::string(1, kind) : std::string()) + std::to_string(document.size()) + "\n" + document + "\n";
}

// Calls each(record) for every whole record after the magic line; a record
// cut short by a kill ends the list.
template <class Each>
bool ForEachRecord(const std::string& bytes, Each each) {
  if (bytes.compare(0, sizeof kMagic - 1, kMagic) != 0) return false;
  std::size_t at = sizeof kMagic - 1;
  while (at < bytes.size()) {
    const char kind = bytes[at] == 'P' || bytes[at] == 'D' ? bytes[at] : 0;
    if (kind) ++at;
    const std::size_t eol = bytes.find('\n', at);
    if (eol == std::string::npos) break;
    char* end = nullptr;
    const unsigned long long length = std::strtoull(bytes.c_str() + at, &end, 10);
    if (end == bytes.c_str() + at || end != bytes.c_str() + eol || length > bytes.size() - eol - 1) break;
    const std::size_t start = eol + 1;
    if (start + length >= bytes.size() || bytes[start + length] != '\n') break;
    each(std::string_view(bytes).substr(start, length), kind);
    at = start + length + 1;
  }
  return true;
}

// The backup a run linked to a file it then did not change goes: the
// same file under the backup's name. Anything else there stays.
void DropUnusedBackup(const TUndoFileRecord& file) {
  if (file.BackupFile.empty() || file.BackupFile.find("::") != std::string::npos) return;
  struct stat target, backup;
  if (stat(KernelPath(file.TargetFile).c_str(), &target) == 0 &&
      lstat(KernelPath(file.BackupFile).c_str(), &backup) == 0 && S_ISREG(backup.st_mode) &&
      target.st_dev == backup.st_dev && target.st_ino == backup.st_ino)
    DeleteFile(file.BackupFile);
}

// A pending move the run was killed in before it recorded it: whether the
// disk shows it done. Renamed: the source is gone and the target there.
// Copied but its source not yet deleted: the target is a new file, or no
// longer the backup's; it is undone as a copy, the source staying.
std::optional<TUndoFileRecord> MoveDone(const TUndoFileRecord& file) {
  if (file.SourceFile.empty()) return std::nullopt;
  struct stat source, target, backup;
  if (lstat(KernelPath(file.TargetFile).c_str(), &target) != 0) return std::nullopt;
  if (lstat(KernelPath(file.SourceFile).c_str(), &source) != 0) return file;
  if (source.st_dev == target.st_dev && source.st_ino == target.st_ino) return std::nullopt;
  if (file.BackupNeeded) {
    if (file.BackupFile.empty() || file.BackupFile.find("::") != std::string::npos ||
        lstat(KernelPath(file.BackupFile).c_str(), &backup) != 0 ||
        (backup.st_dev == target.st_dev && backup.st_ino == target.st_ino))
      return std::nullopt;
  }
  TUndoFileRecord copied = file;
  copied.SourceFile.clear();
  return copied;
}

// The action a record file holds; nullptr when it holds none. A target
// recorded again takes its last record (a backup that moved into its
// archive once that was written); one put back is left out.
std::unique_ptr<TUndoAction> ReadRunRecord(const std::string& bytes) {
  std::unique_ptr<TUndoAction> action;
  std::vector<TUndoFileRecord> pending;
  std::vector<std::optional<TUndoFileRecord>> changed;
  std::map<std::string, std::size_t> changedAt;
  std::set<std::string> listed;
  bool readable = true;
  ForEachRecord(bytes, [&](std::string_view record, char kind) {
    if (!readable) return;
    std::unique_ptr<TUndoAction> read;
    try {
      read = ReadDocument(record);
    } catch (const Exception&) {
      read.reset();
    }
    if (!read) {
      readable = false;
    } else if (!action) {
      action = std::move(read);
    } else if (kind == 'P') {
      for (int i = 0; i < read->FileCount(); ++i) pending.push_back(read->Files(i).Record());
    } else {
      for (int i = 0; i < read->FileCount(); ++i) {
        const std::string& target = read->Files(i).TargetFile;
        listed.insert(target);
        std::optional<TUndoFileRecord> file;
        if (kind != 'D') file = read->Files(i).Record();
        const auto known = changedAt.find(target);
        if (known != changedAt.end()) {
          changed[known->second] = std::move(file);
        } else if (file) {
          changedAt.emplace(target, changed.size());
          changed.push_back(std::move(file));
        }
      }
    }
  });
  for (const std::optional<TUndoFileRecord>& file : changed)
    if (file) action->AddFile(*file);
  // The last pending record of a target is the one that tells.
  for (auto file = pending.rbegin(); file != pending.rend(); ++file) {
    if (!listed.insert(file->TargetFile).second) continue;
    if (auto moved = MoveDone(*file)) action->AddFile(*moved);
    else DropUnusedBackup(*file);
  }
  return action;
}

}  // namespace

TUndoRunRecord::TUndoRunRecord(const std::string& historyFile, const TUndoAction& header) {
  const std::string folder = ExtractFilePath(historyFile);
  if (!folder.empty()) ForceDirectories(folder);
  FHandle = CreateExclusiveFile(folder, Prefix(historyFile), "", FFileName, 0600);
  const std::string bytes = kMagic + Framed(DocumentOf(header));
  if (flock(FHandle, LOCK_EX) != 0 || !WriteAll(FHandle, bytes) || fdatasync(FHandle) != 0) {
    const int err = errno;
    close(FHandle);
    DeleteFile(FFileName);
    Failed(FFileName, err);
  }
  SyncFolder(folder);
}

TUndoRunRecord::~TUndoRunRecord() {
  if (FHandle >= 0) close(FHandle);
}

void TUndoRunRecord::Add(const std::vector<TUndoFileRecord>& files, bool sync, bool pending) {
  Write(files, sync, pending ? 'P' : 0);
}

void TUndoRunRecord::Drop(const std::vector<std::string>& targets, bool sync) {
  std::vector<TUndoFileRecord> files(targets.size());
  for (std::size_t i = 0; i < targets.size(); ++i) files[i].TargetFile = targets[i];
  Write(files, sync, 'D');
}

void TUndoRunRecord::Write(const std::vector<TUndoFileRecord>& files, bool sync, char kind) {
  if (files.empty()) return;
  std::unique_ptr<TUndoAction> batch = TUndoAction::CreateSingleFile(files.front());
  for (std::size_t i = 1; i < files.size(); ++i) batch->AddFile(files[i]);
  if (!WriteAll(FHandle, Framed(DocumentOf(*batch), kind)) || (sync && fdatasync(FHandle) != 0)) Failed(FFileName, errno);
}

void TUndoRunRecord::Remove() {
  DeleteFile(FFileName);
  close(FHandle);
  FHandle = -1;
}

void TakeRunRecords(const std::string& historyFile,
                    const std::function<void(std::unique_ptr<TUndoAction>)>& add) {
  const std::string folder = ExtractFilePath(historyFile);
  const std::string prefix = Prefix(historyFile);
  std::vector<TFileInfo> entries;
  try {
    entries = ListDirectory(folder);
  } catch (const Exception&) {
    return;
  }
  for (const TFileInfo& entry : entries) {
    if (entry.IsDirectory || entry.IsSymlink || entry.Name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string path = folder + entry.Name;
    const int fd = open(KernelPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    // Its run still holds it.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      continue;
    }
    std::string bytes;
    try {
      THandleStream in(fd);
      bytes.resize(static_cast<std::size_t>(in.Size()));
      bytes.resize(in.Read(bytes.data(), bytes.size()));
    } catch (const Exception&) {
      bytes.clear();
    }
    std::unique_ptr<TUndoAction> action;
    if (bytes.compare(0, sizeof kMagic - 1, kMagic) == 0) action = ReadRunRecord(bytes);
    if (action && action->FileCount() > 0) {
      try {
        add(std::move(action));
      } catch (...) {
        close(fd);
        throw;
      }
      DeleteFile(path);
    } else if (action) {
      DeleteFile(path);  // killed before it wrote a file: nothing to undo
    }
    close(fd);
  }
}

}  // namespace scandroft
