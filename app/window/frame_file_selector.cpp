/*
 * Owns the file selection and shows its marked and unmarked items as lines of text. Marks arrive
 * from a selection file, from a finished run or from a folder path, and each change ends in
 * ShowSelection, which rebuilds the whole list. Before a run ValidateSelection either hands the
 * selection to the core or explains the problem in the assistant. LockSelection and
 * UnlockSelection belong around the run as a pair.
 */
#include "app/window/frame_file_selector.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "app/batch/selection_checks.h"
#include "app/cmdline/command_line.h"
#include "app/panes/html_text.h"
#include "app/panes/load_errors.h"
#include "app/window/form_scandroft.h"
#include "app/window/frame_assistant.h"
#include "engine/run/scandroft_core.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_archive.h"
#include "model/selection/fs_drive.h"
#include "model/selection/fs_item.h"
#include "model/selection/fs_network.h"
#include "model/stored/stored_files.h"
#include "platform/exceptions.h"
#include "platform/files.h"

namespace scandroft {

namespace {

constexpr int kListedItems = 200;

// The marked and unmarked items below folder, as "+ path" and "- path".
void ListMarks(const TFSFolder& folder, QStringList& lines) {
  // Tested once per folder, on entry. A folder entered at 199 lines still adds its own line and
  // all its marked files, so the list can end longer than 200; the folders after it then add
  // nothing.
  if (lines.size() >= kListedItems) return;
  // A folder with neither mark gets no line, but the walk below still goes into it, since items
  // deeper down can carry marks of their own.
  if (folder.Marked() || folder.Unmarked()) {
    QString line = QString(folder.Marked() ? "+ " : "- ") +
                   QString::fromStdString(folder.GetPath(true));
    if (folder.Marked() && folder.RecurseMasks()) line += "  (with subfolders)";
    if (folder.Marked() && folder.IncludedFiles() > 0)
      line += QString("  %1 files").arg(folder.IncludedFiles());
    lines << line;
  }
  for (int i = 0; i < folder.FileCount(); ++i) {
    const TFSFile& file = *folder.Files(i);
    if (file.Marked() || file.Unmarked())
      lines << QString(file.Marked() ? "+ " : "- ") + QString::fromStdString(file.GetPath(false));
  }
  for (int i = 0; i < folder.FolderCount(); ++i) ListMarks(*folder.Folders(i), lines);
  for (int i = 0; i < folder.ArchiveCount(); ++i) ListMarks(*folder.Archives(i), lines);
}

}  // namespace

TFrameFileSelector::TFrameFileSelector(TFormScandroft& form)
    : TFrame(form, "FrameFileSelector"), FSelection(std::make_unique<TScandroftFileSelection>()) {
  FList = NewTextView("Tree", "File selection|The files and folders the action searches: "
                             "\"+\" includes, \"-\" excludes.");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FList);
  ShowSelection();
}

TFrameFileSelector::~TFrameFileSelector() = default;

void TFrameFileSelector::ShowSelection() {
  QStringList lines;
  for (int i = 0; i < FSelection->DriveCount(); ++i) ListMarks(*FSelection->Drives(i), lines);
  // A selection may have no network part, so the pointer is tested first.
  if (FSelection->Network()) ListMarks(*FSelection->Network(), lines);
  if (lines.isEmpty()) lines << "Nothing is included in the search yet.";
  FList->setPlainText(lines.join('\n'));
}

bool TFrameFileSelector::ValidateSelection(TScandroftCore& core) {
  const TSelectionProblem problem = FindSelectionProblem(*FSelection);
  // Each problem returns false from its case, so only spNone reaches the hand-over below, and the
  // core never gets a selection that failed the check.
  switch (problem.Kind) {
    case spNone: break;
    case spNothingMarked:
      Form().FrameAssistant->ShowError(
          "No files included in the search",
          "Please mark one or more files or folders in the <A HREF=\"FileSelector.Tree\">File "
          "Selector</A> to include them in the search.  To do so, click on a file or folder in "
          "the tree, and then select \"Include File or Folder\" from the File Selector menu.");
      return false;
    case spInvalidMask:
      // ShowError takes HTML, as the link in the case above shows, so characters such as "<" in
      // the message must be escaped to appear as text.
      Form().FrameAssistant->ShowError("Invalid file mask", EscapeHtml(problem.Message));
      return false;
  }
  core.SetFileSelection(*FSelection);
  // The core has been given the selection before the counts are cleared; the list is then redrawn
  // without the last run's numbers.
  FSelection->ClearResults();
  ShowSelection();
  return true;
}

void TFrameFileSelector::LockSelection() { FSelection->Lock(); }

void TFrameFileSelector::UnlockSelection() {
  // Unlocking can apply disk changes that waited during the run, so the list is rebuilt after it,
  // not before.
  FSelection->Unlock();
  ShowSelection();
}

void TFrameFileSelector::SetSelection(const TScandroftFileSelection& selection, bool) {
  FSelection->MergeFrom(selection);
  ShowSelection();
}

void TFrameFileSelector::AddFolder(const std::string& path, bool recurse) {
  // Leaves before ClearMarks, so a path that does not exist costs the user none of the present
  // marks.
  if (!DirectoryExists(path)) return;
  FSelection->ClearMarks();
  // The qualifier is needed: inside this class the plain name finds the member with two parameters
  // and hides the free function.
  scandroft::AddFolder(*FSelection, path, recurse);
  ShowSelection();
}

bool TFrameFileSelector::OpenFileSelectionFile(const std::string& fileName) {
  std::unique_ptr<TScandroftFileSelection> selection;
  try {
    LoadFileSelectionFile(fileName, selection);
  } catch (const Exception& e) {
    Form().FrameAssistant->ShowError("Unable to Open Scandroft File Selection",
                                     StoredFileLoadError(e, fileName, leMessageFirst));
    return false;
  }
  // Merged only after the load succeeded; a failed load leaves the shown selection alone.
  SetSelection(*selection, true);
  return true;
}

}  // namespace scandroft
