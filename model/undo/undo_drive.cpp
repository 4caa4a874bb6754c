/*
 * Cuts a recorded file's path into components and keeps them in a drive's sorted path trees.
 * UpdatePathTree walks down one level per component under the drive's lock, making missing levels
 * on entry and stopping at a missing one on removal; the last component becomes or loses the
 * file's line. Each level stays sorted by text, because every lookup is a binary search.
 */
#include "model/undo/undo_drive.h"

#include <algorithm>

#include "platform/exceptions.h"

namespace scandroft {

namespace {

// The end of the component that starts at Start: after the next "/" or
// "::", else the end of the path.
std::size_t ComponentEnd(AnsiStringView path, std::size_t start) {
  // In "docs/a.zip::b.txt" the ends are 5, 12 and 17; a single ":" ends nothing.
  for (std::size_t i = start; i < path.size(); ++i) {
    if (path[i] == '/') return i + 1;
    if (path[i] == ':' && i + 1 < path.size() && path[i + 1] == ':') return i + 2;
  }
  return path.size();
}

// Where the components begin: after Root and one separator.
std::size_t ComponentsStart(AnsiStringView root, AnsiStringView path) {
  if (path.substr(0, root.size()) != root)
    throw EArgumentError("The path \"%s\" does not lie on the drive \"%s\"",
                         {AnsiString(path), AnsiString(root)});
  std::size_t start = root.size();
  // Root "/mnt/a" with path "/mnt/a/docs/x" starts at 7, while root "/" already holds its
  // separator and starts at 1.
  if ((root.empty() || root.back() != '/') && start < path.size() && path[start] == '/') ++start;
  return start;
}

}  // namespace

std::vector<TUndoPathTree::TLine>::iterator TUndoPathTree::LowerBound(AnsiStringView text) {
  return std::lower_bound(FLines.begin(), FLines.end(), text,
                          [](const TLine& line, AnsiStringView t) { return line.Text < t; });
}

TUndoPathTree* TUndoPathTree::Find(AnsiStringView text) const {
  auto it = std::lower_bound(FLines.begin(), FLines.end(), text,
                             [](const TLine& line, AnsiStringView t) { return line.Text < t; });
  // A path that ends in "/" leaves a file line with the same text as a folder line, so lines
  // without a level are passed over.
  for (; it != FLines.end() && it->Text == text; ++it)
    if (it->Next) return it->Next.get();
  return nullptr;
}

void TUndoDrive::UpdatePathTree(bool remove, TUndoPathTree& tree, TUndoFile* file,
                                AnsiStringView path) {
  std::lock_guard<std::recursive_mutex> guard(Lock);
  TUndoPathTree* level = &tree;
  std::size_t start = ComponentsStart(Root, path);
  while (true) {
    const std::size_t end = ComponentEnd(path, start);
    const AnsiStringView component = path.substr(start, end - start);
    if (end == path.size()) {
      auto it = level->LowerBound(component);
      if (!remove) {
        // Behind the equal names, so the order of entry stays.
        while (it != level->FLines.end() && it->Text == component) ++it;
        level->FLines.insert(it, TUndoPathTree::TLine{AnsiString(component), nullptr, file});
        return;
      }
      // Equal names may belong to other files, so only the line holding this very file goes;
      // without one the tree stays as it is.
      for (; it != level->FLines.end() && it->Text == component; ++it)
        if (it->File == file && !it->Next) {
          level->FLines.erase(it);
          return;
        }
      return;
    }
    TUndoPathTree* next = level->Find(component);
    if (!next) {
      if (remove) return;
      auto it = level->LowerBound(component);
      it = level->FLines.insert(
          it, TUndoPathTree::TLine{AnsiString(component), std::make_unique<TUndoPathTree>(), nullptr});
      next = it->Next.get();
    }
    level = next;
    start = end;
  }
}

}  // namespace scandroft
