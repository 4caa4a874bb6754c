// The node elements of a stored selection: "folder" (and "drive"),
// "archive" and "file". Names and masks go through Value unchanged, so a
// name above U+FFFF or one that is not UTF-8 comes back byte for byte.
#include <string>

#include "foundations/xml_reader/xml_messages.h"
#include "foundations/xml_reader/xml_reader.h"
#include "foundations/xml_writer/xml_writer.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_archive.h"
#include "model/selection/fs_item.h"
#include "platform/numbers.h"
#include "model/types/file_names.h"

namespace scandroft {

namespace {

// A false flag writes nothing, so on reading the field keeps whatever value its object was built
// with.
void WriteFlag(TVXXMLWriter& writer, const char* name, bool value) {
  if (value) writer.WriteRawAttribute(name, "1");
}

void WriteNumber(TVXXMLWriter& writer, const char* name, std::int64_t value) {
  writer.WriteRawAttribute(name, std::to_string(value));
}

// Empty text counts as blank too, as the loop then finds nothing to object to.
bool IsBlank(const WideString& text) {
  for (char16_t c : text)
    if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') return false;
  return true;
}

// "exists" (unless left out) and the counts, which detailed elements carry.
void WriteCounts(TVXXMLWriter& writer, const TFSFolder& folder, bool exists) {
  if (exists) writer.WriteBoolAttribute("exists", folder.Exists());
  WriteNumber(writer, "includedfiles", folder.IncludedFiles());
  WriteNumber(writer, "includedsize", folder.IncludedSize());
}

// Each child that passes level as an element of that name around what
// write puts in it.
template <class T, class Write>
void WriteChildren(TVXXMLWriter& writer, const TFSList<T>& list, const char* element, int level,
                   Write write) {
  // Children below the wanted level leave no trace. The element is opened before write runs
  // because write first adds attributes to it and then, for folders, nested elements.
  for (const auto& child : list) {
    if (!child->PassesLevel(level)) continue;
    writer.OpenElement(element);
    write(*child);
    writer.CloseElement(element);
  }
}

// A node name from a file becomes part of the paths a run opens: a name
// holding "/" or a NUL, or one that climbs ("..") would reach files
// outside the folder it is stored under.
void CheckName(const std::string& name, const char* typeName) {
  // Only a whole name of "." or ".." is refused; "a..b" passes. Drive and server names hold
  // slashes, so they get checks of their own instead of this one.
  if (name.empty()) RaiseXMLMissingAttribute("name", typeName);
  if (name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos)
    RaiseXMLInvalidValue(name, typeName);
}

// Children come sorted from our writer; anything else is put in order, and
// a name given twice is refused rather than hidden from lookups.
template <class T>
void InsertRead(TFSList<T>& list, std::unique_ptr<T> item) {
  // A name sorting after the last one is appended without a search. An equal name compares as 0,
  // fails this test and so reaches the lookup that refuses it.
  if (list.empty() || CompareFileNames(list.back()->Name(), item->Name()) < 0) {
    list.push_back(std::move(item));
    return;
  }
  // FindFSItem also sets index when it finds nothing, to the place where the name belongs: reading
  // "b" into "a", "c" gives 1, and "b" goes in before "c". Lookups depend on this order.
  int index;
  if (FindFSItem(item->Name(), list, index))
    throw EVXXMLReader("\"%s\" is stored twice in one folder", {item->Name()});
  list.insert(list.begin() + index, std::move(item));
}

}  // namespace

// ---- files ------------------------------------------------------------------

void TFSFile::SaveToXML(TVXXMLWriter& writer, bool details) const {
  writer.WriteAttribute("name", Utf8ToWide(FName));
  WriteFlag(writer, "marked", FMarked);
  WriteFlag(writer, "unmarked", FUnmarked);
  // Without details only the name and the marks are stored, which is what a selection needs to be
  // rebuilt; the rest describes the file as it was found.
  if (!details) return;
  writer.WriteBoolAttribute("exists", FExists);
  writer.WriteDateTimeAttribute("filedate", FFileDate);
  WriteNumber(writer, "filesize", FFileSize);
  WriteFlag(writer, "included", FIncluded);
  if (FResultsFile) {
    writer.WriteRawAttribute("resultsrole", StoredName(FResultsRole));
    writer.WriteRawAttribute("syntaxrole", StoredName(FSyntaxRole));
  }
}

void TFSFile::ReadXML(TVXXMLReader& reader) {
  static constexpr char kType[] = "FSFile";
  // A stored file is taken to exist. The "exists" attribute is accepted below, but its value is
  // not used.
  FExists = true;
  while (reader.NextAttribute()) {
    const AnsiString& name = reader.Name;
    if (name == "name") FName = WideToUtf8(reader.Value);
    else if (name == "marked") FMarked = reader.ValueAsBoolean();
    else if (name == "unmarked") FUnmarked = reader.ValueAsBoolean();
    else if (name == "resultsrole") FResultsRole = StrToResultsFileRole(reader.ValueAsAnsi());
    else if (name == "syntaxrole") FSyntaxRole = StrToSyntaxMatchRole(reader.ValueAsAnsi());
    // Kept so that a detailed element keeps what it says about the file;
    // inclusion is recomputed.
    else if (name == "filedate") FFileDate = reader.ValueAsDateTime();
    else if (name == "filesize") FFileSize = StrToInt64(reader.ValueAsAnsi());
    else if (name != "exists" && name != "included") RaiseXMLInvalidAttribute(name, kType);
  }
  if (reader.HasContent) {
    // Line breaks between the start and end tag are allowed. The text is tested first, and only
    // when it is blank is the reader asked for a child element, which is refused as well.
    WideString text;
    reader.ReadText(text);
    if (!IsBlank(text) || reader.NextElement()) RaiseXMLMustBeEmpty(kType);
  }
  if (FName.empty()) RaiseXMLMissingAttribute("name", kType);
  CheckName(FName, kType);
}

// ---- folders ----------------------------------------------------------------

void TFSFolder::SaveToXML(TVXXMLWriter& writer, int level) const {
  writer.WriteAttribute("name", Utf8ToWide(FName));
  WriteFlag(writer, "marked", FMarked);
  WriteFlag(writer, "unmarked", FUnmarked);
  WriteFlag(writer, "recursemasks", FRecurseMasks);
  // Under global masks the masks belong to the selection, which stores them itself; ReadXML hands
  // them back to the marked folders.
  if (!FOwner->GlobalMasks()) {
    WriteFlag(writer, "regexmasks", FRegexMasks);
    if (!FIncludeMasks.empty()) writer.WriteAttribute("includemasks", FIncludeMasks);
    if (!FExcludeMasks.empty()) writer.WriteAttribute("excludemasks", FExcludeMasks);
  }
  // Level 0 is the short form: no counts here, and files without details. The counts are
  // attributes, so they must be written before the first child element is opened.
  if (level != 0) WriteCounts(writer, *this, true);
  auto folder = [&](const TFSFolder& child) { child.SaveToXML(writer, level); };
  WriteChildren(writer, FFolders, "folder", level, folder);
  WriteChildren(writer, FArchives, "archive", level, folder);
  WriteChildren(writer, FFiles, "file", level,
                [&](const TFSFile& file) { file.SaveToXML(writer, level != 0); });
}

// Builds the child that a nested element is read into, with an empty name that ReadXML fills.
// Overrides choose the class that fits the parent: TFSNetwork makes servers, TFSNetServer makes
// shares and archive folders make archive folders.
std::unique_ptr<TFSFolder> TFSFolder::NewXMLSubfolder() {
  return std::make_unique<TFSFolder>(this, std::string());
}

// Called for attributes that TFSFolder::ReadXML does not know. False means not recognised, which
// makes the caller raise an error; TFSArchive overrides this for its own attributes.
bool TFSFolder::ReadXMLAttribute(TVXXMLReader&) { return false; }

void TFSFolder::ReadXML(TVXXMLReader& reader) {
  const char* type = XMLTypeName();
  FExists = true;
  // The masks are held back until the end because attributes may come in any order: "regexmasks"
  // can follow the masks it applies to, and SetMasks needs all three together.
  WideString include, exclude;
  while (reader.NextAttribute()) {
    const AnsiString& name = reader.Name;
    if (name == "name") FName = WideToUtf8(reader.Value);
    else if (name == "marked") FMarked = reader.ValueAsBoolean();
    else if (name == "unmarked") FUnmarked = reader.ValueAsBoolean();
    else if (name == "recursemasks") FRecurseMasks = reader.ValueAsBoolean();
    else if (name == "regexmasks") FRegexMasks = reader.ValueAsBoolean();
    else if (name == "includemasks") include = reader.Value;
    else if (name == "excludemasks") exclude = reader.Value;
    else if (name == "exists" || name == "includedfiles" || name == "includedsize") continue;
    else if (!ReadXMLAttribute(reader)) RaiseXMLInvalidAttribute(name, type);
  }
  if (FName.empty()) RaiseXMLMissingAttribute("name", type);
  if (reader.HasContent) {
    while (reader.NextElement()) {
      // A copy is needed, since reading the child moves the reader on and changes reader.Name,
      // which is compared with this name afterwards.
      const AnsiString child = reader.Name;
      if (child == "folder") {
        std::unique_ptr<TFSFolder> folder = NewXMLSubfolder();
        folder->ReadXML(reader);
        // The caller checks the name, not ReadXML, because the selection's drives go through the
        // same ReadXML with names such as "/mnt/usb", which CheckName would refuse. The check
        // comes before InsertRead, so a bad name does not enter the list.
        CheckName(folder->FName, folder->XMLTypeName());
        InsertRead(FFolders, std::move(folder));
      } else if (child == "archive") {
        auto archive = std::make_unique<TFSArchive>(this, std::string(), akZip);
        archive->ReadXML(reader);
        CheckName(archive->FName, "FSArchive");
        InsertRead(FArchives, std::move(archive));
      } else if (child == "file") {
        auto file = std::make_unique<TFSFile>(this, std::string());
        file->ReadXML(reader);
        // No CheckName here: TFSFile::ReadXML has already made that check itself.
        InsertRead(FFiles, std::move(file));
      } else {
        RaiseXMLInvalidChild(child, type);
      }
      // An empty element leaves no name to compare.
      if (!reader.Name.empty() && reader.Name != child) RaiseXMLTagMismatch(child, reader.Name);
    }
  }
  // A marked folder takes the selection's masks in place of any stored with it. This works only if
  // the selection's attributes were read before its children, as CreateFromXML does.
  if (FMarked && FOwner->GlobalMasks()) {
    include = FOwner->IncludeMasks();
    exclude = FOwner->ExcludeMasks();
    FRegexMasks = FOwner->RegexMasks();
  }
  SetMasks(include, exclude, FRegexMasks);
}

// ---- the network root and its servers -------------------------------------

void TFSFolder::SaveNetworkXML(TVXXMLWriter& writer, int level) const {
  // The network element has neither a name nor an "exists" attribute, and ReadNetworkXML would
  // refuse both.
  if (level != 0) WriteCounts(writer, *this, false);
  WriteChildren(writer, FFolders, "server", level,
                [&](const TFSFolder& server) { server.SaveServerXML(writer, level); });
}

// A server stores no marks or masks of its own, and ReadServerXML raises an error on them. Its
// shares are written as "drive" elements through the ordinary folder code.
void TFSFolder::SaveServerXML(TVXXMLWriter& writer, int level) const {
  writer.WriteAttribute("name", Utf8ToWide(FName));
  if (level != 0) WriteCounts(writer, *this, true);
  WriteChildren(writer, FFolders, "drive", level,
                [&](const TFSFolder& share) { share.SaveToXML(writer, level); });
}

void TFSFolder::ReadNetworkXML(TVXXMLReader& reader) {
  static constexpr char kType[] = "FSNetwork";
  while (reader.NextAttribute())
    if (reader.Name != "includedfiles" && reader.Name != "includedsize")
      RaiseXMLInvalidAttribute(reader.Name, kType);
  // An element without content has no end tag to compare, so it must leave before the check at the
  // bottom.
  if (!reader.HasContent) return;
  while (reader.NextElement()) {
    if (reader.Name != "server") RaiseXMLInvalidChild(reader.Name, kType);
    std::unique_ptr<TFSFolder> server = NewXMLSubfolder();
    server->ReadServerXML(reader);
    InsertRead(FFolders, std::move(server));
    if (!reader.Name.empty() && reader.Name != "server") RaiseXMLTagMismatch("server", reader.Name);
  }
  // ReadChildren does not compare the end tag after a network, as it does after a drive, so that
  // is done here.
  if (reader.Name != "network") RaiseXMLTagMismatch("network", reader.Name);
}

void TFSFolder::ReadServerXML(TVXXMLReader& reader) {
  static constexpr char kType[] = "FSNetServer";
  FExists = true;
  while (reader.NextAttribute()) {
    const AnsiString& name = reader.Name;
    if (name == "name") FName = WideToUtf8(reader.Value);
    else if (name != "exists" && name != "includedfiles" && name != "includedsize")
      RaiseXMLInvalidAttribute(name, kType);
  }
  if (FName.empty()) RaiseXMLMissingAttribute("name", kType);
  // CheckName would refuse the slashes in a server name such as "//srv", so beyond being present
  // the name is only tested for a NUL.
  if (FName.find('\0') != std::string::npos) RaiseXMLInvalidValue(FName, kType);
  if (!reader.HasContent) return;
  while (reader.NextElement()) {
    if (reader.Name != "drive") RaiseXMLInvalidChild(reader.Name, kType);
    std::unique_ptr<TFSFolder> share = NewXMLSubfolder();
    share->ReadXML(reader);
    // A share is stored by its bare name, "share" and not "//srv/share", so the strict check for
    // folder names applies to it.
    CheckName(share->FName, share->XMLTypeName());
    InsertRead(FFolders, std::move(share));
    if (!reader.Name.empty() && reader.Name != "drive") RaiseXMLTagMismatch("drive", reader.Name);
  }
}

// ---- archives ---------------------------------------------------------------

std::unique_ptr<TFSFolder> TFSArchiveFolder::NewXMLSubfolder() {
  return std::make_unique<TFSArchiveFolder>(this, std::string());
}

void TFSArchive::SaveToXML(TVXXMLWriter& writer, int level) const {
  // These attributes go out before the base method runs, because that one goes on to write child
  // elements, after which the start tag can take no more attributes. A zip archive writes no
  // "kind".
  if (FResultsFile) writer.WriteRawAttribute("resultsrole", StoredName(FResultsRole));
  if (FKind == akDocument) {
    writer.WriteRawAttribute("kind", "document");
    WriteFlag(writer, "includeddocument", FIncludedDocument);
  }
  TFSFolder::SaveToXML(writer, level);
}

bool TFSArchive::ReadXMLAttribute(TVXXMLReader& reader) {
  const AnsiString& name = reader.Name;
  if (name == "kind") {
    AnsiString kind = reader.ValueAsAnsi();
    // Only ASCII letters are lowered, so "Document" is read as "document". Any other value, known
    // or not, gives akZip.
    for (char& c : kind)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    FKind = kind == "document" ? akDocument : akZip;
  } else if (name == "includeddocument") {
    FIncludedDocument = reader.ValueAsBoolean();
  } else if (name == "resultsrole") {
    FResultsRole = StrToResultsFileRole(reader.ValueAsAnsi());
  } else {
    return false;
  }
  return true;
}

}  // namespace scandroft
