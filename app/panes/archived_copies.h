// Copies of archive members for outside programs: each in a folder of its
// own inside one private folder (mode 0700) and under the member's own
// name, so a program chosen by the name's extension gets the right file and
// nobody else can put a link in its place. The copies live until the object
// ends, and one member is copied once.
#pragma once

#include <map>
#include <string>

namespace scandroft {

class TArchivedCopies {
 public:
  TArchivedCopies() = default;
  // Deletes every copy and the private folder.
  ~TArchivedCopies();
  TArchivedCopies(const TArchivedCopies&) = delete;
  TArchivedCopies& operator=(const TArchivedCopies&) = delete;

  // The copy of member (a path inside archive, which may itself be
  // "outer.zip::inner.zip") on disk; empty when the archive or the member
  // cannot be read, or when the member's name is absolute or holds "..".
  std::string Extract(const std::string& archive, const std::string& member);
  // Extract for "archive::member"; a path that is no member comes back as
  // it is.
  std::string ExtractPath(const std::string& path);
  // The private folder, empty before the first copy.
  const std::string& Folder() const { return FFolder; }

 private:
  std::string FFolder;
  std::map<std::string, std::string> FCopies;  // "archive::member" -> copy
  int FNext = 0;
};

}  // namespace scandroft
