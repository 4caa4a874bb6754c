// An undo history of 1,000 actions (each with its selection, its action and
// ten files) written as an undo file and read back: what the undo manager
// does on every change and the client on every history it receives.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "model/model.h"
#include "model/undo/undo_history.h"
#include "platform/streams.h"
#include "tests/model/undo/undo_test_support.h"

using namespace scandroft;

namespace {

std::unique_ptr<TScandroftUndo> MakeHistory(int actions) {
  auto history = std::make_unique<TScandroftUndo>();
  for (int i = 0; i < actions; ++i) {
    const std::string folder = "/home/user/projects/run" + std::to_string(i);
    std::unique_ptr<TUndoAction> action = undotest::RunAction(folder, i);
    for (int f = 2; f < 10; ++f)
      action->AddFile(undotest::FileRecord(folder + "/src/file" + std::to_string(f) + ".c", f));
    history->AddAction(std::move(action));
  }
  return history;
}

void BM_UndoHistoryWrite(benchmark::State& state) {
  InitModel();
  std::unique_ptr<TScandroftUndo> history = MakeHistory(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    TMemoryStream stream;
    history->SaveToStream(stream);
    state.SetBytesProcessed(state.bytes_processed() + stream.Size());
  }
}
BENCHMARK(BM_UndoHistoryWrite)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_UndoHistoryRead(benchmark::State& state) {
  InitModel();
  TMemoryStream stream;
  MakeHistory(static_cast<int>(state.range(0)))->SaveToStream(stream);
  for (auto _ : state) {
    stream.SetPosition(0);
    std::unique_ptr<TScandroftUndo> history = TScandroftUndo::CreateFromStream("bench.mxu", stream);
    benchmark::DoNotOptimize(history->Count());
    state.SetBytesProcessed(state.bytes_processed() + stream.Size());
  }
}
BENCHMARK(BM_UndoHistoryRead)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
