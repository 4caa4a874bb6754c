// The library pane in the window, offscreen: a library file changed on
// disk while the pane holds edits, a deletion kept across a restart, the
// standard library that refuses changes, an added action that would
// duplicate another, and files of other kinds offered as libraries.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QGuiApplication>
#include <QSignalBlocker>
#include <QToolBar>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "app/window/action/frame_action.h"
#include "app/window/assistant/frame_assistant.h"
#include "app/window/library/frame_library.h"
#include "app/panes/dock_layouts.h"
#include "editor_controls/control/editor_control.h"
#include "editor_controls/qt/editor_control_widget.h"
#include "model/action/action.h"
#include "model/library/library.h"
#include "model/stored/stored_files.h"
#include "platform/environment.h"
#include "platform/strings.h"
#include "tests/app/window/common/scripted_chooser.h"
#include "tests/app/window/common/window_rig.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

namespace scandroft::test {
namespace {

namespace fs = std::filesystem;

// Builds small libraries on disk, loads them into a real window's library pane and checks what the
// pane, the file and the user's questions look like afterwards. Each test writes its file with
// WriteLibrary, gets the pane from Open, and works it through its methods, its actions or
// simulated keys. FPresenter plays the user: a test puts the answers in Answers before the step
// that asks and reads the questions from Shown or through Saw. An answer therefore has to be in
// place before the call that needs it, and also before a window with unsaved edits goes away.
std::unique_ptr<TScandroftLibraryAction> Stored(const char16_t* comments, const char* search) {
  auto action = std::make_unique<TScandroftLibraryAction>();
  action->Comments = comments;
  action->SearchText = Utf8ToWide(search);
  return action;
}

// A library of three actions written as a library file.
std::string WriteLibrary(const std::string& fileName) {
  TScandroftLibrary library;
  // The tests rely on this order: index 0 is the links action, 1 the trailing blanks, 2 the tabs.
  // This is the one with a second comment line, and the list shows just the first, so its caption
  // is "Find links" while its Comments hold both lines.
  library.Add(Stored(u"Find links\r\nweb addresses", "https?://"));
  library.Add(Stored(u"Trailing blanks", "[ \\t]+$"));
  library.Add(Stored(u"Tabs", "\\t"));
  SaveLibraryFile(fileName, library);
  return fileName;
}

// Moves the file's modification time by seconds.
void Touch(const std::string& fileName, int seconds) {
  // A failed ASSERT here leaves this function alone; the calling test goes on with the file's time
  // unchanged.
  struct stat st {};
  ASSERT_EQ(stat(fileName.c_str(), &st), 0);
  // utimensat sets both times at once, so the access time is passed back as it was read and just
  // the modification time moves. Shifts add up: -100 followed by 200 leaves the file 100 seconds
  // newer than it was written.
  timespec times[2] = {st.st_atim, st.st_mtim};
  times[1].tv_sec += seconds;
  ASSERT_EQ(utimensat(AT_FDCWD, fileName.c_str(), times, 0), 0);
}

// Reads the rows from top to bottom as displayed, so the result follows the current sorting and
// need not match the order of the library's items.
std::vector<std::string> Captions(const TFrameLibrary& pane) {
  std::vector<std::string> captions;
  for (int i = 0; i < pane.List->topLevelItemCount(); ++i)
    captions.push_back(pane.List->topLevelItem(i)->text(0).toStdString());
  return captions;
}

// Emits the application's signal by hand, since no window system switches programs in the test.
// The pane looks for a changed file in response, before this returns, so a test can check the
// result on the next line.
void Activate() { Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive); }

class LibraryPaneTest : public ::testing::Test {
 protected:
  void SetUp() override { InitWindowTests(); }
  // The chooser is a local object of the test that sets it and is gone by now; clearing the
  // pointer keeps later code from calling a destroyed object.
  void TearDown() override { SetFileChooser(nullptr); }

  // Starts a new window and returns its pane. The reference belongs to FForm and dangles once
  // FForm is reset or assigned again, so a test that restarts the window must call this again. It
  // uses EXPECT because ASSERT cannot return from a function that has a result.
  TFrameLibrary& Open() {
    FForm = OpenWindow({});
    EXPECT_TRUE(WaitIdle(*FForm));
    FForm->ActionViewLibrary->trigger();
    return *FForm->FrameLibrary;
  }

  TTempDir FDir;
  TScriptedPresenter FPresenter;
  // Declared last so that it is destroyed first: while the window goes down, the presenter can
  // still answer it and the temporary folder still exists.
  std::unique_ptr<TFormScandroft> FForm;
};

TEST_F(LibraryPaneTest, AFileChangedOnDiskUnderEditsIsAskedAboutAndCancelKeepsTheEdits) {
  struct Case {
    const char* Name;
    int Answer;
    const char* WantComments;  // of the first action afterwards
    bool WantModified;
    const char* WantOnDisk;    // the first action's comments in the file
  };
  const Case cases[] = {
      {"Cancel keeps the edits", mrCancel, "Find links, edited", true, "Find links\r\nweb addresses"},
      {"No loads the file", mrNo, "Find links\r\nweb addresses", false, "Find links\r\nweb addresses"},
      {"Yes saves over it", mrYes, "Find links, edited", false, "Find links, edited"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The answer's number is part of the name, which gives each case a file of its own, with its
    // own time and content.
    const std::string file = WriteLibrary(FDir / (std::string("touched-") + std::to_string(c.Answer) + ".mxl"));
    TFrameLibrary& pane = Open();
    ASSERT_TRUE(pane.LoadLibraryFile(file, false));
    pane.SelectIndex(0);
    ASSERT_EQ(pane.SelectedIndex(), 0);
    // The edit reaches the library item and the row's caption at once, but not the file; that is
    // why the three answers below can lead to different texts in memory and on disk.
    pane.EditComments->Control().SetText(u"Find links, edited");
    EXPECT_TRUE(pane.Modified());
    EXPECT_EQ(Captions(pane).front(), "Find links, edited");
    // Touched into the past: not newer, nothing asked.
    Touch(file, -100);
    FPresenter.Shown.clear();
    Activate();
    EXPECT_TRUE(FPresenter.Shown.empty());
    // The file is now 100 seconds newer than when it was loaded, which is what brings up the
    // question.
    Touch(file, 200);
    FPresenter.Answers = {c.Answer};
    Activate();
    EXPECT_TRUE(FPresenter.Saw("was changed on disk")) << FPresenter.Shown.size();
    EXPECT_EQ(WideToUtf8(pane.Library().Items(0).Comments), c.WantComments);
    EXPECT_EQ(pane.Modified(), c.WantModified);
    // Reads the file afresh into a second library, because the pane's own copy cannot show whether
    // Yes wrote the file or Cancel left it alone.
    std::unique_ptr<TScandroftLibrary> onDisk;
    LoadLibraryFile(file, onDisk);
    EXPECT_EQ(WideToUtf8(onDisk->Items(0).Comments), c.WantOnDisk);
    // Asked once per change on disk.
    FPresenter.Shown.clear();
    Activate();
    EXPECT_TRUE(FPresenter.Shown.empty());
    if (c.WantModified) FPresenter.Answers = {mrNo};  // closing drops them
    FForm.reset();
  }
}

TEST_F(LibraryPaneTest, ADeletionSurvivesARestart) {
  const std::string file = WriteLibrary(FDir / "lib.mxl");
  {
    TFrameLibrary& pane = Open();
    ASSERT_TRUE(pane.OpenLibraryFile(file));
    // Removes "Trailing blanks" from the middle, so "Tabs" moves from index 2 to 1 and takes over
    // the selection.
    pane.SelectIndex(1);
    pane.ActionDelete->trigger();
    EXPECT_EQ(Captions(pane), (std::vector<std::string>{"Find links", "Tabs"}));
    // The row at the deleted one's place is selected.
    EXPECT_EQ(pane.SelectedIndex(), 1);
    EXPECT_TRUE(pane.Modified());
    FPresenter.Answers = {mrYes};
    FForm->close();
    EXPECT_TRUE(FPresenter.Saw("has changes that have not been saved"));
    EXPECT_FALSE(FForm->isVisible());
    // The first window must be gone before the second starts, or this would not be a restart. The
    // Yes given at closing has written the two remaining actions to the file.
    FForm.reset();
  }
  // No file name is passed to the new window, so the library it shows can come just from what the
  // first one remembered.
  TFrameLibrary& pane = Open();
  EXPECT_EQ(pane.LibraryFileName(), file);
  EXPECT_EQ(Captions(pane), (std::vector<std::string>{"Find links", "Tabs"}));
  EXPECT_FALSE(pane.Modified());
  // Deleting the last rows: the new last row, then no selection.
  pane.SelectIndex(1);
  // Two rows are left. Deleting index 1 selects 0, and deleting that one empties the list, which
  // gives -1 and disables the command. Neither deletion is saved, so the closing below has
  // something to ask about.
  pane.ActionDelete->trigger();
  EXPECT_EQ(pane.SelectedIndex(), 0);
  pane.ActionDelete->trigger();
  EXPECT_EQ(pane.SelectedIndex(), -1);
  EXPECT_FALSE(pane.ActionDelete->isEnabled());
  // Cancel at closing keeps the window.
  FPresenter.Answers = {mrCancel};
  FForm->close();
  EXPECT_TRUE(FForm->isVisible());
  FPresenter.Answers = {mrNo};
  FForm->close();
  EXPECT_FALSE(FForm->isVisible());
}

TEST_F(LibraryPaneTest, TheStandardLibraryRefusesChangesAndASaveAsksForAName) {
  const std::string standard = ProgramFolder() + "Scandroft.mxl";
  WriteLibrary(standard);
  // This file lies in the program's folder and not in FDir, so nothing else removes it. The
  // destructor also runs when a failed ASSERT leaves the test early; a leftover would be found as
  // the standard library by later tests.
  struct TRemove {
    std::string Name;
    ~TRemove() { fs::remove(Name); }
  } remove{standard};
  TFrameLibrary& pane = Open();
  // Another spelling of the same path still is the standard library.
  ASSERT_TRUE(pane.LoadLibraryFile(ProgramFolder() + "./Scandroft.mxl", false));
  EXPECT_TRUE(pane.StandardLibrary());
  pane.SelectIndex(0);
  pane.ActionDelete->trigger();
  EXPECT_TRUE(FForm->FrameAssistant->Text().contains("Standard Scandroft Library"));
  EXPECT_EQ(pane.Library().Count(), 3);
  // Adding is refused just like deleting: the count stays at 3 and the library does not become
  // modified.
  pane.AddAction(Stored(u"New one", "x"));
  EXPECT_EQ(pane.Library().Count(), 3);
  EXPECT_FALSE(pane.Modified());
  EXPECT_TRUE(pane.EditComments->Control().ReadOnly());

  TScriptedChooser chooser;
  const std::string mine = FDir / "mine.mxl";
  // The first answer names the standard library itself, which is refused, so the chooser is asked
  // a second time and gets a usable name. Hence the two entries in Asked.
  chooser.SaveAnswers = {standard, mine};
  SetFileChooser(&chooser);
  ASSERT_TRUE(pane.SaveLibrary(false));
  EXPECT_EQ(chooser.Asked.size(), 2u);
  EXPECT_EQ(pane.LibraryFileName(), mine);
  // The pane now works on the new file, so the ban on changes ends without loading anything again.
  EXPECT_FALSE(pane.StandardLibrary());
  EXPECT_FALSE(pane.EditComments->Control().ReadOnly());
  pane.AddAction(Stored(u"New one", "x"));
  EXPECT_EQ(pane.Library().Count(), 4);
  EXPECT_TRUE(pane.Modified());
  // The added action is still unsaved when the fixture destroys the window; this is the answer to
  // the question about it.
  FPresenter.Answers = {mrNo};
}

TEST_F(LibraryPaneTest, AnAddedActionWithTheSameCommentsAsksToReplaceIt) {
  const std::string file = WriteLibrary(FDir / "lib.mxl");
  TFrameLibrary& pane = Open();
  ASSERT_TRUE(pane.LoadLibraryFile(file, false));
  FPresenter.Answers = {mrNo};
  // Matches "Tabs" at index 2, as the comparison ignores case and the blanks and line ends around
  // the text. The different search text shows afterwards which of the two actions the library
  // holds.
  pane.AddAction(Stored(u"  TABS \r\n", "changed"));
  EXPECT_TRUE(FPresenter.Saw("already holds an action with the same comments"));
  EXPECT_EQ(pane.Library().Count(), 3);
  EXPECT_FALSE(pane.Modified());
  FPresenter.Answers = {mrYes};
  pane.AddAction(Stored(u"  TABS \r\n", "changed"));
  EXPECT_EQ(pane.Library().Count(), 3);
  // Yes replaces the action in its place: the count stays at 3, and index 2 has the new search
  // text.
  EXPECT_EQ(WideToUtf8(pane.Library().Items(2).SearchText), "changed");
  EXPECT_EQ(pane.SelectedIndex(), 2);
  EXPECT_TRUE(pane.Modified());
  pane.AddAction(Stored(u"Another", "y"));
  EXPECT_EQ(pane.Library().Count(), 4);
  EXPECT_EQ(pane.SelectedIndex(), 3);
  // Sorted by date, the newest last; reversed, first.
  pane.ColumnClick(1);
  EXPECT_EQ(Captions(pane).back(), "Another");
  pane.ColumnClick(1);
  EXPECT_EQ(Captions(pane).front(), "Another");
  // The search wraps round and moves the text into the box's history.
  pane.ColumnClick(0);
  pane.ColumnClick(0);
  FForm->ComboLibrarySearch->setEditText("t");
  pane.SelectIndex(3);  // "Another", the first row
  // Triggering a disabled QAction does nothing, so the commands are brought up to date with the
  // new text and selection first.
  pane.UpdateCommands();
  pane.ActionSearchForward->trigger();
  EXPECT_EQ(pane.SelectedIndex(), 0);  // "Find links", by its description
  EXPECT_EQ(FForm->ComboLibrarySearch->itemText(0), "t");
  FPresenter.Answers = {mrNo};
}

TEST_F(LibraryPaneTest, FilesOfOtherKindsAreNamedAndLeaveTheLibraryAsItWas) {
  // A good library is loaded first, so that a failed load which cleared or half replaced it would
  // show in the name or the count.
  const std::string file = WriteLibrary(FDir / "lib.mxl");
  const std::string action = FDir / "one.mxa";
  TScandroftAction a;
  SaveActionFile(action, nullptr, a);
  // This text and the next differ just in the version attribute: a number that is too high is
  // reported as a newer version, a missing one as no file of this program.
  const std::string newer = FDir.Write(
      "newer.mxl", "<?xml version=\"1.0\"?>\n<mxr:scandroft version=\"3.2\"><libraryfile/></mxr:scandroft>\n");
  const std::string bare = FDir.Write(
      "bare.mxl", "<?xml version=\"1.0\"?>\n<mxr:scandroft><libraryfile/></mxr:scandroft>\n");
  TFrameLibrary& pane = Open();
  ASSERT_TRUE(pane.LoadLibraryFile(file, false));
  const std::pair<std::string, const char*> cases[] = {
      {action, "is a Scandroft Action file"},
      {newer, "created with a more recent version"},
      {bare, "is not a Scandroft file"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    // All three files go through the same pane in turn, so each failure must also leave it fit for
    // the next load.
    EXPECT_FALSE(pane.LoadLibraryFile(name, false));
    EXPECT_TRUE(FForm->FrameAssistant->Text().contains(text))
        << FForm->FrameAssistant->Text().toStdString();
    EXPECT_TRUE(FForm->FrameAssistant->Text().contains("Unable to Open Scandroft Library"));
    EXPECT_EQ(pane.LibraryFileName(), file);
    EXPECT_EQ(pane.Library().Count(), 3);
  }
}

TEST_F(LibraryPaneTest, TheSearchBoxSitsInTheWindowsToolbarAndKeepsItsHistoryAcrossStarts) {
  const std::string file = WriteLibrary(FDir / "lib.mxl");
  TFrameLibrary& pane = Open();
  ASSERT_TRUE(pane.LoadLibraryFile(file, false));
  QComboBox* box = FForm->ComboLibrarySearch;
  ASSERT_TRUE(box && FForm->ToolbarMain);
  EXPECT_TRUE(FForm->ToolbarMain->isAncestorOf(box));
  EXPECT_FALSE(FForm->PanelLibrary->isAncestorOf(box));
  EXPECT_EQ(FForm->toolBarArea(FForm->ToolbarMain), Qt::TopToolBarArea);
  // Typing marks the text in the pane; Enter finds the next action that
  // holds it and puts the text on top of the box's items.
  box->setFocus();
  ASSERT_TRUE(WaitUntil([&] { return box->hasFocus(); }, 2000));
  QTest::keyClicks(box, "Tabs");
  EXPECT_EQ(pane.SearchText(), "Tabs");
  pane.SelectIndex(0);
  // The search starts after the selected action: from index 0 it passes "Trailing blanks", which
  // does not hold the text, and stops at 2.
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ(pane.SelectedIndex(), 2);
  ASSERT_GE(box->count(), 1);
  EXPECT_EQ(box->itemText(0), "Tabs");
  // Leaving the box shows the pane's search text again.
  {
    // With signals blocked the pane does not hear of the new text, so its search text stays "Tabs"
    // and the box alone is out of date. Otherwise "stale" would become the search text and there
    // would be nothing to restore.
    const QSignalBlocker block(box);
    box->setEditText("stale");
  }
  pane.List->setFocus();
  ASSERT_TRUE(WaitUntil([&] { return pane.List->hasFocus(); }, 2000));
  EXPECT_EQ(box->currentText(), "Tabs");
  // At most twenty items, the newest first; an old one searched again
  // moves to the top and is not doubled.
  for (int i = 0; i < 25; ++i) FForm->AddLibrarySearchHistory("text " + std::to_string(i));
  // After the 25 additions the box holds "text 24" down to "text 5", and "Tabs" has dropped out.
  // "text 10" is among them, so it moves to the top and the count stays at 20.
  FForm->AddLibrarySearchHistory("text 10");
  std::vector<std::string> items;
  for (int i = 0; i < box->count(); ++i) items.push_back(box->itemText(i).toStdString());
  // Stops the test on a wrong size, because the next lines index into the list.
  ASSERT_EQ(items.size(), 20u);
  EXPECT_EQ(items[0], "text 10");
  EXPECT_EQ(items[1], "text 24");
  EXPECT_EQ(std::count(items.begin(), items.end(), "text 10"), 1);
  EXPECT_EQ(std::count(items.begin(), items.end(), "Tabs"), 0);
  EXPECT_EQ(box->currentText(), "text 10");
  // A layout command puts a moved and hidden toolbar back on top.
  FForm->addToolBar(Qt::BottomToolBarArea, FForm->ToolbarMain);
  FForm->ToolbarMain->hide();
  FForm->ApplyDockLayout(static_cast<int>(TDockLayout::SideBySide));
  EXPECT_EQ(FForm->toolBarArea(FForm->ToolbarMain), Qt::TopToolBarArea);
  EXPECT_FALSE(FForm->ToolbarMain->isHidden());
  FForm->close();
  FForm.reset();

  Open();
  std::vector<std::string> again;
  for (int i = 0; i < FForm->ComboLibrarySearch->count(); ++i)
    again.push_back(FForm->ComboLibrarySearch->itemText(i).toStdString());
  // Compares the whole list, so the order has to survive the restart as well as the items.
  EXPECT_EQ(again, items);
  EXPECT_EQ(FForm->ComboLibrarySearch->currentText(), "");
}

}  // namespace
}  // namespace scandroft::test
