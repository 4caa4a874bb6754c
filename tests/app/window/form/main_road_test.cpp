// The main road in one window, driven as a person does: fill the action
// pane (a literal replace with "multi bak" backups), include a folder in
// the file selector, preview (nothing on disk changes; the results list the
// matches), execute (targets and backups on disk), open a match in the
// editor (the replacement selected), undo the action in the undo pane
// (every file as it was, byte for byte, modification times too), then
// close and start again (the layout and the undo history are back).
// Runs offscreen in the suite and on a real display in the acceptance.
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "app/panes/dock_layouts.h"
#include "app/window/action/frame_action.h"
#include "app/window/editor/frame_editor.h"
#include "app/window/file_selector/file_selector_tree.h"
#include "app/window/file_selector/frame_file_selector.h"
#include "app/window/results/frame_results.h"
#include "app/window/undo/frame_undo.h"
#include "editor_controls/ide/editor_ide.h"
#include "editor_controls/qt/editor_control_widget.h"
#include "editor_model/text/editor_text.h"
#include "model/results/results.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_item.h"
#include "tests/app/window/common/window_rig.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"
#include "ui/editor/matches_editor.h"
#include "ui/qt/results_widgets.h"
#include "ui/results/results_views.h"

namespace scandroft::test {
namespace {

namespace fs = std::filesystem;

struct TFileState {
  std::string Bytes;
  std::int64_t MTimeNs = 0;
  bool operator==(const TFileState&) const = default;
};

// Every file below folder by its path relative to it.
std::map<std::string, TFileState> Snapshot(const std::string& folder) {
  std::map<std::string, TFileState> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    struct stat st {};
    stat(entry.path().c_str(), &st);
    files[fs::relative(entry.path(), folder).string()] = {
        ReadFile(entry.path()), st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
  }
  return files;
}

std::string Differences(const std::map<std::string, TFileState>& want,
                        const std::map<std::string, TFileState>& got) {
  std::string faults;
  for (const auto& [name, state] : want) {
    auto it = got.find(name);
    if (it == got.end())
      faults += name + ": missing\n";
    else if (it->second.Bytes != state.Bytes)
      faults += name + ": other bytes\n";
    else if (it->second.MTimeNs != state.MTimeNs)
      faults += name + ": other modification time\n";
  }
  for (const auto& [name, state] : got)
    if (!want.count(name)) faults += name + ": extra file\n";
  return faults;
}

struct TPanelPlace {
  int Area;
  bool Floating, Visible;
  bool operator==(const TPanelPlace&) const = default;
};

std::vector<TPanelPlace> Places(TFormScandroft& form) {
  std::vector<TPanelPlace> places;
  for (QDockWidget* panel : {form.PanelFileSelector, form.PanelAction, form.PanelLibrary,
                             form.PanelResults, form.PanelEditor, form.PanelUndo,
                             form.PanelAssistant})
    places.push_back({static_cast<int>(form.dockWidgetArea(panel)), panel->isFloating(),
                      panel->toggleViewAction()->isChecked()});
  return places;
}

TEST(MainRoad, PreviewReplaceWithBackupsAndUndoInThePaneLeaveEveryFileAsItWas) {
  InitWindowTests();
  TScriptedPresenter presenter;
  TTempDir dir;
  const std::string road = dir / "road";
  fs::copy(MAIN_ROAD_FIXTURES, road, fs::copy_options::recursive);
  // A long file, whose match lies far below the first page.
  std::string far;
  for (int line = 1; line <= 2000; ++line)
    far += line == 1500 ? "the far needle\n" : "line " + std::to_string(line) + "\n";
  WriteFile(road + "/far.txt", far);
  const std::map<std::string, TFileState> original = Snapshot(road);
  ASSERT_EQ(original.size(), 6u);

  auto form = OpenWindow({});
  ASSERT_TRUE(WaitIdle(*form));
  // The home is shared by the process's tests: the history may hold
  // actions of others; ours comes first, as the newest.
  TFrameUndo& undo = *form->FrameUndo;
  form->ActionViewUndo->trigger();
  ASSERT_TRUE(WaitUntil([&] { return undo.HistoryReceived(); }, 20000));
  const int before = undo.List()->topLevelItemCount();
  // The action pane: replace "needle" by "pin", literally, "multi bak".
  TFrameAction& action = *form->FrameAction;
  form->ActionViewAction->trigger();
  action.ComboActionType->setCurrentIndex(2);
  action.ComboSearchType->setCurrentIndex(stLiteral);
  action.EditSearchText->setFocus();
  QTest::keyClicks(action.EditSearchText, "needle");
  action.EditReplaceText->setFocus();
  QTest::keyClicks(action.EditReplaceText, "pin");
  action.ComboBackupType->setCurrentIndex(btMultiBak);
  // The file selector: the folder included with the mouse.
  TFrameFileSelector& selector = *form->FrameFileSelector;
  form->ActionViewFileSelector->trigger();
  TFSItem* folder = selector.FileSelection().FindItem(road, false, true, false);
  ASSERT_NE(folder, nullptr);
  QTreeView* tree = selector.Tree();
  const QModelIndex index = selector.Model()->FindOrAddNode(folder);
  ASSERT_TRUE(index.isValid());
  tree->scrollTo(index);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(index).center());
  ASSERT_EQ(selector.SelectedItem(), folder);
  selector.ActionMarkRecurse->trigger();

  // Preview: nothing changes on disk; the results list the four files.
  action.ActionPreview->trigger();
  ASSERT_TRUE(WaitIdle(*form));
  ASSERT_NE(form->FrameResults->Results(), nullptr);
  EXPECT_EQ(form->FrameResults->Results()->MatchedFileCount(), 5);
  EXPECT_EQ(Differences(original, Snapshot(road)), "");
  EXPECT_TRUE(presenter.Shown.empty()) << presenter.Shown.front();

  // Execute: the targets changed, each with a backup of its old bytes.
  action.ActionExecute->trigger();
  ASSERT_TRUE(WaitIdle(*form));
  const std::map<std::string, TFileState> executed = Snapshot(road);
  EXPECT_EQ(executed.at("notes.txt").Bytes.find("needle"), std::string::npos);
  EXPECT_NE(executed.at("src/main.c").Bytes.find("find the pin"), std::string::npos);
  EXPECT_EQ(executed.at("docs/readme.md"), original.at("docs/readme.md"));
  int backups = 0;
  for (const auto& [name, state] : executed) {
    if (original.count(name)) continue;
    bool ofAChangedFile = false;
    for (const auto& [oldName, oldState] : original)
      if (oldState.Bytes == state.Bytes && executed.at(oldName).Bytes != oldState.Bytes &&
          fs::path(name).parent_path() == fs::path(oldName).parent_path())
        ofAChangedFile = true;
    EXPECT_TRUE(ofAChangedFile) << name;
    ++backups;
  }
  EXPECT_EQ(backups, 5);

  // A match opens in the editor with the replacement selected.
  TResultsFile* notes = ResultsFileOf(*form, road + "/notes.txt");
  ASSERT_NE(notes, nullptr);
  ASSERT_GE(notes->SectionCount(), 1);
  form->FrameEditor->EditResultsMatch(notes->Sections(0)->Matches(0), true);
  EXPECT_EQ(form->FrameEditor->FileName(), road + "/notes.txt");
  const auto& selection = dynamic_cast<const TTextSelectionRange&>(
      form->FrameEditor->MatchesEditor().Model()->GetSelection());
  std::int64_t low = 0, high = 0;
  selection.GetOrderedOffsets(low, high);
  EXPECT_EQ(executed.at("notes.txt").Bytes.substr(low, high - low), "pin");

  // A double-click on the far match opens it in the editor, in sight.
  ResultsEditorWidget& view = *form->FrameResults->ResultsView();
  form->ActionViewResults->trigger();
  WideString shown;
  view.Control().GetData()->GetAllText(shown);
  const std::string text = WideToUtf8(shown);
  int line = 0, matchLine = -1, column = 0;
  bool inFar = false;
  for (std::size_t at = 0; at < text.size() && matchLine < 0; ++line) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string row = text.substr(at, end - at);
    if (row.find("far.txt") != std::string::npos) inFar = true;
    else if (inFar && row.find("pin") != std::string::npos) {
      matchLine = line;
      column = static_cast<int>(row.find("pin")) + 1;
    }
    at = end + 1;
  }
  ASSERT_GE(matchLine, 0) << text;
  TVXEditorIDE& results = view.Control().IDE();
  results.SetTopLine(matchLine);
  const TRect& page = view.Control().PageRect;
  QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                     QPoint(page.Left + results.MarginWidth() + column * results.AvgCharWidth() + 2,
                            page.Top + results.LineHeight() / 2));
  ASSERT_TRUE(WaitUntil([&] { return form->FrameEditor->FileName() == road + "/far.txt"; }, 5000));
  auto& editorModel = dynamic_cast<TVXEditorText&>(*form->FrameEditor->MatchesEditor().Model());
  ASSERT_TRUE(WaitUntil([&] { return form->FrameEditor->isVisible() && editorModel.LinesPerPage() > 3; }, 5000));
  EXPECT_LE(editorModel.TopLine(), 1499);
  EXPECT_LT(1499, editorModel.TopLine() + editorModel.LinesPerPage());

  // The undo pane lists the replace; Undo puts every file back.
  form->ActionViewUndo->trigger();
  ASSERT_TRUE(WaitUntil([&] { return undo.List()->topLevelItemCount() == before + 1; }, 20000));
  ASSERT_NE(undo.SelectedAction(), nullptr);
  // Enabled once the manager answered the pane's refresh.
  ASSERT_TRUE(WaitUntil([&] { return undo.ActionUndo->isEnabled(); }, 20000));
  undo.ActionUndo->trigger();
  ASSERT_TRUE(WaitUntil([&] {
    return undo.List()->topLevelItemCount() == before + 1 &&
           undo.List()->topLevelItem(0)->text(1) == "already undone";
  }, 20000));
  EXPECT_EQ(Differences(original, Snapshot(road)), "");
  EXPECT_TRUE(presenter.Shown.empty()) << presenter.Shown.front();

  // Close and start again: the layout and the undo history are back.
  form->ApplyDockLayout(static_cast<int>(TDockLayout::Widescreen));
  const std::vector<TPanelPlace> places = Places(*form);
  form->close();
  ASSERT_FALSE(form->isVisible());
  form.reset();
  auto again = OpenWindow({});
  ASSERT_TRUE(WaitIdle(*again));
  EXPECT_TRUE(Places(*again) == places);
  again->ActionViewUndo->trigger();
  TFrameUndo& undoAgain = *again->FrameUndo;
  ASSERT_TRUE(WaitUntil([&] { return undoAgain.List()->topLevelItemCount() == before + 1; }, 20000));
  EXPECT_EQ(undoAgain.List()->topLevelItem(0)->text(1), "already undone");
  EXPECT_NE(undoAgain.List()->topLevelItem(0)->text(2).toStdString().find("needle"),
            std::string::npos);
}

}  // namespace
}  // namespace scandroft::test
