#include "model/undo/undo_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "foundations/xml_reader/xml_reader.h"
#include "foundations/xml_writer/xml_writer.h"
#include "model/stored/stored_files.h"
#include "model/undo/undo_action.h"
#include "model/undo/undo_status.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/streams.h"

namespace scandroft {

namespace {

constexpr char kMagic[] = "ScandroftUndoJournal 1";

// The line that ties a journal to one version of its history file.
std::string Identity(const std::string& fileName) {
  struct stat st;
  // A journal continues a history file; a folder in its place is no base.
  if (stat(KernelPath(fileName).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  char line[160];
  std::snprintf(line, sizeof line, "%s %llu %llu %lld %lld.%09ld\n", kMagic,
                static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
                static_cast<long long>(st.st_size), static_cast<long long>(st.st_mtim.tv_sec),
                st.st_mtim.tv_nsec);
  return line;
}

// The journal's bytes when it continues fileName as it is now; else empty.
std::string ReadJournal(const std::string& fileName) {
  const std::string journal = UndoJournalName(fileName);
  if (!FileExists(journal)) return {};
  const std::string identity = Identity(fileName);
  std::string bytes;
  try {
    TFileStream in(journal, fmOpenRead);
    bytes.resize(static_cast<std::size_t>(in.Size()));
    bytes.resize(in.Read(bytes.data(), bytes.size()));
  } catch (const Exception&) {
    return {};
  }
  if (identity.empty() || bytes.compare(0, identity.size(), identity) != 0) return {};
  return bytes.substr(identity.size());
}

// Calls each(record) for every whole record of a journal's body; returns
// where the whole records end.
template <class Each>
std::size_t ForEachRecord(const std::string& body, Each each) {
  std::size_t at = 0;
  while (at < body.size()) {
    const std::size_t eol = body.find('\n', at);
    if (eol == std::string::npos) break;
    char* end = nullptr;
    const unsigned long long length = std::strtoull(body.c_str() + at, &end, 10);
    if (end == body.c_str() + at || end != body.c_str() + eol || length > body.size() - eol - 1) break;
    const std::size_t start = eol + 1;
    // A record ends with its own line break: one without it was cut short.
    if (start + length >= body.size() || body[start + length] != '\n') break;
    each(std::string_view(body).substr(start, length));
    at = start + length + 1;
  }
  return at;
}

std::unique_ptr<TUndoAction> ReadRecord(std::string_view record) {
  TCustomMemoryStream stream(record.data(), record.size());
  std::unique_ptr<TScandroftUndo> one = TScandroftUndo::CreateFromStream("", stream);
  if (one->Count() == 0) return nullptr;
  return one->ExtractAction(0);
}

std::string RecordOf(const TUndoAction& action) {
  TMemoryStream stream;
  WriteStoredDocument(stream, "undofile", [&](TVXXMLWriter& writer) {
    writer.WriteElement("maxactionid", Utf8ToWide(std::to_string(action.Id)));
    writer.OpenElement("undoaction");
    action.WriteXML(writer);
    writer.CloseElement("undoaction");
  });
  return stream.ToString();
}

[[noreturn]] void JournalFailed(const std::string& journal, int err) {
  throw EWriteError(Format("Cannot write file \"%s\". %s", {journal, SysErrorMessage(err)}));
}

constexpr std::string_view kUndoneMark = "undone ";
constexpr std::string_view kDeletedMark = "deleted ";

// The numbers of a record after its mark; false when one is damaged.
bool ReadNumbers(std::string_view numbers, std::vector<long long>& out) {
  const std::string text(numbers);
  const char* at = text.c_str();
  while (*at) {
    char* end = nullptr;
    const long long n = std::strtoll(at, &end, 10);
    if (end == at) return false;
    out.push_back(n);
    at = end;
  }
  return true;
}

// "deleted ID...": actions gone from the history.
bool ApplyDeleted(std::string_view record, TScandroftUndo& history) {
  if (record.substr(0, kDeletedMark.size()) != kDeletedMark) return false;
  std::vector<long long> ids;
  // Damaged: nothing of it applies.
  if (!ReadNumbers(record.substr(kDeletedMark.size()), ids)) return true;
  for (long long id : ids) history.DeleteAction(static_cast<std::int32_t>(id));
  return true;
}

// "undone ID INDEX...": the files an undo put back.
bool ApplyUndone(std::string_view record, TScandroftUndo& history) {
  if (record.substr(0, kUndoneMark.size()) != kUndoneMark) return false;
  std::vector<long long> numbers;
  // Damaged: nothing of it applies.
  if (!ReadNumbers(record.substr(kUndoneMark.size()), numbers) || numbers.empty()) return true;
  TUndoAction* action = history.FindAction(static_cast<std::int32_t>(numbers[0]));
  if (!action) return true;
  bool marked = false;
  for (std::size_t i = 1; i < numbers.size(); ++i)
    if (numbers[i] >= 0 && numbers[i] < action->FileCount()) {
      TUndoFile& file = action->Files(static_cast<int>(numbers[i]));
      file.Status = usfUndone;
      file.StatusValid = true;
      marked = true;
    }
  if (!marked) return true;
  bool all = true;
  for (int i = 0; i < action->FileCount(); ++i) all = all && action->Files(i).Status == usfUndone;
  // What is not back yet may still be: the status check decides.
  action->Status = all ? usaAllUndone : usaPartially;
  action->StatusValid = all;
  return true;
}

// Appends one record to the journal of fileName (which exists: identity is
// its line) and syncs it.
void AppendRecord(const std::string& fileName, const std::string& identity, const std::string& record) {
  const std::string journal = UndoJournalName(fileName);
  const int fd = open(KernelPath(journal).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) JournalFailed(journal, errno);
  std::string out;
  char head[sizeof kMagic + 150];
  const ssize_t got = pread(fd, head, identity.size(), 0);
  const bool continues = got == static_cast<ssize_t>(identity.size()) &&
                         identity.compare(0, identity.size(), head, identity.size()) == 0;
  // A journal of another version of the file (or a new one) starts again.
  if (!continues && ftruncate(fd, 0) != 0) {
    const int err = errno;
    close(fd);
    JournalFailed(journal, err);
  }
  if (!continues) out = identity;
  out += std::to_string(record.size()) + "\n" + record + "\n";
  // What a killed append left of its record goes, or every later record
  // would be read as part of it.
  off_t end = continues ? static_cast<off_t>(identity.size() +
                                             ForEachRecord(ReadJournal(fileName), [](std::string_view) {}))
                        : 0;
  if (continues && lseek(fd, 0, SEEK_END) != end && ftruncate(fd, end) != 0) end = -1;
  bool ok = end >= 0;
  for (std::size_t done = 0; ok && done < out.size();) {
    const ssize_t n = pwrite(fd, out.data() + done, out.size() - done, end + static_cast<off_t>(done));
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ok && fdatasync(fd) == 0;
  const int err = errno;
  close(fd);
  if (!ok) JournalFailed(journal, err);
  if (!continues) SyncFolder(ExtractFilePath(journal));
}

}  // namespace

std::string UndoJournalName(const std::string& fileName) {
  return ExtractFilePath(fileName) + "." + ExtractFileName(fileName) + ".journal";
}

std::unique_ptr<TScandroftUndo> LoadUndoHistoryFile(const std::string& fileName,
                                                    const TUndoHistoryFactory& factory) {
  std::unique_ptr<TScandroftUndo> history;
  {
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    history = TScandroftUndo::CreateFromStream(fileName, file, factory);
  }
  ForEachRecord(ReadJournal(fileName), [&](std::string_view record) {
    if (ApplyUndone(record, *history) || ApplyDeleted(record, *history)) return;
    std::unique_ptr<TUndoAction> action;
    try {
      action = ReadRecord(record);
    } catch (const Exception&) {
      return;  // a record we cannot read adds nothing
    }
    if (!action) return;
    // An action held already: its state after an undo or a wipe.
    for (int i = 0; i < history->Count(); ++i)
      if (history->Actions(i).Id == action->Id) {
        history->ReplaceAction(i, std::move(action));
        return;
      }
    history->InsertNewest(std::move(action));
  });
  return history;
}

std::int32_t ReadUndoHistoryMaxId(const std::string& fileName) {
  if (!FileExists(fileName)) return 0;
  std::int32_t maxId = 0;
  {
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    TVXXMLReader reader(file);
    ReadStoredFileEnvelope(reader, fileName);
    // Written first of the history's elements.
    if (reader.HasContent && reader.NextElement() && reader.Name == "maxactionid") {
      WideString text;
      reader.ReadElementText("maxactionid", text);
      maxId = StrToInt(WideToUtf8(text));
    } else {
      // An older file without it: its actions count.
      file.SetPosition(0);
      maxId = TScandroftUndo::CreateFromStream(fileName, file)->MaxActionId;
    }
  }
  ForEachRecord(ReadJournal(fileName), [&](std::string_view record) {
    // The id stands in the record's first element.
    try {
      TCustomMemoryStream stream(record.data(), record.size());
      TVXXMLReader reader(stream);
      ReadStoredFileEnvelope(reader, "");
      if (reader.HasContent && reader.NextElement() && reader.Name == "maxactionid") {
        WideString text;
        reader.ReadElementText("maxactionid", text);
        maxId = std::max(maxId, StrToInt(WideToUtf8(text)));
      }
    } catch (const Exception&) {
    }
  });
  return maxId;
}

void WriteUndoHistoryFile(const std::string& fileName, const TMemoryStream& bytes) {
  AtomicWritePrivateFile(fileName, [&](TStream& out) { bytes.SaveToStream(out); });
  // Folded in now; a journal left by a kill here continues the old file.
  DeleteFile(UndoJournalName(fileName));
}

void AppendUndoAction(const std::string& fileName, const TUndoAction& action) {
  const std::string identity = Identity(fileName);
  if (identity.empty()) {
    TMemoryStream whole;
    const std::string bytes = RecordOf(action);
    whole.WriteBuffer(bytes.data(), bytes.size());
    WriteUndoHistoryFile(fileName, whole);
    return;
  }
  AppendRecord(fileName, identity, RecordOf(action));
}

void AppendUndoneFiles(const std::string& fileName, std::int32_t actionId,
                       const std::vector<int>& fileIndexes) {
  if (fileIndexes.empty()) return;
  const std::string identity = Identity(fileName);
  if (identity.empty()) return;
  std::string record(kUndoneMark);
  record += std::to_string(actionId);
  for (int index : fileIndexes) record += " " + std::to_string(index);
  AppendRecord(fileName, identity, record);
}

bool AppendChangedAction(const std::string& fileName, const TUndoAction& action) {
  const std::string identity = Identity(fileName);
  if (identity.empty()) return false;
  AppendRecord(fileName, identity, RecordOf(action));
  return true;
}

bool AppendDeletedActions(const std::string& fileName, const std::vector<std::int32_t>& ids) {
  const std::string identity = Identity(fileName);
  if (identity.empty()) return false;
  if (ids.empty()) return true;
  std::string record(kDeletedMark);
  for (std::size_t i = 0; i < ids.size(); ++i) record += (i ? " " : "") + std::to_string(ids[i]);
  AppendRecord(fileName, identity, record);
  return true;
}

std::int64_t UndoJournalSize(const std::string& fileName) {
  const std::int64_t size = FileSize(UndoJournalName(fileName));
  return size < 0 ? 0 : size;
}

}  // namespace scandroft
