#include "ui/prefs/prefs.h"

#include <strings.h>

#include <cstring>

#include "platform/environment.h"
#include "platform/exceptions.h"
#include "platform/settings.h"
#include "ui/prefs/data_format_prefs.h"
#include "ui/prefs/editor_prefs.h"

namespace scandroft {

namespace {

constexpr char kSection[] = "Prefs";
constexpr char kDataFormatSection[] = "DataFormat";
constexpr char kEditorSection[] = "Editor";
constexpr char kRegexColors[] = "RegexColors";
constexpr char kResultsColors[] = "ScandroftColors";
constexpr char kSyntaxColors[] = "SyntaxColors";
constexpr char kPreset[] = "Preset";

// Stored list lengths beyond this are taken for damage: a corrupt count
// must not start a loop over billions of sections.
constexpr int kMaxStoredCount = 1000;

using TDataFormatList = std::vector<std::unique_ptr<TScandroftDataFormatPrefs>>;

std::unique_ptr<TScandroftDataFormatPrefs> BuiltInDefinition(const char* caption,
                                                             const char* mask) {
  auto definition = std::make_unique<TScandroftDataFormatPrefs>();
  definition->Caption = caption;
  definition->FileMask = mask;
  return definition;
}

TDataFormatList BuiltInDefinitions() {
  TDataFormatList list;
  auto text = BuiltInDefinition("Text files", "*.txt");
  text->DetectUnicode = true;
  list.push_back(std::move(text));
  auto xml = BuiltInDefinition("XML files", "*.xml;*.dtd;*.xhtml;*.xsl;*.xslt;*.xsd");
  xml->DataFormat = dfUTF8;
  xml->DetectXML = true;
  xml->WriteBOM = false;
  list.push_back(std::move(xml));
  auto source = BuiltInDefinition(
      "Source code files",
      "*.htm;*.html;*.cs;*.bas;*.vb;*.java;*.pas;*.dfm;*.c;*.cpp;*.h;*.hpp;*.pl;*.php;*.py");
  source->DetectUnicode = true;
  source->WriteBOM = false;
  list.push_back(std::move(source));
  auto binary = BuiltInDefinition("Binary files", "*.gif;*.png;*.jpg;*.jpeg;*.exe;*.dll");
  binary->DataFormat = dfBytes;
  binary->WriteBOM = false;
  list.push_back(std::move(binary));
  return list;
}

template <class T>
std::vector<std::unique_ptr<T>> CloneList(const std::vector<std::unique_ptr<T>>& source) {
  std::vector<std::unique_ptr<T>> copy;
  copy.reserve(source.size());
  for (const auto& item : source) copy.push_back(item->Clone());
  return copy;
}

// Reads a list stored as a count and numbered sections (prefix + 0, 1,
// ...); false, with the list untouched, when the count is missing or out
// of range.
template <class T>
bool LoadList(const TCustomIniFile& Settings, const char* countKey, const char* prefix,
              std::vector<std::unique_ptr<T>>& list) {
  const int count = Settings.ReadInteger(kSection, countKey, -1);
  if (count < 0 || count > kMaxStoredCount) return false;
  list.clear();
  for (int i = 0; i < count; ++i) {
    auto item = std::make_unique<T>();
    item->Load(Settings, prefix + std::to_string(i));
    list.push_back(std::move(item));
  }
  return true;
}

template <class T>
void SaveList(TCustomIniFile& Settings, const char* countKey, const char* prefix,
              const std::vector<std::unique_ptr<T>>& list) {
  Settings.WriteInteger(kSection, countKey, static_cast<int>(list.size()));
  for (std::size_t i = 0; i < list.size(); ++i)
    list[i]->Save(Settings, prefix + std::to_string(i));
  // Sections of a longer list saved before are read by no one: drop them.
  const std::size_t length = std::strlen(prefix);
  for (const std::string& section : Settings.ReadSections()) {
    if (section.size() <= length || strncasecmp(section.c_str(), prefix, length) != 0) continue;
    const std::string digits = section.substr(length);
    if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
    if (digits.size() > 6 || std::stoul(digits) >= list.size()) Settings.EraseSection(section);
  }
}

// The name part of a path: after the last "/" and after the "::" that
// joins an archive to a member.
std::string_view NamePart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  const std::size_t member = path.rfind("::");
  if (member != std::string_view::npos) path.remove_prefix(member + 2);
  return path;
}

TVXDataFormat StoredFormat(int value) {
  return IsDefinedFormat(value) ? static_cast<TVXDataFormat>(value) : SystemDataFormat;
}

std::unique_ptr<TScandroftPrefs> GlobalPrefs;

}  // namespace

TScandroftPrefs::TScandroftPrefs() { SetDefaults(); }

TScandroftPrefs::~TScandroftPrefs() = default;

void TScandroftPrefs::SetDefaults() {
  TScandroftBasePrefs::SetDefaults();
  RememberSearchTerms = 0;
  UseMyDocsFolder = false;
  MyDocsFolder = UserDocumentsFolder();
  ExpandPlaceholders = true;
  PreserveFileDate = false;
  UseRecycleBin = true;
  ShowBackupFiles = false;
  ResultsRelativePaths = false;
  DataFormats = BuiltInDefinitions();
  DefaultDataFormat = SystemDataFormat;
  DefaultDetectBinary = true;
  DefaultDetectUnicode = true;
  RegexShowSpaces = true;
  RegexShowParas = true;
  EditShowSpaces = false;
  EditShowParas = false;
  TabSize = 8;
  ColorCaret = 0x000000;
  ColorCaretAlternate = 0xFFFFFF;
  ColorCaretGhost = 0x0000FF;
  CaretBlinking = 2;
  CaretShape = 2;
  RegexColorsPreset = 0;
  ResultsColorsPreset = 0;
  SyntaxColorsPreset = 0;
  Editors.clear();
}

void TScandroftPrefs::Assign(const TScandroftPrefs& Source) {
  if (&Source == this) return;
  TScandroftBasePrefs::Assign(Source);
  RegexShowSpaces = Source.RegexShowSpaces;
  RegexShowParas = Source.RegexShowParas;
  EditShowSpaces = Source.EditShowSpaces;
  EditShowParas = Source.EditShowParas;
  TabSize = Source.TabSize;
  ColorCaret = Source.ColorCaret;
  ColorCaretAlternate = Source.ColorCaretAlternate;
  ColorCaretGhost = Source.ColorCaretGhost;
  CaretBlinking = Source.CaretBlinking;
  CaretShape = Source.CaretShape;
  RegexColorsPreset = Source.RegexColorsPreset;
  ResultsColorsPreset = Source.ResultsColorsPreset;
  SyntaxColorsPreset = Source.SyntaxColorsPreset;
  RememberSearchTerms = Source.RememberSearchTerms;
  MyDocsFolder = Source.MyDocsFolder;
  UseMyDocsFolder = Source.UseMyDocsFolder;
  ExpandPlaceholders = Source.ExpandPlaceholders;
  PreserveFileDate = Source.PreserveFileDate;
  UseRecycleBin = Source.UseRecycleBin;
  ShowBackupFiles = Source.ShowBackupFiles;
  ResultsRelativePaths = Source.ResultsRelativePaths;
  DefaultDataFormat = Source.DefaultDataFormat;
  DefaultDetectBinary = Source.DefaultDetectBinary;
  DefaultDetectUnicode = Source.DefaultDetectUnicode;
  // Clones read only the stored fields, never the masks a lookup on the
  // source may be building.
  DataFormats = CloneList(Source.DataFormats);
  Editors = CloneList(Source.Editors);
}

void TScandroftPrefs::LoadPrefs(const TCustomIniFile& Settings) {
  Load(Settings);
  const int remember = Settings.ReadInteger(kSection, "RememberSearchTerms", 0);
  RememberSearchTerms = remember >= 0 && remember <= 255 ? static_cast<std::uint8_t>(remember) : 0;
  UseMyDocsFolder = Settings.ReadBool(kSection, "UseMyDocsFolder", UseMyDocsFolder);
  MyDocsFolder = Settings.ReadString(kSection, "MyDocsFolder", MyDocsFolder);
  ExpandPlaceholders = Settings.ReadBool(kSection, "ExpandPlaceholders", ExpandPlaceholders);
  PreserveFileDate = Settings.ReadBool(kSection, "PreserveFileDate", PreserveFileDate);
  UseRecycleBin = Settings.ReadBool(kSection, "UseRecycleBin", UseRecycleBin);
  ShowBackupFiles = Settings.ReadBool(kSection, "ShowBackupFiles", ShowBackupFiles);
  ResultsRelativePaths = Settings.ReadBool(kSection, "ResultsRelativePaths", ResultsRelativePaths);
  // Without a stored list (never saved, or a damaged count) the current
  // definitions stay.
  LoadList(Settings, "DataFormatCount", kDataFormatSection, DataFormats);
  DefaultDataFormat =
      StoredFormat(Settings.ReadInteger(kSection, "DefaultDataFormat", SystemDataFormat));
  DefaultDetectBinary = Settings.ReadBool(kSection, "DefaultDetectBinary", true);
  DefaultDetectUnicode = Settings.ReadBool(kSection, "DefaultDetectUnicode", true);
  RegexShowSpaces = Settings.ReadBool(kSection, "RegexShowSpaces", RegexShowSpaces);
  RegexShowParas = Settings.ReadBool(kSection, "RegexShowParas", RegexShowParas);
  EditShowSpaces = Settings.ReadBool(kSection, "EditShowSpaces", EditShowSpaces);
  EditShowParas = Settings.ReadBool(kSection, "EditShowParas", EditShowParas);
  TabSize = Settings.ReadInteger(kSection, "TabSize", TabSize);
  ColorCaret = static_cast<std::uint32_t>(
      Settings.ReadInteger(kSection, "ColorCaret", static_cast<int>(ColorCaret)));
  ColorCaretAlternate = static_cast<std::uint32_t>(
      Settings.ReadInteger(kSection, "ColorCaretAlternate", static_cast<int>(ColorCaretAlternate)));
  ColorCaretGhost = static_cast<std::uint32_t>(
      Settings.ReadInteger(kSection, "ColorCaretGhost", static_cast<int>(ColorCaretGhost)));
  CaretBlinking = Settings.ReadInteger(kSection, "CaretBlinking", CaretBlinking);
  CaretShape = Settings.ReadInteger(kSection, "CaretShape", CaretShape);
  // Fonts, the custom colour sets, the scheme bindings and the proxy come
  // with their types; until then their keys stay in the store as they are.
  RegexColorsPreset = Settings.ReadInteger(kRegexColors, kPreset, RegexColorsPreset);
  ResultsColorsPreset = Settings.ReadInteger(kResultsColors, kPreset, ResultsColorsPreset);
  SyntaxColorsPreset = Settings.ReadInteger(kSyntaxColors, kPreset, SyntaxColorsPreset);
  if (!LoadList(Settings, "EditorCount", kEditorSection, Editors)) Editors.clear();
}

void TScandroftPrefs::SavePrefs(TCustomIniFile& Settings) const {
  Save(Settings);
  Settings.WriteInteger(kSection, "RememberSearchTerms", RememberSearchTerms);
  Settings.WriteBool(kSection, "UseMyDocsFolder", UseMyDocsFolder);
  Settings.WriteString(kSection, "MyDocsFolder", MyDocsFolder);
  Settings.WriteBool(kSection, "ExpandPlaceholders", ExpandPlaceholders);
  Settings.WriteBool(kSection, "PreserveFileDate", PreserveFileDate);
  Settings.WriteBool(kSection, "UseRecycleBin", UseRecycleBin);
  Settings.WriteBool(kSection, "ShowBackupFiles", ShowBackupFiles);
  Settings.WriteBool(kSection, "ResultsRelativePaths", ResultsRelativePaths);
  SaveList(Settings, "DataFormatCount", kDataFormatSection, DataFormats);
  Settings.WriteInteger(kSection, "DefaultDataFormat", DefaultDataFormat);
  Settings.WriteBool(kSection, "DefaultDetectBinary", DefaultDetectBinary);
  Settings.WriteBool(kSection, "DefaultDetectUnicode", DefaultDetectUnicode);
  Settings.WriteBool(kSection, "RegexShowSpaces", RegexShowSpaces);
  Settings.WriteBool(kSection, "RegexShowParas", RegexShowParas);
  Settings.WriteBool(kSection, "EditShowSpaces", EditShowSpaces);
  Settings.WriteBool(kSection, "EditShowParas", EditShowParas);
  Settings.WriteInteger(kSection, "TabSize", TabSize);
  Settings.WriteInteger(kSection, "ColorCaret", static_cast<int>(ColorCaret));
  Settings.WriteInteger(kSection, "ColorCaretAlternate", static_cast<int>(ColorCaretAlternate));
  Settings.WriteInteger(kSection, "ColorCaretGhost", static_cast<int>(ColorCaretGhost));
  Settings.WriteInteger(kSection, "CaretBlinking", CaretBlinking);
  Settings.WriteInteger(kSection, "CaretShape", CaretShape);
  Settings.WriteInteger(kRegexColors, kPreset, RegexColorsPreset);
  Settings.WriteInteger(kResultsColors, kPreset, ResultsColorsPreset);
  Settings.WriteInteger(kSyntaxColors, kPreset, SyntaxColorsPreset);
  SaveList(Settings, "EditorCount", kEditorSection, Editors);
}

TDataFormatChoice TScandroftPrefs::GetDataFormat(std::string_view FileName) const {
  const std::string_view name = NamePart(FileName);
  std::lock_guard lock(FLookupLock);
  for (const auto& definition : DataFormats)
    if (definition->Matches(FileName, name))
      return {definition->DataFormat, definition->DetectXML, definition->DetectBinary,
              definition->DetectUnicode};
  return {DefaultDataFormat, true, DefaultDetectBinary, DefaultDetectUnicode};
}

bool TScandroftPrefs::GetWriteBOM(std::string_view FileName) const {
  const std::string_view name = NamePart(FileName);
  std::lock_guard lock(FLookupLock);
  for (const auto& definition : DataFormats)
    if (definition->Matches(FileName, name)) return definition->WriteBOM;
  return true;
}

TScandroftEditorPrefs& TScandroftPrefs::GetEditor(int Index) const {
  if (Index < 0 || Index >= GetEditorCount())
    throw ERangeError("Editor index out of range (%d)", {Index});
  return *Editors[static_cast<std::size_t>(Index)];
}

TScandroftPrefs* Prefs() { return GlobalPrefs.get(); }

void InitPrefs() {
  if (GlobalPrefs) return;
  GlobalPrefs = std::make_unique<TScandroftPrefs>();
  SetBasePrefs(GlobalPrefs.get());
}

}  // namespace scandroft
