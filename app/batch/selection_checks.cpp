/*
 * Looks through a file selection for reasons not to start a run as it stands. FindSelectionProblem
 * reports an empty selection first, then walks the drives' trees and the network's with
 * CheckMasks, stopping at the first mask that does not parse. MarksUnmountedShares answers a
 * separate question about the network tree and fills no problem record.
 */
#include "app/batch/selection_checks.h"

#include "model/selection/file_selection.h"
#include "model/selection/fs_archive.h"
#include "model/selection/fs_drive.h"
#include "model/selection/fs_item.h"
#include "model/selection/fs_network.h"
#include "platform/network_paths.h"

namespace scandroft {

namespace {

bool CheckMasks(TFSFolder& folder, TSelectionProblem& problem) {
  // Masks of an unmarked folder are not parsed, yet its children are still visited, since they can
  // be marked themselves.
  if (folder.Marked() &&
      !folder.GetMaskError(problem.IsInclude, problem.Message, problem.Position, problem.Length)) {
    problem.Kind = spInvalidMask;
    problem.Folder = &folder;
    return false;
  }
  for (int i = 0; i < folder.FolderCount(); ++i)
    if (!CheckMasks(*folder.Folders(i), problem)) return false;
  for (int i = 0; i < folder.ArchiveCount(); ++i)
    if (!CheckMasks(*folder.Archives(i), problem)) return false;
  return true;
}

}  // namespace

bool MarksUnmountedShares(const TScandroftFileSelection& selection) {
  const TFSNetwork* network = selection.Network();
  if (!network || !network->HasMarks()) return false;
  for (int i = 0; i < network->FolderCount(); ++i) {
    const TFSFolder& server = *network->Folders(i);
    if (!server.HasMarks() || server.Unmarked()) continue;
    for (int j = 0; j < server.FolderCount(); ++j) {
      const TFSFolder& share = *server.Folders(j);
      std::string osPath;
      // A share counts as mounted when its path converts to an operating system path; the
      // converted path itself is not used.
      if (share.HasMarks() && !share.Unmarked() && !TryToOsPath(share.GetPath(false), osPath)) return true;
    }
  }
  return false;
}

TSelectionProblem FindSelectionProblem(const TScandroftFileSelection& selection) {
  TSelectionProblem problem;
  if (!selection.HasMarks()) {
    problem.Kind = spNothingMarked;
    return problem;
  }
  for (int i = 0; i < selection.DriveCount(); ++i)
    if (!CheckMasks(*selection.Drives(i), problem)) return problem;
  if (selection.Network()) CheckMasks(*selection.Network(), problem);
  return problem;
}

}  // namespace scandroft
