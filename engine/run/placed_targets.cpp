/*
 * Remembers which source each placed target came from, in one map for disk files keyed by device
 * and inode and one for archive members keyed by archive path and member name.
 */
#include "engine/run/placed_targets.h"

#include <sys/stat.h>

#include "model/types/enums.h"
#include "model/types/file_names.h"
#include "platform/streams.h"

namespace scandroft {

namespace {

bool Identity(const std::string& path, std::pair<std::uint64_t, std::uint64_t>& id) {
  struct stat st {};
  if (::stat(KernelPath(path).c_str(), &st) != 0) return false;
  id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  return true;
}

}  // namespace

bool TPlacedTargets::TMemberLess::operator()(std::string_view a, std::string_view b) const {
  return CompareFileNamesIgnoringCase(a, b) < 0;
}

void TPlacedTargets::Add(const std::string& target, const std::string& source) {
  const int split = SplitArchivePath(target);
  if (split > 0) {
    // split is the 1-based place of the two-character separator: for "a.zip::b" it is 6, which
    // gives "a.zip" and "b".
    FMembers[target.substr(0, split - 1)][target.substr(split + 1)] = source;
    return;
  }
  std::pair<std::uint64_t, std::uint64_t> id;
  // The target must already exist on disk here, as a failed stat leaves it unnoted.
  if (Identity(target, id)) FFiles[id] = source;
}

const std::string* TPlacedTargets::SourceOf(const std::string& target) const {
  const int split = SplitArchivePath(target);
  if (split > 0) {
    const auto archive = FMembers.find(std::string_view(target).substr(0, split - 1));
    if (archive == FMembers.end()) return nullptr;
    const auto member = archive->second.find(target.substr(split + 1));
    return member == archive->second.end() ? nullptr : &member->second;
  }
  // Spares the stat call while no disk file is noted.
  if (FFiles.empty()) return nullptr;
  std::pair<std::uint64_t, std::uint64_t> id;
  if (!Identity(target, id)) return nullptr;
  const auto file = FFiles.find(id);
  return file == FFiles.end() ? nullptr : &file->second;
}

}  // namespace scandroft
