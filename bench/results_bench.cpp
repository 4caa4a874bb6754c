// The results model at the sizes a large run reaches: a million matches in
// one file (added, written, read back), a hundred thousand files sorted by
// match count and by date, and a million different texts grouped. The
// counter "held_MB" is the heap the built results hold (glibc's mallinfo2),
// the memory a pane keeps while it shows them.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "foundations/editdata/big_buffer.h"
#include "foundations/xml_reader/xml_reader.h"
#include "foundations/xml_writer/xml_writer.h"
#include "model/model.h"
#include "model/results/results.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_drive.h"
#include "model/selection/fs_item.h"
#include "platform/streams.h"

using namespace scandroft;

namespace {

// Callers subtract two readings, so whatever the process already held cancels out and only the
// growth between them is reported.
double HeapMB() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }

// Words of 4 to 8 letters; with distinct, every word differs from the others.
std::string Words(int count, bool distinct, std::uint32_t seed) {
  // A fixed seed gives the same text on every run, so timings can be compared.
  std::mt19937 random(seed);
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (distinct) {
      // The number's digits become letters, 0 to 'a' and 9 to 'j', so 907 gives "jah". Different
      // numbers can't give the same word; the length is the digit count, 1 to 6 for a million
      // words.
      std::string w = std::to_string(i);
      for (char& c : w) c = static_cast<char>('a' + (c - '0'));
      text += w;
    } else {
      const int length = 4 + static_cast<int>(random() % 5);
      for (int j = 0; j < length; ++j) text += static_cast<char>('a' + random() % 26);
    }
    // The last word gets its space too: OneFile adds a match only on reaching a space, so without
    // it that word would be lost.
    text += ' ';
  }
  return text;
}

// One file, one section over text, a match per word at growing offsets.
std::unique_ptr<TScandroftResults> OneFile(const std::string& text) {
  auto results = std::make_unique<TScandroftResults>();
  TResultsFile* file = results->AddFile(nullptr);
  // The section starts at offset 0 and spans the whole text, which is why AddMatch below can take
  // the same start and end for both of its pairs.
  TResultsSection* section = file->AddSection(TVXEditorDataBigBuffer::CreateFromString(text, dfUTF8),
                                              1, 0, static_cast<std::int64_t>(text.size()), -1, u"");
  std::int64_t start = 0;
  // For "ab cde " the matches are 0 to 2 and 3 to 6: the end is the space's offset, and the next
  // word starts one past it.
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(text.size()); ++i) {
    if (text[static_cast<std::size_t>(i)] != ' ') continue;
    section->AddMatch(-1, u"", start, i, start, i);
    start = i + 1;
  }
  results->CountFile(file);
  return results;
}

void BM_ResultsAddMatches(benchmark::State& state) {
  InitModel();
  const std::string text = Words(static_cast<int>(state.range(0)), false, 1);
  double held = 0;
  for (auto _ : state) {
    const double before = HeapMB();
    std::unique_ptr<TScandroftResults> results = OneFile(text);
    // Read while the results are still alive; the value of the last iteration is the one reported.
    held = HeapMB() - before;
    // Freeing a million matches stays out of the measured time.
    state.PauseTiming();
    results.reset();
    state.ResumeTiming();
  }
  state.counters["held_MB"] = held;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ResultsAddMatches)->Arg(1000000)->Unit(benchmark::kMillisecond);

std::string Written(TScandroftResults& results) {
  TMemoryStream stream;
  TVXXMLWriter writer(stream, true);
  writer.WriteHeader();
  results.SaveToXML(writer, TResultsOptions());
  // Must come before ToString, so that the string holds all the writer has produced.
  writer.Flush();
  return stream.ToString();
}

void BM_ResultsWriteMatches(benchmark::State& state) {
  InitModel();
  std::unique_ptr<TScandroftResults> results =
      OneFile(Words(static_cast<int>(state.range(0)), false, 1));
  std::size_t size = 0;
  // Each pass includes a fresh stream and the copy into a string, not just the writing.
  for (auto _ : state) size = Written(*results).size();
  state.counters["file_MB"] = static_cast<double>(size) / (1024.0 * 1024.0);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}
BENCHMARK(BM_ResultsWriteMatches)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ResultsReadMatches(benchmark::State& state) {
  InitModel();
  // The results are a temporary freed at the end of this statement, so only their XML is alive
  // during the loop.
  const std::string xml = Written(*OneFile(Words(static_cast<int>(state.range(0)), false, 1)));
  double held = 0;
  for (auto _ : state) {
    TScandroftFileSelection selection;
    TCustomMemoryStream stream(xml.data(), xml.size());
    TVXXMLReader reader(stream);
    reader.ReadHeader();
    reader.NextElement();
    TResultsOptions options;
    // Taken once the reader stands on the first element; what the reader and the selection
    // allocate during the load still counts in held_MB.
    const double before = HeapMB();
    std::unique_ptr<TScandroftResults> results =
        TScandroftResults::CreateFromXML(reader, options, selection);
    held = HeapMB() - before;
    state.PauseTiming();
    results.reset();
    state.ResumeTiming();
  }
  state.counters["held_MB"] = held;
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(xml.size()));
}
BENCHMARK(BM_ResultsReadMatches)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Files in 100 folders, with random match counts and dates (many equal).
struct TManyFiles {
  // Declared before Results, hence destroyed after it: the files in Results are added with nodes
  // from this selection's tree.
  TScandroftFileSelection Selection;
  std::unique_ptr<TScandroftResults> Results = std::make_unique<TScandroftResults>();

  explicit TManyFiles(int count) {
    std::mt19937 random(2);
    for (int i = 0; i < count; ++i) {
      // File 205 becomes "d5/f100205".
      const std::string path = "d" + std::to_string(i % 100) + "/f" + std::to_string(100000 + i);
      auto* node = dynamic_cast<TFSFile*>(
          Selection.Root()->FindOrCreateChild(path, false, true, false));
      // 5,000 possible dates for 100,000 files make about 20 files share each one, so the sort
      // meets many ties.
      node->SetFileDate(40000 + static_cast<double>(random() % 5000));
      TResultsFile* file = Results->AddFile(node);
      // Only a number from 0 to 999 is set, with no match objects built; it has to be there before
      // CountFile runs.
      file->AddMatchCount(static_cast<std::int32_t>(random() % 1000));
      Results->CountFile(file);
    }
  }
};

void BM_ResultsSortFiles(benchmark::State& state) {
  InitModel();
  const bool byDate = state.range(1) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Built anew for each iteration, since a second sort of the same results would start from
    // sorted files.
    auto files = std::make_unique<TManyFiles>(static_cast<int>(state.range(0)));
    state.ResumeTiming();
    if (byDate)
      files->Results->SortFilesByDate();
    else
      files->Results->SortFilesByCount();
    benchmark::DoNotOptimize(files->Results->FilesByCount(0));
    state.PauseTiming();
    files.reset();
    state.ResumeTiming();
  }
  state.SetLabel(byDate ? "by date" : "by count");
}
BENCHMARK(BM_ResultsSortFiles)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);

void BM_ResultsGroupUniqueTexts(benchmark::State& state) {
  InitModel();
  const std::string text = Words(static_cast<int>(state.range(0)), true, 3);
  double held = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<TScandroftResults> results = OneFile(text);
    // Taken after OneFile, so held_MB here is what grouping adds, without the matches themselves.
    const double before = HeapMB();
    state.ResumeTiming();
    // The words are distinct and all lower case, so both modes end with the same groups and differ
    // only in the work of comparing.
    results->GroupUniqueMatches(state.range(1) != 0, false);
    benchmark::DoNotOptimize(results->UniqueMatchesByCount(0));
    state.PauseTiming();
    held = HeapMB() - before;
    results.reset();
    state.ResumeTiming();
  }
  state.counters["held_MB"] = held;
  state.SetLabel(state.range(1) ? "case-sensitive" : "ignoring case");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// The first two runs differ only in size, the last two only in case handling.
BENCHMARK(BM_ResultsGroupUniqueTexts)
    ->Args({100000, 1})
    ->Args({1000000, 1})
    ->Args({1000000, 0})
    ->Unit(benchmark::kMillisecond);

// Quick runs count texts without keeping matches.
void BM_ResultsAddUniqueTexts(benchmark::State& state) {
  InitModel();
  // Eight random letters allow about 209 billion texts, so among a million only a few repeats are
  // expected and nearly each call adds a new text.
  std::vector<WideString> texts;
  std::mt19937 random(4);
  for (int i = 0; i < state.range(0); ++i) {
    WideString t;
    for (int j = 0; j < 8; ++j) t += static_cast<WideChar>(u'a' + random() % 26);
    texts.push_back(t);
  }
  for (auto _ : state) {
    // Created and destroyed inside the timed part, so freeing the texts counts here, unlike in the
    // benchmarks that pause for it.
    TScandroftResults results;
    for (const WideString& t : texts) results.AddUniqueMatch(t, true);
    benchmark::DoNotOptimize(results.UniqueMatchCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ResultsAddUniqueTexts)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
