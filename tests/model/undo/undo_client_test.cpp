// The undo client against the real manager in another process (copied as
// ScandroftUndoManager from the test's folder), and against a manager
// played by the test itself where a case needs answers no manager gives.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "foundations/xml_reader/xml_reader.h"
#include "model/undo/undo_action.h"
#include "model/undo/undo_client.h"
#include "model/undo/undo_history.h"
#include "model/undo/undo_journal.h"
#include "model/undo/undo_protocol.h"
#include "model/undo/undo_status.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/messages/copy_data.h"
#include "platform/streams.h"
#include "tests/model/undo/undo_test_support.h"
#include "tests/support/file_io.h"
#include "tests/support/message_folder.h"
#include "tests/support/pump.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

using test::PumpFor;
using test::PumpUntil;
using test::TTempDir;
using undotest::FileRecord;
using undotest::HistoryFrom;

// One action holding one file record. Callers vary the target alone, so an action can be told
// apart by its target path.
std::unique_ptr<TUndoAction> Record(const std::string& target) {
  return TUndoAction::CreateSingleFile(FileRecord(target, 1));
}

// A client with its events counted and its status texts kept; OnText (when
// set) plays the undo pane's handler.
class TRig {
 public:
  // The callbacks capture this, so a rig must stay where it was made. OnStatusesChanged is set
  // here over whatever the caller passed; the other options reach the client as given. The client
  // is built in the constructor's body, when the counters and lists below already have their
  // initial values.
  explicit TRig(const std::string& historyFile, TUndoClientOptions options = {}) {
    // Comes before the client is made, just as TScriptedWindow does it before making its window,
    // so that both ends use the same message folder.
    test::UseTestMessageFolder();
    options.OnStatusesChanged = [this](TScandroftUndoClient&) { ++StatusesChanged; };
    Client = std::make_unique<TScandroftUndoClient>(
        historyFile,
        [this](TScandroftUndoClient&) {
          ++HistoryChanged;
          // Assigned rather than accumulated: it tells about the latest event only, so a test has
          // to read it before a further event comes in.
          ChangedInsideSend = InSend;
        },
        [this](TScandroftUndoClient&, const std::string& text, std::string& pending,
               bool modifying) {
          Texts.push_back(text);
          Modifying.push_back(modifying);
          // The text is recorded before the handler runs, so a handler may rely on it. Pending is
          // the client's own name for its next attempt: left alone, the client tries again with
          // it; emptied, it gives up; changed, it goes on under the new name. Without OnText it
          // stays as it was.
          if (OnText) OnText(pending);
        },
        std::move(options));
  }

  // Messages are handled only while pumping, so this is also what lets an answer reach the client.
  // After a request it proves an answer only because the request itself made the client not ready.
  bool Ready(int timeoutMs = 10000) {
    return PumpUntil([&] { return Client->IsReady(); }, timeoutMs);
  }
  // Ready with a history of Count actions.
  bool HasHistory(int count) {
    // The null check matters: a client without a history file is ready and still has no history.
    return PumpUntil([&] {
      return Client->IsReady() && Client->History() && Client->History()->Count() == count;
    });
  }

  // Ready with its empty history, then with one record added.
  bool HasOneRecord() {
    // The order counts: a record is accepted only once the manager is ready, and AddUndoRecord
    // gives null when it was accepted. The last wait is for the history that the manager sends
    // back.
    return HasHistory(0) && Client->AddUndoRecord(Record("/d/a.txt")) == nullptr && HasHistory(1);
  }

  std::unique_ptr<TScandroftUndoClient> Client;
  int HistoryChanged = 0;
  // The manager's checks moved statuses of the history held.
  int StatusesChanged = 0;
  // Set by a test around a Send, so that the history handler can tell whether it runs inside that
  // message.
  bool InSend = false;
  bool ChangedInsideSend = false;
  std::vector<std::string> Texts;
  std::vector<bool> Modifying;
  std::function<void(std::string& pending)> OnText;
};

// ---- against the manager

TEST(UndoClient, StartsTheManagerAndGetsTheHistoryOfItsFile) {
  // Declared before the rig here and in the other tests, so the client is destroyed before the
  // folder its history lies in.
  TTempDir dir;
  TRig rig(dir / "sub/h.mxu");
  // The constructor returns without waiting for the manager, so this holds before anything is
  // pumped.
  EXPECT_FALSE(rig.Client->IsReady()) << "Starting";
  EXPECT_EQ(rig.Client->PendingFileName(), dir / "sub/h.mxu");
  ASSERT_TRUE(rig.Ready());
  EXPECT_NE(rig.Client->ManagerWnd(), 0);
  ASSERT_NE(rig.Client->History(), nullptr);
  EXPECT_EQ(rig.Client->History()->Count(), 0);
  EXPECT_EQ(rig.Client->HistoryFileName(), dir / "sub/h.mxu");
  EXPECT_FALSE(rig.Client->Modifying());
  // Gives a surplus event time to arrive; without the pause the exact count below would prove
  // little.
  PumpFor(100);
  EXPECT_EQ(rig.HistoryChanged, 1);
  EXPECT_TRUE(rig.Texts.empty());
  // The folder is made; the file waits for the first change.
  EXPECT_TRUE(std::filesystem::is_directory(dir / "sub"));
  EXPECT_FALSE(test::PathExists(dir / "sub/h.mxu"));
}

TEST(UndoClient, WithoutAFileItIsReadyOnceTheManagerIs) {
  TRig rig("");
  EXPECT_FALSE(rig.Client->IsReady()) << "not before the manager answered";
  // Pumps by itself on the main thread, so no PumpUntil is needed around it.
  ASSERT_TRUE(rig.Client->WaitUntilReady());
  EXPECT_NE(rig.Client->ManagerWnd(), 0);
  // Ready means here that the manager answered, not that there is a history: callers have to check
  // for null.
  EXPECT_EQ(rig.Client->History(), nullptr);
}

TEST(UndoClient, AnAcceptedRecordComesBackInTheSavedHistory) {
  TTempDir dir;
  TRig rig(dir / "h.mxu");
  ASSERT_TRUE(rig.HasHistory(0));
  EXPECT_EQ(rig.Client->AddUndoRecord(Record("/d/a.txt")), nullptr);
  // Null from AddUndoRecord means the manager took the record. The history held is still the old
  // one until the new one arrives, and until then the client is neither ready nor done modifying.
  EXPECT_FALSE(rig.Client->IsReady()) << "waiting for the history";
  EXPECT_TRUE(rig.Client->Modifying());
  ASSERT_TRUE(rig.HasHistory(1));
  EXPECT_FALSE(rig.Client->Modifying());
  EXPECT_EQ(rig.Client->History()->Actions(0).Id, 1);
  EXPECT_EQ(rig.Client->History()->Actions(0).Files(0).TargetFile, "/d/a.txt");
  EXPECT_EQ(rig.Client->AddUndoRecord(Record("/d/b.txt")), nullptr);
  ASSERT_TRUE(rig.HasHistory(2));
  // The newest action comes first: the second record has Id 2 and stands at index 0, while Id 1
  // has moved to index 1.
  EXPECT_EQ(rig.Client->History()->Actions(0).Id, 2);
  // Saved as sent (the second record in the history's journal). Statuses
  // the manager found since are not saved for an added record: they are
  // found again whenever the history is read.
  std::unique_ptr<TScandroftUndo> saved = LoadUndoHistoryFile(dir / "h.mxu");
  ASSERT_EQ(saved->Count(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(saved->Actions(i).Id, rig.Client->History()->Actions(i).Id);
    EXPECT_EQ(saved->Actions(i).Files(0).TargetFile,
              rig.Client->History()->Actions(i).Files(0).TargetFile);
  }
  PumpFor(50);
  // One event for the empty history at the start and one for each of the two records. Status
  // changes are counted apart, in StatusesChanged, and so cannot disturb this number.
  EXPECT_EQ(rig.HistoryChanged, 3);
}

TEST(UndoClient, RefreshAsksOnlyWhenReadyAndNoChangeMakesItReadyWithoutAnEvent) {
  TTempDir dir;
  TRig rig(dir / "h.mxu");
  ASSERT_TRUE(rig.HasHistory(0));
  PumpFor(50);
  // Taken after a pause, so that an event still under way from the start is not counted against
  // the refresh.
  const int changes = rig.HistoryChanged;
  // True means the question went out. The client then waits, and a second call in that state is
  // turned down with false instead of being queued.
  ASSERT_TRUE(rig.Client->RefreshHistory());
  EXPECT_FALSE(rig.Client->IsReady());
  EXPECT_FALSE(rig.Client->RefreshHistory()) << "from Waiting";
  ASSERT_TRUE(rig.Ready());
  PumpFor(100);
  // The answer made the client ready again without an event, since the history was the same. Code
  // that waits for the end of a refresh must therefore watch IsReady, not the event.
  EXPECT_EQ(rig.HistoryChanged, changes);
  EXPECT_FALSE(rig.Client->Modifying());
}

TEST(UndoClient, TwoClientsShareOneHistory) {
  TTempDir dir;
  TRig first(dir / "h.mxu");
  ASSERT_TRUE(first.HasHistory(0));
  TRig second(dir / "h.mxu");  // its start hands it to the running manager
  ASSERT_TRUE(second.HasHistory(0));
  // The same window for both: one manager process serves every client here, which is how the
  // second one sees the first one's changes.
  EXPECT_EQ(second.Client->ManagerWnd(), first.Client->ManagerWnd());
  ASSERT_EQ(first.Client->AddUndoRecord(Record("/d/a.txt")), nullptr);
  ASSERT_TRUE(first.HasHistory(1));
  // The other learns of it when it asks.
  ASSERT_TRUE(second.Client->RefreshHistory());
  ASSERT_TRUE(second.HasHistory(1));
  EXPECT_EQ(second.Client->HistoryFileName(), dir / "h.mxu");
  ASSERT_TRUE(second.Client->RefreshHistory());
  // This refresh finds nothing new, so the wait is for readiness, and the count is checked
  // afterwards to show that the history held was not lost.
  ASSERT_TRUE(second.Ready());
  EXPECT_EQ(second.Client->History()->Count(), 1);
  // Deleting in one reaches the other the same way.
  second.Client->DeleteAction(1);
  ASSERT_TRUE(second.HasHistory(0));
  ASSERT_TRUE(first.Client->RefreshHistory());
  ASSERT_TRUE(first.HasHistory(0));
}

TEST(UndoClient, CommandsOnUnknownIdsAndThoseThatChangeNothingStillAnswer) {
  TTempDir dir;
  TRig rig(dir / "h.mxu");
  // Real, unchanged files: the action stays undoable whenever the manager's
  // status check runs, so the clean has nothing to remove.
  TUndoFileRecord file;
  file.TargetFile = dir / "a.txt";
  file.BackupFile = dir / "a.txt.bak";
  file.BackupNeeded = true;
  test::WriteFile(file.TargetFile, "new");
  test::WriteFile(file.BackupFile, "old text");
  // Age and size are read from the files just written, so the record matches what is on disk. A
  // record that differed could be found no longer undoable, and CleanHistory would then remove the
  // action the loop counts on.
  ASSERT_TRUE(FileAge(file.TargetFile, file.TargetAge) && FileAge(file.BackupFile, file.BackupAge));
  file.TargetSize = FileSize(file.TargetFile);
  file.BackupSize = FileSize(file.BackupFile);
  ASSERT_TRUE(rig.HasHistory(0));
  ASSERT_EQ(rig.Client->AddUndoRecord(TUndoAction::CreateSingleFile(file)), nullptr);
  ASSERT_TRUE(rig.HasHistory(1));
  // All four leave the one action in the history: 77 is no action's id, the clean finds nothing to
  // remove, and the last two act on the action's files and keep its entry.
  const std::function<void()> commands[] = {
      [&] { rig.Client->DeleteAction(77); }, [&] { rig.Client->CleanHistory(); },
      [&] { rig.Client->DeleteBackups(1); }, [&] { rig.Client->UndoAction(1); }};
  for (std::size_t i = 0; i < std::size(commands); ++i) {
    SCOPED_TRACE(i);
    const auto& command = commands[i];
    // Lets late events of the previous round pass before the count is taken.
    PumpFor(20);
    const int changes = rig.HistoryChanged;
    command();
    EXPECT_TRUE(rig.Client->Modifying());
    EXPECT_FALSE(rig.Client->IsReady());
    // The count is 1 before and after, so it proves nothing alone. That the client was not ready a
    // moment ago is what makes this a wait for the answer.
    ASSERT_TRUE(rig.HasHistory(1));
    EXPECT_FALSE(rig.Client->Modifying());
    PumpFor(20);
    // A command raises its event even if the history came back the same, unlike RefreshHistory,
    // which stays silent then.
    EXPECT_EQ(rig.HistoryChanged, changes + 1);
  }
}

TEST(UndoClient, SelectingAnotherFileOpensItOrSavesThereWhileAChangeIsAwaited) {
  TTempDir dir;
  TRig rig(dir / "a.mxu");
  ASSERT_TRUE(rig.HasOneRecord());
  // Nothing is awaited here, so the name is opened: b.mxu does not exist yet and gives an empty
  // history, and a.mxu keeps its record.
  rig.Client->SelectHistoryFile(dir / "b.mxu");
  ASSERT_TRUE(rig.HasHistory(0));
  EXPECT_EQ(rig.Client->HistoryFileName(), dir / "b.mxu");
  // Save-as while a change is awaited: the history moves to the new name.
  rig.Client->SelectHistoryFile(dir / "a.mxu");
  ASSERT_TRUE(rig.HasHistory(1));
  rig.Client->DeleteBackups(1);
  rig.Client->SelectHistoryFile(dir / "c.mxu");
  // HistoryFileName changes only when the history has come back under the new name. It is waited
  // for first because a.mxu and c.mxu both hold one action, so the count could not tell them
  // apart.
  ASSERT_TRUE(PumpUntil([&] { return rig.Client->HistoryFileName() == dir / "c.mxu"; }));
  ASSERT_TRUE(rig.HasHistory(1));
  // Read from disk, to show that the history was written under the new name and not just renamed
  // in the client.
  EXPECT_EQ(HistoryFrom(test::ReadFile(dir / "c.mxu"))->Count(), 1);
}

// After a failed save (the history file's place is taken by a folder), the
// handler decides what happens next.
TEST(UndoClient, AnErrorAfterADeleteIsRetriedAsTheHandlerChooses) {
  struct Case {
    // The case's name for the trace.
    const char* Name;
    // The handler's choice on each call (empty: clear, "=": keep).
    std::vector<std::string> Choices;
    // How often the handler is asked in all: once for each failed attempt.
    std::size_t Texts;
    std::string FileName;  // HistoryFileName afterwards ("" : unchanged)
    // With another name the delete takes effect and is saved there, leaving 0. When the handler
    // clears the name, the delete is dropped and the action is still there, leaving 1.
    int Count;             // actions in the history afterwards
  } cases[] = {
      {"another name", {"other.mxu"}, 1, "other.mxu", 0},
      {"cleared", {""}, 1, "", 1},
      {"kept twice, then cleared", {"=", "=", ""}, 3, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    TRig rig(dir / "h.mxu");
    ASSERT_TRUE(rig.HasOneRecord());
    // The file has to go first, as a folder cannot be made where a file is. From then on each save
    // to this name fails.
    std::filesystem::remove(dir / "h.mxu");
    std::filesystem::create_directory(dir / "h.mxu");
    std::size_t call = 0;
    rig.OnText = [&](std::string& pending) {
      // The last choice repeats for any further call. For {"=", "=", ""} calls 0, 1 and 2 give
      // "=", "=" and "", and a fourth would give "" again; it would not throw, but show up as a
      // fourth text.
      const std::string choice = c.Choices.at(std::min(call++, c.Choices.size() - 1));
      if (choice != "=") pending = choice.empty() ? "" : dir / choice;
    };
    rig.Client->DeleteAction(1);
    // Waits for both: the expected number of texts and the end of the last attempt. The pause
    // after it would let an unexpected further text arrive.
    ASSERT_TRUE(PumpUntil([&] { return rig.Texts.size() >= c.Texts && rig.Client->IsReady(); }));
    PumpFor(100);
    EXPECT_EQ(rig.Texts.size(), c.Texts);
    for (std::size_t i = 0; i < rig.Texts.size(); ++i) {
      const std::string saveError =
          "Unable to save the undo history into the file \"" + (dir / "h.mxu") + "\".\r\n\r\n";
      // Finding the text at position 0 makes this a test of the beginning only; the system's own
      // reason follows and may differ.
      EXPECT_EQ(rig.Texts[i].rfind(saveError, 0), 0u) << rig.Texts[i];
      // Each retry is still on behalf of the delete, so the handler is told each time that a
      // change is at stake.
      EXPECT_TRUE(rig.Modifying[i]);
    }
    EXPECT_EQ(rig.Client->HistoryFileName(), c.FileName.empty() ? dir / "h.mxu" : dir / c.FileName);
    EXPECT_EQ(rig.Client->History()->Count(), c.Count);
    if (!c.FileName.empty()) {
      EXPECT_EQ(HistoryFrom(test::ReadFile(dir / c.FileName))->Count(), 0);
    }
  }
}

TEST(UndoClient, AHistoryFileThatCannotBeReadIsReportedAndTheLastHistoryKept) {
  TTempDir dir;
  TRig rig(dir / "h.mxu");
  ASSERT_TRUE(rig.HasOneRecord());
  // Two ways to fail: well-formed XML of the wrong kind, and XML that breaks off inside a tag.
  const struct {
    std::string Content;
    std::string Text;
  } cases[] = {
      {"<?xml version=\"1.0\"?><scandroft version=\"3.3\"><actionfile/></scandroft>",
       "The file bad.mxu is a Scandroft Action file.\r\n\r\nPlease select a Scandroft Undo file "
       "(*.mxu)."},
      {"<?xml version=\"1.0\"?><scandroft version=\"3.3\"><undofile><maxact",
       "An error occurred while reading the XML structure of the file bad.mxu."},
  };
  for (const auto& c : cases) {
    // Emptied for each case, so that the wait below cannot be satisfied by the previous case's
    // text.
    rig.Texts.clear();
    dir.Write("bad.mxu", c.Content);
    // Emptying the name ends the attempt. Left as it was, it would make the client try the same
    // unreadable file again and again.
    rig.OnText = [](std::string& pending) { pending.clear(); };
    rig.Client->SelectHistoryFile(dir / "bad.mxu");
    ASSERT_TRUE(PumpUntil([&] { return !rig.Texts.empty() && rig.Client->IsReady(); }));
    EXPECT_EQ(rig.Texts[0].substr(0, c.Text.size()), c.Text);
    // The name and the history go together: a failed open replaces neither, so the client still
    // stands for h.mxu with its one action.
    EXPECT_EQ(rig.Client->HistoryFileName(), dir / "h.mxu");
    EXPECT_EQ(rig.Client->History()->Count(), 1);
  }
}

TEST(UndoClient, BothSidesSendingAtOnceEndsWithoutDeadlock) {
  TTempDir dir;
  TRig writer(dir / "h.mxu");
  TRig reader(dir / "h.mxu");
  ASSERT_TRUE(writer.HasHistory(0));
  ASSERT_TRUE(reader.HasHistory(0));
  // Each round adds one record, so the round's number is also the count both clients must reach: 3
  // actions after round 3.
  for (int round = 1; round <= 5; ++round) {
    ASSERT_EQ(writer.Client->AddUndoRecord(Record("/d/" + std::to_string(round))), nullptr);
    ASSERT_TRUE(writer.HasHistory(round));
    // The manager's flush of the changed history and our open cross.
    ASSERT_TRUE(reader.Client->RefreshHistory());
    // Sent while the refresh is still unanswered. A refresh is no change, so this opens the file
    // and does not save it under that name.
    reader.Client->SelectHistoryFile(dir / "h.mxu");
    ASSERT_TRUE(reader.HasHistory(round));
  }
}

TEST(UndoClient, UnregisteringLastEndsTheManager) {
  TTempDir dir;
  // Kept outside the block, because the rig and its client are gone when the window is checked.
  TWindowHandle manager;
  {
    TRig rig(dir / "h.mxu");
    ASSERT_TRUE(rig.HasHistory(0));
    manager = rig.Client->ManagerWnd();
    ASSERT_TRUE(IsWindow(manager));
  }
  // Leaving the block destroyed the only client. The manager ends in its own time, so its window
  // is polled for up to five seconds.
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(manager); }, 5000));
  // A new client starts a new manager.
  TRig again(dir / "h.mxu");
  ASSERT_TRUE(again.HasHistory(0));
  EXPECT_NE(again.Client->ManagerWnd(), manager);
}

TEST(UndoClient, WaitUntilReadyGivesUpWhenNoManagerAnswers) {
  TUndoClientOptions options;
  // A program that ends at once and sends nothing, so the client never hears that a manager is
  // ready.
  options.ManagerProgram = "/bin/true";
  options.WaitMilliseconds = 300;
  TRig rig("/tmp/never.mxu", options);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(rig.Client->WaitUntilReady());
  const auto waited = std::chrono::steady_clock::now() - start;
  // Only a lower bound: the wait must use its full 300 ms, but a busy machine may take longer.
  EXPECT_GE(waited, std::chrono::milliseconds(300));
  EXPECT_EQ(rig.Client->ManagerWnd(), 0);
  // Off the main thread it sleeps instead of pumping.
  bool result = true;
  // The result starts as true, so the false checked below can only come from this call. It is read
  // after the join, when the thread no longer writes it.
  std::thread other([&] { result = rig.Client->WaitUntilReady(); });
  other.join();
  EXPECT_FALSE(result);
}

// ---- against a manager played by the test

// A window played by the test, mostly standing in for the manager: it
// records what it receives and answers with Result.
class TScriptedWindow {
 public:
  // The handler runs for each message sent or posted to this window. It captures this, so the
  // object must not move while the window exists.
  TScriptedWindow() {
    test::UseTestMessageFolder();
    FWindow = std::make_unique<TMessageWindow>([this](TMessage& m) {
      // Every client says so once ready; the scripts send no statuses.
      if (m.Msg == WM_UNDOMANAGER_TAKESTATUSES) return;
      std::string bytes;
      if (m.Msg == WM_COPYDATA) {
        const TCopyDataStruct& data = CopyDataOf(m);
        // Copied at once, because a WM_COPYDATA block is valid only until the handler returns.
        bytes.assign(static_cast<const char*>(data.LpData), data.CbData);
        Codes.push_back(data.DwData);
      }
      // Messages and Payloads grow together, with an empty payload for a message without a block,
      // while Codes grows for WM_COPYDATA only. An index into Codes therefore need not fit
      // Payloads, and the tests look at Payloads.back().
      Messages.push_back(m.Msg);
      Payloads.push_back(bytes);
      m.Result = Result;
    });
  }
  // Not to be called after Destroy, which leaves no window to ask.
  TWindowHandle Handle() const { return FWindow->Handle(); }
  // Sends a block as WM_COPYDATA.
  std::intptr_t Send(TWindowHandle client, std::uint32_t code, const std::string& bytes) {
    return SendCopyData(Handle(), client, code, bytes.data(), bytes.size());
  }
  // Ends the window while the client still holds its handle, as when a manager has gone away.
  void Destroy() { FWindow.reset(); }

  std::vector<std::uint32_t> Messages;
  std::vector<std::uint32_t> Codes;
  std::vector<std::string> Payloads;
  // Given back for each message until a test changes it: 1 accepts, 0 refuses, kUndoManagerBusy
  // puts the client off.
  std::intptr_t Result = 1;

 private:
  std::unique_ptr<TMessageWindow> FWindow;
};

// The program started ends without a word, so the only manager the client hears of is the window
// whose handle a test posts with WM_UNDOMANAGER_READY.
TUndoClientOptions NoManagerProgram() {
  TUndoClientOptions options;
  options.ManagerProgram = "/bin/true";
  return options;
}

// The bytes of a saved history with the given number of actions, as a manager would send them.
// HistoryOf(2) holds the ids 1 and 2, with the targets /d/0 and /d/1.
std::string HistoryOf(int actions) {
  TScandroftUndo history;
  for (int i = 0; i < actions; ++i) history.AddAction(Record("/d/" + std::to_string(i)));
  return undotest::Saved(history);
}

TEST(UndoClientScripted, ReadyOpensTheFileAndTheEventFollowsTheHistoryMessage) {
  TScriptedWindow manager;
  TRig rig("/h/one.mxu", NoManagerProgram());
  // The ready message carries the manager's window, and the client sends its requests there from
  // then on.
  PostMessage(rig.Client->Handle(), WM_UNDOMANAGER_READY, 0, manager.Handle());
  ASSERT_TRUE(PumpUntil([&] { return !manager.Codes.empty(); }));
  EXPECT_EQ(manager.Codes[0], cdOpenHistory);
  // Ten characters and the closing zero, which is part of the block. The length is given because a
  // string made from the literal alone would stop before the zero.
  EXPECT_EQ(manager.Payloads.back(), std::string("/h/one.mxu\0", 11));
  EXPECT_FALSE(rig.Client->IsReady());
  rig.InSend = true;
  // Send returns after the client's handler has run. The history is therefore in place on the next
  // line, while the event comes only with a later pump.
  EXPECT_EQ(manager.Send(rig.Client->Handle(), cdHistory, HistoryOf(2)), 0);
  rig.InSend = false;
  EXPECT_EQ(rig.HistoryChanged, 0) << "not inside the message";
  EXPECT_TRUE(rig.Client->IsReady());
  EXPECT_EQ(rig.Client->History()->Count(), 2);
  PumpFor(100);
  EXPECT_EQ(rig.HistoryChanged, 1);
  EXPECT_FALSE(rig.ChangedInsideSend);
  // A history nobody asked for replaces the old one under the same name.
  manager.Send(rig.Client->Handle(), cdHistory, HistoryOf(3));
  EXPECT_EQ(rig.Client->History()->Count(), 3);
  EXPECT_EQ(rig.Client->HistoryFileName(), "/h/one.mxu");
  PumpFor(50);
  EXPECT_EQ(rig.HistoryChanged, 2);
  EXPECT_EQ(manager.Codes.size(), 1u) << "nothing asked again";
}

TEST(UndoClientScripted, DamagedXmlKeepsTheHistoryAndAsksAgainUntilCleared) {
  TScriptedWindow manager;
  TRig rig("/h/one.mxu", NoManagerProgram());
  PostMessage(rig.Client->Handle(), WM_UNDOMANAGER_READY, 0, manager.Handle());
  ASSERT_TRUE(PumpUntil([&] { return manager.Codes.size() == 1; }));
  manager.Send(rig.Client->Handle(), cdHistory, HistoryOf(1));
  int calls = 0;
  // The first call leaves the name, so the client asks again; the second clears it, which ends the
  // asking.
  rig.OnText = [&](std::string& pending) {
    if (++calls == 2) pending.clear();
  };
  // Cut off after 200 characters, so the XML is incomplete.
  const std::string damaged = HistoryOf(2).substr(0, 200);
  manager.Send(rig.Client->Handle(), cdHistory, damaged);
  // Checked without pumping: a text is reported inside the message, unlike the event for a new
  // history.
  ASSERT_EQ(rig.Texts.size(), 1u);
  EXPECT_EQ(rig.Texts[0].rfind(
                "An error occurred while reading the XML structure of the file one.mxu.  If this "
                "file was saved by Scandroft, it may have been truncated or damaged.",
                0),
            0u);
  EXPECT_NE(rig.Texts[0].find(".\r\n\r\n"), std::string::npos);
  EXPECT_EQ(rig.Client->History()->Count(), 1);
  // The open goes out again once the message has returned.
  ASSERT_TRUE(PumpUntil([&] { return manager.Codes.size() == 2; }));
  EXPECT_EQ(manager.Codes[1], cdOpenHistory);
  manager.Send(rig.Client->Handle(), cdHistory, damaged);
  PumpFor(100);
  EXPECT_EQ(manager.Codes.size(), 2u) << "cleared: not asked again";
  EXPECT_TRUE(rig.Client->IsReady());
  EXPECT_EQ(rig.Client->History()->Count(), 1);
}

// A record that was not accepted must not be lost: AddUndoRecord gives it back as a complete undo
// file that the caller can keep. The two cases cover a manager that says no and one whose window
// no longer exists.
TEST(UndoClientScripted, ARefusedOrUndeliveredRecordComesBackAsAnUndoFile) {
  struct Case {
    const char* Name;
    std::intptr_t Result;
    bool Destroyed;
  } cases[] = {{"refused", 0, false}, {"manager gone", 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TScriptedWindow manager;
    // Without a file name the client is ready on the manager's word alone and sends no open, so
    // cdAddAction is the only code expected below.
    TRig rig("", NoManagerProgram());
    PostMessage(rig.Client->Handle(), WM_UNDOMANAGER_READY, 0, manager.Handle());
    ASSERT_TRUE(rig.Ready());
    manager.Result = c.Result;
    if (c.Destroyed) manager.Destroy();
    std::unique_ptr<TMemoryStream> back = rig.Client->AddUndoRecord(Record("/d/r.txt"));
    ASSERT_NE(back, nullptr);
    // The stream is left at its end, as after writing. A caller that reads from it has to go back
    // to the start first; ToString gives the whole content regardless.
    EXPECT_EQ(back->Position(), back->Size());
    std::unique_ptr<TScandroftUndo> record = HistoryFrom(back->ToString());
    EXPECT_EQ(record->MaxActionId, 1);
    ASSERT_EQ(record->Count(), 1);
    EXPECT_EQ(record->Actions(0).Id, 1);
    EXPECT_EQ(record->Actions(0).Files(0).TargetFile, "/d/r.txt");
    // A manager that is gone is started again: ready once it says so.
    EXPECT_EQ(!c.Destroyed, rig.Client->IsReady());
    EXPECT_FALSE(rig.Client->Modifying());
    if (!c.Destroyed) {
      EXPECT_EQ(manager.Codes, std::vector<std::uint32_t>{cdAddAction});
    }
  }
}

// Statuses are taken into the history held and heard as such: they answer
// a query, but not a command, which still waits for its history.
TEST(UndoClientScripted, StatusesAnswerAQueryAndUpdateTheHistoryHeld) {
  TScriptedWindow manager;
  TRig rig("/h/one.mxu", NoManagerProgram());
  PostMessage(rig.Client->Handle(), WM_UNDOMANAGER_READY, 0, manager.Handle());
  ASSERT_TRUE(PumpUntil([&] { return !manager.Codes.empty(); }));
  manager.Send(rig.Client->Handle(), cdHistory, HistoryOf(2));
  ASSERT_TRUE(rig.Ready());
  PumpFor(50);
  ASSERT_EQ(rig.HistoryChanged, 1);

  ASSERT_TRUE(rig.Client->RefreshHistory());
  EXPECT_FALSE(rig.Client->IsReady());
  // Action 1 has status no, and its file 0 has status 4, which is read back below as
  // usfBackupDeleted. Nine characters make up the line, and the closing zero is added after them.
  manager.Send(rig.Client->Handle(), cdStatuses, std::string("1 no 0 4\n", 9) + '\0');
  EXPECT_TRUE(rig.Client->IsReady());
  const TUndoAction& action = *rig.Client->History()->FindAction(1);
  EXPECT_EQ(action.Status, usaNo);
  EXPECT_EQ(action.Files(0).Status, usfBackupDeleted);
  // Only actions named in the message change; the other keeps the status it had.
  EXPECT_EQ(rig.Client->History()->FindAction(2)->Status, usaFully);
  PumpFor(50);
  EXPECT_EQ(rig.StatusesChanged, 1);
  // Still 1: new statuses raise their own event and do not count as a new history.
  EXPECT_EQ(rig.HistoryChanged, 1);

  rig.Client->DeleteAction(2);
  // Taken into the history held although a command is running, but the command stays open: only a
  // history can show what the delete did.
  manager.Send(rig.Client->Handle(), cdStatuses, std::string("2 no 0 4\n", 9) + '\0');
  EXPECT_FALSE(rig.Client->IsReady()) << "the command is not answered yet";
  EXPECT_TRUE(rig.Client->Modifying());
  EXPECT_EQ(rig.Client->History()->FindAction(2)->Status, usaNo);
  manager.Send(rig.Client->Handle(), cdHistory, HistoryOf(1));
  EXPECT_TRUE(rig.Client->IsReady());
  // Statuses that do not fit (broken, or of an action not held) change nothing.
  manager.Send(rig.Client->Handle(), cdStatuses, std::string("1 no 9 4\n", 9) + '\0');
  // Action 5 is not in the history. The message before it names action 1, which is, but a file 9
  // that the action does not have.
  manager.Send(rig.Client->Handle(), cdStatuses, std::string("5 no 0 4\n", 9) + '\0');
  PumpFor(50);
  EXPECT_EQ(rig.StatusesChanged, 2);
  // The broken line began with a valid "1 no", yet action 1 is still fully undoable: a line is
  // taken whole or not at all.
  EXPECT_EQ(rig.Client->History()->FindAction(1)->Status, usaFully);
}

TEST(UndoClientScripted, BeforeTheManagerIsReadyNothingIsSent) {
  TRig rig("", NoManagerProgram());
  EXPECT_FALSE(rig.Client->IsReady()) << "an empty name alone is not ready";
  // A false here means nothing was sent, and the caller has to ask again later.
  EXPECT_FALSE(rig.Client->RefreshHistory());
  std::unique_ptr<TMemoryStream> back = rig.Client->AddUndoRecord(Record("/d/r.txt"));
  ASSERT_NE(back, nullptr) << "kept for the caller";
  EXPECT_EQ(HistoryFrom(back->ToString())->Count(), 1);
  // A file chosen meanwhile is opened once the manager is.
  rig.Client->SelectHistoryFile("/h/later.mxu");
  // Made only now, after the client was given its file, so the open below must come from the name
  // the client remembered.
  TScriptedWindow manager;
  PostMessage(rig.Client->Handle(), WM_UNDOMANAGER_READY, 0, manager.Handle());
  ASSERT_TRUE(PumpUntil([&] { return !manager.Codes.empty(); }));
  EXPECT_EQ(manager.Payloads.back(), std::string("/h/later.mxu\0", 13));
}

TEST(UndoClientScripted, ErrorTextsAfterACommandKeepModifyingAndSaveUnderTheChosenName) {
  TScriptedWindow manager;
  TRig rig("/h/one.mxu", NoManagerProgram());
  PostMessage(rig.Client->Handle(), WM_UNDOMANAGER_READY, 0, manager.Handle());
  ASSERT_TRUE(PumpUntil([&] { return manager.Codes.size() == 1; }));
  manager.Send(rig.Client->Handle(), cdHistory, HistoryOf(1));
  rig.Client->DeleteAction(1);
  // The delete is a message of its own, not a WM_COPYDATA block, so it appears in Messages and
  // leaves Codes at one entry.
  ASSERT_TRUE(PumpUntil([&] { return manager.Messages.back() == WM_UNDOMANAGER_DELETE; }));
  rig.OnText = [](std::string& pending) { pending = "/h/two.mxu"; };
  manager.Send(rig.Client->Handle(), cdErrorText, std::string("disk full\0", 10));
  // The closing zero belongs to the block, not to the text the handler gets.
  ASSERT_EQ(rig.Texts, std::vector<std::string>{"disk full"});
  EXPECT_TRUE(rig.Modifying[0]);
  ASSERT_TRUE(PumpUntil([&] { return manager.Codes.size() == 2; }));
  // The delete is still unsettled, so the new name is saved to. Without a change at stake the
  // client would ask for an open.
  EXPECT_EQ(manager.Codes[1], cdSaveHistoryAs);
  EXPECT_EQ(manager.Payloads.back(), std::string("/h/two.mxu\0", 11));
  // Sending the save-as settles nothing; the change is over only when a history comes back.
  EXPECT_TRUE(rig.Client->Modifying());
}

// A save-as answered busy while a command runs: the command's answer that
// follows is not the save-as's, which still goes out.
TEST(UndoClientScripted, AnAnswerToACommandDoesNotSettleASaveAsAnsweredBusy) {
  TScriptedWindow manager;
  TRig rig("/h/one.mxu", NoManagerProgram());
  PostMessage(rig.Client->Handle(), WM_UNDOMANAGER_READY, 0, manager.Handle());
  ASSERT_TRUE(PumpUntil([&] { return manager.Codes.size() == 1; }));
  manager.Send(rig.Client->Handle(), cdHistory, HistoryOf(1));
  rig.Client->DeleteBackups(1);
  ASSERT_TRUE(PumpUntil([&] { return manager.Messages.back() == WM_UNDOMANAGER_WIPE; }));
  // Applies to the save-as sent on the next line, which goes out at once: the code is there
  // without pumping.
  manager.Result = kUndoManagerBusy;
  rig.Client->SelectHistoryFile("/h/two.mxu");
  ASSERT_EQ(manager.Codes.size(), 2u);
  manager.Result = 1;
  // This history answers the DeleteBackups. The save-as was put off, so the client stays not ready
  // and keeps the old name.
  manager.Send(rig.Client->Handle(), cdHistory, HistoryOf(1));
  EXPECT_FALSE(rig.Client->IsReady());
  EXPECT_EQ(rig.Client->HistoryFileName(), "/h/one.mxu");
  // The manager's word that it is free again, upon which the client repeats the request that was
  // put off.
  PostMessage(rig.Client->Handle(), WM_UNDOMANAGER_IDLE, 0, manager.Handle());
  ASSERT_TRUE(PumpUntil([&] { return manager.Codes.size() >= 3; }));
  EXPECT_EQ(manager.Codes.back(), cdSaveHistoryAs);
  EXPECT_EQ(manager.Payloads.back(), std::string("/h/two.mxu\0", 11));
  manager.Send(rig.Client->Handle(), cdHistory, HistoryOf(1));
  EXPECT_TRUE(rig.Client->IsReady());
  // The new name holds from the history that answers the repeated save-as, not from the moment it
  // was asked for.
  EXPECT_EQ(rig.Client->HistoryFileName(), "/h/two.mxu");
  PumpFor(50);
  EXPECT_EQ(manager.Codes.size(), 3u) << "sent once more, not twice";
}

// Here the scripted window plays a second client against the real manager, which shows the
// manager's answers as they are sent.
TEST(UndoClientScripted, TheManagerServesOnlyRegisteredWindowsAndRefusesAnUnreadableRecord) {
  TTempDir dir;
  TRig rig(dir / "h.mxu");
  ASSERT_TRUE(rig.HasHistory(0));
  const TWindowHandle manager = rig.Client->ManagerWnd();
  // The slash binds tighter than the plus, so this is the full path with the closing zero added to
  // it.
  const std::string name = dir / "h.mxu" + std::string(1, '\0');
  TScriptedWindow other;
  // As a client the window answers 0, which is also what the real client gives for a history.
  other.Result = 0;
  EXPECT_EQ(other.Send(manager, cdOpenHistory, name), 0) << "not registered";
  PostMessage(manager, WM_UNDOMANAGER_REGISTER, 0, other.Handle());
  ASSERT_TRUE(PumpUntil([&] { return !other.Messages.empty(); }));
  EXPECT_EQ(other.Messages[0], WM_UNDOMANAGER_READY);
  // The return value says only that the request was taken; the history follows as a message of its
  // own.
  EXPECT_EQ(other.Send(manager, cdOpenHistory, name), 1);
  ASSERT_TRUE(PumpUntil([&] { return other.Codes.size() == 1; }));
  EXPECT_EQ(other.Codes[0], cdHistory);
  EXPECT_EQ(HistoryFrom(other.Payloads.back())->Count(), 0);
  // The refusal comes twice: at once as the result 0, and then as an error text that gives the
  // reason.
  EXPECT_EQ(other.Send(manager, cdAddAction, "<?xml version=\"1.0\"?><scandroft"), 0);
  ASSERT_TRUE(PumpUntil([&] { return other.Codes.size() == 2; }));
  EXPECT_EQ(other.Codes[1], cdErrorText);
  EXPECT_EQ(other.Payloads.back().rfind("An error occurred while reading the XML structure", 0),
            0u);
  // Sent and not posted, so the manager has dropped the window before it is destroyed at the end
  // of the test.
  EXPECT_EQ(SendMessage(manager, WM_UNDOMANAGER_UNREGISTER, 0, other.Handle()), 1);
  // The client's history is untouched.
  ASSERT_TRUE(rig.Client->RefreshHistory());
  ASSERT_TRUE(rig.Ready());
  EXPECT_EQ(rig.Client->History()->Count(), 0);
}

// The manager works in a folder of its own: a relative name would name a
// file there, and a folder is no history. It refuses both, for every
// request that names a file, and writes nothing.
TEST(UndoClientScripted, TheManagerRefusesRelativeNamesAndFolders) {
  TTempDir dir;
  TRig rig(dir / "h.mxu");
  ASSERT_TRUE(rig.HasHistory(0));
  const TWindowHandle manager = rig.Client->ManagerWnd();
  TScriptedWindow other;
  PostMessage(manager, WM_UNDOMANAGER_REGISTER, 0, other.Handle());
  ASSERT_TRUE(PumpUntil([&] { return !other.Messages.empty(); }));
  // A folder with a history file's ending, so that only its being a folder can be the reason for
  // the refusal.
  ForceDirectories(dir / "folder.mxu");
  struct Case {
    std::uint32_t Code;
    // Refusal is a part of the text to look for, not all of it.
    std::string Name, Refusal;
  } cases[] = {
      {cdOpenHistory, "rel.mxu", "\"rel.mxu\" is not an absolute path"},
      {cdOpenHistoryToAdd, "sub/rel.mxu", "\"sub/rel.mxu\" is not an absolute path"},
      {cdOpenHistory, dir / "folder.mxu", "\"" + dir / "folder.mxu\" is a folder, not a file"},
      {cdOpenHistoryToAdd, dir / "folder.mxu/", "is a folder, not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Every case ends in the same code, so the wait has to be for one more entry; looking at the
    // last code alone would pass on the previous case's answer.
    const std::size_t before = other.Codes.size();
    EXPECT_EQ(other.Send(manager, c.Code, c.Name + std::string(1, '\0')), 0);
    ASSERT_TRUE(PumpUntil([&] { return other.Codes.size() > before; }));
    EXPECT_EQ(other.Codes.back(), cdErrorText);
    EXPECT_NE(other.Payloads.back().find(c.Refusal), std::string::npos) << other.Payloads.back();
  }
  // A history is open again; saving or exporting it under a relative name
  // (or onto a folder) fails too.
  ASSERT_EQ(other.Send(manager, cdOpenHistory, dir / "h.mxu" + std::string(1, '\0')), 1);
  // The last code was an error text, so this becomes true only with the history just asked for.
  ASSERT_TRUE(PumpUntil([&] { return other.Codes.back() == cdHistory; }));
  const std::size_t before = other.Codes.size();
  EXPECT_EQ(other.Send(manager, cdSaveHistoryAs, std::string("rel.mxu\0", 8)), 0);
  ASSERT_TRUE(PumpUntil([&] { return other.Codes.size() > before; }));
  EXPECT_NE(other.Payloads.back().find("\"rel.mxu\" is not an absolute path"), std::string::npos);
  for (const std::string& name : {std::string("rel.mxu"), dir / "folder.mxu"})
    EXPECT_EQ(other.Send(manager, cdExportHistory, name + std::string(1, '\0')), 0) << name;
  EXPECT_EQ(SendMessage(manager, WM_UNDOMANAGER_UNREGISTER, 0, other.Handle()), 1);
  // The manager runs in the test program's folder.
  for (const char* name : {"rel.mxu", ".rel.mxu.journal", "sub"})
    EXPECT_FALSE(test::PathExists(ProgramFolder() + name)) << name;
  // An empty folder shows that nothing was written into it; the next check looks for the journal,
  // which would lie beside it under a leading dot.
  EXPECT_TRUE(std::filesystem::is_empty(dir / "folder.mxu"));
  EXPECT_FALSE(test::PathExists(dir / ".folder.mxu.journal"));
}

// The client names its history to the manager by absolute path, a relative
// name taken from the client's own working folder.
TEST(UndoClientScripted, RelativeNamesAreSentAsAbsolutePaths) {
  TScriptedWindow manager;
  TRig rig("rel.mxu", NoManagerProgram());
  PostMessage(rig.Client->Handle(), WM_UNDOMANAGER_READY, 0, manager.Handle());
  ASSERT_TRUE(PumpUntil([&] { return !manager.Codes.empty(); }));
  // The test process's own working folder, the one a relative name given to the client is taken
  // from.
  const std::string here = ExpandFileName(".");
  EXPECT_EQ(manager.Payloads.back(), here + "/rel.mxu" + std::string(1, '\0'));
  // The name is made absolute in the client itself, so callers too get the full path back.
  EXPECT_EQ(rig.Client->PendingFileName(), here + "/rel.mxu");
  // Settles the first open, so that the next selection starts from a ready client.
  manager.Send(rig.Client->Handle(), cdHistory, HistoryOf(0));
  rig.Client->SelectHistoryFile("sub/../other.mxu");
  ASSERT_TRUE(PumpUntil([&] { return manager.Codes.size() == 2; }));
  // The detour through sub is resolved before sending, so the manager gets one plain path.
  EXPECT_EQ(manager.Payloads.back(), here + "/other.mxu" + std::string(1, '\0'));
}

TEST(UndoProtocol, StartLineAndItsCheck) {
  // A fixed word, then the client's window in decimal digits; the parser must accept exactly this
  // form.
  EXPECT_EQ(UndoManagerArguments(1234), (std::vector<std::string>{"Scandroft", "1234"}));
  const struct {
    std::vector<std::string> Args;
    // Empty when the arguments must be refused: a word in another case, too few or too many
    // arguments, a sign, other characters after the digits, zero, or a number too large.
    std::optional<TWindowHandle> Client;
  } cases[] = {
      {{"Scandroft", "1234"}, 1234},
      {{"scandroft", "1234"}, std::nullopt},
      {{"Scandroft"}, std::nullopt},
      {{"Scandroft", "1234", "x"}, std::nullopt},
      {{"Scandroft", "12x"}, std::nullopt},
      {{"Scandroft", "+12"}, std::nullopt},
      {{"Scandroft", "0"}, std::nullopt},
      {{"Scandroft", "-5"}, std::nullopt},
      {{"Scandroft", "99999999999"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseUndoManagerArguments(c.Args), c.Client);
}

TEST(UndoProtocol, ErrorTextsByKind) {
  // Generic, so each error is stored under its own type. The wording depends on that type, which a
  // common base class as parameter would lose.
  const auto text = [](auto error) {
    return UndoReadErrorText(std::make_exception_ptr(error), "/a/b/h.mxu");
  };
  // Already a complete message, so it is passed on unchanged, without the file's name.
  EXPECT_EQ(text(EScandroftUndo("own words")), "own words");
  EXPECT_EQ(text(EVXXMLReader("bad tag")),
            "An error occurred while reading the XML structure of the file h.mxu.  If this file "
            "was saved by Scandroft, it may have been truncated or damaged.  If you created this "
            "file outside of Scandroft, make sure to validate it against Scandroft's XML schema, "
            "as explained in the help file.\r\n\r\nbad tag");
  // Names the file without its folders, h.mxu for /a/b/h.mxu, and puts the error's own message
  // last.
  EXPECT_EQ(text(EFOpenError("no such file")),
            "Unable to read the file h.mxu from disk.\r\n\r\nno such file");
  // A type without wording of its own gets the general text, still followed by its message.
  EXPECT_EQ(text(EConvertError("'x' is not a valid integer value")),
            "An unexpected error occured while reading h.mxu.\r\n\r\n'x' is not a valid integer "
            "value");
}

}  // namespace
}  // namespace scandroft
