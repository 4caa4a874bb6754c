// TShellLink: what a link file on the command line points to. A desktop
// entry of Type=Link gives its URL (a "file:" URL as a path), comment and
// icon; a symbolic link gives where it points, made absolute.
#pragma once

#include <string>

namespace scandroft {

class TShellLink {
 public:
  // Raises Exception "Cannot load <name>" when the file is neither a
  // readable link entry nor a symbolic link.
  void Resolve(const std::string& fileName);

  std::string Arguments;
  std::string Description;
  int HotKey = 0;
  std::string IconPath;
  int IconIndex = 0;
  // The target: a path, or empty when the link names no local file.
  std::string Path;
  // The link's URL as written (empty for a symbolic link).
  std::string Url;
  int ShowCmd = 1;
  std::string WorkingDirectory;
};

}  // namespace scandroft
