// The selection element ("fileselection" in action, results and undo
// files): options and span as attributes, then the drives and the network.
#include <string>

#include "foundations/xml_reader/xml_messages.h"
#include "foundations/xml_reader/xml_reader.h"
#include "foundations/xml_writer/xml_writer.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_drive.h"
#include "model/selection/fs_item.h"
#include "model/selection/fs_network.h"
#include "platform/mounts.h"
#include "platform/numbers.h"

namespace scandroft {

namespace {

constexpr char kType[] = "FileSelection";

void WriteFlag(TVXXMLWriter& writer, const char* name, bool value) {
  if (value) writer.WriteRawAttribute(name, "1");
}

// A stored drive is an absolute path without ".", ".." or empty segments
// and without a "//" start (a network path the kernel would misread).
void CheckDriveName(const std::string& name) {
  // "/" alone is valid and skips the segment loop. In "/mnt/usb" the segments "mnt" and "usb" are
  // tested in turn.
  bool valid = !name.empty() && name[0] == '/' && name.find('\0') == std::string::npos;
  if (valid && name != "/") {
    std::size_t start = 1;
    // The loop also runs when start equals the size, so that a trailing slash is caught: in
    // "/mnt/" the second round starts at 5, finds an empty segment and refuses the name. "//srv"
    // fails in the first round for the same reason.
    while (valid && start <= name.size()) {
      std::size_t end = name.find('/', start);
      if (end == std::string::npos) end = name.size();
      const std::string_view segment(name.data() + start, end - start);
      valid = !segment.empty() && segment != "." && segment != "..";
      start = end + 1;
    }
  }
  if (!valid) RaiseXMLInvalidValue(name, "FSFolder");
}

}  // namespace

void TScandroftFileSelection::SaveToXML(TVXXMLWriter& writer, int level) const {
  WriteFlag(writer, "archives", FSearchArchives);
  WriteFlag(writer, "binary", FSearchBinary);
  WriteFlag(writer, "results", FSearchResults);
  WriteFlag(writer, "globalmasks", FGlobalMasks);
  // Without global masks the selection's masks are left out, and each folder stores its own.
  if (FGlobalMasks) {
    WriteFlag(writer, "regexmasks", FRegexMasks);
    if (!FIncludeMasks.empty()) writer.WriteAttribute("includemasks", FIncludeMasks);
    if (!FExcludeMasks.empty()) writer.WriteAttribute("excludemasks", FExcludeMasks);
  }
  // Each type stores just the values it uses: a start for tsSince, both ends for tsBetween, a
  // length for the types from tsHours on. The last test relies on the order of the enumeration, so
  // a new type must be placed with care.
  if (FTimeSpanType != tsNone) {
    writer.WriteRawAttribute("timespan", StoredName(FTimeSpanType));
    if (FTimeSpanType == tsSince || FTimeSpanType == tsBetween)
      writer.WriteDateAttribute("timespanstart", FTimeSpanStart);
    if (FTimeSpanType == tsBetween) writer.WriteDateAttribute("timespanstop", FTimeSpanStop);
    if (FTimeSpanType >= tsHours)
      writer.WriteRawAttribute("timespanlength", std::to_string(FTimeSpanLength));
    WriteFlag(writer, "timespannegated", FTimeSpanNegated);
  }
  for (const auto& drive : FDrives) {
    if (!drive->PassesLevel(level)) continue;
    writer.OpenElement("drive");
    drive->SaveToXML(writer, level);
    writer.CloseElement("drive");
  }
  if (FNetwork->PassesLevel(level)) {
    writer.OpenElement("network");
    FNetwork->SaveNetworkXML(writer, level);
    writer.CloseElement("network");
  }
}

std::unique_ptr<TScandroftFileSelection> TScandroftFileSelection::CreateFromXML(
    TVXXMLReader& reader, std::shared_ptr<const TMountLayout> mounts) {
  // A caller may pass null to have the current mount table read.
  if (!mounts) mounts = TMountLayout::Read();
  std::unique_ptr<TScandroftFileSelection> selection(
      new TScandroftFileSelection(TNoDrives{}, std::move(mounts)));
  // The attributes must come first: folders ask the selection for its global masks while they are
  // being read in ReadChildren.
  selection->ReadAttributes(reader);
  selection->UpdateTimeSpan();
  selection->ReadChildren(reader);
  // Type and label are not stored: they come from the mount table.
  for (const TMountEntry& mount : selection->FMounts->Drives())
    for (const auto& drive : selection->FDrives)
      if (drive->Name() == mount.MountPoint) drive->SetDriveInfo(mount.Type, mount.Source);
  // The stored counts and inclusion were passed over during reading, so they are worked out here,
  // once all the folders, their masks and the time span are in place.
  for (auto it = selection->FDrives.rbegin(); it != selection->FDrives.rend(); ++it)
    (*it)->UpdateIncluded(false, true);
  selection->FNetwork->UpdateIncluded(false, true);
  return selection;
}

void TScandroftFileSelection::ReadAttributes(TVXXMLReader& reader) {
  // Attributes may be missing or in any order; a missing one leaves the field as the constructor
  // set it. An unknown one raises an error.
  while (reader.NextAttribute()) {
    const AnsiString& name = reader.Name;
    if (name == "archives") FSearchArchives = reader.ValueAsBoolean();
    else if (name == "binary") FSearchBinary = reader.ValueAsBoolean();
    else if (name == "results") FSearchResults = reader.ValueAsBoolean();
    else if (name == "globalmasks") FGlobalMasks = reader.ValueAsBoolean();
    else if (name == "regexmasks") FRegexMasks = reader.ValueAsBoolean();
    else if (name == "timespannegated") FTimeSpanNegated = reader.ValueAsBoolean();
    else if (name == "includemasks") FIncludeMasks = reader.Value;
    else if (name == "excludemasks") FExcludeMasks = reader.Value;
    else if (name == "timespan") FTimeSpanType = StrToTimeSpanType(reader.ValueAsAnsi());
    else if (name == "timespanlength") FTimeSpanLength = StrToInt(reader.ValueAsAnsi());
    else if (name == "timespanstart") FTimeSpanStart = reader.ValueAsDate();
    // The file keeps the date only: the span ends with that day.
    else if (name == "timespanstop") FTimeSpanStop = ComposeDateTime(reader.ValueAsDate(), EncodeTime(23, 59, 59, 0));
    else RaiseXMLInvalidAttribute(name, kType);
  }
}

void TScandroftFileSelection::ReadChildren(TVXXMLReader& reader) {
  if (!reader.HasContent) return;
  while (reader.NextElement()) {
    // Copied because reader.Name changes as soon as the child is read.
    const AnsiString child = reader.Name;
    if (child == "drive") {
      auto drive = std::make_unique<TFSDrive>(this, std::string());
      drive->ReadXML(reader);
      // The name is known only after ReadXML, and it must be checked before InsertDrive makes the
      // drive part of the selection.
      CheckDriveName(drive->Name());
      if (!reader.Name.empty() && reader.Name != "drive") RaiseXMLTagMismatch("drive", reader.Name);
      // The name is kept apart because the drive has been moved away by the time the error message
      // needs it.
      const std::string name = drive->Name();
      try {
        // InsertDrive reports a refused drive as an invalid operation; here that becomes an error
        // about the file being read.
        InsertDrive(std::move(drive));
      } catch (const EInvalidOperation&) {
        throw EVXXMLReader("The drive \"%s\" is stored twice", {name});
      }
    } else if (child == "network") {
      // The network node already exists and is filled in place. A second "network" element would
      // add to the same node, where a repeated server name is refused.
      FNetwork->ReadNetworkXML(reader);
    } else {
      RaiseXMLInvalidChild(child, kType);
    }
  }
}

}  // namespace scandroft
