// The action pane's check before a run, its histories, commands and
// action files, in the window.
#include <sys/resource.h>
#include <csignal>
#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QTreeWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include "app/panes/action_placeholders.h"
#include "app/window/action/frame_action.h"
#include "app/window/action/frame_search_list.h"
#include "app/window/action/placeholder_forms.h"
#include "app/window/assistant/frame_assistant.h"
#include "app/window/results/frame_results.h"
#include "editor_controls/control/hex_editor_control.h"
#include "editor_controls/qt/editor_control_widget.h"
#include "editor_model/clipboard/clipboard_ext.h"
#include "foundations/editdata/editor_file.h"
#include "model/action/action.h"
#include "tests/app/window/common/window_rig.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"
#include "model/selection/file_selection.h"
#include "model/stored/stored_files.h"
#include "app/window/common/pane_favorites.h"
#include "app/window/file_selector/frame_file_selector.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "ui/favorites/favorites.h"
#include "ui/history/history_menu.h"
#include "ui/messenger/file_chooser.h"
#include "ui/prefs/prefs.h"
#include "ui/qt/history_qt.h"
#include "ui/regex/list_parsers.h"
#include "ui/regex_tool/regex_tool.h"

namespace scandroft::test {
namespace {

// Reads the text out of the control itself. Tests compare it with Action() to see that the box and
// the action the pane reports agree.
WideString BoxText(FileEditorWidget* box) {
  WideString text;
  box->Control().FileData().GetAllText(text);
  return text;
}

// Chooses the files it was given, in turn; refuses when it has none left.
class TScriptedChooser : public IFileChooser {
 public:
  // The chooser is installed for as long as the object lives, so a test declares it before it
  // triggers a command that asks for a file.
  TScriptedChooser() { SetFileChooser(this); }
  ~TScriptedChooser() override { SetFileChooser(nullptr); }
  bool ChooseOpen(TFileChoice& choice) override { return Next(choice); }
  bool ChooseSave(TFileChoice& choice) override { return Next(choice); }
  std::vector<std::string> Files;
  std::vector<TFileChoice> Asked;

 private:
  bool Next(TFileChoice& choice) {
    // Recorded before the answer is filled in, so Asked holds what the pane proposed, such as its
    // default extension, and also counts the requests that were refused.
    Asked.push_back(choice);
    if (Files.empty()) return false;
    choice.FileName = Files.front();
    Files.erase(Files.begin());
    return true;
  }
};

// Opens a window on a small tree with one "needle" in a.txt and two in b.txt, so a replace can be
// checked for reaching both files and each occurrence.
class ActionPaneFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitWindowTests();
    std::filesystem::create_directories(FDir / "tree");
    FDir.Write("tree/a.txt", "a needle\n");
    FDir.Write("tree/b.txt", "needle, needle\n");
    FForm = OpenWindow({"-folder", FDir / "tree"});
    // A fatal failure here keeps the test body from running, so the tests can count on an idle
    // window.
    ASSERT_TRUE(WaitIdle(*FForm));
  }
  TFrameAction& Pane() { return *FForm->FrameAction; }

  TTempDir FDir;
  TScriptedPresenter FPresenter;
  // Declared last and so destroyed first: the window goes while the presenter and the temporary
  // directory still exist.
  std::unique_ptr<TFormScandroft> FForm;
};

TEST_F(ActionPaneFilesTest, ARefusedActionIsExplainedItsEmptyItemSelectedAndNothingRuns) {
  TScandroftAction list;
  list.ActionType = atSearch;
  list.SearchType = stRegexList;
  // The four lists run in parallel by index. Item 1 is switched off but has a text; item 2 is
  // switched on and blank, so it is the one the check must refuse.
  list.SearchTexts = {u"a", u"b", u""};
  list.TextEnabled = {true, false, true};
  list.TextLabels = {"", "", "Dates"};
  list.Replacements = {u"", u"", u""};
  Pane().SetAction(list);
  // Starts on row 0, so finding row 2 current below shows that the check moved the selection.
  Pane().ListSearch->List->setCurrentRow(0);
  Pane().ActionPreview->trigger();
  ASSERT_TRUE(WaitIdle(*FForm));
  EXPECT_TRUE(FForm->FrameAssistant->ShowingError());
  const std::string text = FForm->FrameAssistant->Text().toStdString();
  EXPECT_NE(text.find("Search text cannot be blank"), std::string::npos) << text;
  // The message names the item by its label, which helps the user find it in a long list.
  EXPECT_NE(text.find("step \"Dates\" in the search list"), std::string::npos) << text;
  EXPECT_EQ(Pane().ListSearch->List->currentRow(), 2);
  EXPECT_EQ(Pane().ListSearch->EditCaption->text(), "Dates") << Pane().Action().TextLabels.size() << "/" << Pane().ListSearch->ItemIndex;
  // No results object exists, so the preview was stopped before the run and not merely ended
  // without matches.
  EXPECT_EQ(FForm->FrameResults->Results(), nullptr);
  // A refused search text must not enter the history, which a run would otherwise have fed.
  EXPECT_EQ(Pane().SearchTextHistory(TFrameAction::ptMain).Count(), 0);
}

// Every control the check's links name is one of the pane's.
TEST_F(ActionPaneFilesTest, EveryLinkOfTheCheckNamesAControlOfThePane) {
  // findChild looks for the object name, at any depth below the pane. A link such as
  // Action.EditComments carries that name after the dot, so renaming a control's object name makes
  // this test fail.
  for (const char* name :
       {"EditSearchText", "ComboActionType", "ListSearch", "ComboSearchType", "EditExtraText",
        "ListExtra", "CheckExtraProcessing", "EditSectionText", "ListSection", "ComboSectionType",
        "ComboTargetLocation", "ComboTargetType", "ComboBackupLocation", "ComboBackupDest",
        "ComboExtraSearchType", "ComboSectionSearchType", "EditComments"})
    EXPECT_NE(Pane().findChild<QWidget*>(name), nullptr) << name;
}

// An action typed into the pane over a folder named on the command line:
// a preview changes nothing, the toolbar's Execute changes the files, and
// the run's search text lands in the history.
TEST_F(ActionPaneFilesTest, ATypedActionPreviewsThenExecutesFromTheToolbar) {
  TFormScandroft* form = FForm.get();
  TFrameAction& f = *form->FrameAction;
  f.ComboActionType->setCurrentIndex(2);  // replace
  f.ComboSearchType->setCurrentIndex(stLiteral);
  f.EditSearchText->setFocus();
  QTest::keyClicks(f.EditSearchText, "needle");
  f.EditReplaceText->setFocus();
  QTest::keyClicks(f.EditReplaceText, "pin");
  // Asks for one backup per changed file, which is the a.txt.bak read at the end.
  f.ComboBackupType->setCurrentIndex(btSingleBak);
  EXPECT_EQ(f.Action().SearchText, u"needle");
  EXPECT_EQ(f.Action().Replacement, u"pin");

  f.ActionPreview->trigger();
  ASSERT_TRUE(WaitIdle(*form));
  ASSERT_NE(form->FrameResults->Results(), nullptr);
  EXPECT_FALSE(form->FrameAssistant->ShowingError()) << form->FrameAssistant->Text().toStdString();
  // A preview finds the matches but leaves both files as they were written in SetUp.
  EXPECT_EQ(ReadFile(FDir / "tree/a.txt"), "a needle\n");
  EXPECT_EQ(ReadFile(FDir / "tree/b.txt"), "needle, needle\n");
  // The preview alone already adds the search text. Execute then runs the same text, and the count
  // must still be 1.
  ASSERT_EQ(f.SearchTextHistory(TFrameAction::ptMain).Count(), 1);

  f.ActionExecute->trigger();
  ASSERT_TRUE(WaitIdle(*form));
  EXPECT_EQ(ReadFile(FDir / "tree/a.txt"), "a pin\n");
  EXPECT_EQ(ReadFile(FDir / "tree/b.txt"), "pin, pin\n");
  // The backup holds the text from before the replacement.
  EXPECT_EQ(ReadFile(FDir / "tree/a.txt.bak"), "a needle\n");
  // The same search text is one entry; choosing it brings the part back.
  THistoryMenu& history = f.SearchTextHistory(TFrameAction::ptMain);
  ASSERT_EQ(history.Count(), 1);
  // Empties the pane first, so the type and text checked below can only have come from the history
  // entry.
  TScandroftAction cleared;
  f.SetAction(cleared);
  history.OnHistory(0);
  EXPECT_EQ(f.Action().SearchType, stLiteral);
  EXPECT_EQ(f.Action().SearchText, u"needle");
  EXPECT_EQ(BoxText(f.EditSearchText), u"needle");
}

// What the user types: a replace over a three-item list with labels, a
// second replacement box, comments and numbered backups.
void TypeAction(TFrameAction& f) {
  f.ComboActionType->setCurrentIndex(2);  // replace
  f.ComboSearchType->setCurrentIndex(stLiteralList);
  f.EditSearchText->setFocus();
  // "one" goes into the item the list starts with, so two additions make three items.
  QTest::keyClicks(f.EditSearchText, "one");
  f.EditReplaceText->setFocus();
  QTest::keyClicks(f.EditReplaceText, "1");
  for (const char* item : {"two", "three"}) {
    // The added item becomes the current one, and the same search box now edits it.
    f.ListSearch->ActionAdd->trigger();
    f.EditSearchText->setFocus();
    QTest::keyClicks(f.EditSearchText, item);
  }
  f.ListSearch->EditCaption->setFocus();
  // The caption belongs to the current item, which is the last one added, so the label lands at
  // index 2.
  QTest::keyClicks(f.ListSearch->EditCaption, "third");
  f.ComboBackupType->setCurrentIndex(btMultiBak);
  f.EditComments->setFocus();
  QTest::keyClicks(f.EditComments, "numbers to digits");
}

TEST_F(ActionPaneFilesTest, ATypedActionSavedWithTheSelectionOpensEqualInANewWindow) {
  TypeAction(Pane());
  // A copy taken before saving; the action read back in the other window is compared with it as a
  // whole.
  const TScandroftAction typed = Pane().Action();
  ASSERT_EQ(typed.SearchTexts.size(), 3u);
  EXPECT_EQ(typed.SearchTexts[2], u"three");
  EXPECT_EQ(typed.TextLabels[2], "third");
  EXPECT_EQ(typed.Comments, u"numbers to digits");
  const std::string file = FDir / "typed.mxa";
  TScriptedChooser chooser;
  chooser.Files = {file};
  Pane().ActionSave->trigger();
  ASSERT_EQ(chooser.Asked.size(), 1u);
  // The pane itself proposes the extension; the scripted answer does not depend on it.
  EXPECT_EQ(chooser.Asked[0].DefaultExtension, "mxa");
  // Saving makes the chosen file the pane's current one and puts it into the file history.
  EXPECT_EQ(Pane().ActionFileName(), file);
  ASSERT_EQ(Pane().FileHistory().Count(), 1);
  EXPECT_EQ(Pane().FileHistory().Items(0), file);
  EXPECT_NE(ReadFile(file).find("<actionfile>"), std::string::npos);

  auto other = OpenWindow({});
  ASSERT_TRUE(WaitIdle(*other));
  // The save used up the single scripted answer, so the list is filled again for the open.
  chooser.Files = {file};
  other->FrameAction->ActionOpen->trigger();
  EXPECT_TRUE(other->FrameAction->Action() == typed);
  EXPECT_EQ(other->FrameAction->ActionFileName(), file);
  // The selection came along: the folder is marked in the new window.
  const std::string marked = FDir / "tree";
  EXPECT_NE(ReadFile(file).find(ExtractFileName(marked)), std::string::npos);
  // The selections write the same file.
  SaveFileSelectionFile(FDir / "a.mxf", FForm->FrameFileSelector->FileSelection());
  SaveFileSelectionFile(FDir / "b.mxf", other->FrameFileSelector->FileSelection());
  EXPECT_EQ(ReadFile(FDir / "a.mxf"), ReadFile(FDir / "b.mxf"));
  // Two empty selections would also write equal files, so the comparison proves something only if
  // a marked item exists.
  ASSERT_NE(other->FrameFileSelector->FileSelection().FindFirstMarked(), nullptr);
  EXPECT_FALSE(other->FrameAssistant->ShowingError());
}

TEST_F(ActionPaneFilesTest, ADamagedFileIsExplainedAndChangesNothing) {
  TScandroftAction shown;
  shown.SearchText = u"kept";
  Pane().SetAction(shown);
  const std::string good = FDir / "good.mxa";
  // Gives the pane a file name and one history entry; each failed load below must leave both
  // alone.
  Pane().SaveActionFile(good);
  const std::string cut = FDir / "cut.mxa";
  const std::string whole = ReadFile(good);
  // Half of a real action file is an XML document that breaks off, which tests the reader and not
  // just the file access.
  WriteFile(cut, whole.substr(0, whole.size() / 2));
  const std::string foreign = FDir / "foreign.mxa";
  // This one is well-formed XML with a different root element, so it parses and must be refused
  // for its content.
  WriteFile(foreign, "<?xml version=\"1.0\"?><other/>");
  struct Case {
    std::string File, Says;
  } cases[] = {
      {cut, "An error occurred while reading the XML structure of the file cut.mxa."},
      {foreign, "foreign.mxa"},
      {FDir / "tree", "Unable to read the file tree from disk."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    // Clears the previous case's message, so the text found below belongs to this load.
    FForm->FrameAssistant->ResetHint();
    EXPECT_FALSE(Pane().LoadActionFile(c.File));
    const std::string text = FForm->FrameAssistant->Text().toStdString();
    EXPECT_NE(text.find("Unable to Open Scandroft Action"), std::string::npos) << text;
    EXPECT_NE(text.find(c.Says), std::string::npos) << text;
    // A load that fails halfway must not leave parts of the file in the pane: action, name and
    // history are all as before.
    EXPECT_TRUE(Pane().Action() == shown);
    EXPECT_EQ(Pane().ActionFileName(), good);
    EXPECT_EQ(Pane().FileHistory().Count(), 1);
  }
}

TEST_F(ActionPaneFilesTest, ASaveFailingMidwayLeavesTheOldFileTheNameAndTheHistory) {
  TScandroftAction small;
  small.SearchText = u"a";
  Pane().SetAction(small);
  const std::string file = FDir / "kept.mxa";
  // This small file is the one the failing save will try to replace.
  Pane().SaveActionFile(file);
  const std::string before = ReadFile(file);
  TScandroftAction big = small;
  big.SearchText = WideString(200000, u'x');
  Pane().SetAction(big);
  const std::string other = FDir / "other.mxa";
  // Saves the big action once without a limit, which shows that the action itself can be written.
  // It also makes other.mxa the newest history entry.
  Pane().SaveActionFile(other);
  ASSERT_EQ(Pane().ActionFileName(), other);
  // Clearing drops the file name, so the save below asks the chooser for one and the name expected
  // afterwards is empty.
  Pane().ActionClear->trigger();
  Pane().SetAction(big);
  const int history = Pane().FileHistory().Count();
  // Writes past the old file's size fail (EFBIG) instead of killing us.
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  // The default action of SIGXFSZ ends the process; with the signal ignored, the write returns an
  // error the program can report.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = old;
  // The limit lies 100 bytes above the old file's size, while the search text alone has 200000
  // characters. The write therefore starts and then fails partway.
  limit.rlim_cur = before.size() + 100;
  setrlimit(RLIMIT_FSIZE, &limit);
  TScriptedChooser chooser;
  chooser.Files = {file};
  Pane().ActionSave->trigger();
  // The limit holds for the whole process, so it is lifted before the checks and before anything
  // else writes a file.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  // The old content is compared byte for byte: a save that truncated the file before writing would
  // fail here.
  EXPECT_EQ(ReadFile(file), before);
  EXPECT_EQ(Pane().ActionFileName(), "");
  EXPECT_EQ(Pane().FileHistory().Count(), history);
  EXPECT_EQ(Pane().FileHistory().Items(0), other);
  // The error reached the user; no hidden file stays behind.
  EXPECT_FALSE(FPresenter.Shown.empty());
  int entries = 0;
  // The iterator also lists names that start with a dot, so a leftover temporary file would raise
  // the count to 4.
  for (const auto& entry : std::filesystem::directory_iterator(FDir.Path())) (void)entry, ++entries;
  EXPECT_EQ(entries, 3);  // tree, kept.mxa, other.mxa
}

// The histories a run feeds survive in the settings: search texts with
// their definitions, delimiters, and the location of each kind.
TEST_F(ActionPaneFilesTest, HistoriesGoThroughTheSettings) {
  TFrameAction& f = Pane();
  TScandroftAction a;
  a.ActionType = atReplace;
  a.SearchType = stRegexDelimited;
  // Two pairs split by a tab, each with its replacement after "=>": a+ becomes A and b becomes B.
  a.SearchText = u"a+=>A\tb=>B";
  a.SearchDelimiter = "\t";
  a.ReplaceDelimiter = "=>";
  a.TargetType = ttCopyModified;
  a.TargetLocation = FDir / "out";
  a.BackupType = btSingleBak;
  f.SetAction(a);
  // This target type selects the location list of kind 1, which is stored apart from the others as
  // TargetLocationHistory1.
  ASSERT_EQ(f.TargetLocations().Kind, 1);
  // The run is what feeds the histories, so it has to come before SaveSettings.
  f.ActionPreview->trigger();
  ASSERT_TRUE(WaitIdle(*FForm));
  EXPECT_FALSE(FForm->FrameAssistant->ShowingError()) << FForm->FrameAssistant->Text().toStdString();
  ASSERT_EQ(f.SearchTextHistory(TFrameAction::ptMain).Count(), 1);
  TMemIniFile store("");
  f.SaveSettings(store);
  EXPECT_EQ(store.ReadString("ReplaceDelimiter", "Item0", ""), "=>");
  EXPECT_EQ(store.ReadString("TargetLocationHistory1", "Item0", ""), FDir / "out");
  // The histories are saved without the action itself. This is the key under which a remembered
  // action would be found.
  EXPECT_FALSE(store.ValueExists("Action", "Action"));

  auto other = OpenWindow({});
  ASSERT_TRUE(WaitIdle(*other));
  TFrameAction& g = *other->FrameAction;
  // A second window reads the store, so nothing can be left over from the boxes of the first.
  g.LoadSettings(store);
  THistoryMenu& history = g.SearchTextHistory(TFrameAction::ptMain);
  ASSERT_EQ(history.Count(), 1);
  history.OnHistory(0);
  // One entry brings back the search type and the delimiters along with the text; without them the
  // text could not be split into its pairs again.
  EXPECT_EQ(g.Action().SearchType, stRegexDelimited);
  EXPECT_EQ(g.Action().SearchText, u"a+=>A\tb=>B");
  EXPECT_EQ(g.Action().ReplaceDelimiter, "=>");
  EXPECT_NE(g.ComboReplaceDelimiter->findText("=>"), -1);
  // No location is set in this action, so finding "out" in the box below shows that it came from
  // the stored list of kind 1.
  TScandroftAction copy;
  copy.ActionType = atReplace;
  copy.SearchText = u"x";
  copy.TargetType = ttCopyModified;
  g.SetAction(copy);
  ASSERT_EQ(g.TargetLocations().Kind, 1);
  EXPECT_NE(g.ComboTargetLocation->findText(QString::fromStdString(FDir / "out")), -1);
}

// The editing commands follow the focused box of the pane and act on it.
TEST_F(ActionPaneFilesTest, EditingCommandsActOnTheFocusedBox) {
  TFrameAction& f = Pane();
  f.ComboActionType->setCurrentIndex(2);  // replace
  // Widgets get the keyboard focus only in an active window, and the commands follow the focused
  // box.
  FForm->activateWindow();
  f.EditSearchText->setFocus();
  ASSERT_TRUE(WaitUntil([&] { return f.EditSearchText->hasFocus(); }, 2000));
  // Called by hand so that the enabled states checked next match the focus and text of this
  // moment.
  f.UpdateEditCommands();
  EXPECT_FALSE(f.ActionUndo->isEnabled());
  QTest::keyClicks(f.EditSearchText, "abc");
  f.UpdateEditCommands();
  EXPECT_TRUE(f.ActionUndo->isEnabled());
  EXPECT_TRUE(f.ActionCut->isEnabled());
  f.ActionSelectAll->trigger();
  // Cut takes the selection made just before, so the whole text goes and a single undo has to
  // bring it all back.
  f.ActionCut->trigger();
  EXPECT_EQ(BoxText(f.EditSearchText), u"");
  f.ActionUndo->trigger();
  EXPECT_EQ(BoxText(f.EditSearchText), u"abc");
  // The action follows the box through cut and undo, not just through typing.
  EXPECT_EQ(f.Action().SearchText, u"abc");
  f.UpdateEditCommands();
  EXPECT_TRUE(f.ActionRedo->isEnabled());

  // A file inserted at the caret of the replacement box, read as UTF-8.
  f.EditReplaceText->setFocus();
  ASSERT_TRUE(WaitUntil([&] { return f.EditReplaceText->hasFocus(); }, 2000));
  // Nine bytes that make six characters: C3 A9 is one and E2 82 AC is another. Read byte by byte,
  // the file would give nine.
  const std::string file = FDir.Write("insert.txt", "caf\xC3\xA9 \xE2\x82\xAC");
  TScriptedChooser chooser;
  chooser.Files = {file};
  f.ActionInsertFile->trigger();
  EXPECT_EQ(BoxText(f.EditReplaceText), u"caf\u00E9 \u20AC");
  EXPECT_EQ(f.Action().Replacement, u"caf\u00E9 \u20AC");

  // A placeholder chosen in the dialog goes in at the caret.
  QTimer::singleShot(0, [] {
    // Runs inside the dialog's own event loop. The timer is set before the trigger, because the
    // trigger does not return until the dialog closes.
    auto* dialog = dynamic_cast<TFormPathPlaceholders*>(QApplication::activeModalWidget());
    if (!dialog) return;
    // The top item is expected to be the first entry of PathPlaceholderList, whose text is looked
    // for in the box below.
    dialog->ListPlaceholders->setCurrentItem(dialog->ListPlaceholders->topLevelItem(0));
    dialog->accept();
  });
  // The caret still stands behind the inserted file, so the placeholder is appended to that text.
  f.ActionPlaceholders->trigger();
  EXPECT_EQ(BoxText(f.EditReplaceText),
            u"caf\u00E9 \u20AC" + Utf8ToWide(PathPlaceholderList()[0].Placeholder));

  // Outside the pane's boxes every editing command is off.
  FForm->activateWindow();
  // A combo box takes the focus but is none of the pane's edit boxes.
  f.ComboActionType->setFocus();
  ASSERT_TRUE(WaitUntil([&] { return f.ComboActionType->hasFocus(); }, 2000));
  f.UpdateEditCommands();
  for (QAction* a : {f.ActionUndo, f.ActionCut, f.ActionCopy, f.ActionPaste, f.ActionSelectAll,
                     f.ActionInsertFile, f.ActionPlaceholders})
    EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
}

// A right click in a search box pops up the editing commands with the
// placeholders, the regex tool and Insert File; in the comments the
// editing commands alone. Each is enabled as the text of the box the click
// focused allows: an empty box has nothing to cut, copy or select.
TEST_F(ActionPaneFilesTest, SearchBoxesAndCommentsPopUpTheirEditingMenus) {
  TFrameAction& f = Pane();
  f.ComboActionType->setCurrentIndex(2);  // replace
  const auto focus = [&](EditorControlWidget* box) {
    // A closed pop-up leaves no window active offscreen.
    QApplication::setActiveWindow(FForm.get());
    box->setFocus();
    EXPECT_TRUE(WaitUntil([&] { return box->hasFocus(); }, 2000));
  };
  // The result is the menu's name followed by its items, separated by bars, with disabled items in
  // parentheses.
  const auto popup = [&](EditorControlWidget* box) {
    focus(box);
    // In a scroll area mouse events arrive at the viewport, so the click is sent there and not to
    // the box itself.
    return PoppedUpMenu([&] { RightClick(box->viewport()); });
  };
  // The clipboard outlives single tests. Emptied here, it makes Paste start out disabled.
  ClipboardExt().Clear();
  EXPECT_EQ(popup(f.EditSearchText),
            "PopupSearchText|(&Undo)|(&Redo)|(Cu&t)|(&Copy)|(&Paste)|(Select &All)|"
            "P&laceholders...|Re&gex Tool...|Insert &File...");
  focus(f.EditSearchText);
  QTest::keyClicks(f.EditSearchText, "abc");
  QTest::keyClick(f.EditSearchText, Qt::Key_A, Qt::ControlModifier);
  // Copying fills the clipboard, so Paste is enabled in the menus that follow, also in boxes that
  // are still empty.
  QTest::keyClick(f.EditSearchText, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(popup(f.EditSearchText),
            "PopupSearchText|&Undo|(&Redo)|Cu&t|&Copy|&Paste|Select &All|P&laceholders...|"
            "Re&gex Tool...|Insert &File...");
  // The replacement box has its own undo list.
  EXPECT_EQ(popup(f.EditReplaceText),
            "PopupSearchText|(&Undo)|(&Redo)|(Cu&t)|(&Copy)|&Paste|(Select &All)|"
            "P&laceholders...|Re&gex Tool...|Insert &File...");
  EXPECT_EQ(popup(f.EditComments),
            "PopupComments|(&Undo)|(&Redo)|(Cu&t)|(&Copy)|&Paste|(Select &All)");
}

// The settings keep the action itself (1) or its file's name (2).
TEST_F(ActionPaneFilesTest, RememberedActionsComeBackAfterARestart) {
  TScandroftPrefs* prefs = Prefs();
  // Kept so that the last lines can put the preference back for later tests.
  const int was = prefs->RememberSearchTerms;
  TScandroftAction unsaved;
  unsaved.ActionType = atCollect;
  unsaved.SearchText = u"never saved";
  unsaved.Replacement = u"%MATCH%";
  unsaved.Comments = u"from the last session";

  // 1: the action as XML in the settings, even one never saved to a file.
  prefs->RememberSearchTerms = 1;
  Pane().SetAction(unsaved);
  // Closing and destroying the window ends the session; the next window has only the stored
  // settings to start from.
  FForm->close();
  FForm.reset();
  FForm = OpenWindow({});
  ASSERT_TRUE(WaitIdle(*FForm));
  EXPECT_TRUE(Pane().Action() == unsaved);
  EXPECT_EQ(Pane().ActionFileName(), "");

  // A stored action of a version we never wrote is ignored, as is one
  // that does not read.
  for (const std::string& xml :
       {std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><scandroft version=\"3.2\"><action "
                    "searchtext=\"other\"/></scandroft>"),
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><scandroft version=\"3.3\"><act")}) {
    // The first text is complete but has version 3.2; the second has version 3.3 but breaks off
    // inside a tag. Each must leave the shown action alone and raise no error.
    TMemIniFile store("");
    store.WriteBinary("Action", "Action", xml);
    Pane().LoadSettings(store);
    EXPECT_TRUE(Pane().Action() == unsaved);
    EXPECT_FALSE(FForm->FrameAssistant->ShowingError());
  }

  // 2: the file's name; a file deleted meanwhile is asked about once.
  prefs->RememberSearchTerms = 2;
  const std::string file = FDir / "remembered.mxa";
  Pane().SaveActionFile(file);
  FForm->close();
  FForm.reset();
  {
    // Rewrites the file between the sessions. If the settings had kept the action and not the
    // name, the old text would come back.
    TScandroftAction other;
    other.SearchText = u"changed on disk";
    TScandroftFileSelection selection;
    SaveActionFile(file, &selection, other);
  }
  FForm = OpenWindow({});
  ASSERT_TRUE(WaitIdle(*FForm));
  EXPECT_EQ(Pane().Action().SearchText, u"changed on disk");
  EXPECT_EQ(Pane().ActionFileName(), file);
  FForm->close();
  FForm.reset();
  std::filesystem::remove(file);
  FPresenter.Shown.clear();
  // The question comes while the window opens, so its answer has to be ready before that.
  FPresenter.Answers = {mrCancel};
  FForm = OpenWindow({});
  ASSERT_TRUE(WaitIdle(*FForm));
  int asked = 0;
  // Each message that contains the sentence adds 1, so a question asked twice would show up as 2.
  for (const std::string& shown : FPresenter.Shown)
    asked += shown.find(file + " does not seem to exist any longer") != std::string::npos;
  EXPECT_EQ(asked, 1);
  // After the cancelled question the missing file is no longer the pane's file.
  EXPECT_EQ(Pane().ActionFileName(), "");
  prefs->RememberSearchTerms = was;
  FForm->close();
}

TEST_F(ActionPaneFilesTest, TheLibraryWantsADescriptionAndAPassingCheck) {
  std::vector<TScandroftAction> added;
  // Takes the library's place and keeps each action handed over, so the test can tell a refusal
  // from a delivery.
  Pane().OnAddToLibrary = [&](const TScandroftAction& a) { added.push_back(a); };
  TScandroftAction a;
  a.SearchText = u"x";
  // Comments of nothing but spaces, tabs and line breaks count as missing, the same as empty ones.
  for (const WideString& comments : {WideString(), WideString(u" \r\n\t ")}) {
    a.Comments = comments;
    Pane().SetAction(a);
    Pane().ActionLibrary->trigger();
    const std::string text = FForm->FrameAssistant->Text().toStdString();
    EXPECT_NE(text.find("Description needed"), std::string::npos) << text;
    // The message links to the field to fill in, by the object name that the link test above looks
    // up.
    EXPECT_NE(text.find("<A HREF=\"Action.EditComments\">Comments</A> field."), std::string::npos);
  }
  // Now the description is there and the search text is missing, so it is the ordinary check that
  // refuses.
  a.SearchText.clear();
  a.Comments = u"described";
  Pane().SetAction(a);
  Pane().ActionLibrary->trigger();
  EXPECT_NE(FForm->FrameAssistant->Text().toStdString().find("Search text cannot be blank"), std::string::npos);
  // None of the three refused attempts reached the callback.
  EXPECT_TRUE(added.empty());
  a.SearchText = u"x";
  Pane().SetAction(a);
  Pane().ActionLibrary->trigger();
  EXPECT_FALSE(FForm->FrameAssistant->ShowingError());
  ASSERT_EQ(added.size(), 1u);
  EXPECT_TRUE(added[0] == a);
}

TEST_F(ActionPaneFilesTest, ClearingForgetsTheFileSoFavouritesRefuseIt) {
  const std::string file = FDir / "fav.mxa";
  // Saving gives the pane a file name, which is what a favourite needs to point to.
  Pane().SaveActionFile(file);
  EXPECT_TRUE(Pane().Favorites().Favorites().OnCanAddItem());
  int captions = 0;
  // Installed after the save, so the single call counted comes from clearing.
  Pane().OnActionFileNameChanged = [&] { ++captions; };
  Pane().ActionClear->trigger();
  EXPECT_EQ(Pane().ActionFileName(), "");
  EXPECT_EQ(captions, 1);
  EXPECT_FALSE(Pane().Favorites().Favorites().OnCanAddItem());
}

// Without the tool the command shows only its information: a delimited
// list is left exactly as it was, even an item without a replacement.
TEST_F(ActionPaneFilesTest, WithTheRegexToolAbsentTheListIsUnchanged) {
  int info = 0;
  Pane().OnShowRegexToolInfo = [&] { ++info; };
  TScandroftAction a;
  a.ActionType = atReplace;
  a.SearchType = stRegexDelimited;
  a.SearchText = u"a+===A\r\nb(c)\r\nd===D";
  a.ReplaceDelimiter = "===";
  Pane().SetAction(a);
  // Taken back from the pane, so the later comparison is with the action as the pane holds it.
  const TScandroftAction shown = Pane().Action();
  Pane().EditSearchText->setFocus();
  // Offsets count bytes, two per character. The first line takes 6 characters and its line break
  // 2, so character 9 lies just behind the "b".
  Pane().EditSearchText->Control().SetCaretOffset(2 * 9);  // in "b(c)"
  Pane().UpdateEditCommands();
  ASSERT_TRUE(Pane().ActionZelmora->isEnabled());
  Pane().ActionZelmora->trigger();
  EXPECT_EQ(info, 1);
  // Finding the tool missing must come before any edit: the "===" that the item at the caret lacks
  // may not be added.
  EXPECT_EQ(BoxText(Pane().EditSearchText), a.SearchText);
  EXPECT_TRUE(Pane().Action() == shown);
  // The comments are no regex: the command is off there.
  Pane().EditComments->setFocus();
  Pane().UpdateEditCommands();
  EXPECT_FALSE(Pane().ActionZelmora->isEnabled());
}

// A tool that answers: the regex and the replacement of the second pair
// go, and what comes back replaces exactly those two parts.
class TAnsweringTool : public IRegexTool {
 public:
  void Connect() override {}
  void Disconnect() override {}
  void IdentifyApp(const WideString& caption, std::int64_t) override { Caption = caption; }
  // Keeps the last request, which the test inspects and then sends back in altered form.
  void SendRegex(const TToolValue& data) override { Sent = data.Array(); }
  std::int64_t GetWindowHandle() override { return 0; }
  WideString Caption;
  TToolArray Sent;
};

TEST_F(ActionPaneFilesTest, AReachableToolEditsExactlyTheItemAtTheCaret) {
  auto owned = std::make_unique<TAnsweringTool>();
  // The pane takes over ownership below; the reference still reaches the tool because the object
  // itself does not move.
  TAnsweringTool& tool = *owned;
  Pane().SetRegexTool(std::move(owned));
  TScandroftAction a;
  a.ActionType = atReplace;
  a.SearchType = stRegexDelimited;
  a.SearchText = u"a+===A\r\nb(c)===B\r\nd";
  a.ReplaceDelimiter = "===";
  Pane().SetAction(a);
  Pane().EditSearchText->setFocus();
  Pane().EditSearchText->Control().SetCaretOffset(2 * 9);
  Pane().ActionZelmora->trigger();
  // Of the nine entries, 2 is the regex and 3 its replacement, both without the delimiter between
  // them.
  ASSERT_EQ(tool.Sent.size(), 9u);
  EXPECT_EQ(tool.Sent[2].ToWideString(), u"b(c)");
  EXPECT_EQ(tool.Sent[3].ToWideString(), u"B");
  EXPECT_EQ(tool.Caption, u"Scandroft");
  // The answer starts as a copy of the request, so the entries not set below go back unchanged.
  TToolArray answer = tool.Sent;
  answer[2] = TToolValue(u"b[cd]+");
  answer[3] = TToolValue(u"BB");
  // Entries 4 and 5 carry options: with true and false here, both DotAll and CaseSensitive are
  // expected to be on afterwards.
  answer[4] = TToolValue(true);
  answer[5] = TToolValue(false);
  std::vector<TToolValue> args = {TToolValue(answer)};
  // Delivers the answer as the event a real tool would raise when the user finishes.
  tool.DispatchEvent(kRegexToolFinishAction, args);
  // The first and third items and the line breaks stay as they were; only the pair at the caret is
  // exchanged.
  EXPECT_EQ(BoxText(Pane().EditSearchText), u"a+===A\r\nb[cd]+===BB\r\nd");
  EXPECT_EQ(Pane().Action().SearchText, u"a+===A\r\nb[cd]+===BB\r\nd");
  EXPECT_TRUE(Pane().Action().DotAll);
  EXPECT_TRUE(Pane().Action().CaseSensitive);
  // An item without a replacement gets its delimiter once the tool is
  // reached.
  Pane().EditSearchText->Control().SetCaretOffset(2 * 22);  // after "d"
  Pane().ActionZelmora->trigger();
  EXPECT_EQ(BoxText(Pane().EditSearchText), u"a+===A\r\nb[cd]+===BB\r\nd===");
  EXPECT_EQ(tool.Sent[2].ToWideString(), u"d");
  // The new delimiter has nothing behind it, so the tool receives an empty replacement.
  EXPECT_EQ(tool.Sent[3].ToWideString(), u"");
}

}  // namespace
}  // namespace scandroft::test
