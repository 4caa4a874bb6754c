// A save in the match editor, carried into the results, handed to the real
// ScandroftUndoManager as the window hands it, and undone from outside with
// undoclient: the file gets its old bytes back.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "editor_model/linear_editor.h"
#include "editor_model/text/editor_text.h"
#include "editor_model/undo.h"
#include "foundations/editdata/buffered_data.h"
#include "model/action/action.h"
#include "model/model.h"
#include "model/results/results.h"
#include "model/results/results_file.h"
#include "model/undo/undo_action.h"
#include "model/undo/undo_client.h"
#include "model/undo/undo_history.h"
#include "model/undo/undo_protocol.h"
#include "platform/messages/message_window.h"
#include "platform/streams.h"
#include "tests/editor_model/support/test_view_host.h"
#include "tests/support/file_io.h"
#include "tests/support/message_folder.h"
#include "tests/support/pump.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "ui/editor/matches_editor.h"
#include "ui/prefs/prefs.h"
#include "ui/ui.h"

namespace scandroft::test {
namespace {

const std::string kManager = UNDO_MANAGER_PROGRAM;
const std::string kUndoClient = UNDOCLIENT_PROGRAM;

// The manager this test's message folder started, if it still runs.
pid_t ManagerPid() {
  const TWindowHandle window = FindWindow(kUndoManagerClass);
  return window ? static_cast<pid_t>(window >> 9) : 0;
}

class MatchesEditorUndo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitModel();
    InitUi();
    UseTestMessageFolder();
  }
  void TearDown() override {
    // Without clients the manager ends by itself; one left over is stopped.
    const pid_t pid = ManagerPid();
    if (pid > 0 && !PumpUntil([] { return ManagerPid() == 0; }, 5000)) kill(pid, SIGKILL);
  }
};

TEST_F(MatchesEditorUndo, ASavedRecordIsUndoneByTheManagerToTheOldBytes) {
  struct TCase {
    const char* Name;
    std::string Text;  // the file, holding "cat" twice
    std::string Saved;  // after typing "++" at 0 and replacing the first match
  } cases[] = {
      {"plain lines", "one cat two cat\n", "++one tiger two cat\n"},
      {"CR LF, accents, no final break", "caf\xC3\xA9 cat\r\ncat", "++caf\xC3\xA9 tiger\r\ncat"},
  };
  Prefs()->DefaultBackupType = btSingleBak;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    const std::string path = dir.Write("pets.txt", c.Text);
    const std::string history = dir / "history.mxu";

    // Results of a replace run of "cat" by "tiger" over the file.
    TScandroftResults results;
    TScandroftAction action;
    action.ActionType = atReplace;
    results.SetAction(action);
    TResultsFile* file = results.AddFile(nullptr);
    file->SetFileName(path);
    const auto size = static_cast<std::int64_t>(c.Text.size());
    TResultsSection* section = file->AddSection(
        TVXEditorDataBuffered::CreateFromBytes(AnsiString(c.Text), dfUTF8), 1, 0, size, -1, u"");
    section->SetOffsets(0, 0, size);
    std::vector<std::int64_t> starts;
    for (std::size_t at = c.Text.find("cat"); at != std::string::npos;
         at = c.Text.find("cat", at + 1)) {
      const auto a = static_cast<std::int64_t>(at);
      section->AddMatch(-1, u"", a, a + 3, a, a + 3)->SetTarget(0, u"tiger", a, a + 3);
      starts.push_back(a);
    }
    ASSERT_EQ(starts.size(), 2u);

    TTestViewHost host;
    TUndoBase undo;
    std::vector<std::unique_ptr<TUndoAction>> saves;
    auto editor = TVXCustomEditorControl::New<TScandroftMatchesEditor>(host);
    editor->Resized(host.Size.Width, host.Size.Height);
    editor->SetUndo(&undo);
    editor->OnSaveUndo = [&](TScandroftMatchesEditor&, std::unique_ptr<TUndoAction> record) {
      saves.push_back(std::move(record));
    };
    editor->OpenFile(path, &results, file, smrMatch);
    auto& model = dynamic_cast<TVXEditorText&>(*editor->Model());
    model.SetCaret(*model.CaretPosFromOffset(0));
    model.SelectOffsets(false, 0, 0);
    model.InsertTypedText(u"++");
    dynamic_cast<TVXLinearEditor&>(*editor->Model()).ClampOffset(starts[0] + 3);
    ASSERT_TRUE(editor->HasMatchAtCaret());
    editor->MakeReplacement(false);
    editor->Save();
    ASSERT_EQ(ReadFile(path), c.Saved);
    // Carried into the results: the second match moved by the typing and
    // the longer replacement.
    EXPECT_EQ(section->Matches(1)->FileStart(), starts[1] + 2 + 2);
    ASSERT_EQ(saves.size(), 1u);
    editor->ClearResults();
    editor.reset();

    {
      TUndoClientOptions options;
      options.ManagerProgram = kManager;
      int changes = 0;
      TScandroftUndoClient client(
          history, [&](TScandroftUndoClient&) { ++changes; },
          [](TScandroftUndoClient&, const std::string&, std::string& pending, bool) {
            pending.clear();
          },
          options);
      ASSERT_TRUE(PumpUntil([&] { return client.IsReady(); }));
      EXPECT_EQ(client.AddUndoRecord(std::move(saves[0])), nullptr) << "sent to the manager";
      ASSERT_TRUE(PumpUntil([&] { return client.History() && client.History()->Count() == 1; }));

      const TRun undone = RunProgram(kUndoClient + " --manager " + kManager + " --history " +
                                     history + " undo 1 2>&1");
      EXPECT_EQ(undone.Status, 0) << undone.Out;
      EXPECT_EQ(undone.Out.find("1 allundone "), 0u) << undone.Out;
    }
    EXPECT_EQ(ReadFile(path), c.Text);
    TearDown();
  }
}

}  // namespace
}  // namespace scandroft::test
