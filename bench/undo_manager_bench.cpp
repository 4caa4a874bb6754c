// The undo manager program as a window meets it: adding a record to
// histories of 100, 1,000 and 5,000 actions of 20 files each (the manager
// saves the whole history and sends it back), asking whether the history
// changed (no, and yes: the whole history comes), and how long the
// statuses of a loaded history take to settle. Then histories of 1, 10
// and 30 actions of 8,000 files each (a run over a real tree): a query
// right after the manager opened one (its statuses still being checked),
// the whole history asked for again (with and without file lists), a new
// window's first answer, one action's files, a wipe, and the history file
// loaded, saved whole, changed by an undo and added to; and a history of
// 100,000 files loaded.
//
// Runs the real ScandroftUndoManager in a message folder of its own.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/undo_record_support.h"
#include "model/model.h"
#include "model/undo/undo_action.h"
#include "model/undo/undo_client.h"
#include "model/undo/undo_history.h"
#include "model/undo/undo_journal.h"
#include "platform/dispatcher.h"
#include "platform/files.h"
#include "platform/streams.h"

using namespace scandroft;

namespace {

constexpr int kFiles = 20;

// A folder of the benchmark's own, with the message folder inside.
const std::string& Folder() {
  static const std::string folder = [] {
    static char name[] = "/tmp/undo-manager-bench-XXXXXX";
    const std::string made = mkdtemp(name);
    ForceDirectories(made + "/run");
    setenv("XDG_RUNTIME_DIR", (made + "/run").c_str(), 1);
    // The twenty files every record names, with their backups.
    for (int f = 0; f < kFiles; ++f) {
      const std::string path = made + "/f" + std::to_string(f) + ".txt";
      AtomicWriteFile(path, "new content " + std::to_string(f));
      AtomicWriteFile(path + ".bak", "old content " + std::to_string(f));
    }
    // The big rows leave hundreds of megabytes here.
    std::atexit([] { std::filesystem::remove_all(name); });
    return made;
  }();
  return folder;
}

std::unique_ptr<TUndoAction> Record() {
  auto record = bench::ReplaceRecord();
  for (int f = 0; f < kFiles; ++f) record->AddFile(bench::BakFileRecord(Folder() + "/f" + std::to_string(f) + ".txt"));
  return record;
}

// A history file of that many actions whose statuses say "partially": the
// manager's checks make them "fully".
std::string HistoryFile(int actions, const std::string& name) {
  const std::string fileName = Folder() + "/" + name + std::to_string(actions) + ".mxu";
  TScandroftUndo history;
  for (int i = 0; i < actions; ++i) history.AddAction(Record()).Status = usaPartially;
  TFileStream out(fileName, fmCreate);
  history.SaveToStream(out);
  return fileName;
}

// Opens the history and waits until its statuses have settled (a query
// that brings no change), so that what follows is measured alone.
// changes counts the histories received; it must outlive the client.
std::unique_ptr<TScandroftUndoClient> Open(const std::string& history, int* changes,
                                           bool settle = true, bool filesOnRequest = false) {
  TUndoClientOptions options;
  options.FilesOnRequest = filesOnRequest;
  options.ManagerProgram = UNDO_MANAGER_PROGRAM;
  options.WaitMilliseconds = 120000;
  auto client = std::make_unique<TScandroftUndoClient>(
      history, [changes](TScandroftUndoClient&) { ++*changes; },
      [](TScandroftUndoClient&, const std::string&, std::string& pending, bool) { pending.clear(); },
      options);
  client->WaitUntilReady();
  for (int before = -1; settle && before != *changes;) {
    before = *changes;
    CheckSynchronize(1500);
    client->RefreshHistory();
    client->WaitUntilReady();
    CheckSynchronize(10);
  }
  return client;
}

void BM_UndoManagerAdd(benchmark::State& state) {
  InitModel();
  const int actions = static_cast<int>(state.range(0));
  int changes = 0;
  std::unique_ptr<TScandroftUndoClient> client = Open(HistoryFile(actions, "add"), &changes);
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<TUndoAction> record = Record();
    state.ResumeTiming();
    if (client->AddUndoRecord(std::move(record))) state.SkipWithError("refused");
    client->WaitUntilReady();
  }
}
BENCHMARK(BM_UndoManagerAdd)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UndoManagerQueryUnchanged(benchmark::State& state) {
  InitModel();
  int changes = 0;
  std::unique_ptr<TScandroftUndoClient> client =
      Open(HistoryFile(static_cast<int>(state.range(0)), "query"), &changes);
  for (auto _ : state) {
    client->RefreshHistory();
    client->WaitUntilReady();
  }
}
BENCHMARK(BM_UndoManagerQueryUnchanged)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole history sent: what a changed history's query costs.
void BM_UndoManagerQueryWhole(benchmark::State& state) {
  InitModel();
  const std::string history = HistoryFile(static_cast<int>(state.range(0)), "whole");
  int changes = 0;
  std::unique_ptr<TScandroftUndoClient> client = Open(history, &changes);
  for (auto _ : state) {
    client->SelectHistoryFile(history);
    client->WaitUntilReady();
  }
}
BENCHMARK(BM_UndoManagerQueryWhole)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

// From opening a history until every action's status is current (polled
// every 10 ms, so the figure is up to 10 ms high).
void BM_UndoManagerStatusesSettle(benchmark::State& state) {
  InitModel();
  const int actions = static_cast<int>(state.range(0));
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string history = HistoryFile(actions, "settle" + std::to_string(round++) + "-");
    state.ResumeTiming();
    int changes = 0;
    std::unique_ptr<TScandroftUndoClient> client = Open(history, &changes, false);
    auto settled = [&] {
      const TScandroftUndo* h = client->History();
      if (!h || h->Count() != actions) return false;
      for (int i = 0; i < h->Count(); ++i)
        if (h->Actions(i).Status != usaFully) return false;
      return true;
    };
    while (!settled()) {
      if (client->IsReady()) client->RefreshHistory();
      CheckSynchronize(10);
    }
    state.PauseTiming();
    client.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UndoManagerStatusesSettle)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// ---- Histories of 8,000 files per action

constexpr int kBigFiles = 8000;

// The 8,000 files (and their backups) every big record names.
const std::string& BigFolder() {
  static const std::string folder = [] {
    const std::string made = Folder() + "/big";
    for (int d = 0; d < kBigFiles / 100; ++d) ForceDirectories(made + "/d" + std::to_string(d));
    for (int f = 0; f < kBigFiles; ++f) {
      const std::string path =
          made + "/d" + std::to_string(f / 100) + "/file" + std::to_string(f) + ".txt";
      // Not synced: 16,000 synced writes would take minutes.
      for (const auto& [name, text] : {std::pair{path, "new content "}, {path + ".bak", "old content "}}) {
        TFileStream out(name, fmCreate);
        const std::string bytes = text + std::to_string(f);
        out.WriteBuffer(bytes.data(), bytes.size());
      }
    }
    return made;
  }();
  return folder;
}

// A record of the first `count` of the 8,000 files.
std::unique_ptr<TUndoAction> BigRecord(int count = kBigFiles) {
  static const std::vector<TUndoFileRecord> files = [] {
    std::vector<TUndoFileRecord> made;
    for (int f = 0; f < kBigFiles; ++f) {
      made.push_back(bench::BakFileRecord(BigFolder() + "/d" + std::to_string(f / 100) + "/file" +
                                          std::to_string(f) + ".txt"));
    }
    return made;
  }();
  auto record = bench::ReplaceRecord();
  for (int f = 0; f < count; ++f) record->AddFile(files[static_cast<std::size_t>(f)]);
  return record;
}

std::unique_ptr<TScandroftUndo> BigHistory(int actions) {
  auto history = std::make_unique<TScandroftUndo>();
  for (int i = 0; i < actions; ++i) history->AddAction(BigRecord());
  return history;
}

std::string BigHistoryFile(int actions, const std::string& name) {
  const std::string fileName = Folder() + "/" + name + std::to_string(actions) + ".mxu";
  TMemoryStream bytes;
  BigHistory(actions)->SaveToStream(bytes);
  WriteUndoHistoryFile(fileName, bytes);
  return fileName;
}

// A query of a history just opened, while the manager checks its
// statuses: the manager answers with what it holds, the whole history when
// something moved since the last one.
void BM_UndoManagerQuery8000(benchmark::State& state) {
  InitModel();
  const int actions = static_cast<int>(state.range(0));
  const std::string history = BigHistoryFile(actions, "bigquery");
  int changes = 0;
  std::unique_ptr<TScandroftUndoClient> client = Open(history, &changes, false);
  for (auto _ : state) {
    client->RefreshHistory();
    if (!client->WaitUntilReady()) state.SkipWithError("the manager did not answer");
  }
}
BENCHMARK(BM_UndoManagerQuery8000)->Arg(1)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The history asked for again (what a window opening its pane asks of a
// manager that holds the history): the whole history comes, statuses not
// checked yet marked so; Listed: without file lists, as the window and
// undoclient ask for it.
void OpenAgain(benchmark::State& state, const char* name, bool filesOnRequest) {
  InitModel();
  const int actions = static_cast<int>(state.range(0));
  const std::string history = BigHistoryFile(actions, name);
  int changes = 0;
  std::unique_ptr<TScandroftUndoClient> client = Open(history, &changes, false, filesOnRequest);
  for (auto _ : state) {
    client->SelectHistoryFile(history);
    if (!client->WaitUntilReady()) state.SkipWithError("the manager did not answer");
  }
}
void BM_UndoManagerOpen8000(benchmark::State& state) { OpenAgain(state, "bigopen", false); }
BENCHMARK(BM_UndoManagerOpen8000)->Arg(1)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
void BM_UndoManagerOpenListed8000(benchmark::State& state) { OpenAgain(state, "bigopenlisted", true); }
BENCHMARK(BM_UndoManagerOpenListed8000)->Arg(1)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// A window's first answer: a new client of a manager that holds the
// history (another window opened it) until the history is in hand.
void BM_UndoManagerFirstAnswerListed8000(benchmark::State& state) {
  InitModel();
  const int actions = static_cast<int>(state.range(0));
  const std::string history = BigHistoryFile(actions, "bigfirst");
  int changes = 0;
  std::unique_ptr<TScandroftUndoClient> holder = Open(history, &changes, false, true);
  for (auto _ : state) {
    int more = 0;
    std::unique_ptr<TScandroftUndoClient> client = Open(history, &more, false, true);
    if (!client->History() || client->History()->Count() != actions)
      state.SkipWithError("no history");
    state.PauseTiming();
    client.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UndoManagerFirstAnswerListed8000)->Arg(1)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The files of one action of 8,000 asked for and taken into the history.
void BM_UndoManagerActionFiles8000(benchmark::State& state) {
  InitModel();
  const int actions = static_cast<int>(state.range(0));
  const std::string history = BigHistoryFile(actions, "bigfiles");
  int changes = 0;
  std::unique_ptr<TScandroftUndoClient> client = Open(history, &changes, false, true);
  for (auto _ : state) {
    client->RequestActionFiles(1);
    if (!client->WaitForActionFiles()) state.SkipWithError("the manager did not answer");
  }
  const TUndoAction* action = client->History()->FindAction(1);
  if (!action || action->FileCount() != kBigFiles) state.SkipWithError("files missing");
}
BENCHMARK(BM_UndoManagerActionFiles8000)->Arg(1)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The history file read with its journal, as the manager opens it.
void BM_UndoHistoryLoad8000(benchmark::State& state) {
  InitModel();
  const std::string history = BigHistoryFile(static_cast<int>(state.range(0)), "bigload");
  for (auto _ : state) benchmark::DoNotOptimize(LoadUndoHistoryFile(history));
}
BENCHMARK(BM_UndoHistoryLoad8000)->Arg(1)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond);

// A history of that many files in actions of 8,000 (the last one smaller),
// read as the manager opens it.
void BM_UndoHistoryLoadFiles(benchmark::State& state) {
  InitModel();
  const int files = static_cast<int>(state.range(0));
  const std::string fileName = Folder() + "/bigfiles" + std::to_string(files) + ".mxu";
  {
    TScandroftUndo history;
    for (int left = files; left > 0; left -= kBigFiles) history.AddAction(BigRecord(std::min(left, kBigFiles)));
    TMemoryStream bytes;
    history.SaveToStream(bytes);
    WriteUndoHistoryFile(fileName, bytes);
  }
  for (auto _ : state) benchmark::DoNotOptimize(LoadUndoHistoryFile(fileName));
}
BENCHMARK(BM_UndoHistoryLoadFiles)->Arg(100000)->Unit(benchmark::kMillisecond);

// A wipe through the manager, as the window asks for it, of an action of
// 8,000 files whose backups are gone already (nothing to delete, so what
// is timed is the check of each backup, keeping the change in the history
// file, and the answer).
void BM_UndoManagerWipe8000(benchmark::State& state) {
  InitModel();
  const int actions = static_cast<int>(state.range(0));
  const std::string fileName = Folder() + "/bigwipe" + std::to_string(actions) + ".mxu";
  {
    TScandroftUndo history;
    for (int a = 0; a < actions; ++a) {
      auto record = bench::ReplaceRecord();
      for (int f = 0; f < kBigFiles; ++f) {
        TUndoFileRecord file;
        file.TargetFile = Folder() + "/gone/d" + std::to_string(f / 100) + "/file" + std::to_string(f) + ".txt";
        file.BackupFile = file.TargetFile + ".bak";
        file.TargetAge = file.BackupAge = 45000;
        file.TargetSize = file.BackupSize = 100;
        file.BackupNeeded = true;
        record->AddFile(file);
      }
      history.AddAction(std::move(record));
    }
    TMemoryStream bytes;
    history.SaveToStream(bytes);
    WriteUndoHistoryFile(fileName, bytes);
  }
  int changes = 0;
  std::unique_ptr<TScandroftUndoClient> client = Open(fileName, &changes, false, true);
  for (auto _ : state) {
    client->DeleteBackups(1);
    if (!client->WaitUntilReady()) state.SkipWithError("the manager did not answer");
  }
}
BENCHMARK(BM_UndoManagerWipe8000)->Arg(1)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// What an undo or a wipe of one action of 8,000 files keeps in the history
// file now: the action's record appended to the journal (each iteration
// starts from the same file). The whole save below is what it wrote before.
void BM_UndoHistoryChangeAction8000(benchmark::State& state) {
  InitModel();
  const int actions = static_cast<int>(state.range(0));
  const std::string fileName = BigHistoryFile(actions, "bigchange");
  std::unique_ptr<TUndoAction> changed = BigRecord();
  changed->Id = 1;
  changed->Status = usaAllUndone;
  for (auto _ : state) {
    AppendChangedAction(fileName, *changed);
    state.PauseTiming();
    DeleteFile(UndoJournalName(fileName));
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UndoHistoryChangeAction8000)->Arg(1)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond);

// The whole history written as the file (what an undo, a wipe or a delete
// wrote before it was journaled).
void BM_UndoHistorySaveWhole8000(benchmark::State& state) {
  InitModel();
  const std::unique_ptr<TScandroftUndo> history = BigHistory(static_cast<int>(state.range(0)));
  const std::string fileName = Folder() + "/bigsave" + std::to_string(state.range(0)) + ".mxu";
  for (auto _ : state) {
    TMemoryStream bytes;
    history->SaveToStream(bytes);
    WriteUndoHistoryFile(fileName, bytes);
  }
}
BENCHMARK(BM_UndoHistorySaveWhole8000)->Arg(1)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond);

// One more action of 8,000 files kept in the file of a history of that
// many actions (each iteration starts from the same file).
void BM_UndoHistoryAppend8000(benchmark::State& state) {
  InitModel();
  const int actions = static_cast<int>(state.range(0));
  const std::string fileName = BigHistoryFile(actions, "bigappend");
  TMemoryStream original;
  BigHistory(actions)->SaveToStream(original);
  std::unique_ptr<TUndoAction> record = BigRecord();
  record->Id = actions + 1;
  for (auto _ : state) {
    AppendUndoAction(fileName, *record);
    state.PauseTiming();
    WriteUndoHistoryFile(fileName, original);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UndoHistoryAppend8000)->Arg(1)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond);

}  // namespace
