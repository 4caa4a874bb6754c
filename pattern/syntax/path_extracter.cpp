/*
 * Cuts a path into folders, file name and extensions, and puts these parts in place of the names
 * between percent signs in a text. SetPath only marks the split as out of date; Parsed runs Parse
 * when a part is next asked for, and the fields it fills then serve until the path changes.
 * ExpandPlaceholders cuts a body into names with SplitBody, gets their values from Lookup and
 * joins them again. IsPathPlaceholder shares SplitBody and Classify with it but reads no path, so
 * a name new to Classify is known to both, while its value must come from Lookup.
 */
#include "pattern/syntax/path_extracter.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace scandroft {

namespace {

enum class NameKind {
  None, File, FileName, Path, Folder, Drive, FileNameNoExt, FileNameNoDot, FileExt, FileLongExt,
  FolderN, FolderFromEnd, PathN, PathFromEnd
};

struct NameRef {
  NameKind Kind = NameKind::None;
  int N = 0;
};

// Changes ASCII letters only, so the bytes of UTF-8 characters pass through whatever the locale.
std::string AsciiUpper(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

// A signed 32-bit decimal integer and nothing else.
bool ParseInt32(std::string_view s, int& n) {
  if (s.empty()) return false;
  const char* first = s.data();
  const char* last = s.data() + s.size();
  // from_chars takes no plus sign, so it is skipped here; the last test below then keeps "+-5"
  // from passing as -5. A number too large for int fails through ec.
  if (*first == '+') ++first;
  if (first == last) return false;
  auto [ptr, ec] = std::from_chars(first, last, n);
  return ec == std::errc() && ptr == last && (first == s.data() || *first != '-');
}

// Kind None means that the name is no placeholder. "folder<2" becomes FolderFromEnd with N 2,
// while "FOLDERX" matches a prefix but has no number after it and is refused.
NameRef Classify(std::string_view name) {
  static constexpr std::pair<std::string_view, NameKind> kFixed[] = {
      {"FILE", NameKind::File},
      {"FILENAME", NameKind::FileName},
      {"PATH", NameKind::Path},
      {"FOLDER", NameKind::Folder},
      {"DRIVE", NameKind::Drive},
      {"FILENAMENOEXT", NameKind::FileNameNoExt},
      {"FILENAMENODOT", NameKind::FileNameNoDot},
      {"FILEEXT", NameKind::FileExt},
      {"FILELONGEXT", NameKind::FileLongExt},
  };
  const std::string upper = AsciiUpper(name);
  for (const auto& [text, kind] : kFixed)
    if (upper == text) return {kind, 0};
  // The numbered forms: the longer prefix first, so "FOLDER<" wins over "FOLDER".
  static constexpr std::pair<std::string_view, NameKind> kNumbered[] = {
      {"FOLDER<", NameKind::FolderFromEnd},
      {"FOLDER", NameKind::FolderN},
      {"PATH<", NameKind::PathFromEnd},
      {"PATH", NameKind::PathN},
  };
  for (const auto& [prefix, kind] : kNumbered) {
    if (upper.size() > prefix.size() && upper.compare(0, prefix.size(), prefix) == 0) {
      int n = 0;
      if (ParseInt32(std::string_view(upper).substr(prefix.size()), n)) return {kind, n};
      return {};
    }
  }
  return {};
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// One element of a placeholder body: a part (a name) or a separator.
struct BodyItem {
  std::string Text;
  bool Separator = false;
  bool Removed = false;
};

std::vector<BodyItem> SplitBody(std::string_view body) {
  std::vector<BodyItem> items;
  std::string part;
  for (char c : body) {
    if (IsSeparator(c)) {
      items.push_back({part, false});
      items.push_back({std::string(1, c), true});
      part.clear();
    } else {
      part += c;
    }
  }
  items.push_back({part, false});
  // A separator may stand first or last: the empty part before or after it
  // is no part at all.
  if (items.size() > 1 && items.front().Text.empty()) items.erase(items.begin());
  // Only the empty part goes, the separator stays: "PATH/" leaves PATH and "/". An empty part in
  // the middle, as in "PATH//FILE", is kept, and Classify refuses it.
  if (items.size() > 1 && items.back().Text.empty()) items.pop_back();
  return items;
}

char LastSeparator(std::string_view body) {
  for (auto it = body.rbegin(); it != body.rend(); ++it)
    if (IsSeparator(*it)) return *it;
  return 0;
}

std::string Join(const std::vector<BodyItem>& items) {
  std::string r;
  for (const BodyItem& item : items)
    if (!item.Removed) r += item.Text;
  return r;
}

}  // namespace

void TPathExtracter::SetPath(const std::string& path) {
  if (path == FPath) return;
  FPath = path;
  FParsed = false;
}

// Returns the object itself so that the accessors can split and read in one expression.
TPathExtracter& TPathExtracter::Parsed() {
  if (!FParsed) Parse();
  return *this;
}

void TPathExtracter::Parse() {
  FFileName.clear();
  FFileNameNoExt.clear();
  FFileNameNoDot.clear();
  FFileExt.clear();
  FFileLongExt.clear();
  FFolderPath.clear();
  FDrive.clear();  // no drive letters: the root has no name
  FFolder.clear();
  FFolderCount = 0;
  for (int k = 0; k < MaxFolders; ++k) {
    FFolders[k].clear();
    FFirstFolders[k].clear();
    FLastFolders[k].clear();
  }

  const std::string& p = FPath;
  size_t pos = 0;
  const bool absolute = !p.empty() && p[0] == '/';
  if (absolute) pos = 1;

  // Kept folders with the separator that ended each, to rebuild FolderPath.
  std::vector<std::pair<std::string, std::string>> kept;
  bool inMember = false;
  // The bound keeps FFolderCount within the folder arrays, which hold MaxFolders entries.
  while (FFolderCount < MaxFolders) {
    size_t sep = pos;
    size_t sepLen = 0;
    for (; sep < p.size(); ++sep) {
      if (p[sep] == '/') { sepLen = 1; break; }
      // A single ":" is an ordinary character of a name.
      if (p[sep] == ':' && sep + 1 < p.size() && p[sep + 1] == ':') { sepLen = 2; break; }
    }
    if (sepLen == 0) break;
    std::string segment = p.substr(pos, sep - pos);
    // Runs of "/" name no folder; inside an archive "." and ".." are refused too.
    const bool dropped = segment.empty() || (inMember && (segment == "." || segment == ".."));
    if (!dropped) {
      FFolders[FFolderCount++] = segment;
      kept.emplace_back(segment, p.substr(sep, sepLen));
    } else if (sepLen == 2 && !kept.empty()) {
      // An empty segment before "::" adds no folder, but the archive mark must survive:
      // "a.zip/::b/c" first keeps a.zip with "/", which becomes "::" here, so FFolderPath is
      // "a.zip::b".
      kept.back().second = "::";
    }
    // Set after the segment was judged, so the archive's own name still counts as outside the
    // archive.
    if (sepLen == 2) inMember = true;
    pos = sep + sepLen;
  }
  FFileName = p.substr(pos);
  if (inMember && (FFileName == "." || FFileName == "..")) FFileName.clear();

  if (absolute) FFolderPath = "/";
  for (size_t i = 0; i < kept.size(); ++i) {
    FFolderPath += kept[i].first;
    // The separator after the last folder is left out, so the text around a placeholder has to
    // supply it.
    if (i + 1 < kept.size()) FFolderPath += kept[i].second;
  }
  if (kept.empty()) FFolderPath.clear();  // a file in the root: PATH is empty, as "%PATH%/x" must give "/x"
  FFolder = absolute && !FFolderPath.empty() ? FFolderPath.substr(1) : FFolderPath;

  // Leading dots do not start an extension: ".bashrc" is all name.
  const size_t start = FFileName.find_first_not_of('.');
  const size_t firstDot = start == std::string::npos ? std::string::npos : FFileName.find('.', start);
  if (firstDot == std::string::npos) {
    FFileNameNoExt = FFileName;
    FFileNameNoDot = FFileName;
  } else {
    // For "a.tar.gz" the first dot gives FFileNameNoDot "a" and FFileLongExt "tar.gz", the last
    // one FFileNameNoExt "a.tar" and FFileExt "gz".
    const size_t lastDot = FFileName.rfind('.');
    FFileNameNoDot = FFileName.substr(0, firstDot);
    FFileLongExt = FFileName.substr(firstDot + 1);
    FFileNameNoExt = FFileName.substr(0, lastDot);
    FFileExt = FFileName.substr(lastDot + 1);
  }

  for (int k = 0; k < FFolderCount; ++k) {
    FFirstFolders[k] = k == 0 ? FFolders[0] : FFirstFolders[k - 1] + "/" + FFolders[k];
    // Each entry extends the one before it: folders a, b, c give "a", "a/b", "a/b/c" from the
    // front and "c", "b/c", "a/b/c" from the back. These joins use "/" even where FFolderPath has
    // "::".
    FLastFolders[k] = k == 0 ? FFolders[FFolderCount - 1] : FFolders[FFolderCount - 1 - k] + "/" + FLastFolders[k - 1];
  }
  FParsed = true;
}

const std::string& TPathExtracter::Folders(int k) {
  // The result is a reference, so the empty answer needs a string that outlives the call.
  static const std::string kEmpty;
  Parsed();
  return k >= 1 && k <= FFolderCount ? FFolders[k - 1] : kEmpty;
}

const std::string& TPathExtracter::FirstFolders(int k) {
  static const std::string kEmpty;
  Parsed();
  return k >= 1 && k <= FFolderCount ? FFirstFolders[k - 1] : kEmpty;
}

const std::string& TPathExtracter::LastFolders(int k) {
  static const std::string kEmpty;
  Parsed();
  return k >= 1 && k <= FFolderCount ? FLastFolders[k - 1] : kEmpty;
}

// An empty string is a known name without a value for this path; nullopt is an unknown name.
// ExpandPlaceholders treats the two differently.
std::optional<std::string> TPathExtracter::Lookup(std::string_view name) {
  const NameRef ref = Classify(name);
  Parsed();
  const int count = FFolderCount;
  const int n = ref.N;
  switch (ref.Kind) {
    case NameKind::None: return std::nullopt;
    case NameKind::File: return FPath;
    case NameKind::FileName: return FFileName;
    case NameKind::Path: return FFolderPath;
    case NameKind::Folder: return FFolder;
    case NameKind::Drive: return FDrive;
    case NameKind::FileNameNoExt: return FFileNameNoExt;
    case NameKind::FileNameNoDot: return FFileNameNoDot;
    case NameKind::FileExt: return FFileExt;
    case NameKind::FileLongExt: return FFileLongExt;
    case NameKind::FolderN: return Folders(n);
    case NameKind::FolderFromEnd: return n >= 1 && n <= count ? Folders(count - n + 1) : std::string();
    case NameKind::PathN:
      if (count == 0) return std::string();
      if (n >= 1) return FirstFolders(std::min(n, count));
      // A negative number leaves folders out: with a, b, c, PATH-1 gives LastFolders(2), "b/c",
      // and PATH<-1 below gives FirstFolders(2), "a/b". A positive number above the count gives
      // all folders, and 0 gives nothing.
      if (n < 0 && n > -count) return LastFolders(count + n);
      return std::string();
    case NameKind::PathFromEnd:
      if (count == 0) return std::string();
      if (n >= 1) return LastFolders(std::min(n, count));
      if (n < 0 && n > -count) return FirstFolders(count + n);
      return std::string();
  }
  return std::nullopt;
}

std::string TPathExtracter::ExpandPlaceholders(const std::string& text) {
  std::string s = text;
  size_t close = s.rfind('%');
  while (close != std::string::npos && close > 0) {
    const size_t open = s.rfind('%', close - 1);
    if (open == std::string::npos) break;
    const size_t bodyLen = close - open - 1;
    // No name is shorter than four letters (FILE, PATH), so this pair is none; its opening sign
    // may still close a pair further left.
    if (bodyLen < 4) {
      close = open;
      continue;
    }
    // A view into s, valid only until the replace below; SplitBody copies what is needed later.
    const std::string_view body(s.data() + open + 1, bodyLen);
    const char sepChar = LastSeparator(body);
    std::vector<BodyItem> items = SplitBody(body);
    bool complete = true;
    for (size_t i = items.size(); i-- > 0;) {
      BodyItem& item = items[i];
      if (item.Separator) continue;
      std::optional<std::string> value = Lookup(item.Text);
      if (!value) {
        complete = false;
        break;
      }
      // The last separator in the body also sets the one inside values: for a/b/c.txt,
      // "%PATH\FILENAME%" gives "a\b\c.txt", while "%PATH%" alone keeps "a/b".
      if (sepChar)
        for (char& c : *value)
          if (IsSeparator(c)) c = sepChar;
      item.Text = *value;
      if (item.Text.empty()) {
        // An empty part goes with one separator: the one after it, else the one before.
        item.Removed = true;
        // Items already removed are passed over, so each empty part takes a separator of its own.
        // With one folder a, "%FOLDER1/FOLDER2/FILENAME%" drops FOLDER2 and the "/" after it,
        // giving "a/" and the file name.
        size_t j = i + 1;
        while (j < items.size() && items[j].Removed) ++j;
        if (j < items.size() && items[j].Separator) {
          items[j].Removed = true;
        } else {
          for (size_t b = i; b-- > 0;) {
            if (items[b].Removed) continue;
            if (items[b].Separator) items[b].Removed = true;
            break;
          }
        }
      }
    }
    const std::string expanded = Join(items);
    if (complete) {
      s.replace(open, bodyLen + 2, expanded);
      // With open at 0, open - 1 would wrap round and search the whole text, inserted value
      // included. Going on strictly left of open means a "%" inside a value is not read as a
      // placeholder.
      if (open == 0) break;
      close = s.rfind('%', open - 1);
    } else {
      s.replace(open + 1, bodyLen, expanded);
      close = open;
    }
  }
  return s;
}

// Walks the pairs from the right as ExpandPlaceholders does, but one short body or unknown name
// refuses the whole text. Six characters are the least: two signs around a name of four.
bool TPathExtracter::IsPathPlaceholder(const std::string& text) const {
  if (text.size() < 6 || text.front() != '%' || text.back() != '%') return false;
  size_t close = text.size() - 1;
  while (close > 0) {
    const size_t open = text.rfind('%', close - 1);
    if (open == std::string::npos) break;
    const size_t bodyLen = close - open - 1;
    if (bodyLen < 4) return false;
    for (const BodyItem& item : SplitBody(std::string_view(text).substr(open + 1, bodyLen)))
      if (!item.Separator && Classify(item.Text).Kind == NameKind::None) return false;
    if (open == 0) break;
    close = text.rfind('%', open - 1);
    if (close == std::string::npos) break;
  }
  return true;
}

}  // namespace scandroft
