// Copying a file selection for a run (level 3, every node) and for the undo
// history (level 0, marks only), and writing the stored element, over a
// tree of 1,000,000 nodes: 100 folders of 100 subfolders of 99 files, the
// top folders marked with masks, one file in ten marked.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "foundations/xml_writer/xml_writer.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_drive.h"
#include "model/selection/fs_item.h"
#include "platform/streams.h"

using namespace scandroft;

namespace {

std::string Name(const char* prefix, int i) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%05d.txt", prefix, i);
  return text;
}

const TScandroftFileSelection& Tree() {
  static const std::unique_ptr<TScandroftFileSelection> selection = [] {
    auto s = std::make_unique<TScandroftFileSelection>();
    TFSDrive& root = *s->Root();
    for (int a = 0; a < 100; ++a) {
      auto top = std::make_unique<TFSFolder>(&root, Name("top", a));
      top->SetExists(true);
      top->SetMarks(true, false);
      top->SetRecurseMasks(true);
      top->SetMasks(u"*.txt;*.c", u"*.bak", false);
      TFSFolder* t = root.AddFolder(std::move(top));
      for (int b = 0; b < 100; ++b) {
        auto sub = std::make_unique<TFSFolder>(t, Name("sub", b));
        sub->SetExists(true);
        TFSFolder* f = t->AddFolder(std::move(sub));
        for (int c = 0; c < 99; ++c) {
          auto file = std::make_unique<TFSFile>(f, Name("file", c));
          file->SetExists(true);
          file->SetFileSize(1000 + c);
          if (c % 10 == 0) file->SetMarks(true, false);
          f->AddFile(std::move(file));
        }
      }
    }
    s->UpdateIncluded();
    // The first copy grows the heap; later ones reuse it, as a program
    // running many searches does.
    TScandroftFileSelection::CreateCopy(*s, 3);
    return s;
  }();
  return *selection;
}

void BM_CreateCopy(benchmark::State& state) {
  const TScandroftFileSelection& source = Tree();
  const int level = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto copy = TScandroftFileSelection::CreateCopy(source, level);
    benchmark::DoNotOptimize(copy.get());
    state.PauseTiming();
    copy.reset();  // freeing is timed apart
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_CreateCopy)->Arg(3)->Arg(0)->MinTime(2)->Unit(benchmark::kMillisecond);

void BM_FreeCopy(benchmark::State& state) {
  const TScandroftFileSelection& source = Tree();
  for (auto _ : state) {
    state.PauseTiming();
    auto copy = TScandroftFileSelection::CreateCopy(source, 3);
    state.ResumeTiming();
    copy.reset();
  }
}
BENCHMARK(BM_FreeCopy)->Unit(benchmark::kMillisecond);

void BM_SaveToXML(benchmark::State& state) {
  const TScandroftFileSelection& source = Tree();
  const int level = static_cast<int>(state.range(0));
  std::int64_t bytes = 0;
  for (auto _ : state) {
    TMemoryStream stream;
    TVXXMLWriter writer(stream, true);
    writer.OpenElement("fileselection");
    source.SaveToXML(writer, level);
    writer.CloseElement("fileselection");
    writer.Flush();
    bytes = stream.Size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveToXML)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
