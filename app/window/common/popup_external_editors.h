// TPopupExternalEditors: the menu of the ways to open one file or folder
// outside the program: the configured editors, the desktop's program for
// the file's type, the maker's editor, the file manager, and the editor
// pane. The main window makes two (file selector, results; the editor pane
// borrows the results one); a pane fills it before it pops up.
//
// Archive members are handed out as copies under their own names in a
// private folder, shared by every menu and removed at the program's end.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QMenu>

#include "app/panes/external_editors.h"

namespace scandroft {

class TFSItem;
class TScandroftResults;

class TPopupExternalEditors : public QMenu {
 public:
  explicit TPopupExternalEditors(QWidget* parent, const char* objectName);
  ~TPopupExternalEditors() override;

  void BuildForFile(const std::string& fileName, TFSItem* node, std::int64_t start,
                    std::int64_t stop, int line, int column, const TScandroftResults* results);
  // folder ends with "/".
  void BuildForFolder(const std::string& folder, TFSItem* node);
  void BuildEmpty();
  // Runs the file's default editor; false when there is none (also true
  // when it could not start: that was told).
  bool OpenWithDefaultEditor(const std::string& fileName, TFSItem* node, std::int64_t start,
                             std::int64_t stop, int line, int column,
                             const TScandroftResults* results);
  // The maker's editor for a file (a range when stop > 0) or a folder;
  // false (with its information dialog) when it is not installed. Never
  // waits for it.
  bool FindQuillon(const std::string& fileName, bool isFolder, std::int64_t start,
                   std::int64_t stop);
  // The desktop's file manager on folder.
  void ExploreFolder(const std::string& folder);

  // What the items of the last build are.
  const std::vector<TExternalEditorItem>& Items() const { return FItems; }
  const std::string& FileName() const { return FFileName; }
  const std::string& Folder() const { return FFolder; }
  // Runs an item as a click would.
  void ItemClick(int tag);

  // "Edit in Scandroft": the main window opens the file (with its node
  // when there is one) in the editor pane.
  std::function<void(const std::string& fileName, TFSItem* node)> OnEditInScandroft;
  // Runs before the menu pops up: the owning pane builds it.
  std::function<void()> OnPopup;
  // An editor would not start: the main window tells why (title, HTML).
  std::function<void(const std::string& title, const std::string& message)> OnRunError;

  // The program of the maker's editor when it is not on PATH (a setting).
  static void SetQuillonProgram(const std::string& path);
  // Where archive members are copied to for outside programs.
  static std::string ExtractArchived(const std::string& path);

 private:
  void StoreState(const std::string& fileName, TFSItem* node, std::int64_t start,
                  std::int64_t stop, int line, int column, const TScandroftResults* results);
  void ShowItems();
  void RunEditor(int index);
  void ShowRunError(const std::string& caption, const std::string& command,
                    const std::string& message);
  void RunShellOpen();
  void EditAllFiles();

  std::vector<TExternalEditorItem> FItems;
  std::string FFileName;
  std::string FFolder;
  TFSItem* FNode = nullptr;
  TEditorPosition FPosition;
  const TScandroftResults* FResults = nullptr;
};

}  // namespace scandroft
