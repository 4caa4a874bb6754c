// Splitting a file path and expanding the path placeholders (%FILENAME%,
// %FOLDER2%, %PATH<1% ...) that target names, replacement texts and
// command lines may contain.
//
// Paths are UTF-8 with "/" separators; "::" joins an archive to a member
// path inside it (nesting allowed).  There are no drive letters: DRIVE is
// empty and PATH of an absolute path starts with "/".  Folder and file
// names taken from inside an archive are outside input: empty, "." and ".."
// segments there are dropped, so no placeholder value can climb out of the
// folder a target is built in.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace scandroft {

class TPathExtracter {
 public:
  static constexpr int MaxFolders = 99;

  // Stores path; the split is redone on the next expansion only when it
  // differs (byte for byte) from the current one.
  void SetPath(const std::string& path);
  const std::string& Path() const { return FPath; }

  // Text with every path placeholder replaced, found from the end of the
  // text towards its start.  A pair of "%" whose body is not made of known
  // names stays as written.
  std::string ExpandPlaceholders(const std::string& text);
  void ExpandPlaceholders(const std::string& text, std::string& result) { result = ExpandPlaceholders(text); }

  // Whether text consists of valid path placeholders; does not look at the
  // path.
  bool IsPathPlaceholder(const std::string& text) const;

  // The parts of the current path (split on demand).
  const std::string& FileName() { return Parsed().FFileName; }
  const std::string& FileNameNoExt() { return Parsed().FFileNameNoExt; }
  const std::string& FileNameNoDot() { return Parsed().FFileNameNoDot; }
  const std::string& FileExt() { return Parsed().FFileExt; }
  const std::string& FileLongExt() { return Parsed().FFileLongExt; }
  const std::string& FolderPath() { return Parsed().FFolderPath; }
  const std::string& Drive() { return Parsed().FDrive; }
  const std::string& Folder() { return Parsed().FFolder; }
  int FolderCount() { return Parsed().FFolderCount; }
  // k counts from 1; empty outside 1..FolderCount.
  const std::string& Folders(int k);
  const std::string& FirstFolders(int k);
  const std::string& LastFolders(int k);

  // The value of one placeholder name (without the "%" signs, any case),
  // or nothing when name is not a path placeholder.
  std::optional<std::string> Lookup(std::string_view name);

 private:
  TPathExtracter& Parsed();
  void Parse();

  std::string FPath;
  bool FParsed = false;
  std::string FFileName, FFileNameNoExt, FFileNameNoDot, FFileExt, FFileLongExt;
  std::string FFolderPath, FDrive, FFolder;
  int FFolderCount = 0;
  std::array<std::string, MaxFolders> FFolders, FFirstFolders, FLastFolders;
};

}  // namespace scandroft
