// The undo pane in the window, offscreen: an executed replace listed and
// undone through the built manager, the commands each state allows, the
// undo view opening at its top, and a record the manager never takes, or
// refuses, saved to a file the user chooses.
#include <sys/resource.h>

#include <filesystem>

#include <QAction>
#include <QDockWidget>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "app/panes/undo_rules.h"
#include "app/window/action/frame_action.h"
#include "app/window/assistant/frame_assistant.h"
#include "app/window/undo/frame_undo.h"
#include "editor_model/text/editor_text.h"
#include "model/undo/undo_action.h"
#include "model/undo/undo_client.h"
#include "model/undo/undo_history.h"
#include "model/undo/undo_protocol.h"
#include "platform/messages/message_window.h"
#include "platform/streams.h"
#include "ui/qt/results_widgets.h"
#include "ui/results/results_views.h"
#include "tests/app/window/common/scripted_chooser.h"
#include "tests/app/window/common/window_rig.h"
#include "tests/support/file_io.h"
#include "tests/support/temp_dir.h"

namespace scandroft::test {
namespace {

namespace fs = std::filesystem;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::string Row(QTreeWidget* list, int row) {
  QTreeWidgetItem* item = list->topLevelItem(row);
  if (!item) return "(none)";
  return item->text(1).toStdString() + " | " + item->text(2).toStdString();
}

struct TEnabled {
  bool Undo, Use, Select, Clean, Delete, Wipe;
};

TEnabled Enabled(const TFrameUndo& pane) {
  return {pane.ActionUndo->isEnabled(),  pane.ActionUse->isEnabled(),
          pane.ActionSelect->isEnabled(), pane.ActionClean->isEnabled(),
          pane.ActionDelete->isEnabled(), pane.ActionWipe->isEnabled()};
}

void ExpectEnabled(const TFrameUndo& pane, TEnabled want) {
  const TEnabled got = Enabled(pane);
  EXPECT_EQ(got.Undo, want.Undo);
  EXPECT_EQ(got.Use, want.Use);
  EXPECT_EQ(got.Select, want.Select);
  EXPECT_EQ(got.Clean, want.Clean);
  EXPECT_EQ(got.Delete, want.Delete);
  EXPECT_EQ(got.Wipe, want.Wipe);
}

std::unique_ptr<TScandroftUndo> ReadHistory(const std::string& fileName) {
  TFileStream stream(fileName, fmOpenRead);
  return TScandroftUndo::CreateFromStream(fileName, stream);
}

class UndoPaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitWindowTests();
    fs::create_directories(FDir / "tree");
  }
  void TearDown() override { SetFileChooser(nullptr); }

  TTempDir FDir;
  TScriptedPresenter FPresenter;
};

TEST_F(UndoPaneTest, AnExecutedReplaceIsListedAndUndoneFromThePaneByteForByte) {
  const std::string tree = FDir / "tree";
  FDir.Write("tree/a.txt", "a needle\n");
  FDir.Write("tree/b.txt", "needle\r\nneedle\xff\n");
  auto form = OpenWindow({"-folder", tree, "-replace", "-literal", "-searchtext", "needle",
                          "-replacetext", "pin", "-backup", "3", "0"});
  ASSERT_TRUE(WaitIdle(*form));
  TFrameUndo& pane = *form->FrameUndo;
  // The home is shared by the process's tests: the history may hold
  // actions of others; ours comes first, as the newest.
  form->ActionViewUndo->trigger();
  ASSERT_TRUE(WaitUntil([&] { return pane.HistoryReceived(); }, 20000));
  const int before = pane.List()->topLevelItemCount();
  form->FrameAction->ActionExecute->trigger();
  ASSERT_TRUE(WaitIdle(*form));
  ASSERT_TRUE(WaitUntil([&] { return pane.List()->topLevelItemCount() == before + 1; }, 20000));
  EXPECT_EQ(ReadFile(tree + "/a.txt"), "a pin\n");
  EXPECT_EQ(Row(pane.List(), 0).rfind("fully | ", 0), 0u) << Row(pane.List(), 0);
  EXPECT_NE(Row(pane.List(), 0).find("needle"), std::string::npos) << Row(pane.List(), 0);
  ASSERT_NE(pane.SelectedAction(), nullptr);
  const std::int32_t id = pane.SelectedAction()->Id;
  // The history comes without file lists; the selected action's files are
  // fetched and shown.
  const auto shown = [&] {
    WideString text;
    pane.View()->Control().GetData()->GetAllText(text);
    return WideToUtf8(text);
  };
  ASSERT_TRUE(WaitUntil([&] { return shown().find(tree + "/b.txt") != std::string::npos; }, 20000))
      << shown();
  EXPECT_NE(shown().find("MODIFIED: " + tree + "/a.txt"), std::string::npos) << shown();
  EXPECT_TRUE(pane.SelectedAction()->HasFiles());
  ASSERT_TRUE(WaitUntil([&] { return pane.ActionUndo->isEnabled(); }, 20000));
  ExpectEnabled(pane, {true, true, true, true, true, true});

  pane.ActionUndo->trigger();
  ASSERT_TRUE(WaitUntil([&] {
    return pane.List()->topLevelItemCount() == before + 1 &&
           pane.List()->topLevelItem(0)->text(1) == "already undone";
  }, 20000)) << Row(pane.List(), 0);
  EXPECT_EQ(ReadFile(tree + "/a.txt"), "a needle\n");
  EXPECT_EQ(ReadFile(tree + "/b.txt"), "needle\r\nneedle\xff\n");
  EXPECT_TRUE(FPresenter.Shown.empty()) << FPresenter.Shown.front();
  // The date and every state word show whole, not as "already ...".
  const QFontMetrics metrics(pane.List()->font());
  const int margins = 2 * (pane.List()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
  EXPECT_LE(metrics.horizontalAdvance(pane.List()->topLevelItem(0)->text(0)) + margins,
            pane.List()->columnWidth(0));
  for (int status = 0; status < 6; ++status)
    EXPECT_LE(metrics.horizontalAdvance(QString::fromUtf8(UndoStateWord(status))) + margins,
              pane.List()->columnWidth(1))
        << UndoStateWord(status);
  // An undone action can be used or deleted, no longer undone.
  ASSERT_TRUE(WaitUntil([&] { return pane.ActionDelete->isEnabled(); }, 20000));
  ExpectEnabled(pane, {false, true, true, true, true, false});

  pane.ActionDelete->trigger();
  ASSERT_TRUE(WaitUntil([&] { return pane.List()->topLevelItemCount() == before; }, 20000));
  for (int i = 0; i < before; ++i)
    EXPECT_NE(pane.List()->topLevelItem(i)->data(0, Qt::UserRole).toInt(), id);
  ASSERT_TRUE(WaitUntil([&] { return pane.ActionSelect->isEnabled(); }, 20000));
  EXPECT_EQ(pane.ActionClean->isEnabled(), before > 0);
}

// The manager never becomes ready (a program that only sleeps): the editor
// save is told as not undoable, and the action's record goes to a file the
// user chooses, never the history in use; the waits cost no CPU.
TEST_F(UndoPaneTest, ARecordNeverTakenIsSavedToAChosenFileNeverTheHistoryInUse) {
  const std::string stub = FDir.Write("stub-manager", "#!/bin/sh\nexec sleep 40\n");
  fs::permissions(stub, fs::perms::owner_all);
  auto form = OpenWindow({}, stub);
  ASSERT_TRUE(WaitIdle(*form));
  TFrameUndo& pane = *form->FrameUndo;
  const std::string inUse = pane.HistoryFileName();
  fs::create_directories(fs::path(inUse).parent_path());
  // The home is the process's: later windows find the history as it was.
  struct TRestore {
    std::string Name;
    bool Existed;
    std::string Bytes;
    ~TRestore() {
      if (Existed)
        WriteFile(Name, Bytes);
      else
        fs::remove(Name);
    }
  } restore{inUse, fs::exists(inUse), fs::exists(inUse) ? ReadFile(inUse) : ""};
  WriteFile(inUse, "the history in use\n");

  const double cpu = CpuSeconds();
  TUndoFileRecord file;
  file.TargetFile = FDir / "tree/edited.txt";
  pane.AddEditorSave(TUndoAction::CreateSingleFile(file));
  EXPECT_LT(CpuSeconds() - cpu, 1.0);
  EXPECT_TRUE(form->FrameAssistant->ShowingError());
  EXPECT_TRUE(form->FrameAssistant->Text().contains("cannot be undone"))
      << form->FrameAssistant->Text().toStdString();

  const std::string other = FDir.Write("other.mxu", "someone else's file\n");
  const std::string chosen = FDir / "record.mxu";
  TScriptedChooser chooser;
  // Cancelled, the history in use, another file declined, then accepted.
  chooser.SaveAnswers = {"", inUse, other, chosen};
  SetFileChooser(&chooser);
  WriteFile(chosen, "old\n");
  // Save; choose again; told about the history in use; keep the other
  // file; replace the chosen one.
  FPresenter.Answers = {mrOk, mrRetry, mrOk, mrNo, mrYes};
  const double waitCpu = CpuSeconds();
  pane.AddActionToHistory(TUndoAction::CreateSingleFile(file));
  EXPECT_LT(CpuSeconds() - waitCpu, 1.0);
  EXPECT_TRUE(FPresenter.Saw("taking a long time"));
  EXPECT_TRUE(FPresenter.Saw("is not saved yet"));
  std::string shown;
  for (const std::string& text : FPresenter.Shown) shown += text + "\n----\n";
  EXPECT_TRUE(FPresenter.Saw("is the undo history in use")) << shown;
  EXPECT_TRUE(FPresenter.Saw("already exists"));
  EXPECT_TRUE(chooser.SaveAnswers.empty());
  EXPECT_EQ(ReadFile(inUse), "the history in use\n");
  EXPECT_EQ(ReadFile(other), "someone else's file\n");
  const std::unique_ptr<TScandroftUndo> saved = ReadHistory(chosen);
  ASSERT_EQ(saved->Count(), 1);
  EXPECT_EQ(saved->Actions(0).Id, 1);
  EXPECT_EQ(saved->Actions(0).FileCount(), 1);
}

// A history that does not load: another file chosen is used; a choice
// refused asks no more (the broken file is not asked for again and again).
TEST_F(UndoPaneTest, AHistoryThatDoesNotLoadIsReplacedByAChosenFileOrLeftAlone) {
  struct Case {
    const char* Name;
    bool Choose;
  };
  for (const Case c : {Case{"another file chosen", true}, Case{"nothing chosen", false}}) {
    SCOPED_TRACE(c.Name);
    const std::string broken = FDir.Write(std::string("broken-") + (c.Choose ? "1" : "0") + ".mxu",
                                          "this is no history\n");
    const std::string chosen = FDir / (std::string("chosen-") + (c.Choose ? "1" : "0") + ".mxu");
    TScriptedChooser chooser;
    if (c.Choose) chooser.OpenAnswers = {chosen};
    SetFileChooser(&chooser);
    FPresenter.Shown.clear();
    FPresenter.Answers = {mrOk};  // Select File...
    auto form = OpenWindow({broken});
    ASSERT_TRUE(WaitIdle(*form));
    TFrameUndo& pane = *form->FrameUndo;
    if (c.Choose) {
      ASSERT_TRUE(WaitUntil([&] { return pane.HistoryFileName() == chosen; }, 20000))
          << pane.HistoryFileName();
    }
    // Nothing more is asked while the window idles.
    WaitUntil([] { return false; }, 1500);
    EXPECT_EQ(FPresenter.Shown.size(), 1u);
    EXPECT_TRUE(FPresenter.Saw("An undo history file is required"));
    EXPECT_EQ(ReadFile(broken), "this is no history\n");
    EXPECT_TRUE(pane.Client()->IsReady() || !c.Choose);
    form.reset();
    SetFileChooser(nullptr);
  }
}

// Where the undo view stands: its top display line, the caret's line and
// the scroll bar.
struct TViewPlace {
  std::int32_t TopLine, CaretLine;
  int Bar;
};

TViewPlace PlaceOf(const TFrameUndo& pane) {
  auto* text = dynamic_cast<TVXEditorText*>(pane.View()->Control().Model());
  if (!text) return {-1, -1, -1};
  return {text->TopLine(), text->Caret().Line, pane.View()->verticalScrollBar()->value()};
}

// The caret in the middle of the text and the view scrolled to it, as a
// user reading the files further down leaves it.
void ReadFurtherDown(TFrameUndo& pane) {
  TScandroftUndoEditor& view = pane.View()->Control();
  view.SetCaretOffset(view.GetData()->Size / 2);
  view.Model()->ScrollToCaret();
}

// Every way the view comes to show an action starts at its top, the caret
// at the start, whatever the user did with the last one: a new run listed,
// another row chosen, the pane opened again over the same action (whether
// or not a history arrived meanwhile).
TEST_F(UndoPaneTest, TheUndoViewShowsAnActionFromItsTop) {
  const std::string tree = FDir / "tree";
  // More files than the view has lines: there is somewhere to scroll to.
  const auto writeAll = [&](const char* word) {
    for (int i = 0; i < 40; ++i) FDir.Write("tree/f" + std::to_string(i) + ".txt", std::string("a ") + word + "\n");
  };
  writeAll("needle");
  auto form = OpenWindow({"-folder", tree, "-replace", "-literal", "-searchtext", "needle",
                          "-replacetext", "pin", "-backup", "3", "0"});
  ASSERT_TRUE(WaitIdle(*form));
  TFrameUndo& pane = *form->FrameUndo;
  form->ActionViewUndo->trigger();
  ASSERT_TRUE(WaitUntil([&] { return pane.HistoryReceived(); }, 20000));
  const int before = pane.List()->topLevelItemCount();
  const auto runAgain = [&] {
    const int count = pane.List()->topLevelItemCount();
    writeAll("needle");
    form->FrameAction->ActionExecute->trigger();
    ASSERT_TRUE(WaitIdle(*form));
    ASSERT_TRUE(WaitUntil([&] { return pane.List()->topLevelItemCount() == count + 1; }, 20000));
  };
  const auto expectTop = [&](const char* when) {
    SCOPED_TRACE(when);
    // Anything the window still had queued has run.
    WaitUntil([] { return false; }, 300);
    const TViewPlace place = PlaceOf(pane);
    EXPECT_EQ(place.TopLine, 0);
    EXPECT_EQ(place.CaretLine, 0);
    EXPECT_EQ(place.Bar, 0);
    EXPECT_GT(pane.View()->Control().GetData()->Size, 0);
  };
  runAgain();
  expectTop("the first run listed");

  struct Case {
    const char* Name;
    std::function<void()> Then;
  };
  const Case cases[] = {
      {"a new run listed", runAgain},
      {"another row chosen", [&] { pane.List()->setCurrentItem(pane.List()->topLevelItem(1)); }},
      {"the pane opened again",
       [&] {
         form->PanelUndo->hide();
         WaitUntil([] { return false; }, 200);
         form->ActionViewUndo->trigger();
       }},
  };
  runAgain();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    pane.List()->setCurrentItem(pane.List()->topLevelItem(0));
    // Its files come from the manager once it is shown.
    WaitUntil([&] { return pane.SelectedAction() && pane.SelectedAction()->HasFiles(); }, 20000);
    WaitUntil([] { return false; }, 200);
    ReadFurtherDown(pane);
    ASSERT_GT(PlaceOf(pane).TopLine, 0) << "the fixture is too short to scroll";
    c.Then();
    expectTop(c.Name);
  }
  EXPECT_EQ(pane.List()->topLevelItemCount(), before + 3);
}

// A window whose layout shows the history pane lists the history as it
// starts, without a command; one whose layout closed the pane starts no
// manager until asked.
TEST_F(UndoPaneTest, APaneTheLayoutShowsListsTheHistoryFromTheStart) {
  const std::string tree = FDir / "tree";
  FDir.Write("tree/a.txt", "a needle\n");
  int listed = 0;
  {
    auto form = OpenWindow({"-folder", tree, "-replace", "-literal", "-searchtext", "needle",
                            "-replacetext", "pin", "-backup", "3", "0"});
    ASSERT_TRUE(WaitIdle(*form));
    ASSERT_TRUE(WaitUntil([&] { return form->FrameUndo->HistoryReceived(); }, 20000));
    const int before = form->FrameUndo->List()->topLevelItemCount();
    form->FrameAction->ActionExecute->trigger();
    ASSERT_TRUE(WaitIdle(*form));
    ASSERT_TRUE(WaitUntil([&] { return form->FrameUndo->List()->topLevelItemCount() == before + 1; }, 20000));
    listed = before + 1;
    form->close();
  }
  for (const bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "pane shown" : "pane closed");
    {
      // The layout the next start reads.
      auto form = OpenWindow({});
      ASSERT_TRUE(WaitIdle(*form));
      form->PanelUndo->toggleViewAction()->setChecked(shown);
      form->PanelUndo->setVisible(shown);
      form->close();
    }
    auto form = OpenWindow({});
    ASSERT_TRUE(WaitIdle(*form));
    TFrameUndo& pane = *form->FrameUndo;
    EXPECT_EQ(form->PanelUndo->toggleViewAction()->isChecked(), shown);
    if (shown) {
      ASSERT_TRUE(WaitUntil([&] { return pane.HistoryReceived(); }, 20000));
      EXPECT_EQ(pane.List()->topLevelItemCount(), listed);
      EXPECT_NE(pane.SelectedAction(), nullptr);
    } else {
      WaitUntil([] { return false; }, 500);
      EXPECT_EQ(pane.Client(), nullptr);
      EXPECT_FALSE(pane.HistoryReceived());
      // Shown by its command, it connects.
      form->ActionViewUndo->trigger();
      ASSERT_TRUE(WaitUntil([&] { return pane.HistoryReceived(); }, 20000));
      EXPECT_EQ(pane.List()->topLevelItemCount(), listed);
    }
    form->close();
  }
  EXPECT_TRUE(FPresenter.Shown.empty()) << FPresenter.Shown.front();
}

// A manager window played by the test: it serves the pane's client an
// empty history and refuses the record of a run, as a manager of another
// version would. The pane says so and saves the record to the file the
// user chooses: a whole history of that one action, id 1.
TEST_F(UndoPaneTest, ARecordTheManagerRefusesIsSavedToAChosenFile) {
  std::vector<std::uint32_t> codes;
  std::intptr_t answer = 1;
  TMessageWindow manager([&](TMessage& m) {
    if (m.Msg == WM_COPYDATA) codes.push_back(CopyDataOf(m).DwData);
    m.Result = answer;
  });
  // No manager starts: the one above says it is ready.
  auto form = OpenWindow({}, "/bin/true");
  ASSERT_TRUE(WaitIdle(*form));
  TFrameUndo& pane = *form->FrameUndo;
  pane.ConnectUndoManager(false);
  ASSERT_NE(pane.Client(), nullptr);
  ASSERT_TRUE(PostMessage(pane.Client()->Handle(), WM_UNDOMANAGER_READY, 0, manager.Handle()));
  ASSERT_TRUE(WaitUntil([&] { return !codes.empty(); }, 20000));
  // The pane asks for the history without file lists.
  EXPECT_EQ(codes[0], std::uint32_t(cdOpenHistoryListed));
  TMemoryStream empty;
  TScandroftUndo().SaveToStream(empty);
  const std::string history = empty.ToString();
  SendCopyData(manager.Handle(), pane.Client()->Handle(), cdHistory, history.data(), history.size());
  ASSERT_TRUE(WaitUntil([&] { return pane.HistoryReceived() && pane.Client()->IsReady(); }, 20000));
  const std::string inUse = pane.HistoryFileName();

  answer = 0;
  const std::string chosen = FDir / "refused.mxu";
  TScriptedChooser chooser;
  chooser.SaveAnswers = {chosen};
  SetFileChooser(&chooser);
  FPresenter.Shown.clear();
  FPresenter.Answers = {mrOk};  // Save...
  TUndoFileRecord file;
  file.TargetFile = FDir / "tree/changed.txt";
  file.BackupFile = FDir / "tree/changed.txt.bak";
  file.BackupNeeded = true;
  pane.AddActionToHistory(TUndoAction::CreateSingleFile(file));

  EXPECT_EQ(codes.back(), std::uint32_t(cdAddAction));
  ASSERT_EQ(FPresenter.Shown.size(), 1u);
  EXPECT_TRUE(FPresenter.Saw("The undo manager could not add the action to the undo history.  "
                             "Possibly an older version of the undo manager is active."))
      << FPresenter.Shown[0];
  EXPECT_TRUE(FPresenter.Saw("Please select a new undo history file that Scandroft can save "
                             "this action to directly."));
  EXPECT_TRUE(chooser.SaveAnswers.empty());
  const std::unique_ptr<TScandroftUndo> saved = ReadHistory(chosen);
  ASSERT_EQ(saved->Count(), 1);
  EXPECT_EQ(saved->Actions(0).Id, 1);
  ASSERT_EQ(saved->Actions(0).FileCount(), 1);
  EXPECT_EQ(saved->Actions(0).Files(0).TargetFile, file.TargetFile);
  EXPECT_EQ(saved->Actions(0).Files(0).BackupFile, file.BackupFile);
  // The pane's own history is left as it was: the chosen file is not used.
  EXPECT_EQ(pane.HistoryFileName(), inUse);
  EXPECT_EQ(pane.Client()->History()->Count(), 0);
  form.reset();
}

}  // namespace
}  // namespace scandroft::test
