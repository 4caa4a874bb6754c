// Runs started in the window, from its command line and its commands.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

#include <QAction>
#include <QDockWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/window/action/frame_action.h"
#include "app/window/assistant/frame_assistant.h"
#include "app/window/results/frame_results.h"
#include "app/window/undo/frame_undo.h"
#include "engine/run/scandroft_core.h"
#include "model/results/results.h"
#include "model/undo/undo_client.h"
#include "model/undo/undo_history.h"
#include "ui/qt/results_widgets.h"
#include "ui/results/results_views.h"
#include "tests/app/window/common/window_rig.h"
#include "tests/support/file_io.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "ui/history/history_menu.h"

namespace scandroft::test {
namespace {

namespace fs = std::filesystem;

class WindowRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitWindowTests();
    fs::create_directories(FDir / "tree");
    fs::create_directories(FDir / "out");
  }

  std::string Tree() const { return FDir / "tree"; }

  // Three small files with the word to replace.
  void WriteThree() {
    FDir.Write("tree/a.txt", "a needle\n");
    FDir.Write("tree/b.txt", "needle, needle\nand hay\n");
    FDir.Write("tree/c.sh", "#!/bin/sh\necho needle\n");
  }

  TTempDir FDir;
  TScriptedPresenter FPresenter;
};

TEST_F(WindowRunTest, AnExecuteFromTheCommandLineReplacesKeepsBackupsAndRecordsTheUndo) {
  WriteThree();
  const std::string before[] = {ReadFile(Tree() + "/a.txt"), ReadFile(Tree() + "/b.txt"),
                                ReadFile(Tree() + "/c.sh")};
  auto form = OpenWindow({"-folder", Tree(), "-replace", "-literal", "-searchtext", "needle",
                          "-replacetext", "pin", "-backup", "3", "0", "-execute"});
  ASSERT_TRUE(WaitIdle(*form));
  ASSERT_NE(form->FrameResults->Results(), nullptr);
  EXPECT_EQ(ReadFile(Tree() + "/a.txt"), "a pin\n");
  EXPECT_EQ(ReadFile(Tree() + "/b.txt"), "pin, pin\nand hay\n");
  EXPECT_EQ(ReadFile(Tree() + "/c.sh"), "#!/bin/sh\necho pin\n");
  EXPECT_EQ(ReadFile(Tree() + "/a.txt.bak"), before[0]);
  EXPECT_EQ(ReadFile(Tree() + "/b.txt.bak"), before[1]);
  EXPECT_EQ(ReadFile(Tree() + "/c.sh.bak"), before[2]);
  // The panes own what the run left; the core keeps nothing.
  ASSERT_NE(form->Core(), nullptr);
  EXPECT_EQ(form->Core()->Results, nullptr);
  EXPECT_EQ(form->Core()->FileSelection, nullptr);
  EXPECT_EQ(form->Core()->UndoRecord, nullptr);
  EXPECT_NE(form->FrameResults->FileSelection(), nullptr);
  // The manager sends the history back with the record in it.
  ASSERT_TRUE(WaitUntil([&] {
    const TScandroftUndo* history = form->FrameUndo->Client()->History();
    return history && history->Count() == 1;
  }, 20000));
  // A window never quits after a run.
  WaitUntil([] { return false; }, 300);
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(FPresenter.Shown.empty()) << FPresenter.Shown.front();

  const std::string history = form->FrameUndo->HistoryFileName();
  form.reset();
  const TRun query = RunProgram(std::string("'") + UNDOCLIENT_PATH + "' --manager '" +
                                MANAGER_PATH + "' --history '" + history + "' query 2>&1");
  EXPECT_EQ(query.Status, 0) << query.Out;
  EXPECT_EQ(query.Out.rfind("1 ", 0), 0u) << query.Out;
  EXPECT_NE(query.Out.find("needle"), std::string::npos) << query.Out;
}

TEST_F(WindowRunTest, APreviewSavesWhatABatchRunSavesAndABadRegexStopsBeforeTheRun) {
  WriteThree();
  const std::string windowList = FDir / "out/window.txt", batchList = FDir / "out/batch.txt";
  auto form = OpenWindow({"-folder", Tree(), "-search", "-literal", "-searchtext", "needle",
                          "-preview", "-save", windowList});
  ASSERT_TRUE(WaitIdle(*form));
  form.reset();
  const TRun batch = RunProgram(std::string("'") + SCANDROFT_PATH + "' -folder '" + Tree() +
                                "' -search -literal -searchtext needle -preview -save '" +
                                batchList + "' -quit 2>&1");
  ASSERT_EQ(batch.Status, 0) << batch.Out;
  EXPECT_NE(ReadFile(windowList).find("a.txt:1:a needle"), std::string::npos)
      << ReadFile(windowList);
  EXPECT_EQ(ReadFile(windowList), ReadFile(batchList));
  EXPECT_EQ(ReadFile(Tree() + "/a.txt"), "a needle\n");

  auto bad = OpenWindow({"-folder", Tree(), "-search", "-regex", "-searchtext", "a(b", "-preview"});
  ASSERT_TRUE(WaitIdle(*bad));
  ASSERT_NE(bad->Core(), nullptr);
  EXPECT_FALSE(bad->Core()->Running);
  EXPECT_EQ(bad->Core()->Results, nullptr);
  EXPECT_EQ(bad->FrameResults->Results(), nullptr);
  EXPECT_TRUE(bad->FrameAssistant->ShowingError());
  EXPECT_TRUE(bad->FrameAssistant->Text().contains("Regular Expression Syntax Error"))
      << bad->FrameAssistant->Text().toStdString();
  EXPECT_TRUE(bad->PanelAssistant->toggleViewAction()->isChecked());
  EXPECT_TRUE(bad->PanelAction->toggleViewAction()->isChecked());
  // Only texts that passed the check join the history.
  const THistoryMenu& history = bad->FrameAction->SearchTextHistory(TFrameAction::ptMain);
  for (int i = 0; i < history.Count(); ++i)
    EXPECT_EQ(history.Items(i).find("a(b"), std::string::npos) << history.Items(i);
}

// While a run goes on: closing asks (No lets it go on; Yes aborts and
// closes after the end), Abort stops it. Every file stays whole.
TEST_F(WindowRunTest, ClosingDuringARunAsksAndAbortLeavesEveryFileWhole) {
  // A thousand lines with one match each: many files, each quick.
  std::string original, replaced;
  for (int i = 0; i < 1000; ++i) {
    original += std::string(98, 'a') + "x\n";
    replaced += std::string(98, 'a') + "yy\n";
  }
  struct Case {
    const char* Name;
    bool Close;
    int Answer;
    bool Completes;
    bool StaysOpen;
  };
  const Case cases[] = {
      {"close, No", true, mrNo, true, true},
      {"close, Yes", true, mrYes, false, false},
      {"Abort", false, mrNone, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    fs::create_directories(dir / "many");
    for (int i = 0; i < 300; ++i) dir.Write("many/f" + std::to_string(i) + ".txt", original);
    auto form = OpenWindow({"-folderrecurse", dir / "many", "-replace", "-literal", "-searchtext",
                            "x", "-replacetext", "yy", "-backup", "1"});
    ASSERT_TRUE(WaitIdle(*form));
    FPresenter.Shown.clear();
    FPresenter.Answers = {c.Answer};
    form->FrameAction->ActionExecute->trigger();
    ASSERT_TRUE(form->Running());
    EXPECT_FALSE(form->FrameAction->ActionPreview->isEnabled());
    EXPECT_TRUE(form->FrameAction->ActionAbort->isEnabled());
    // Acts once the first file is replaced, so the run is well under way.
    bool acted = false;
    ASSERT_TRUE(WaitUntil([&] {
      if (!acted && fs::exists(dir / "many/f0.txt.bak")) {
        acted = true;
        if (c.Close)
          form->close();
        else
          form->FrameAction->ActionAbort->trigger();
      }
      return acted && !form->Running() && !form->Busy();
    }));
    EXPECT_EQ(FPresenter.Saw("Abort it and close Scandroft?"), c.Close);
    int replacedCount = 0;
    EXPECT_EQ(CheckOriginalOrReplaced(dir / "many", original, replaced, replacedCount), "");
    if (c.Completes) {
      EXPECT_EQ(replacedCount, 300);
    }
    WaitUntil([&] { return !form->isVisible(); }, c.StaysOpen ? 300 : 10000);
    EXPECT_EQ(form->isVisible(), c.StaysOpen);
    EXPECT_TRUE(form->FrameAction->ActionPreview->isEnabled() || !c.StaysOpen);
  }
}

// The bytes this process has read so far.
long long BytesReadHere() {
  const std::string io = ReadFile("/proc/self/io");
  const std::size_t at = io.find("rchar: ");
  return at == std::string::npos ? -1 : std::atoll(io.c_str() + at + 7);
}

std::string ViewText(ResultsEditorWidget& view) {
  WideString text;
  view.Control().GetData()->GetAllText(text);
  return WideToUtf8(text);
}

// Abort in the middle of a long scan: the totals line and the messages view
// say that the results are partial, and after which file the run stopped.
TEST_F(WindowRunTest, AnAbortedRunSaysSoInTheResultsAndMessages) {
  FDir.Write("tree/a.txt", "a1 found\n");
  std::string head;
  while (head.size() < 100000) head += "plain text without the digit after the letter\n";
  const std::string huge = FDir.Write("tree/z.txt", head);
  if (truncate(huge.c_str(), 4LL << 40) != 0) GTEST_SKIP() << "no sparse file of 4 TiB here";
  auto form = OpenWindow({"-folder", Tree(), "-search", "-regex", "-searchtext", "a\\d"});
  ASSERT_TRUE(WaitIdle(*form));
  const long long before = BytesReadHere();
  form->FrameAction->ActionPreview->trigger();
  ASSERT_TRUE(form->Running());
  // Once it reads far past the text at the start, it is in the scan.
  bool aborted = false;
  ASSERT_TRUE(WaitUntil([&] {
    if (!aborted && BytesReadHere() - before > (64LL << 20)) {
      aborted = true;
      form->FrameAction->ActionAbort->trigger();
    }
    return aborted && !form->Running() && !form->Busy();
  }));
  const TScandroftResults* results = form->FrameResults->Results();
  ASSERT_NE(results, nullptr);
  EXPECT_TRUE(results->Aborted());
  const std::string after = Tree() + "/a.txt";
  const std::string shown = ViewText(*form->FrameResults->ResultsView());
  const std::size_t total = shown.find("TOTAL:    1 match in 1 file");
  ASSERT_NE(total, std::string::npos) << shown;
  const std::string totalLine = shown.substr(total, shown.find('\n', total) - total);
  EXPECT_NE(totalLine.find("  (incomplete: aborted after " + after + ")"), std::string::npos)
      << totalLine;
  ResultsEditorWidget& messages = *form->FrameResults->DetailsView();
  EXPECT_TRUE(messages.isVisible());
  EXPECT_NE(ViewText(messages).find("The action was aborted after " + after + "."),
            std::string::npos)
      << ViewText(messages);
}

// The undo manager does not answer at first (stopped before it runs): the
// window waits for it and keeps painting meanwhile.
TEST_F(WindowRunTest, TheWaitForAStoppedUndoManagerKeepsTheWindowPainting) {
  WriteThree();
  const std::string pidFile = FDir / "manager.pid";
  const std::string script = FDir.Write(
      "stopped-manager", "#!/bin/sh\necho $$ > '" + pidFile + "'\nkill -STOP $$\nexec '" +
                             std::string(MANAGER_PATH) + "' \"$@\"\n");
  fs::permissions(script, fs::perms::owner_all);

  class TPaintCounter : public QWidget {
   public:
    int Paints = 0;

   protected:
    void paintEvent(QPaintEvent*) override { ++Paints; }
  } counter;
  counter.resize(50, 50);
  counter.show();
  QTimer repaint;
  QObject::connect(&repaint, &QTimer::timeout, &counter, [&] { counter.update(); });
  repaint.start(10);

  auto form = OpenWindow({"-folder", Tree(), "-search", "-literal", "-searchtext", "needle",
                          "-preview"},
                         script);
  // Counts the paints while the window waits; then lets the manager go on.
  int paintsWhileWaiting = 0, firstPaints = -1;
  bool resumed = false;
  ASSERT_TRUE(WaitUntil([&] {
    if (!resumed && form->Busy() && ReadFile(pidFile).find('\n') != std::string::npos) {
      if (firstPaints < 0) firstPaints = counter.Paints;
      paintsWhileWaiting = counter.Paints - firstPaints;
      if (paintsWhileWaiting >= 10) {
        resumed = true;
        kill(std::stoi(ReadFile(pidFile)), SIGCONT);
      }
    }
    return resumed && form->Shown() && !form->Busy() && !form->Running();
  }, 30000)) << "paints while waiting: " << paintsWhileWaiting;
  EXPECT_GE(paintsWhileWaiting, 10);
  ASSERT_NE(form->FrameResults->Results(), nullptr);
  EXPECT_EQ(form->FrameResults->Results()->FileCount(), 3);
}

// Answers as scripted, after running Before once (at the first question).
class TPresenterWithHook : public TScriptedPresenter {
 public:
  int Present(const TMessenger& messenger, std::string& editText, int& choiceIndex) override {
    if (Before) std::exchange(Before, {})();
    return TScriptedPresenter::Present(messenger, editText, choiceIndex);
  }
  std::function<void()> Before;
};

// The records in the history the window's undo pane shows (-1 before any).
int Records(TFormScandroft& form) {
  const TScandroftUndoClient* client = form.FrameUndo->Client();
  const TScandroftUndo* history = client ? client->History() : nullptr;
  return history ? history->Count() : -1;
}

// With the private folder the undo manager is reached through spoiled, a
// run that would change files asks first: No, the default, changes
// nothing; Yes runs it. A preview does not ask.
TEST_F(WindowRunTest, ARunThatCouldNotKeepItsUndoRecordAsksFirst) {
  const std::string folder = TestHome() + "/run/scandroft";
  const struct {
    const char* Name;
    std::function<void()> Spoil, Mend;
  } spoilers[] = {
      {"open to others", [&] { fs::permissions(folder, fs::perms::owner_all | fs::perms::others_exec); },
       [&] { fs::permissions(folder, fs::perms::owner_all); }},
      {"a link",
       [&] {
         fs::rename(folder, folder + ".real");
         fs::create_directory_symlink("scandroft.real", folder);
       },
       [&] {
         fs::remove(folder);
         fs::rename(folder + ".real", folder);
       }},
  };
  const std::vector<std::string> replace = {"-folder", Tree(), "-replace", "-literal", "-searchtext",
                                            "needle", "-replacetext", "pin", "-backup", "3", "0"};
  for (const auto& spoiler : spoilers) {
    SCOPED_TRACE(spoiler.Name);
    fs::remove_all(Tree());
    fs::create_directories(Tree());
    WriteThree();
    TPresenterWithHook presenter;
    auto form = OpenWindow(replace);
    ASSERT_TRUE(WaitIdle(*form));
    ASSERT_TRUE(fs::is_directory(folder));
    // A manager started while the folder is spoiled would refuse it too.
    form->FrameUndo->ConnectUndoManager(true);

    spoiler.Spoil();
    form->FrameAction->ActionExecute->trigger();
    ASSERT_TRUE(WaitIdle(*form));
    spoiler.Mend();
    ASSERT_EQ(presenter.Shown.size(), 1u);
    EXPECT_NE(presenter.Shown[0].find("undo record could not be kept"), std::string::npos)
        << presenter.Shown[0];
    EXPECT_NE(presenter.Shown[0].find("\"" + folder + "\""), std::string::npos) << presenter.Shown[0];
    EXPECT_EQ(ReadFile(Tree() + "/a.txt"), "a needle\n");
    EXPECT_FALSE(fs::exists(Tree() + "/a.txt.bak"));
    EXPECT_EQ(form->FrameResults->Results(), nullptr);

    // A preview changes nothing: no question.
    spoiler.Spoil();
    form->FrameAction->ActionPreview->trigger();
    ASSERT_TRUE(WaitIdle(*form));
    spoiler.Mend();
    EXPECT_EQ(presenter.Shown.size(), 1u);
    ASSERT_NE(form->FrameResults->Results(), nullptr);

    // Yes: the run goes on (the folder mended meanwhile, the record is kept).
    const int recordsBefore = Records(*form);
    spoiler.Spoil();
    presenter.Before = spoiler.Mend;
    presenter.Answers = {mrYes};
    form->FrameAction->ActionExecute->trigger();
    ASSERT_TRUE(WaitIdle(*form));
    EXPECT_EQ(presenter.Shown.size(), 2u);
    EXPECT_EQ(ReadFile(Tree() + "/a.txt"), "a pin\n");
    EXPECT_EQ(ReadFile(Tree() + "/a.txt.bak"), "a needle\n");
    EXPECT_TRUE(WaitUntil([&] { return Records(*form) == recordsBefore + 1; }, 20000));
    form->close();
  }
}

}  // namespace
}  // namespace scandroft::test
