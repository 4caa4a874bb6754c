// Folders below a chosen root, reached without following symbolic links.
//
// The root is opened once (links in its own path followed: the user named
// it) and kept, so swapping it for a link later changes nothing; each
// folder below it is opened from its parent's handle with O_NOFOLLOW, a
// folder at a time, and made when missing. The path handed out names the
// folder reached through its open handle ("/proc/self/fd/N/"), so a name
// built on it is resolved in that very folder, whatever the path of the
// folder meanwhile names.
#pragma once

#include <map>
#include <string>

namespace scandroft {

class TNoFollowFolders {
 public:
  TNoFollowFolders() = default;
  ~TNoFollowFolders();
  TNoFollowFolders(const TNoFollowFolders&) = delete;
  TNoFollowFolders& operator=(const TNoFollowFolders&) = delete;

  // The folder root + below (below relative, "/"-separated, may be empty),
  // made where missing; the path stays valid until the next Reach. False
  // with Error() when it cannot be reached; a symbolic link in the way
  // says "\"<path>\" is a symbolic link".
  bool Reach(const std::string& root, const std::string& below, std::string& path);
  // Whether name in the folder last reached is a symbolic link.
  bool IsLink(const std::string& name) const;
  const std::string& Error() const { return FError; }
  // Whether the last Reach failed on a symbolic link.
  bool LinkInTheWay() const { return FLinkInTheWay; }

 private:
  int RootHandle(const std::string& root);
  void CloseReached();

  std::map<std::string, int> FRoots;
  int FReached = -1;
  std::string FError;
  bool FLinkInTheWay = false;
};

}  // namespace scandroft
