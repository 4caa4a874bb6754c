/*
 * Sets up on disk what an executed action would leave behind, and builds the TUndoFileRecord
 * entries that describe it. The by-hand helpers change the files first and then read dates and
 * sizes back, so a record matches its file only until that file is touched again. Such records
 * belong to a TUndoAction, which SaveRecord writes as an undo file and LoadHistory reads back. The
 * member helpers go through the shared ArchiveList(): writers release the archive with true,
 * readers with false.
 */
#include "tests/undomanager/undomanager_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "model/action/action.h"
#include "model/archive/archive_list.h"
#include "model/archive/listed_zip.h"
#include "model/selection/file_selection.h"
#include "model/undo/undo_history.h"
#include "model/undo/undo_journal.h"
#include "platform/files.h"
#include "platform/streams.h"
#include "tests/support/file_io.h"

namespace scandroft::undomanagertest {

std::unique_ptr<TUndoAction> RunRecord() {
  TScandroftFileSelection selection;
  TScandroftAction action;
  action.ActionType = atReplace;
  action.SearchType = stLiteral;
  action.SearchText = u"colour";
  action.Replacement = u"color";
  return std::make_unique<TUndoAction>(&selection, &action);
}

TUndoFileRecord RecordOf(const std::string& target) {
  TUndoFileRecord record;
  record.TargetFile = target;
  record.TargetAge = AgeOf(target);
  record.TargetSize = FileSize(target);
  return record;
}

TUndoFileRecord ReplaceByHand(const std::string& path, const std::string& newBytes) {
  const std::string backup = path + ".bak";
  // Linked while path still names the old file. This relies on AtomicWriteFile putting a new file
  // in place: writing into the old one would change the backup as well.
  EXPECT_TRUE(CreateHardLink(path, backup)) << backup;
  AtomicWriteFile(path, newBytes);
  ShiftAge(path, 60);  // a run later than the file's last change
  // Taken after the shift, so TargetAge is the date the file now has; read earlier, it would be 60
  // seconds behind.
  TUndoFileRecord record = RecordOf(path);
  record.BackupNeeded = true;
  record.BackupFile = backup;
  record.BackupAge = AgeOf(backup);
  record.BackupSize = FileSize(backup);
  return record;
}

TUndoFileRecord CreateByHand(const std::string& path, const std::string& bytes) {
  test::WriteFile(path, bytes);
  return RecordOf(path);
}

TUndoFileRecord MoveByHand(const std::string& source, const std::string& target) {
  TUndoFileRecord record;
  if (FileExists(target)) {
    record.BackupNeeded = true;
    record.BackupFile = target + ".bak";
    // The old target is renamed aside before the move, which would otherwise land on its content.
    // A rename also keeps its modification time, so BackupAge is the old date.
    EXPECT_TRUE(RenameFile(target, record.BackupFile));
    record.BackupAge = AgeOf(record.BackupFile);
    record.BackupSize = FileSize(record.BackupFile);
  }
  EXPECT_TRUE(RenameFile(source, target));
  // Read after the move, when target holds the source's bytes and date. RecordOf returns a fresh
  // record, so only its target fields are copied into the one that already holds the backup.
  const TUndoFileRecord now = RecordOf(target);
  record.SourceFile = source;
  record.TargetFile = target;
  record.TargetAge = now.TargetAge;
  record.TargetSize = now.TargetSize;
  return record;
}

void SaveRecord(std::unique_ptr<TUndoAction> action, const std::string& fileName) {
  TScandroftUndo record;
  record.AddAction(std::move(action));
  TFileStream file(fileName, fmCreate);
  record.SaveToStream(file);
}

std::unique_ptr<TScandroftUndo> LoadHistory(const std::string& fileName) {
  return LoadUndoHistoryFile(fileName);
}

// The comma goes before every entry but the first: ids 7 and 3 with statuses X and Y give "7 X,3
// Y".
std::string Statuses(const TScandroftUndo& history) {
  std::string text;
  for (int i = 0; i < history.Count(); ++i) {
    const TUndoAction& action = history.Actions(i);
    text += (text.empty() ? "" : ",") + std::to_string(action.Id) + " " +
            std::string(StoredName(action.Status));
  }
  return text;
}

// A TDateTime counts days, so 60 seconds add 60 / 86400, about 0.0007. A failed ASSERT leaves only
// this helper; the calling test goes on.
void ShiftAge(const std::string& path, double seconds) {
  ASSERT_TRUE(FileSetDate(path, AgeOf(path) + seconds / 86400.0)) << path;
}

TDateTime AgeOf(const std::string& path) {
  TDateTime age = 0;
  EXPECT_TRUE(FileAge(path, age)) << path;
  return age;
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(0, stat(path.c_str(), &st)) << path;
  // Keeps the permission, setuid, setgid and sticky bits and drops the file type: 0100644 becomes
  // 0644.
  return st.st_mode & 07777;
}

void WriteMember(const std::string& archive, const std::string& member, const std::string& bytes,
                 TDateTime date) {
  TListedVCLZip* zip = ArchiveList().OpenArchive(archive, true);
  ASSERT_NE(nullptr, zip);
  TCustomMemoryStream data(bytes.data(), bytes.size());
  ASSERT_EQ(1, zip->ZipFromStream(data, member)) << zip->LastError();
  // The entry is looked up by name, so it must have been added before its date can be set.
  zip->SetDateTime(zip->FindEntry(member), date);
  ArchiveList().ReleaseArchive(zip, true);
}

void WriteMember(const std::string& archive, const std::string& member, const std::string& bytes,
                 const TFileTime& time) {
  // The member is written and released first with the date as a TDateTime; the second open then
  // puts the exact time on the existing entry.
  WriteMember(archive, member, bytes, FileTimeToDateTime(time));
  TListedVCLZip* zip = ArchiveList().OpenArchive(archive, false);
  ASSERT_NE(nullptr, zip);
  ASSERT_TRUE(zip->SetModifiedTime(zip->FindEntry(member), time)) << zip->LastError();
  ArchiveList().ReleaseArchive(zip, true);
}

// Nothing is returned for a missing archive, a missing member or a failed extraction, while an
// empty member gives an empty string, so a test can tell them apart.
std::optional<std::string> ReadMember(const std::string& archive, const std::string& member) {
  if (!FileExists(archive)) return std::nullopt;
  TListedVCLZip* zip = ArchiveList().OpenArchive(archive, false);
  if (!zip) return std::nullopt;
  std::optional<std::string> bytes;
  const int index = zip->FindEntry(member);
  if (index >= 0) {
    TMemoryStream data;
    if (zip->UnZipToStream(data, index) == 1) bytes = data.ToString();
  }
  ArchiveList().ReleaseArchive(zip, false);
  return bytes;
}

// Gives 0 when the archive does not open or lacks the member, so a test expecting a date sees a
// mismatch rather than a crash.
TDateTime MemberAge(const std::string& archive, const std::string& member) {
  TListedVCLZip* zip = ArchiveList().OpenArchive(archive, false);
  if (!zip) return 0;
  const int index = zip->FindEntry(member);
  const TDateTime date = index >= 0 ? zip->DateTime(index) : 0;
  ArchiveList().ReleaseArchive(zip, false);
  return date;
}

}  // namespace scandroft::undomanagertest
