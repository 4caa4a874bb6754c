// The real ScandroftUndoManager, started by clients in a message folder of
// the test's own: registering, sharing histories, ending, crashes, and undo
// of files replaced or moved by hand the way a run leaves them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <thread>

#include "model/action/action.h"
#include "model/model.h"
#include "model/stored/stored_files.h"
#include "model/undo/undo_action.h"
#include "model/undo/undo_client.h"
#include "model/undo/undo_history.h"
#include "model/undo/undo_journal.h"
#include "model/undo/undo_protocol.h"
#include "model/undo/undo_status.h"
#include "platform/files.h"
#include "platform/messages/message_window.h"
#include "platform/process.h"
#include "platform/streams.h"
#include "tests/support/child_process.h"
#include "tests/support/file_io.h"
#include "tests/support/message_folder.h"
#include "tests/support/pump.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tests/undomanager/undomanager_fixture.h"

namespace scandroft {
namespace {

using namespace undomanagertest;
using test::PumpUntil;
using test::ReadFile;
using test::WriteFile;

const std::string kManager = UNDO_MANAGER_PROGRAM;
const std::string kUndoClient = UNDOCLIENT_PROGRAM;

// A file of /proc/PID; empty once the process is gone. Reading one of a
// process that ends meanwhile fails with ESRCH, which a stream throws.
std::string ProcessFile(pid_t pid, const char* name) {
  const std::string path = "/proc/" + std::to_string(pid) + "/" + name;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text;
  char buffer[512];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  return n < 0 ? std::string() : text;
}

// A zombie of a detached manager is gone for us.
bool Zombie(pid_t pid) { return ProcessFile(pid, "stat").find(") Z ") != std::string::npos; }

// The running manager's process: a window handle holds its process id
// above its 9 slot bits.
pid_t ManagerPid() {
  const TWindowHandle window = FindWindow(kUndoManagerClass);
  if (!window) return 0;
  const pid_t pid = window >> 9;
  const std::string name = ProcessFile(pid, "comm");
  return name.rfind("ScandroftUndo", 0) == 0 && !Zombie(pid) ? pid : 0;
}

bool Gone(pid_t pid, int timeoutMs = 10000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while ((kill(pid, 0) == 0 || errno != ESRCH) && !Zombie(pid)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Kills a manager in the middle of its work. The client is frozen first:
// it would start a new manager that carries on while the files are read.
testing::AssertionResult KillBoth(pid_t client, pid_t manager) {
  kill(client, SIGSTOP);
  kill(manager, SIGKILL);
  const bool gone = Gone(manager);
  kill(client, SIGKILL);
  WaitForProcess(client);
  if (!gone) return testing::AssertionFailure() << "manager " << manager << " still runs";
  if (const pid_t left = ManagerPid())
    return testing::AssertionFailure() << "manager " << left << " runs after " << manager;
  return testing::AssertionSuccess();
}

class TClient {
 public:
  explicit TClient(const std::string& history, TUndoClientOptions options = {}) {
    options.ManagerProgram = kManager;
    Client = std::make_unique<TScandroftUndoClient>(
        history, [this](TScandroftUndoClient&) { ++Changes; },
        [this](TScandroftUndoClient&, const std::string& text, std::string& pending, bool) {
          Texts.push_back(text);
          pending.clear();
        },
        options);
  }
  bool Ready() { return PumpUntil([&] { return Client->IsReady(); }); }
  const TScandroftUndo& History() { return *Client->History(); }

  std::unique_ptr<TScandroftUndoClient> Client;
  int Changes = 0;
  std::vector<std::string> Texts;
};

class UndoManagerProcess : public testing::Test {
 protected:
  void SetUp() override {
    InitModel();
    FFolder = test::UseTestMessageFolder();
  }
  void TearDown() override {
    if (const pid_t pid = ManagerPid()) {
      kill(pid, SIGKILL);
      Gone(pid);
    }
  }

  // undoclient's standard output (and error, with both), and its status.
  test::TRun UndoClient(const std::string& history, const std::string& command,
                        bool withErrors = false) {
    return test::RunProgram(kUndoClient + " --manager " + kManager + " --history " + history +
                            " " + command + (withErrors ? " 2>&1" : " 2>/dev/null"));
  }

  // Files f0..f(files-1) replaced by hand ("old i" to "new i", backups
  // beside) and their record added to history as action 1, with the manager
  // of that addition gone again.
  void AddReplacedFiles(int files, const std::string& history) {
    std::unique_ptr<TUndoAction> record = RunRecord();
    for (int i = 0; i < files; ++i) {
      const std::string path = FTemp / ("f" + std::to_string(i));
      WriteFile(path, "old " + std::to_string(i));
      record->AddFile(ReplaceByHand(path, "new " + std::to_string(i)));
    }
    SaveRecord(std::move(record), FTemp / "rec.mxu");
    ASSERT_EQ(0, UndoClient(history, "add " + FTemp / "rec.mxu").Status);
    // The manager of that run ends with its last client; what comes next
    // must not find it still on its way out.
    if (const pid_t last = ManagerPid()) {
      ASSERT_TRUE(Gone(last));
    }
  }

  // AddReplacedFiles, then an undo of them started in a client process: its
  // pid and the manager's, once that runs.
  void StartUndoOfReplacedFiles(int files, const std::string& history, pid_t& client, pid_t& manager) {
    AddReplacedFiles(files, history);
    if (HasFatalFailure()) return;
    client = StartProcess({kUndoClient, "--manager", kManager, "--history", history, "undo", "1"});
    while (!(manager = ManagerPid())) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  std::string FFolder;
  test::TTempDir FTemp;
};

TEST_F(UndoManagerProcess, AHistoryInAMissingFolderStartsEmptyAndNothingIsWritten) {
  const std::string history = FTemp / "not/yet/h.mxu";
  TClient client(history);
  ASSERT_TRUE(client.Ready());
  EXPECT_EQ(0, client.History().Count());
  EXPECT_TRUE(PumpUntil([&] { return client.Changes == 1; }));
  EXPECT_TRUE(DirectoryExists(FTemp / "not/yet"));
  EXPECT_FALSE(test::PathExists(history));
}

TEST_F(UndoManagerProcess, TwoClientsShareOneHistoryByAnyNameOfItsFile) {
  ForceDirectories(FTemp / "real");
  ASSERT_EQ(0, symlink((FTemp / "real").c_str(), (FTemp / "link").c_str()));
  TClient first(FTemp / "real/h.mxu");
  ASSERT_TRUE(first.Ready());
  TClient second(FTemp / "link/./h.mxu");
  ASSERT_TRUE(second.Ready());
  std::unique_ptr<TUndoAction> record = RunRecord();
  record->AddFile(RecordOf(FTemp.Write("a.txt", "x")));
  EXPECT_EQ(nullptr, first.Client->AddUndoRecord(std::move(record)));
  ASSERT_TRUE(first.Ready());
  EXPECT_EQ(1, first.History().Count());
  // The other window hears of it when it asks.
  const int before = second.Changes;
  ASSERT_TRUE(second.Client->RefreshHistory());
  ASSERT_TRUE(PumpUntil([&] { return second.Changes > before; }));
  EXPECT_EQ(1, second.History().Count());
  // Nothing new: no history is sent.
  ASSERT_TRUE(second.Ready());
  ASSERT_TRUE(second.Client->RefreshHistory());
  ASSERT_TRUE(second.Ready());
  test::PumpFor(100);
  EXPECT_EQ(before + 1, second.Changes);
  EXPECT_EQ("1 fully", Statuses(*LoadHistory(FTemp / "real/h.mxu")));
  // A name differing only in case is another file, so another history.
  TClient third(FTemp / "real/H.mxu");
  ASSERT_TRUE(third.Ready());
  EXPECT_EQ(0, third.History().Count());
}

TEST_F(UndoManagerProcess, SavingOntoAFileAnotherHistoryUsesIsRefused) {
  TClient first(FTemp / "a.mxu");
  TClient second(FTemp / "b.mxu");
  ASSERT_TRUE(first.Ready());
  ASSERT_TRUE(second.Ready());
  std::unique_ptr<TUndoAction> record = RunRecord();
  record->AddFile(RecordOf(FTemp.Write("a.txt", "x")));
  EXPECT_EQ(nullptr, first.Client->AddUndoRecord(std::move(record)));
  ASSERT_TRUE(first.Ready());
  // A change awaited makes the next name a save-as.
  first.Client->DeleteAction(99);
  first.Client->SelectHistoryFile(FTemp / "b.mxu");
  ASSERT_TRUE(PumpUntil([&] { return !first.Texts.empty(); }));
  EXPECT_NE(std::string::npos, first.Texts.back().find("another Scandroft window uses"))
      << first.Texts.back();
  EXPECT_FALSE(test::PathExists(FTemp / "b.mxu"));
  EXPECT_EQ("1 fully", Statuses(*LoadHistory(FTemp / "a.mxu")));
}

TEST_F(UndoManagerProcess, AKilledClientIsUnregisteredAndTheLastOneEndsTheManager) {
  const std::string ready = FTemp / "ready";
  // The client runs in a child made before this process has any window.
  const pid_t child = test::StartChild([&] {
    TClient client(FTemp / "h.mxu");
    if (!client.Ready()) _exit(4);
    WriteFile(ready, "");
    while (true) CheckSynchronize(1000);
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!test::PathExists(ready) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const pid_t manager = ManagerPid();
  ASSERT_NE(0, manager);
  kill(child, SIGKILL);
  EXPECT_EQ(-SIGKILL, test::WaitChild(child));
  EXPECT_TRUE(Gone(manager));
}

TEST_F(UndoManagerProcess, TheLastUnregisterEndsTheManagerWhileHistoriesStayOpen) {
  auto first = std::make_unique<TClient>(FTemp / "a.mxu");
  auto second = std::make_unique<TClient>(FTemp / "b.mxu");
  ASSERT_TRUE(first->Ready());
  ASSERT_TRUE(second->Ready());
  const pid_t manager = ManagerPid();
  ASSERT_NE(0, manager);
  first.reset();
  test::PumpFor(200);
  EXPECT_FALSE(Gone(manager, 100));
  second.reset();
  EXPECT_TRUE(Gone(manager));
}

// Each window starts as the one before leaves: whether it reaches the
// manager that is ending or starts the next one, it is served.
TEST_F(UndoManagerProcess, AWindowThatComesAsTheLastOneLeavesIsServed) {
  // The gap swept across the manager's last moments.
  for (int gap = 0; gap < 400; gap += 16) {
    SCOPED_TRACE(gap);
    auto client = std::make_unique<TClient>(FTemp / "h.mxu");
    ASSERT_TRUE(client->Ready());
    client.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(gap));
  }
}

TEST_F(UndoManagerProcess, ABadCommandLineGivesExit2AndLeavesNoSocket) {
  const char* lines[] = {"", "Scandroft", "Scandroft 12x", "scandroft 12", "Scandroft 12 13",
                         "Scandroft -12", "Scandroft 0"};
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    const test::TRun run = test::RunProgram(kManager + " " + line + " 2>&1");
    EXPECT_EQ(2, run.Status);
    EXPECT_NE(std::string::npos, run.Out.find("keep it sychronized between multiple"));
    EXPECT_NE(std::string::npos, run.Out.find("Scandroft will do so for you."));
  }
  // The folder is not even made.
  if (DirectoryExists(FFolder)) {
    for (const TFileInfo& entry : ListDirectory(FFolder))
      EXPECT_TRUE(entry.Name == "." || entry.Name == "..") << entry.Name;
  }
}

TEST_F(UndoManagerProcess, AnotherUserCannotReachTheManager) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  const std::string ready = FTemp / "ready";
  chmod(FTemp.Path().c_str(), 0777);
  const pid_t child = test::StartChild([&] {
    TClient client(FTemp / "h.mxu");
    if (!client.Ready()) _exit(4);
    WriteFile(ready, "");
    while (true) CheckSynchronize(1000);
  });
  while (!test::PathExists(ready)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const std::string seen = test::RunUnprivileged([&] {
    try {
      const TWindowHandle manager = FindWindow(kUndoManagerClass);
      if (manager && PostMessage(manager, WM_UNDOMANAGER_REGISTER, 0, 12345)) return "reached";
      return "refused";
    } catch (const std::exception& e) {
      return "refused";
    }
  });
  EXPECT_EQ("refused", seen);
  kill(child, SIGKILL);
  test::WaitChild(child);
}

// A replace over several files, recorded and then undone through undoclient.
TEST_F(UndoManagerProcess, AReplaceIsUndoneToTheByteWithDatesAndModes) {
  std::unique_ptr<TUndoAction> record = RunRecord();
  struct TOld {
    std::string Path, Bytes;
    TDateTime Age;
    mode_t Mode;
  };
  std::vector<TOld> old;
  for (int i = 0; i < 5; ++i) {
    const std::string path = FTemp / ("d" + std::to_string(i % 2) + "/f" + std::to_string(i) + ".txt");
    ForceDirectories(ExtractFilePath(path));
    WriteFile(path, std::string(100 * i + 1, 'a') + "colour\n");
    chmod(path.c_str(), i % 2 ? 0600 : 0755);
    ShiftAge(path, -86400);
    old.push_back({path, ReadFile(path), AgeOf(path), ModeOf(path)});
    record->AddFile(ReplaceByHand(path, "color\n"));
  }
  SaveRecord(std::move(record), FTemp / "rec.mxu");
  const std::string history = FTemp / "h.mxu";
  const test::TRun added = UndoClient(history, "add " + FTemp / "rec.mxu");
  EXPECT_EQ(0, added.Status);
  EXPECT_EQ(0u, added.Out.find("1 fully ")) << added.Out;
  const test::TRun undone = UndoClient(history, "undo 1");
  EXPECT_EQ(0, undone.Status);
  EXPECT_EQ(0u, undone.Out.find("1 allundone ")) << undone.Out;
  for (const TOld& o : old) {
    SCOPED_TRACE(o.Path);
    EXPECT_EQ(o.Bytes, ReadFile(o.Path));
    EXPECT_NEAR(o.Age, AgeOf(o.Path), 1e-9);
    EXPECT_EQ(o.Mode, ModeOf(o.Path));
    EXPECT_FALSE(test::PathExists(o.Path + ".bak"));
  }
  std::unique_ptr<TScandroftUndo> saved = LoadHistory(history);
  ASSERT_EQ(1, saved->Count());
  for (int i = 0; i < saved->Actions(0).FileCount(); ++i)
    EXPECT_EQ(usfUndone, saved->Actions(0).Files(i).Status);
  // Purged now that it is done.
  const test::TRun cleaned = UndoClient(history, "clean");
  EXPECT_EQ(0, cleaned.Status);
  EXPECT_EQ("", cleaned.Out);
}

// The engine's own record of a replace, undone by the manager.
TEST_F(UndoManagerProcess, AReplaceRunByTheEngineIsUndone) {
#ifndef RUNACTION_PROGRAM
  GTEST_SKIP() << "tools/runaction is not built";
#else
  struct TOld {
    std::string Bytes;
    TDateTime Age;
    mode_t Mode;
  };
  std::map<std::string, TOld> old;
  ForceDirectories(FTemp / "tree/sub");
  const std::pair<const char*, const char*> files[] = {
      {"a.txt", "the cat sat"}, {"sub/b.sh", "#!/bin/sh\necho cat cat\n"}, {"c.txt", "no match"}};
  for (const auto& [name, bytes] : files) {
    const std::string path = FTemp / ("tree/" + std::string(name));
    WriteFile(path, bytes);
    chmod(path.c_str(), name[0] == 's' ? 0755 : 0640);
    ShiftAge(path, -7200);
    old[path] = {bytes, AgeOf(path), ModeOf(path)};
  }
  TScandroftAction action;
  action.ActionType = atReplace;
  action.SearchType = stLiteral;
  action.SearchText = u"cat";
  action.Replacement = u"dog";
  action.TargetType = ttSame;
  action.BackupType = btSingleBak;
  SaveActionFile(FTemp / "action.mxa", nullptr, action);
  ForceDirectories(FTemp / "config");
  const test::TRun run = test::RunProgram("XDG_CONFIG_HOME=" + FTemp / "config" + " " +
                                          RUNACTION_PROGRAM + " --undo " + FTemp / "rec.mxu " +
                                          FTemp / "action.mxa " + FTemp / "tree 2>&1");
  if (run.Status != 0 || !test::PathExists(FTemp / "rec.mxu"))
    GTEST_SKIP() << "runaction does not replace with --undo yet: " << run.Out;
  ASSERT_EQ("the dog sat", ReadFile(FTemp / "tree/a.txt"));
  const std::string history = FTemp / "h.mxu";
  ASSERT_EQ(0, UndoClient(history, "add " + FTemp / "rec.mxu").Status);
  const test::TRun undone = UndoClient(history, "undo 1");
  EXPECT_EQ(0, undone.Status);
  EXPECT_EQ(0u, undone.Out.find("1 allundone ")) << undone.Out;
  for (const auto& [path, o] : old) {
    SCOPED_TRACE(path);
    EXPECT_EQ(o.Bytes, ReadFile(path));
    EXPECT_NEAR(o.Age, AgeOf(path), 1e-9);
    EXPECT_EQ(o.Mode, ModeOf(path));
  }
  for (const TFileInfo& entry : ListDirectory(FTemp / "tree"))
    EXPECT_EQ(std::string::npos, entry.Name.find(".bak")) << entry.Name;
#endif
}

// What undoclient reports of an undo that kept a file aside or could not
// restore one: a line per such file on standard error, exit 1, and the
// history saying so; the other files are undone all the same.
TEST_F(UndoManagerProcess, AnUndoKeepsEditsAsideAndNamesWhatItDidNotRestore) {
  struct TCase {
    const char* Name;
    std::function<void(const std::string& a)> After;  // the disk after the run
    int BackupType;  // 0: no backups made
    const char* Status;
    const char* Report;
    const char* ABytes;
  } cases[] = {
      {"a line appended by hand", [](const std::string& a) { WriteFile(a, "new a\nmine\n"); }, 1,
       "allundone", "it is kept as", "old a"},
      {"run without backups", [](const std::string&) {}, 0, "no", "no backup of it was made",
       "new a"},
      {"one backup deleted", [](const std::string& a) { DeleteFile(a + ".bak"); }, 1, "no",
       "its backup", "new a"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    test::TTempDir temp;
    const std::string a = temp / "a.txt", b = temp / "b.txt";
    WriteFile(a, "old a");
    WriteFile(b, "old b");
    std::unique_ptr<TUndoAction> record = RunRecord();
    for (const std::string& path : {a, b}) {
      TUndoFileRecord file = ReplaceByHand(path, path == a ? "new a" : "new b");
      if (c.BackupType == 0) {
        DeleteFile(file.BackupFile);
        file.BackupFile.clear();
      }
      record->AddFile(file);
    }
    SaveRecord(std::move(record), temp / "rec.mxu");
    const std::string history = temp / "h.mxu";
    ASSERT_EQ(0, UndoClient(history, "add " + temp / "rec.mxu").Status);
    c.After(a);
    const test::TRun undone = UndoClient(history, "undo 1", true);
    EXPECT_EQ(1, undone.Status) << undone.Out;
    EXPECT_NE(std::string::npos, undone.Out.find(c.Report)) << undone.Out;
    EXPECT_NE(std::string::npos, undone.Out.find("1 " + std::string(c.Status) + " ")) << undone.Out;
    EXPECT_EQ(c.ABytes, ReadFile(a));
    EXPECT_EQ(c.BackupType ? "old b" : "new b", ReadFile(b));
    if (std::string(c.Status) == "allundone") {
      EXPECT_EQ("new a\nmine\n", ReadFile(a + ".~undo~"));
      EXPECT_NE(std::string::npos, undone.Out.find("  kept " + a + " as " + a + ".~undo~"))
          << undone.Out;
      EXPECT_EQ(a + ".~undo~", LoadHistory(history)->Actions(0).Files(0).KeptFile);
    }
  }
}

// Two runs replaced one file, the second one's "a.txt.bak" in the place of
// the first one's. A manager that has just loaded the history has not
// checked it yet; a wipe or an undo of the first action asked for at once
// still leaves the second run's backup and text alone and says so.
TEST_F(UndoManagerProcess, AWipeOrUndoRightAfterLoadingLeavesALaterRunsBackup) {
  for (const char* command : {"wipe 1", "undo 1"}) {
    SCOPED_TRACE(command);
    test::TTempDir temp;
    const std::string a = temp / "a.txt", history = temp / "h.mxu";
    WriteFile(a, "cat one");
    for (const char* text : {"dog one", "dog two"}) {
      DeleteFile(a + ".bak");
      std::unique_ptr<TUndoAction> record = RunRecord();
      record->AddFile(ReplaceByHand(a, text));
      SaveRecord(std::move(record), temp / "rec.mxu");
      ASSERT_EQ(0, UndoClient(history, "add " + temp / "rec.mxu").Status);
      if (const pid_t last = ManagerPid()) {
        ASSERT_TRUE(Gone(last));
      }
    }
    const test::TRun run = UndoClient(history, command, true);
    EXPECT_EQ(1, run.Status) << run.Out;
    EXPECT_NE(std::string::npos, run.Out.find("\"" + a + ".bak\" was")) << run.Out;
    EXPECT_EQ("dog two", ReadFile(a));
    EXPECT_EQ("dog one", ReadFile(a + ".bak"));
    EXPECT_NE(std::string::npos, run.Out.find("2 fully ")) << run.Out;
  }
}

// A run's record is added to a history the manager never reads whole for
// it: the record goes to the journal, the reply holds the highest id alone,
// and a window that opens the history later sees every action.
TEST_F(UndoManagerProcess, ARunsRecordIsJournaledWithoutReadingTheHistory) {
  const std::string history = FTemp / "h.mxu";
  for (int i = 0; i < 2; ++i) {
    std::unique_ptr<TUndoAction> record = RunRecord();
    record->AddFile(RecordOf(FTemp.Write("a" + std::to_string(i) + ".txt", "x")));
    SaveRecord(std::move(record), FTemp / "rec.mxu");
    ASSERT_EQ(0, UndoClient(history, "add " + FTemp / "rec.mxu").Status);
  }
  const std::string whole = ReadFile(history);
  {
    TUndoClientOptions options;
    options.ManagerProgram = kManager;
    options.RecordsOnly = true;
    TScandroftUndoClient client(history, nullptr, nullptr, options);
    ASSERT_TRUE(PumpUntil([&] { return client.IsReady(); }));
    std::unique_ptr<TUndoAction> record = RunRecord();
    record->AddFile(RecordOf(FTemp.Write("b.txt", "y")));
    EXPECT_EQ(nullptr, client.AddUndoRecord(std::move(record)));
    ASSERT_TRUE(PumpUntil([&] { return client.IsReady(); }));
    EXPECT_EQ(0, client.History()->Count());
    EXPECT_EQ(3, client.History()->MaxActionId);
  }
  EXPECT_EQ(whole, ReadFile(history));
  EXPECT_TRUE(test::PathExists(UndoJournalName(history)));
  const test::TRun query = UndoClient(history, "query");
  EXPECT_EQ(0u, query.Out.find("3 fully ")) << query.Out;
  EXPECT_EQ(3, std::count(query.Out.begin(), query.Out.end(), '\n')) << query.Out;
  // A delete is journaled as well; a whole save folds it in.
  ASSERT_EQ(0, UndoClient(history, "delete 1").Status);
  EXPECT_EQ(whole, ReadFile(history));
  EXPECT_EQ("3 fully,2 fully", Statuses(*LoadHistory(history)));
  std::unique_ptr<TScandroftUndo> read = LoadHistory(history);
  TMemoryStream bytes;
  read->SaveToStream(bytes);
  WriteUndoHistoryFile(history, bytes);
  EXPECT_FALSE(test::PathExists(UndoJournalName(history)));
  EXPECT_EQ("3 fully,2 fully", Statuses(*LoadHistory(history)));
}

TEST_F(UndoManagerProcess, UndoclientFindsTheManagerWithoutBeingTold) {
  const auto start = std::chrono::steady_clock::now();
  const test::TRun run = test::RunProgram(kUndoClient + " --history " + FTemp / "h.mxu query 2>&1");
  EXPECT_EQ(0, run.Status) << run.Out;
  EXPECT_EQ("", run.Out);
  // Found, not waited for: a client that missed the manager would sit out
  // the 30 s send time-out. The bound leaves room for a loaded machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(25));
}

// A Scandroft that ended before its manager came up leaves no manager
// behind: a window gone before registering, or one killed without a word.
TEST_F(UndoManagerProcess, AManagerWhoseClientsAreGoneEnds) {
  // A handle no window has.
  const pid_t orphan = StartProcess({kManager, "Scandroft", "12345"});
  EXPECT_EQ(0, WaitForProcess(orphan));
  // A client window that exists while the manager starts and then goes
  // without unregistering and before any connection of ours was used.
  const pid_t child = test::StartChild([&] {
    TMessageWindow window([](TMessage&) {});
    const pid_t manager = StartProcess({kManager, "Scandroft", std::to_string(window.Handle())});
    (void)manager;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    _exit(0);
  });
  EXPECT_EQ(0, test::WaitChild(child));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (ManagerPid() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(0, ManagerPid());
}

TEST_F(UndoManagerProcess, AMoveIsUndoneAndFailuresAreReported) {
  ForceDirectories(FTemp / "to");
  WriteFile(FTemp / "a.txt", "moved");
  WriteFile(FTemp / "b.txt", "moved too");
  std::unique_ptr<TUndoAction> record = RunRecord();
  record->AddFile(MoveByHand(FTemp / "a.txt", FTemp / "to/a.txt"));
  record->AddFile(MoveByHand(FTemp / "b.txt", FTemp / "to/b.txt"));
  SaveRecord(std::move(record), FTemp / "rec.mxu");
  const std::string history = FTemp / "h.mxu";
  ASSERT_EQ(0, UndoClient(history, "add " + FTemp / "rec.mxu").Status);
  // Something took b's old place: that file stays, the other goes back.
  WriteFile(FTemp / "b.txt", "new b");
  const test::TRun refused = UndoClient(history, "undo 1", true);
  EXPECT_EQ(1, refused.Status);
  EXPECT_NE(std::string::npos, refused.Out.find("another file stands there")) << refused.Out;
  EXPECT_EQ(std::string::npos, refused.Out.find("allundone")) << refused.Out;
  EXPECT_EQ("moved", ReadFile(FTemp / "a.txt"));
  EXPECT_EQ("moved too", ReadFile(FTemp / "to/b.txt"));
  DeleteFile(FTemp / "b.txt");
  const test::TRun undone = UndoClient(history, "undo 1");
  EXPECT_EQ(0, undone.Status);
  EXPECT_EQ(0u, undone.Out.find("1 allundone ")) << undone.Out;
  EXPECT_EQ("moved too", ReadFile(FTemp / "b.txt"));
  EXPECT_FALSE(test::PathExists(FTemp / "to/a.txt"));
}

TEST_F(UndoManagerProcess, AfterTheManagerIsKilledTheNextRequestStartsANewOne) {
  const std::string history = FTemp / "h.mxu";
  TClient client(history);
  ASSERT_TRUE(client.Ready());
  std::unique_ptr<TUndoAction> record = RunRecord();
  record->AddFile(RecordOf(FTemp.Write("a.txt", "x")));
  EXPECT_EQ(nullptr, client.Client->AddUndoRecord(std::move(record)));
  ASSERT_TRUE(client.Ready());
  const pid_t first = ManagerPid();
  ASSERT_NE(0, first);
  kill(first, SIGKILL);
  ASSERT_TRUE(Gone(first));
  test::PumpFor(100);
  const int before = client.Changes;
  ASSERT_TRUE(client.Client->RefreshHistory());
  ASSERT_TRUE(PumpUntil([&] { return client.Changes > before && client.Client->IsReady(); }));
  EXPECT_EQ("1 fully", Statuses(client.History()));
  const pid_t second = ManagerPid();
  EXPECT_NE(0, second);
  EXPECT_NE(first, second);
  // Commands reach the new manager too.
  client.Client->DeleteAction(1);
  ASSERT_TRUE(PumpUntil([&] { return client.Client->IsReady() && client.History().Count() == 0; }));
}

TEST_F(UndoManagerProcess, AKilledSaveLeavesTheOldOrTheNewHistory) {
  // Large enough that a save takes a while.
  const std::string history = FTemp / "h.mxu";
  {
    TScandroftUndo big;
    for (int i = 0; i < 600; ++i) {
      std::unique_ptr<TUndoAction> action = RunRecord();
      for (int j = 0; j < 10; ++j) {
        TUndoFileRecord file;
        file.TargetFile = FTemp / ("gone/" + std::to_string(i) + "/" + std::to_string(j));
        action->AddFile(file);
      }
      big.AddAction(std::move(action));
    }
    TFileStream out(history, fmCreate);
    big.SaveToStream(out);
  }
  std::unique_ptr<TUndoAction> record = RunRecord();
  record->AddFile(RecordOf(FTemp.Write("a.txt", "x")));
  SaveRecord(std::move(record), FTemp / "rec.mxu");
  std::mt19937 random(12345);
  int count = 600;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    const pid_t client = StartProcess({kUndoClient, "--manager", kManager, "--history", history,
                                       "add", FTemp / "rec.mxu"});
    pid_t manager = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(manager = ManagerPid()) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_NE(0, manager);
    // The save has begun once its temporary file shows beside the history;
    // then at some moment up to its rename (or a little after).
    auto saving = [&] {
      for (const TFileInfo& entry : ListDirectory(FTemp.Path()))
        if (entry.Name.rfind(".h.mxu.", 0) == 0) return true;
      return false;
    };
    while (!saving() && std::chrono::steady_clock::now() < deadline) {
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
    ASSERT_TRUE(KillBoth(client, manager));
    // What a killed save leaves behind: its temporary file, never the history.
    for (const TFileInfo& entry : ListDirectory(FTemp.Path()))
      if (entry.Name.rfind(".h.mxu.", 0) == 0) DeleteFile(FTemp / entry.Name);
    std::unique_ptr<TScandroftUndo> saved;
    ASSERT_NO_THROW(saved = LoadHistory(history));
    EXPECT_TRUE(saved->Count() == count || saved->Count() == count + 1) << saved->Count();
    count = saved->Count();
  }
}

TEST_F(UndoManagerProcess, AKilledUndoLeavesEachFileRestoredOrWithItsBackup) {
  const int files = 300;
  const std::string history = FTemp / "h.mxu";
  pid_t client = 0, manager = 0;
  ASSERT_NO_FATAL_FAILURE(StartUndoOfReplacedFiles(files, history, client, manager));
  // Once some files are back.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (ReadFile(FTemp / ("f" + std::to_string(files - 1))) != "old " + std::to_string(files - 1) &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  ASSERT_TRUE(KillBoth(client, manager));
  int restored = 0;
  for (int i = 0; i < files; ++i) {
    const std::string path = FTemp / ("f" + std::to_string(i));
    const std::string bytes = ReadFile(path);
    if (bytes == "old " + std::to_string(i)) {
      ++restored;
      EXPECT_FALSE(test::PathExists(path + ".bak")) << path;
    } else {
      EXPECT_EQ("new " + std::to_string(i), bytes);
      EXPECT_EQ("old " + std::to_string(i), ReadFile(path + ".bak"));
    }
  }
  EXPECT_GT(restored, 0);
  // A new manager finishes the job.
  const test::TRun again = UndoClient(history, "undo 1");
  EXPECT_EQ(0, again.Status);
  EXPECT_EQ(0u, again.Out.find("1 allundone ")) << again.Out;
  for (int i = 0; i < files; ++i)
    EXPECT_EQ("old " + std::to_string(i), ReadFile(FTemp / ("f" + std::to_string(i))));
}

// After an undo killed in the middle, the history says what was undone:
// no longer "fully", each file it calls undone is back, and the next
// manager reports the same before anything else looks at the disk.
TEST_F(UndoManagerProcess, AKilledUndoLeavesAHistoryThatSaysWhatWasUndone) {
  const int files = 300;
  const std::string history = FTemp / "h.mxu";
  pid_t client = 0, manager = 0;
  ASSERT_NO_FATAL_FAILURE(StartUndoOfReplacedFiles(files, history, client, manager));
  // Once the second file is back (the last first): the first one's note is
  // in the journal by then.
  const std::string second = FTemp / ("f" + std::to_string(files - 2));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (ReadFile(second) != "old " + std::to_string(files - 2) &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  ASSERT_TRUE(KillBoth(client, manager));
  std::unique_ptr<TScandroftUndo> read = LoadHistory(history);
  ASSERT_EQ(1, read->Count());
  const TUndoAction& action = read->Actions(0);
  EXPECT_NE(usaFully, action.Status);
  int undone = 0;
  for (int i = 0; i < files; ++i) {
    const std::string path = FTemp / ("f" + std::to_string(i));
    if (action.Files(i).Status != usfUndone) continue;
    ++undone;
    EXPECT_EQ("old " + std::to_string(i), ReadFile(path));
    EXPECT_FALSE(test::PathExists(path + ".bak")) << path;
  }
  EXPECT_GT(undone, 0);
  EXPECT_EQ(action.Status, undone == files ? usaAllUndone : usaPartially);
  const test::TRun query = UndoClient(history, "query");
  EXPECT_EQ(0, query.Status);
  EXPECT_EQ(std::string::npos, query.Out.find("1 fully ")) << query.Out;
  // A new manager finishes the job.
  const test::TRun again = UndoClient(history, "undo 1");
  EXPECT_EQ(0u, again.Out.find("1 allundone ")) << again.Out;
  for (int i = 0; i < files; ++i)
    EXPECT_EQ("old " + std::to_string(i), ReadFile(FTemp / ("f" + std::to_string(i))));
}

// An undo that takes several times a client's wait: the manager says it is
// alive while it works, so the client that asked for it waits for the
// result, and records sent meanwhile (by undoclient, which opens the whole
// history, and by a run, which only adds) are taken at once: they are in
// the history's file while the undo still runs.
TEST_F(UndoManagerProcess, ALongUndoIsWaitedForAndRecordsSentMeanwhileAreTakenAtOnce) {
  const int files = 40;
  const std::string wait = "2000";  // the undo below takes 40 x 300 ms
  const std::string history = FTemp / "h.mxu";
  ASSERT_NO_FATAL_FAILURE(AddReplacedFiles(files, history));
  std::unique_ptr<TUndoAction> second = RunRecord();
  WriteFile(FTemp / "g", "old g");
  second->AddFile(ReplaceByHand(FTemp / "g", "new g"));
  SaveRecord(std::move(second), FTemp / "rec2.mxu");

  const std::string out = FTemp / "undo.out";
  const pid_t undo = test::StartProgram(
      kUndoClient, {"--manager", kManager, "--wait", wait, "--history", history, "undo", "1"},
      {{"SCANDROFT_TEST_UNDO_FILE_DELAY_MS", "300"}}, out, out);
  // The last file comes back first: from then on the manager is busy.
  const std::string last = FTemp / ("f" + std::to_string(files - 1));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (ReadFile(last) != "old " + std::to_string(files - 1) &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_NE("old 0", ReadFile(FTemp / "f0")) << "the undo ended before the record came";

  const test::TRun added = test::RunProgram(kUndoClient + " --manager " + kManager + " --wait " +
                                            wait + " --history " + history + " add " +
                                            FTemp / "rec2.mxu 2>&1");
  EXPECT_EQ(0, added.Status) << added.Out;
  EXPECT_EQ(0u, added.Out.find("2 fully ")) << added.Out;
  {
    // A run's client only adds.
    TUndoClientOptions options;
    options.ManagerProgram = kManager;
    options.RecordsOnly = true;
    TScandroftUndoClient run(history, nullptr,
                             [](TScandroftUndoClient&, const std::string&, std::string& pending,
                                bool) { pending.clear(); },
                             options);
    ASSERT_TRUE(PumpUntil([&] { return run.IsReady(); }));
    std::unique_ptr<TUndoAction> third = RunRecord();
    WriteFile(FTemp / "h", "old h");
    third->AddFile(ReplaceByHand(FTemp / "h", "new h"));
    EXPECT_EQ(nullptr, run.AddUndoRecord(std::move(third)));
  }
  // Both are kept before the undo is done with its files.
  const std::string during = Statuses(*LoadHistory(history));
  const std::string first = ReadFile(FTemp / "f0");
  EXPECT_EQ("new 0", first) << "the records waited for the undo to end";
  EXPECT_EQ(0u, during.find("3 fully,2 fully,1 ")) << during;

  EXPECT_EQ(0, test::WaitChild(undo)) << ReadFile(out);
  EXPECT_EQ(0u, ReadFile(out).find("3 fully ")) << ReadFile(out);
  EXPECT_NE(std::string::npos, ReadFile(out).find("1 allundone ")) << ReadFile(out);
  for (int i = 0; i < files; ++i)
    EXPECT_EQ("old " + std::to_string(i), ReadFile(FTemp / ("f" + std::to_string(i))));
  std::unique_ptr<TScandroftUndo> saved = LoadHistory(history);
  EXPECT_EQ("3 fully,2 fully,1 allundone", Statuses(*saved));
  for (const TFileInfo& entry : ListDirectory(FTemp.Path()))
    EXPECT_EQ(std::string::npos, entry.Name.find("h-1")) << entry.Name;
}

// Polls the client until the history's first action satisfies done.
bool Settles(TClient& client, const std::function<bool(const TUndoAction&)>& done) {
  return PumpUntil(
      [&] {
        if (client.Client->IsReady()) {
          if (client.History().Count() > 0 && done(client.History().Actions(0))) return true;
          client.Client->RefreshHistory();
        }
        return false;
      },
      15000);
}

TEST_F(UndoManagerProcess, StatusesFollowTheDiskForLoadedAndAddedActions) {
  for (bool loaded : {true, false}) {
    SCOPED_TRACE(loaded ? "loaded" : "added in this run");
    test::TTempDir temp;
    WriteFile(temp / "a.txt", "old a");
    WriteFile(temp / "b.txt", "old b");
    std::unique_ptr<TUndoAction> record = RunRecord();
    record->AddFile(ReplaceByHand(temp / "a.txt", "new a"));
    record->AddFile(ReplaceByHand(temp / "b.txt", "new b"));
    const std::string history = temp / "h.mxu";
    std::unique_ptr<TClient> client;
    if (loaded) {
      TScandroftUndo saved;
      saved.AddAction(std::move(record));
      TFileStream out(history, fmCreate);
      saved.SaveToStream(out);
    }
    client = std::make_unique<TClient>(history);
    ASSERT_TRUE(client->Ready());
    if (!loaded) {
      EXPECT_EQ(nullptr, client->Client->AddUndoRecord(std::move(record)));
      ASSERT_TRUE(client->Ready());
    }
    ASSERT_TRUE(Settles(*client, [](const TUndoAction& a) { return a.Status == usaFully; }));
    WriteFile(temp / "a.txt", "edited by hand");
    EXPECT_TRUE(Settles(*client, [](const TUndoAction& a) {
      return a.Files(0).Status == usfTargetModified;
    }));
    DeleteFile(temp / "a.txt.bak");
    DeleteFile(temp / "b.txt.bak");
    EXPECT_TRUE(Settles(*client, [](const TUndoAction& a) { return a.Status == usaNo; }));
    client.reset();
    test::PumpFor(100);
  }
}

// A history whose checks take many passes (each action waits before it is
// checked): a window that keeps asking meanwhile gets "not checked yet"
// answers at once, never the whole history again, and hears of the checks
// in one or two small messages of statuses, which it applies to what it holds.
TEST_F(UndoManagerProcess, ChecksOfALoadedHistoryReachTheWindowAsAFewMessagesOfStatuses) {
  constexpr int kActions = 8;
  TScandroftUndo saved;
  for (int i = 0; i < kActions; ++i) {
    std::unique_ptr<TUndoAction> record = RunRecord();
    for (int j = 0; j < 2; ++j) {
      const std::string path = FTemp / ("f" + std::to_string(i) + "_" + std::to_string(j));
      WriteFile(path, "old");
      record->AddFile(ReplaceByHand(path, "new"));
    }
    saved.AddAction(std::move(record));
  }
  DeleteFile(FTemp / "f3_0.bak");  // action 4 becomes partially
  const std::string history = FTemp / "h.mxu";
  {
    TFileStream out(history, fmCreate);
    saved.SaveToStream(out);
  }
  // 8 actions of 150 ms: checked well inside the manager's notice interval.
  setenv("SCANDROFT_TEST_UNDO_CHECK_DELAY_MS", "150", 1);
  int statuses = 0;
  TUndoClientOptions options;
  options.ManagerProgram = kManager;
  options.OnStatusesChanged = [&](TScandroftUndoClient&) { ++statuses; };
  int histories = 0;
  const auto started = std::chrono::steady_clock::now();
  TScandroftUndoClient client(
      history, [&](TScandroftUndoClient&) { ++histories; },
      [](TScandroftUndoClient&, const std::string&, std::string& pending, bool) { pending.clear(); },
      options);
  unsetenv("SCANDROFT_TEST_UNDO_CHECK_DELAY_MS");
  ASSERT_TRUE(PumpUntil([&] { return histories == 1; }));
  auto unchecked = [&] {
    int count = 0;
    for (int i = 0; i < client.History()->Count(); ++i) count += client.History()->Actions(i).Unchecked;
    return count;
  };
  EXPECT_GT(unchecked(), kActions / 2);

  // Asked while checking: answered before the checks end, the statuses
  // still unchecked.
  ASSERT_TRUE(PumpUntil([&] { return client.IsReady(); }));
  ASSERT_TRUE(client.RefreshHistory());
  ASSERT_TRUE(PumpUntil([&] { return client.IsReady(); }));
  EXPECT_GT(unchecked(), 0);
  EXPECT_EQ(1, histories);

  // A window that keeps asking until it has seen every check.
  EXPECT_TRUE(PumpUntil(
      [&] {
        if (client.IsReady() && unchecked() > 0) client.RefreshHistory();
        return client.IsReady() && unchecked() == 0;
      },
      20000));
  EXPECT_EQ(1, histories) << "the whole history was sent again";
  // One message when the checks end, and at most one per 2 s before: a
  // loaded machine stretches the checks, never the rate.
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_GE(statuses, 1);
  EXPECT_LE(statuses, 2 + static_cast<int>(took / std::chrono::seconds(2)))
      << "in " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
  for (int i = 0; i < kActions; ++i) {
    const TUndoAction& action = client.History()->Actions(i);
    SCOPED_TRACE(action.Id);
    EXPECT_EQ(action.Id == 4 ? usaPartially : usaFully, action.Status);
    EXPECT_EQ(action.Id == 4 ? usfBackupDeleted : usfOk, action.Files(0).Status);
  }
}

// A window that fetches file lists when it shows them gets a history of 30
// runs without their files, each with its number of files and its status
// kept current; the files of an action come when it asks, in the place of
// the action it holds. A window that does not ask so still gets every file.
TEST_F(UndoManagerProcess, AWindowGetsRunsWithoutFilesAndAnActionsFilesWhenItAsks) {
  constexpr int kActions = 30, kFiles = 20;
  std::vector<TUndoFileRecord> files;
  for (int i = 0; i < kFiles; ++i) {
    const std::string path = FTemp / ("f" + std::to_string(i));
    WriteFile(path, "old " + std::to_string(i));
    files.push_back(ReplaceByHand(path, "new " + std::to_string(i)));
  }
  const std::string history = FTemp / "h.mxu";
  {
    TScandroftUndo saved;
    for (int a = 0; a < kActions; ++a) {
      std::unique_ptr<TUndoAction> record = RunRecord();
      for (const TUndoFileRecord& file : files) record->AddFile(file);
      saved.AddAction(std::move(record));
    }
    TFileStream out(history, fmCreate);
    saved.SaveToStream(out);
  }
  TUndoClientOptions listedOptions;
  listedOptions.FilesOnRequest = true;
  TClient listed(history, listedOptions);
  ASSERT_TRUE(listed.Ready());
  ASSERT_EQ(kActions, listed.History().Count());
  for (int i = 0; i < kActions; ++i) {
    EXPECT_FALSE(listed.History().Actions(i).HasFiles()) << i;
    EXPECT_EQ(kFiles, listed.History().Actions(i).OmittedFiles) << i;
  }
  TClient whole(history);
  ASSERT_TRUE(whole.Ready());
  ASSERT_EQ(kActions, whole.History().Count());
  EXPECT_EQ(kFiles, whole.History().Actions(0).FileCount());

  // The checks reach the actions without files too.
  DeleteFile(FTemp / "f0.bak");
  ASSERT_TRUE(Settles(listed, [](const TUndoAction& a) { return a.Status == usaPartially; }));
  EXPECT_FALSE(listed.History().Actions(0).HasFiles());

  const int changes = listed.Changes;
  listed.Client->RequestActionFiles(17);
  listed.Client->RequestActionFiles(999);  // no such action: answered all the same
  ASSERT_TRUE(PumpUntil([&] { return !listed.Client->ActionFilesAsked(); }));
  const TUndoAction* fetched = listed.History().FindAction(17);
  ASSERT_NE(nullptr, fetched);
  ASSERT_EQ(kFiles, fetched->FileCount());
  EXPECT_TRUE(fetched->HasFiles());
  EXPECT_EQ(std::string(FTemp / "f3"), fetched->Files(3).TargetFile);
  EXPECT_EQ(usfBackupDeleted, fetched->Files(0).Status);
  EXPECT_EQ(usfOk, fetched->Files(1).Status);
  EXPECT_FALSE(listed.History().FindAction(16)->HasFiles());
  EXPECT_EQ(kActions, listed.History().Count());
  EXPECT_TRUE(PumpUntil([&] { return listed.Changes > changes; })) << "the window hears of them";

  // The answer to a command is without file lists as well; the history
  // file is not rewritten for it.
  const std::string file = ReadFile(history);
  listed.Client->DeleteAction(1);
  ASSERT_TRUE(listed.Ready());
  ASSERT_EQ(kActions - 1, listed.History().Count());
  EXPECT_FALSE(listed.History().Actions(0).HasFiles());
  EXPECT_EQ(kActions - 1, LoadHistory(history)->Count());
  EXPECT_EQ(kFiles, LoadHistory(history)->Actions(0).FileCount()) << "the file keeps every file";
  EXPECT_EQ(file, ReadFile(history)) << "the journal keeps the change";
}

TEST_F(UndoManagerProcess, SigtermEndsTheManagerCleanly) {
  TClient client(FTemp / "h.mxu");
  ASSERT_TRUE(client.Ready());
  const pid_t manager = ManagerPid();
  ASSERT_NE(0, manager);
  kill(manager, SIGTERM);
  EXPECT_TRUE(Gone(manager));
  test::PumpFor(100);
  EXPECT_EQ(0, FindWindow(kUndoManagerClass));
}

}  // namespace
}  // namespace scandroft
