// File arguments: URLs, relative names and links made into absolute paths;
// folder lists; hexadecimal and Boolean arguments.
#include <cctype>
#include <vector>

#include "app/cmdline/command_line.h"
#include "app/cmdline/shell_link.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_archive.h"
#include "model/selection/fs_item.h"
#include "platform/exceptions.h"
#include "platform/files.h"

namespace scandroft {

namespace {

// Only text is lowered, so prefix has to be given in lower case: "FILE:" matches the prefix
// "file:", but nothing could match a prefix "File:".
bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

bool EndsWithNoCase(const std::string& text, const std::string& suffix) {
  if (text.size() < suffix.size()) return false;
  return StartsWithNoCase(text.substr(text.size() - suffix.size()), suffix);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string FileUrlToPath(const std::string& url) {
  if (!StartsWithNoCase(url, "file:")) throw Exception(url + " is not a file URL");
  std::string rest = url.substr(5);
  if (rest.compare(0, 2, "//") == 0) {
    // An authority: empty or "localhost" is this computer.
    std::size_t slash = rest.find('/', 2);
    // For "//localhost/p" the search from index 2 finds the slash at 11, so the host is the 9
    // characters between them. Without a slash the whole remainder is the host.
    std::string host = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
    // The length test turns the prefix match into equality, so "localhost.example" is refused as
    // another host.
    if (!host.empty() && !(host.size() == 9 && StartsWithNoCase(host, "localhost")))
      throw Exception(url + " names a file of another computer");
    // A URL that ends after its host leaves rest empty, and the next test raises for it.
    rest = slash == std::string::npos ? std::string() : rest.substr(slash);
  }
  if (rest.empty() || rest[0] != '/') throw Exception(url + " is not an absolute file URL");
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    int high, low;
    // Both digits must exist and be hexadecimal: "%41" gives 4 * 16 + 1 = 65, "A", while "%zz" or
    // a "%2" at the end stays as typed.
    if (rest[i] == '%' && i + 2 < rest.size() && (high = HexDigit(rest[i + 1])) >= 0 &&
        (low = HexDigit(rest[i + 2])) >= 0) {
      char byte = static_cast<char>(high * 16 + low);
      // A zero byte would end the path early in the system calls that take C strings.
      if (byte == '\0') throw Exception(url + " holds a zero byte");
      path += byte;
      i += 2;
    } else {
      path += rest[i];
    }
  }
  return path;
}

std::string ExpandLongPathName(const std::string& path) {
  // Exactly two leading slashes mark a share path, which is returned untouched; "///a" goes on and
  // becomes "/a".
  if (path.compare(0, 2, "//") == 0 && path.compare(0, 3, "///") != 0) return path;
  std::string absolute = path;
  if (absolute.empty() || absolute[0] != '/') {
    std::string current = GetCurrentDir();
    absolute = current + (current.empty() || current.back() != '/' ? "/" : "") + absolute;
  }
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Splits at slashes and rebuilds from the kept parts: "/a/./b/../c/" pushes a and b, drops b at
  // "..", pushes c and gives "/a/c". The pass with start equal to the size sees an empty part and
  // ends the loop.
  while (start <= absolute.size()) {
    std::size_t end = absolute.find('/', start);
    if (end == std::string::npos) end = absolute.size();
    std::string part = absolute.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // At the root there is nothing to drop, so "/../a" becomes "/a".
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(std::move(part));
  }
  std::string result;
  for (const std::string& part : parts) result += "/" + part;
  // No parts left means the root itself, so the result is never empty.
  return result.empty() ? "/" : result;
}

std::string ResolveShortcut(const std::string& fileName) {
  TShellLink link;
  try {
    link.Resolve(fileName);
  } catch (const Exception&) {
    return fileName;
  }
  return link.Path.empty() ? fileName : link.Path;
}

std::string NormalizeFileName(const std::string& fileName) {
  std::string result;
  if (StartsWithNoCase(fileName, "file:"))
    result = FileUrlToPath(fileName);
  else if (fileName.compare(0, 2, "//") == 0 && fileName.compare(0, 3, "///") != 0)
    return fileName;  // a network share path
  else
    result = ExpandLongPathName(fileName);
  // One step only: a target that is itself a ".desktop" file is not resolved again. Share paths
  // returned above never get here.
  if (EndsWithNoCase(result, ".desktop")) result = ResolveShortcut(result);
  return result;
}

bool IsTrueArgument(const std::string& text) { return text == "1"; }

AnsiString HexTextToBytes(const std::string& text) {
  AnsiString bytes;
  int high = -1;
  for (char c : text) {
    int digit = HexDigit(c);
    // Skipping leaves a pending high digit in place, so "4 A" still pairs to 0x4A.
    if (digit < 0) continue;
    if (high < 0) {
      high = digit;
    } else {
      bytes += static_cast<char>(high * 16 + digit);
      high = -1;
    }
  }
  return bytes;
}

void AddFolders(TScandroftFileSelection& selection, const std::string& list, bool recurse) {
  std::vector<std::string> parts(1);
  bool quoted = false;
  for (char c : list) {
    // The quotes stay in the part and are trimmed off its ends below: a;"b,c" splits into a and
    // "b,c", which ends up as b,c.
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == ',' || c == ';'))
      parts.emplace_back();
    else
      parts.back() += c;
  }
  // Taking the character as unsigned keeps the bytes of UTF-8 names, 0x80 and up, from comparing
  // as negative and being trimmed.
  auto trimmed = [](unsigned char c) { return c <= ' ' || c == '"' || c == 0x7F; };
  for (std::string& part : parts) {
    while (!part.empty() && trimmed(part.back())) part.pop_back();
    std::size_t first = 0;
    while (first < part.size() && trimmed(part[first])) ++first;
    part.erase(0, first);
    // A run over a folder that is not there would succeed on no files.
    if (!part.empty() && !DirectoryExists(ExpandLongPathName(part)))
      throw Exception(part + " is not a folder.");
  }
  // A second loop, so that a bad name late in the list raises before the first folder is marked.
  // Empty parts, as from "a;;b", are passed over.
  for (const std::string& part : parts)
    if (!part.empty()) AddFolder(selection, part, recurse);
}

void AddFolder(TScandroftFileSelection& selection, const std::string& folderName, bool recurse) {
  std::string path = ExpandLongPathName(folderName);
  // The expanded path is never empty, so back() is valid; an empty folderName would mean the
  // current folder.
  if (path.back() != '/') path += '/';
  auto* folder = dynamic_cast<TFSFolder*>(selection.FindItem(path, false, true, true));
  // The cast gives null both for no item and for an item that is no folder; archives shown as
  // folders are left out too.
  if (!folder || dynamic_cast<TFSArchiveFolder*>(folder)) return;
  folder->SetMarks(true, false);
  folder->SetRecurseMasks(recurse);
  folder->SetMasks(selection.IncludeMasks(), selection.ExcludeMasks(), selection.RegexMasks());
  folder->UpdateIncluded(true, true);
}

}  // namespace scandroft
