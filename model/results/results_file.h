// One searched file, archive or document of a results set: the part that
// the selection tree reads and clears. Nodes point at their record and the
// record at its nodes, one per role; neither owns the other.
#pragma once

#include <cstdint>

#include "model/types/enums.h"

namespace scandroft {

class TFSArchive;
class TFSFile;

class TResultsFile {
 public:
  // The plain-file node of a role, or nullptr.
  TFSFile* FileNode(TResultsFileRole role) const { return FFileNodes[role]; }
  void SetFileNode(TResultsFileRole role, TFSFile* node) { FFileNodes[role] = node; }
  // The archive or document node of a role, or nullptr.
  TFSArchive* ArchiveNode(TResultsFileRole role) const { return FArchiveNodes[role]; }
  void SetArchiveNode(TResultsFileRole role, TFSArchive* node) { FArchiveNodes[role] = node; }

  std::int64_t MatchCount() const { return FMatchCount; }
  void AddMatchCount(std::int64_t n) { FMatchCount += n; }

 private:
  TFSFile* FFileNodes[3] = {};
  TFSArchive* FArchiveNodes[3] = {};
  std::int64_t FMatchCount = 0;
};

}  // namespace scandroft
