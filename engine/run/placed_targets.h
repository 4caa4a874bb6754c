// The files a run has put in place. Two sources can name one target (the
// same name in two folders moved into one folder); the second must never
// replace the first, which may then exist nowhere else.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace scandroft {

class TPlacedTargets {
 public:
  // Notes target (a file on disk, or "archive::member") as put in place
  // from source. A disk target is known by its identity, so another path
  // of the same file (a link, "..") finds it too.
  void Add(const std::string& target, const std::string& source);
  // The source of the file the run put at target, or nullptr. An archive
  // member is found as the archive would look it up to replace it: by its
  // exact name, else ignoring case.
  const std::string* SourceOf(const std::string& target) const;

 private:
  struct TMemberLess {
    bool operator()(std::string_view a, std::string_view b) const;
  };
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::string> FFiles;
  std::map<std::string, std::map<std::string, std::string, TMemberLess>, std::less<>> FMembers;
};

}  // namespace scandroft
