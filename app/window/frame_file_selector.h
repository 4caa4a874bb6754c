// TFrameFileSelector: the file selector pane. It owns the file selection
// that runs search; before a run it checks the selection and hands the
// core a copy, and after it takes the run's counts back. Here: the marked
// folders and files as a list; the tree that marks them comes with the
// pane's own work.
#pragma once

#include <memory>
#include <string>

#include "app/window/frame.h"

class QPlainTextEdit;

namespace scandroft {

class TScandroftCore;
class TScandroftFileSelection;

class TFrameFileSelector : public TFrame {
 public:
  explicit TFrameFileSelector(TFormScandroft& form);
  ~TFrameFileSelector() override;

  TScandroftFileSelection& FileSelection() const { return *FSelection; }
  // The check before a run: something is marked and every marked folder's
  // masks parse. On success the core gets a copy and the shown counts are
  // cleared; otherwise the assistant says what is wrong.
  bool ValidateSelection(TScandroftCore& core);
  // While locked (a run), disk changes wait; unlocking applies them.
  void LockSelection();
  void UnlockSelection();
  // Merges selection (the caller keeps it) into the shown one: a run's
  // counts, a selection from a file.
  void SetSelection(const TScandroftFileSelection& selection, bool selectFirstMarked = false);
  // The command line's folder: every other mark is cleared, the folder
  // marked with or without its subfolders under the global masks.
  void AddFolder(const std::string& path, bool recurse);
  // Loads a selection file and merges it; false (told in the assistant)
  // when it cannot be read.
  bool OpenFileSelectionFile(const std::string& fileName);

 private:
  void ShowSelection();

  std::unique_ptr<TScandroftFileSelection> FSelection;
  QPlainTextEdit* FList = nullptr;
};

}  // namespace scandroft
