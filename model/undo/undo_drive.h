// A drive (mount point) that holds backup or target files of an undo
// history, with a tree of those files' paths, so that a change reported on
// the drive finds the recorded files below a folder quickly.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/strings.h"

namespace scandroft {

class TUndoFile;

// One level of a path tree, sorted by exact name; equal names may repeat.
// A folder or archive line ("docs/", "a.zip::") leads to the next level, a
// file line holds its file.
class TUndoPathTree {
 public:
  struct TLine {
    AnsiString Text;
    std::unique_ptr<TUndoPathTree> Next;
    TUndoFile* File = nullptr;
  };

  int Count() const { return static_cast<int>(FLines.size()); }
  const TLine& Lines(int index) const { return FLines[static_cast<std::size_t>(index)]; }
  // The level below the line of that text, or nullptr.
  TUndoPathTree* Find(AnsiStringView text) const;

 private:
  friend class TUndoDrive;
  std::vector<TLine>::iterator LowerBound(AnsiStringView text);

  std::vector<TLine> FLines;
};

class TUndoDrive {
 public:
  explicit TUndoDrive(AnsiString root) : Root(std::move(root)) {}
  TUndoDrive(const TUndoDrive&) = delete;
  TUndoDrive& operator=(const TUndoDrive&) = delete;

  // Enters File under Path (Remove: takes it out again) in Tree, one of this
  // drive's trees. Path lies on the drive: the part after Root and one "/"
  // is cut into components, each ending after "/" or "::"; empty levels
  // stay. Raises EArgumentError for a path not on the drive.
  void UpdatePathTree(bool remove, TUndoPathTree& tree, TUndoFile* file, AnsiStringView path);

  const AnsiString Root;
  std::recursive_mutex Lock;
  TUndoPathTree BackupTree;
  TUndoPathTree TargetTree;
};

}  // namespace scandroft
