/*
 * Scans one folder for scheme files and keeps what it finds in parallel vectors, where one index
 * stands for one scheme. The constructor runs the scan through Refresh, which collects whole
 * entries, sorts them and only then splits them up, so the vectors stay in step. The getters check
 * the index and read one vector. GetParser goes back to the file for a full load and fills the
 * slot of that index, so an index is only good until the next Refresh.
 */
#include "editor_controls/schemes/cscs_list.h"

#include <algorithm>
#include <tuple>

#include "editor_controls/schemes/cscs_parser.h"
#include "editor_controls/schemes/cscs_reader.h"
#include "foundations/unicode/char_decoding.h"
#include "foundations/unicode/data_format.h"
#include "foundations/unicode/unicode_tables.h"
#include "platform/environment.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/streams.h"

namespace scandroft {

namespace {

constexpr std::string_view kExtension = ".vxcscs";

bool IsSchemeFileName(const std::string& name) {
  // The size test also keeps the subtraction below from wrapping round. "Python.VXCSCS" has 13
  // characters, so its tail starts at 6 and matches once A to Z are folded.
  if (name.empty() || name[0] == '.' || name.size() <= kExtension.size()) return false;
  const std::string_view tail(name.data() + name.size() - kExtension.size(), kExtension.size());
  return std::equal(tail.begin(), tail.end(), kExtension.begin(), [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? a + ('a' - 'A') : a) == b;
  });
}

struct TEntry {
  std::string FileName, SyntaxName, Extensions;
  WideString Key;  // the syntax name lower-cased
};

// The first four lines of a scheme file; false when it is not one.
bool ReadEntry(const std::string& path, TEntry& entry) {
  // Opening is inside the try as well, so one unreadable file is skipped and does not end the
  // whole scan. Fields filled before a failure do not matter, as Refresh drops the entry.
  try {
    TFileStream stream(path, fmOpenRead | fmShareDenyWrite);
    TCSCSReader reader(stream);
    if (reader.ReadString() != "VXCSCS") return false;
    const std::string version = reader.ReadString();
    // The version is compared as text and must be a single character: "4" passes, "04" does not.
    if (version.size() != 1 || version[0] < '1' || version[0] > '4') return false;
    const WideString name = DecodeText(reader.ReadString(), SystemDataFormat);
    entry.SyntaxName = WideToUtf8(name);
    entry.Key = WideLowerCase(name);
    entry.Extensions = WideToUtf8(DecodeText(reader.ReadString(), SystemDataFormat));
    if (!entry.Extensions.empty() && entry.Extensions.back() != ';') entry.Extensions += ';';
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

TCSCSList::TCSCSList(const std::string& folder)
    : Folder(IncludeTrailingPathDelimiter(folder.empty() ? ProgramFolder() : folder)) {
  // Folder must be set by now. Called from a constructor, this runs TCSCSList's own Refresh even
  // when a derived class overrides it.
  Refresh();
}

TCSCSList::~TCSCSList() = default;

void TCSCSList::Refresh() {
  // Parsers go first: their holders let go of them before the names change.
  Parsers.clear();
  FileNames.clear();
  SyntaxNames.clear();
  ExtensionLists.clear();

  std::vector<TEntry> entries;
  TDirectoryReader reader;
  // When Open returns false, the list simply stays empty.
  if (reader.Open(Folder)) {
    TFileInfo info;
    while (reader.Next(info)) {
      if (info.IsDirectory || info.IsSpecial || info.IsBrokenLink || !IsSchemeFileName(info.Name))
        continue;
      TEntry entry;
      entry.FileName = info.Name;
      if (ReadEntry(Folder + info.Name, entry)) entries.push_back(std::move(entry));
    }
  }
  // Equal names keep a fixed order: byte for byte, then by file.
  std::sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) {
    return std::tie(a.Key, a.SyntaxName, a.FileName) < std::tie(b.Key, b.SyntaxName, b.FileName);
  });
  for (TEntry& entry : entries) {
    FileNames.push_back(std::move(entry.FileName));
    SyntaxNames.push_back(std::move(entry.SyntaxName));
    ExtensionLists.push_back(std::move(entry.Extensions));
  }
  // GetParser indexes Parsers after a check against FileNames alone, so both need the same length.
  Parsers.resize(FileNames.size());
}

void TCSCSList::CheckIndex(int index) const {
  if (index < 0 || index >= GetCount()) throw EListError("List index out of bounds (%d)", {index});
}

const std::string& TCSCSList::GetFileName(int index) const {
  CheckIndex(index);
  return FileNames[static_cast<std::size_t>(index)];
}

const std::string& TCSCSList::GetSyntaxName(int index) const {
  CheckIndex(index);
  return SyntaxNames[static_cast<std::size_t>(index)];
}

const std::string& TCSCSList::GetExtensions(int index) const {
  CheckIndex(index);
  return ExtensionLists[static_cast<std::size_t>(index)];
}

TCSCSParser& TCSCSList::GetParser(int index) {
  CheckIndex(index);
  std::unique_ptr<TCSCSParser>& parser = Parsers[static_cast<std::size_t>(index)];
  if (!parser) {
    // Loading into a local keeps the slot null if LoadFromFile throws, so the next call tries
    // again.
    auto loaded = std::make_unique<TCSCSParser>();
    loaded->LoadFromFile(Folder + FileNames[static_cast<std::size_t>(index)]);
    parser = std::move(loaded);
  }
  return *parser;
}

int TCSCSList::IndexOfFileName(const std::string& fileName) const {
  // With both "A.vxcscs" and "a.vxcscs" in the folder, each is found by its own name, while
  // "A.VXCSCS" gets whichever comes first in list order.
  auto exact = std::find(FileNames.begin(), FileNames.end(), fileName);
  if (exact != FileNames.end()) return static_cast<int>(exact - FileNames.begin());
  const WideString wanted = WideLowerCase(Utf8ToWide(fileName));
  for (std::size_t i = 0; i < FileNames.size(); ++i)
    if (WideLowerCase(Utf8ToWide(FileNames[i])) == wanted) return static_cast<int>(i);
  return -1;
}

}  // namespace scandroft
