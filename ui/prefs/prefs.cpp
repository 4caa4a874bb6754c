/*
 * Holds the program's preferences, moves them to and from the settings store, and answers by file
 * name which encoding and which colouring scheme apply. Most plain values go through two field
 * tables that loading, saving and copying all walk; defaults, fonts, colour sets, lists and scheme
 * bindings are handled one by one. Encoding lookups run under a lock, while scheme lookups take
 * none and use the shared list of installed schemes. InitPrefs creates the global object and hands
 * it to the base layer.
 */
#include "ui/prefs/prefs.h"

#include <strings.h>

#include <cstring>
#include <type_traits>
#include <variant>

#include "editor_controls/schemes/cscs_list.h"
#include "editor_controls/schemes/cscs_parser.h"
#include "editor_controls/syntax/syntax_colors.h"
#include "platform/environment.h"
#include "platform/exceptions.h"
#include "platform/settings.h"
#include "ui/colors/regex_colors.h"
#include "ui/colors/results_colors.h"
#include "ui/prefs/data_format_prefs.h"
#include "ui/prefs/editor_prefs.h"
#include "ui/prefs/installed_schemes.h"
#include "ui/prefs/proxy_settings.h"
#include "ui/prefs/scheme_extensions.h"

namespace scandroft {

namespace {

constexpr char kSection[] = "Prefs";
constexpr char kRegexFontSection[] = "RegexFont";
constexpr char kEditFontSection[] = "EditFont";
// This and kEditorSection are prefixes: LoadList and SaveList append the index, which gives
// DataFormat0, DataFormat1 and so on.
constexpr char kDataFormatSection[] = "DataFormat";
constexpr char kEditorSection[] = "Editor";
constexpr char kProxySection[] = "ProxySettings";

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

// The order is the lookup priority, since FindDataFormat takes the first match. Fields not set
// here keep the defaults of a new definition.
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

// The copy is complete before the caller assigns it, so a Clone that throws leaves the target's
// old list in place.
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
bool LoadList(const TCustomIniFile& settings, const char* countKey, const char* prefix,
              std::vector<std::unique_ptr<T>>& list) {
  // The fallback of -1 makes a missing count fail the range test, while a stored 0 passes and
  // gives an empty list.
  const int count = settings.ReadInteger(kSection, countKey, -1);
  if (count < 0 || count > kMaxStoredCount) return false;
  list.clear();
  for (int i = 0; i < count; ++i) {
    auto item = std::make_unique<T>();
    item->Load(settings, prefix + std::to_string(i));
    list.push_back(std::move(item));
  }
  return true;
}

template <class T>
void SaveList(TCustomIniFile& settings, const char* countKey, const char* prefix,
              const std::vector<std::unique_ptr<T>>& list) {
  settings.WriteInteger(kSection, countKey, static_cast<int>(list.size()));
  for (std::size_t i = 0; i < list.size(); ++i)
    list[i]->Save(settings, prefix + std::to_string(i));
  // Sections of a longer list saved before are read by no one: drop them.
  const std::size_t length = std::strlen(prefix);
  for (const std::string& section : settings.ReadSections()) {
    // Something must follow the prefix, so a section called just "Editor" is kept.
    if (section.size() <= length || strncasecmp(section.c_str(), prefix, length) != 0) continue;
    const std::string digits = section.substr(length);
    if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
    // The length test comes first so that std::stoul never meets a number too large to convert,
    // which would throw. With three editors saved, Editor2 stays while Editor3 and Editor1234567
    // go.
    if (digits.size() > 6 || std::stoul(digits) >= list.size()) settings.EraseSection(section);
  }
}

// The name part of a path: after the last "/" and after the "::" that
// joins an archive to a member.
std::string_view NamePart(std::string_view path) {
  // "/a/docs.zip::readme.txt" is cut to "docs.zip::readme.txt" and then to "readme.txt". The
  // result is a view into the caller's characters and lasts only as long as they do.
  const std::size_t slash = path.rfind('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  const std::size_t member = path.rfind("::");
  if (member != std::string_view::npos) path.remove_prefix(member + 2);
  return path;
}

TVXDataFormat StoredFormat(int value) {
  return IsDefinedFormat(value) ? static_cast<TVXDataFormat>(value) : SystemDataFormat;
}

// A field kept under one key, read with its current value as the fallback.
struct TPlainField {
  // Section and Key point to literals. The type held in Member decides how the value is stored: as
  // a bool, as a string, or as an integer for numbers and colours.
  const char* Section;
  const char* Key;
  std::variant<bool TScandroftPrefs::*, std::int32_t TScandroftPrefs::*,
               TColor TScandroftPrefs::*, std::string TScandroftPrefs::*>
      Member;
};

// In the order of the store, before the encoding definitions...
const TPlainField kBehaviourFields[] = {
    {kSection, "UseMyDocsFolder", &TScandroftPrefs::UseMyDocsFolder},
    {kSection, "MyDocsFolder", &TScandroftPrefs::MyDocsFolder},
    {kSection, "ExpandPlaceholders", &TScandroftPrefs::ExpandPlaceholders},
    {kSection, "PreserveFileDate", &TScandroftPrefs::PreserveFileDate},
    {kSection, "UseRecycleBin", &TScandroftPrefs::UseRecycleBin},
    {kSection, "ShowBackupFiles", &TScandroftPrefs::ShowBackupFiles},
    {kSection, "ResultsRelativePaths", &TScandroftPrefs::ResultsRelativePaths},
};

// ...and after them, before the fonts, the custom colour sets and the
// scheme bindings. (The proxy's keys stay in the store as they are until
// the proxy settings come.)
const TPlainField kDisplayFields[] = {
    {kSection, "RegexShowSpaces", &TScandroftPrefs::RegexShowSpaces},
    {kSection, "RegexShowParas", &TScandroftPrefs::RegexShowParas},
    {kSection, "EditShowSpaces", &TScandroftPrefs::EditShowSpaces},
    {kSection, "EditShowParas", &TScandroftPrefs::EditShowParas},
    {kSection, "TabSize", &TScandroftPrefs::TabSize},
    {kSection, "ColorCaret", &TScandroftPrefs::ColorCaret},
    {kSection, "ColorCaretAlternate", &TScandroftPrefs::ColorCaretAlternate},
    {kSection, "ColorCaretGhost", &TScandroftPrefs::ColorCaretGhost},
    {kSection, "CaretBlinking", &TScandroftPrefs::CaretBlinking},
    {kSection, "CaretShape", &TScandroftPrefs::CaretShape},
    {"RegexColors", "Preset", &TScandroftPrefs::RegexColorsPreset},
    {"ScandroftColors", "Preset", &TScandroftPrefs::ResultsColorsPreset},
    {"SyntaxColors", "Preset", &TScandroftPrefs::SyntaxColorsPreset},
};

// std::visit compiles the lambda once for each member type, and the type picks the read call. The
// current value is the fallback, so the object needs its defaults before the first load.
template <std::size_t N>
void LoadFields(const TPlainField (&fields)[N], const TCustomIniFile& settings,
                TScandroftPrefs& prefs) {
  for (const TPlainField& field : fields)
    std::visit(
        [&](auto member) {
          auto& value = prefs.*member;
          using T = std::remove_reference_t<decltype(value)>;
          if constexpr (std::is_same_v<T, bool>)
            value = settings.ReadBool(field.Section, field.Key, value);
          else if constexpr (std::is_same_v<T, std::string>)
            value = settings.ReadString(field.Section, field.Key, value);
          else  // colours as the integers of the same bits (system colours negative)
            value = static_cast<T>(
                settings.ReadInteger(field.Section, field.Key, static_cast<int>(value)));
        },
        field.Member);
}

template <std::size_t N>
void SaveFields(const TPlainField (&fields)[N], const TScandroftPrefs& prefs,
                TCustomIniFile& settings) {
  for (const TPlainField& field : fields)
    std::visit(
        [&](auto member) {
          // Through a const object the member is const too, so T must lose const as well as the
          // reference; otherwise the comparisons with bool and std::string below would fail.
          const auto& value = prefs.*member;
          using T = std::remove_cvref_t<decltype(value)>;
          if constexpr (std::is_same_v<T, bool>)
            settings.WriteBool(field.Section, field.Key, value);
          else if constexpr (std::is_same_v<T, std::string>)
            settings.WriteString(field.Section, field.Key, value);
          else
            settings.WriteInteger(field.Section, field.Key, static_cast<int>(value));
        },
        field.Member);
}

// Covers only the fields in the given table; a field kept outside both tables needs its own line
// in Assign.
template <std::size_t N>
void CopyFields(const TPlainField (&fields)[N], const TScandroftPrefs& source,
                TScandroftPrefs& target) {
  for (const TPlainField& field : fields)
    std::visit([&](auto member) { target.*member = source.*member; }, field.Member);
}

TVXFontData DefaultFont() {
  TVXFontData font;
  font.Size = 10;
  font.Name = "Courier New";
  return font;
}

std::unique_ptr<TScandroftPrefs> GlobalPrefs;

}  // namespace

// The bindings are made in the initializer list and the colour sets before SetDefaults, because
// SetDefaults binds the first and resets the second.
TScandroftPrefs::TScandroftPrefs() : FSchemeExtensions(std::make_unique<TSchemeExtensions>()) {
  ProxySettings();
  CreateColorSets();
  SetDefaults();
}

// Defined here because the header only declares the types its unique_ptr members hold, and
// deleting them needs the full types.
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
  ColorCaret = clBlack;
  ColorCaretAlternate = clWhite;
  ColorCaretGhost = 0x0000FF;
  CaretBlinking = 2;
  CaretShape = 2;
  RegexFont = EditFont = DefaultFont();
  ResetColorSets();
  // InstalledSchemes lists the scheme folder on first use, so constructing a preferences object
  // already reads it. Schemes copied there afterwards are not in the list until it is refreshed.
  FSchemeExtensions->Bind(InstalledSchemes());
  Editors.clear();
}

void TScandroftPrefs::Assign(const TScandroftPrefs& source) {
  if (&source == this) return;
  TScandroftBasePrefs::Assign(source);
  RememberSearchTerms = source.RememberSearchTerms;
  CopyFields(kBehaviourFields, source, *this);
  DefaultDataFormat = source.DefaultDataFormat;
  DefaultDetectBinary = source.DefaultDetectBinary;
  DefaultDetectUnicode = source.DefaultDetectUnicode;
  CopyFields(kDisplayFields, source, *this);
  RegexFont = source.RegexFont;
  EditFont = source.EditFont;
  AssignColorSets(source);
  FSchemeExtensions->Assign(*source.FSchemeExtensions);
  // Clones read only the stored fields, never the masks a lookup on the
  // source may be building.
  DataFormats = CloneList(source.DataFormats);
  Editors = CloneList(source.Editors);
}

void TScandroftPrefs::LoadPrefs(TCustomIniFile& settings) {
  Load(settings);
  const int remember = settings.ReadInteger(kSection, "RememberSearchTerms", 0);
  // The range is tested before the value is narrowed: a stored 257 cast directly would become 1,
  // but here it gives 0.
  RememberSearchTerms = remember >= 0 && remember <= 255 ? static_cast<std::uint8_t>(remember) : 0;
  LoadFields(kBehaviourFields, settings, *this);
  // Without a stored list (never saved, or a damaged count) the current
  // definitions stay.
  LoadList(settings, "DataFormatCount", kDataFormatSection, DataFormats);
  DefaultDataFormat =
      StoredFormat(settings.ReadInteger(kSection, "DefaultDataFormat", SystemDataFormat));
  // These two flags fall back to on, not to the current value as a row in the field tables would.
  DefaultDetectBinary = settings.ReadBool(kSection, "DefaultDetectBinary", true);
  DefaultDetectUnicode = settings.ReadBool(kSection, "DefaultDetectUnicode", true);
  LoadFields(kDisplayFields, settings, *this);
  LoadFontData(settings, kRegexFontSection, RegexFont);
  LoadFontData(settings, kEditFontSection, EditFont);
  LoadColorSets(settings);
  FSchemeExtensions->Bind(InstalledSchemes(), &settings);
  // LoadList leaves the list alone when it fails, so without the clear the editors from before the
  // load would remain.
  if (!LoadList(settings, "EditorCount", kEditorSection, Editors)) Editors.clear();
  ProxySettings().LoadFromIni(settings, kProxySection);
}

// Each key written here is read back in LoadPrefs under the same section and name, so a change to
// one needs the same change in the other.
void TScandroftPrefs::SavePrefs(TCustomIniFile& settings) const {
  Save(settings);
  settings.WriteInteger(kSection, "RememberSearchTerms", RememberSearchTerms);
  SaveFields(kBehaviourFields, *this, settings);
  SaveList(settings, "DataFormatCount", kDataFormatSection, DataFormats);
  settings.WriteInteger(kSection, "DefaultDataFormat", DefaultDataFormat);
  settings.WriteBool(kSection, "DefaultDetectBinary", DefaultDetectBinary);
  settings.WriteBool(kSection, "DefaultDetectUnicode", DefaultDetectUnicode);
  SaveFields(kDisplayFields, *this, settings);
  SaveFontData(settings, kRegexFontSection, RegexFont);
  SaveFontData(settings, kEditFontSection, EditFont);
  SaveColorSets(settings);
  FSchemeExtensions->Save(settings);
  SaveList(settings, "EditorCount", kEditorSection, Editors);
  ProxySettings().SaveToIni(settings, kProxySection);
}

// Matches gets both the whole path and the name part. The lock spans the scan because matching may
// build a definition's masks, but it is released on return: the pointer stays good only while
// DataFormats is unchanged.
const TScandroftDataFormatPrefs* TScandroftPrefs::FindDataFormat(
    std::string_view fileName) const {
  const std::string_view name = NamePart(fileName);
  std::lock_guard lock(FLookupLock);
  for (const auto& definition : DataFormats)
    if (definition->Matches(fileName, name)) return definition.get();
  return nullptr;
}

TDataFormatChoice TScandroftPrefs::GetDataFormat(std::string_view fileName) const {
  if (const TScandroftDataFormatPrefs* definition = FindDataFormat(fileName))
    return {definition->DataFormat, definition->DetectXML, definition->DetectBinary,
            definition->DetectUnicode};
  return {DefaultDataFormat, true, DefaultDetectBinary, DefaultDetectUnicode};
}

bool TScandroftPrefs::GetWriteBOM(std::string_view fileName) const {
  const TScandroftDataFormatPrefs* definition = FindDataFormat(fileName);
  return definition ? definition->WriteBOM : true;
}

bool TScandroftPrefs::GetWriteBOM(std::string_view fileName, TVXDataFormat format) const {
  // Definitions take the system's format, and the system's plain text never
  // had a mark: under a UTF-8 locale that text is UTF-8.
  if (format == dfUTF8 && SystemDataFormat == dfUTF8) return false;
  // Other cases follow the definitions. With the built-in ones "a.xml" gives false, and "a.log",
  // which none of them matches, gives true.
  return GetWriteBOM(fileName);
}

// The method is const, yet the editor it returns can be changed, as constness stops at the
// pointers in the vector. SetDefaults, LoadPrefs and Assign replace the entries, so don't keep the
// reference across them.
TScandroftEditorPrefs& TScandroftPrefs::GetEditor(int index) const {
  if (index < 0 || index >= GetEditorCount())
    throw ERangeError("Editor index out of range (%d)", {index});
  return *Editors[static_cast<std::size_t>(index)];
}

// ---- Colouring schemes ----

int TScandroftPrefs::FindScheme(std::string_view fileName) const {
  // Works on a copy that is cut in place. Each round returns or shortens the name, so the loop
  // ends. If no mask matches earlier, "unit.~pas.bak" becomes "unit.~pas", then "unit.pas".
  std::string name(fileName);
  for (;;) {
    // A view into name, which an erase below makes stale, so it is taken afresh in each round.
    const std::string_view part = NamePart(name);
    if (const std::string* scheme = FSchemeExtensions->Match(name, part))
      return InstalledSchemes().IndexOfFileName(*scheme);
    // Backup copies take the scheme of the name they were made from.
    const std::size_t dot = part.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return -1;  // a dot-file is all name
    const std::string_view extension = part.substr(dot);
    // dot counts from the start of part, but erase needs a position in name. For "/a/unit.pas.~3~"
    // that is 15 - 12 + 8 = 11, which leaves "/a/unit.pas".
    const std::size_t at = name.size() - part.size() + dot;
    if (extension.size() >= 4 && strncasecmp(extension.data(), ".bak", 4) == 0) {
      name.erase(at);  // report.txt.bak, archive.BAK1
    } else if (extension.size() > 2 && extension[1] == '~') {
      // A digit after the first tilde and a tilde at the end mark a numbered copy: ".~12~" is cut
      // off whole, while ".~3ds" only loses its tilde and becomes ".3ds". The size test above
      // guarantees that extension[2] exists.
      if (extension.back() == '~' && extension[2] >= '0' && extension[2] <= '9')
        name.erase(at);  // unit.pas.~3~
      else
        name.erase(at + 1, 1);  // unit.~pas
    } else {
      return -1;
    }
  }
}

TSyntaxParser* TScandroftPrefs::GetSyntaxParser(std::string_view fileName) const {
  const int index = FindScheme(fileName);
  if (index < 0) return nullptr;
  TCSCSParser& parser = InstalledSchemes().GetParser(index);
  // The parser belongs to the shared list and serves every file of its scheme, so the colours are
  // set again on each call to follow the current preset.
  parser.AssignColors(GetSyntaxColors());
  return &parser;
}

// Searches from the end, so among names that differ only in case the last one listed wins. Unlike
// GetSyntaxParser, it leaves the parser's colours as they are.
TSyntaxParser* TScandroftPrefs::FindXMLScheme() const {
  TCSCSList& schemes = InstalledSchemes();
  for (int i = schemes.GetCount() - 1; i >= 0; --i)
    if (strcasecmp(schemes.GetFileName(i).c_str(), "XML.vxcscs") == 0) return &schemes.GetParser(i);
  return nullptr;
}

TScandroftPrefs* Prefs() { return GlobalPrefs.get(); }

void InitPrefs() {
  // A second call must not replace the object, since pointers from Prefs and the one given to the
  // base layer would then dangle.
  if (GlobalPrefs) return;
  // GlobalPrefs is set only after the constructor has finished, so code that runs during
  // construction still gets nullptr from Prefs.
  GlobalPrefs = std::make_unique<TScandroftPrefs>();
  // Passes a plain pointer; ownership stays with GlobalPrefs.
  SetBasePrefs(GlobalPrefs.get());
}

}  // namespace scandroft
