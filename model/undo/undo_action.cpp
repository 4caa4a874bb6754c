/*
 * Holds the undo entry of one run or one editor save: the action owns its file records and, for a
 * run, keeps the file selection and action behind it. Files are added from a TUndoFileRecord
 * through AddFile or read by CreateFromXML, and WriteXML writes the shape that reading expects.
 * Files can also be linked into the path trees of undo drives, and a file's destructor ends any
 * link still held. InitStatus sums up missing backups into the action's status.
 */
#include "model/undo/undo_action.h"

#include <algorithm>

#include "foundations/xml_reader/xml_messages.h"
#include "foundations/xml_reader/xml_reader.h"
#include "foundations/xml_writer/xml_writer.h"
#include "model/action/action.h"
#include "model/action/description.h"
#include "model/selection/file_selection.h"
#include "model/stored/selection_access.h"
#include "model/undo/undo_drive.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/numbers.h"

namespace scandroft {

namespace {

constexpr char kFileType[] = "UndoFile";
constexpr char kActionType[] = "UndoAction";

void WritePath(TVXXMLWriter& writer, AnsiStringView name, const AnsiString& path) {
  writer.WriteAttribute(name, Utf8ToWide(path));
}

void WriteNumber(TVXXMLWriter& writer, AnsiStringView name, std::int64_t value) {
  writer.WriteRawAttribute(name, std::to_string(value));
}

// "seconds.nanoseconds" since 1970: a TDateTime would round the time, and
// an archive is told unchanged by its exact time.
std::string FileTimeText(const TFileTime& time) {
  // Zero padding makes the fraction positional: 12 s and 5000000 ns give "12.005000000". Without
  // it the reader would take "12.5000000" as twelve and a half seconds. The min keeps the unsigned
  // subtraction from wrapping around if the digits ever exceed nine.
  std::string nanoseconds = std::to_string(time.Nanoseconds);
  return std::to_string(time.Seconds) + "." + std::string(9 - std::min<std::size_t>(9, nanoseconds.size()), '0') +
         nanoseconds;
}

// Accepts shorter fractions too: "12.5" is filled up on the right to 500000000 ns, digits past the
// ninth are dropped, and text without a dot sets the seconds alone.
TFileTime FileTimeFromText(const std::string& text) {
  TFileTime time;
  const std::size_t dot = text.find('.');
  time.Seconds = StrToInt64(text.substr(0, dot));
  if (dot != std::string::npos) {
    std::string fraction = text.substr(dot + 1, 9);
    fraction.resize(9, '0');
    time.Nanoseconds = static_cast<long>(StrToInt64(fraction));
  }
  return time;
}

}  // namespace

// ---- TUndoFile

std::unique_ptr<TUndoFile> TUndoFile::CreateFromXML(TUndoAction* action, TVXXMLReader& r) {
  auto file = std::make_unique<TUndoFile>(action);
  // Attributes may come in any order, and an absent one leaves its field at the starting value;
  // WriteXML relies on this when it leaves out empty or false fields.
  while (r.NextAttribute()) {
    const AnsiString& name = r.Name;
    if (name == "sourcefile") file->SourceFile = WideToUtf8(r.Value);
    else if (name == "targetfile") file->TargetFile = WideToUtf8(r.Value);
    else if (name == "backupfile") file->BackupFile = WideToUtf8(r.Value);
    else if (name == "targetage") file->TargetAge = r.ValueAsDateTime();
    else if (name == "backupage") file->BackupAge = r.ValueAsDateTime();
    else if (name == "targetsize") file->TargetSize = StrToInt64(r.ValueAsAnsi());
    else if (name == "backupsize") file->BackupSize = StrToInt64(r.ValueAsAnsi());
    else if (name == "backupneeded") file->BackupNeeded = r.ValueAsBoolean();
    else if (name == "hexadecimal") file->Hexadecimal = r.ValueAsBoolean();
    else if (name == "keptfile") file->KeptFile = WideToUtf8(r.Value);
    else if (name == "archivecopy") file->ArchiveCopy = WideToUtf8(r.Value);
    else if (name == "archivesize") file->ArchiveSize = StrToInt64(r.ValueAsAnsi());
    else if (name == "archivetime") file->ArchiveTime = FileTimeFromText(r.ValueAsAnsi());
    else if (name == "undostatus") file->Status = StrToUndoStatusFile(r.ValueAsAnsi());
    else RaiseXMLInvalidAttribute(name, kFileType);
  }
  // With an explicit end tag, NextElement has to return false and leave that tag's name in Name.
  if (r.HasContent) {
    if (r.NextElement()) RaiseXMLNoChildElements(kFileType);
    if (r.Name != "file") RaiseXMLTagMismatch("file", r.Name);
  }
  return file;
}

// Runs while the path strings still exist, because unlinking passes them to the drive. A linked
// drive must therefore outlive the file or have it unlinked first.
TUndoFile::~TUndoFile() {
  UnlinkBackupDrive();
  UnlinkTargetDrive();
}

// Status and KeptFile are not carried over; AddFile sets the status anew from the record.
TUndoFileRecord TUndoFile::Record() const {
  TUndoFileRecord record;
  record.SourceFile = SourceFile;
  record.TargetFile = TargetFile;
  record.BackupFile = BackupFile;
  record.TargetAge = TargetAge;
  record.BackupAge = BackupAge;
  record.TargetSize = TargetSize;
  record.BackupSize = BackupSize;
  record.BackupNeeded = BackupNeeded;
  record.Hexadecimal = Hexadecimal;
  record.ArchiveCopy = ArchiveCopy;
  record.ArchiveSize = ArchiveSize;
  record.ArchiveTime = ArchiveTime;
  return record;
}

void TUndoFile::WriteXML(TVXXMLWriter& writer) const {
  if (!SourceFile.empty()) WritePath(writer, "sourcefile", SourceFile);
  WritePath(writer, "targetfile", TargetFile);
  writer.WriteExactDateTimeAttribute("targetage", TargetAge);
  WriteNumber(writer, "targetsize", TargetSize);
  // Backup path, age and size are written only under this flag. The flag alone, without a path, is
  // how a needed but missing backup appears in the file.
  if (BackupNeeded) {
    writer.WriteRawAttribute("backupneeded", "1");
    if (!BackupFile.empty()) {
      WritePath(writer, "backupfile", BackupFile);
      writer.WriteExactDateTimeAttribute("backupage", BackupAge);
      WriteNumber(writer, "backupsize", BackupSize);
    }
  }
  if (Hexadecimal) writer.WriteRawAttribute("hexadecimal", "1");
  writer.WriteRawAttribute("undostatus", StoredName(Status));
  // Only after an undo that kept a changed target: older histories lack it.
  if (!KeptFile.empty()) WritePath(writer, "keptfile", KeptFile);
  // Only for members of an archive kept whole: other records stay readable
  // by older versions.
  if (!ArchiveCopy.empty()) {
    WritePath(writer, "archivecopy", ArchiveCopy);
    if (ArchiveSize > 0) {
      WriteNumber(writer, "archivesize", ArchiveSize);
      writer.WriteRawAttribute("archivetime", FileTimeText(ArchiveTime));
    }
  }
}

// Unlinking first keeps a file in one backup tree at most, and passing null just unlinks. The
// first argument of UpdatePathTree is false when linking and true when unlinking.
void TUndoFile::LinkBackupDrive(TUndoDrive* drive) {
  UnlinkBackupDrive();
  if (!drive) return;
  drive->UpdatePathTree(false, drive->BackupTree, this, BackupFile);
  FBackupDrive = drive;
}

void TUndoFile::LinkTargetDrive(TUndoDrive* drive) {
  UnlinkTargetDrive();
  if (!drive) return;
  drive->UpdatePathTree(false, drive->TargetTree, this, TargetFile);
  FTargetDrive = drive;
}

void TUndoFile::UnlinkBackupDrive() {
  if (!FBackupDrive) return;
  // Passes the current BackupFile, so that path must not change while linked; otherwise the drive
  // would get a different path from the one given at linking.
  FBackupDrive->UpdatePathTree(true, FBackupDrive->BackupTree, this, BackupFile);
  FBackupDrive = nullptr;
}

void TUndoFile::UnlinkTargetDrive() {
  if (!FTargetDrive) return;
  FTargetDrive->UpdatePathTree(true, FTargetDrive->TargetTree, this, TargetFile);
  FTargetDrive = nullptr;
}

// ---- TUndoAction

TUndoAction::TUndoAction(const TScandroftFileSelection* fileSelection,
                         const TScandroftAction* action)
    : Date(Now()) {
  // The two are kept as a pair: if either is null neither is stored, and without ActionDef,
  // GetCaption and GetDescription treat the entry as an editor save.
  if (fileSelection && action) {
    FileSelection = TScandroftFileSelection::CreateCopy(*fileSelection, 0);
    ActionDef = action->Clone();
  }
}

TUndoAction::~TUndoAction() = default;

std::unique_ptr<TUndoAction> TUndoAction::CreateSingleFile(const TUndoFileRecord& file) {
  std::unique_ptr<TUndoAction> action(new TUndoAction());
  action->Date = Now();
  action->AddFile(file);
  return action;
}

TUndoFile& TUndoAction::AddFile(const TUndoFileRecord& record) {
  auto file = std::make_unique<TUndoFile>(this);
  file->SourceFile = record.SourceFile;
  file->TargetFile = record.TargetFile;
  file->BackupFile = record.BackupFile;
  file->TargetAge = record.TargetAge;
  file->BackupAge = record.BackupAge;
  file->TargetSize = record.TargetSize;
  file->BackupSize = record.BackupSize;
  file->BackupNeeded = record.BackupNeeded;
  file->Hexadecimal = record.Hexadecimal;
  file->ArchiveCopy = record.ArchiveCopy;
  file->ArchiveSize = record.ArchiveSize;
  file->ArchiveTime = record.ArchiveTime;
  // Derived rather than copied: a needed backup with an empty BackupFile gives usfNoBackupCreated,
  // any other combination usfOk.
  file->Status = record.BackupNeeded && record.BackupFile.empty() ? usfNoBackupCreated : usfOk;
  FFiles.push_back(std::move(file));
  // Files are held by pointer, so this reference stays good when the vector grows, until the file
  // is removed.
  return *FFiles.back();
}

void TUndoAction::RemoveFile(int index) {
  Files(index);  // raises for an index out of bounds
  // Erasing destroys the file, whose destructor unlinks it from its drives, and moves later files
  // down one index.
  FFiles.erase(FFiles.begin() + index);
}

TUndoFile& TUndoAction::Files(int index) const {
  if (index < 0 || index >= FileCount()) throw EListError("List index out of bounds (%d)", {index});
  return *FFiles[static_cast<std::size_t>(index)];
}

void TUndoAction::InitStatus() {
  StatusValid = true;
  int missing = 0;
  for (const auto& file : FFiles) {
    file->StatusValid = true;
    if (file->Status == usfNoBackupCreated) ++missing;
  }
  // With three files, one missing backup gives usaPartially and three give usaNo. When none is
  // missing, or there are no files, Status keeps the value it had.
  if (missing > 0) Status = missing == FileCount() ? usaNo : usaPartially;
}

AnsiString TUndoAction::GetCaption() const {
  if (ActionDef) return GetDefaultLabel(*ActionDef);
  AnsiString path;
  if (!FFiles.empty()) {
    // An editor save of the file itself records no source.
    const TUndoFile& file = *FFiles.front();
    path = file.SourceFile.empty() ? file.TargetFile : file.SourceFile;
  }
  return "Edit file \"" + ExtractFileName(path) + "\"";
}

WideString TUndoAction::GetDescription() const {
  if (ActionDef) return scandroft::GetDescription(*ActionDef);
  return u"File saved in Scandroft's built-in editor:";
}

std::unique_ptr<TUndoAction> TUndoAction::CreateFromXML(TVXXMLReader& r) {
  std::unique_ptr<TUndoAction> action(new TUndoAction());
  while (r.NextAttribute()) {
    const AnsiString& name = r.Name;
    if (name == "id") action->Id = StrToInt(r.ValueAsAnsi());
    else if (name == "actiondate") action->Date = r.ValueAsDateTime();
    else if (name == "undostatus") action->Status = StrToUndoStatusAction(r.ValueAsAnsi());
    else if (name == "unchecked") action->Unchecked = r.ValueAsBoolean();
    else if (name == "filecount") action->OmittedFiles = std::max(0, StrToInt(r.ValueAsAnsi()));
    else RaiseXMLInvalidAttribute(name, kActionType);
  }
  if (action->Date == 0) RaiseXMLMissingAttribute("actiondate", kActionType);
  action->ReadChildren(r);
  // Files sent after all are the files.
  if (action->FileCount() > 0) action->OmittedFiles = 0;
  return action;
}

// Two shapes are accepted: fileselection, action, then any number of files; or, for an editor
// save, at least one file with nothing before it.
void TUndoAction::ReadChildren(TVXXMLReader& r) {
  if (!r.HasContent || !r.NextElement() || (r.Name != "fileselection" && r.Name != "file"))
    RaiseXMLMissingChild("fileselection", kActionType);
  if (r.Name == "fileselection") {
    FileSelection = ReadSelectionElement(r);
    // An empty element leaves no end tag to compare.
    if (!r.Name.empty() && r.Name != "fileselection") RaiseXMLTagMismatch("fileselection", r.Name);
    if (!r.NextElement() || r.Name != "action") RaiseXMLMissingChild("action", kActionType);
    ActionDef = TScandroftAction::CreateFromXML(r);
    if (!r.Name.empty() && r.Name != "action") RaiseXMLTagMismatch("action", r.Name);
    // Having no files after the action is allowed: WriteXML produces this when it writes filecount
    // instead.
    if (!r.NextElement()) return;
  }
  do {
    if (r.Name != "file") RaiseXMLInvalidChild(r.Name, kActionType);
    FFiles.push_back(TUndoFile::CreateFromXML(this, r));
  } while (r.NextElement());
}

void TUndoAction::WriteXML(TVXXMLWriter& writer, bool withUnchecked, bool withoutFiles) const {
  WriteNumber(writer, "id", Id);
  writer.WriteDateTimeAttribute("actiondate", Date);
  writer.WriteRawAttribute("undostatus", StoredName(Status));
  // Never in a file: readers of older versions refuse attributes they do
  // not know, and a status read from a file is unchecked anyway.
  if (withUnchecked && Unchecked) writer.WriteRawAttribute("unchecked", "1");
  // Files can be left out only when there is an action, because ReadChildren demands a file when
  // there is no fileselection. With withoutFiles set, an action and 3 files, filecount="3" is
  // written in their place and reading gives OmittedFiles 3. With no files, no count is written.
  const bool files = !withoutFiles || !ActionDef || FFiles.empty();
  if (!files) WriteNumber(writer, "filecount", FileCount());
  if (FileSelection && ActionDef) {
    writer.OpenElement("fileselection");
    WriteSelectionElement(*FileSelection, writer);
    writer.CloseElement("fileselection");
    writer.OpenElement("action");
    ActionDef->SaveToXML(writer);
    writer.CloseElement("action");
  }
  if (!files) return;
  for (const auto& file : FFiles) {
    writer.OpenElement("file");
    file->WriteXML(writer);
    writer.CloseElement("file");
  }
}

}  // namespace scandroft
