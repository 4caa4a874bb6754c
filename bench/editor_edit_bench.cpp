// The text model's editing costs on large texts: a replace-all of 100,000
// matches in 10 MB (one command level, one rescan, one undo step) and moving
// a 1 MB selection (the deleted object reinserted), each with undo recorded.
#include <benchmark/benchmark.h>

#include <random>

#include "editor_model/undo.h"
#include "foundations/editdata/buffered_data.h"
#include "tests/editor_model/support/test_editor_text.h"

namespace scandroft {
namespace {

constexpr std::size_t kTenMegabytes = 10 << 20;

// Prose lines of up to 100 characters, `needle` once in every `every`
// characters.
std::u16string Text(std::size_t units, std::u16string_view needle, std::size_t every) {
  std::mt19937 random(34);
  std::u16string text;
  // The last round starts below units and adds at most a needle, a word and one separator, which
  // the spare 128 covers.
  text.reserve(units + 128);
  std::size_t next = every;
  int line = 0;
  while (text.size() < units) {
    // The needle goes in at the first word start at or after next, with no space behind it. next
    // moves on by a fixed step, so delays do not add up: with every = 104 the marks are 104, 208,
    // 312.
    if (text.size() >= next) {
      text += needle;
      next += every;
    }
    int word = 1 + static_cast<int>(random() % 9);
    for (int i = 0; i < word; ++i) text += static_cast<char16_t>(u'a' + random() % 26);
    line += word + 1;
    if (line > 60 + static_cast<int>(random() % 40)) {
      text += u'\n';
      line = 0;
    } else {
      text += u' ';
    }
  }
  return text;
}

void BM_ReplaceAll(benchmark::State& state) {
  const std::u16string needle = u"NEEDLE";
  const std::u16string text = Text(kTenMegabytes, needle, kTenMegabytes / 100000);
  std::int64_t matches = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TUndoBase undo;
    test::TTextRig rig;
    rig.Model->Undo = &undo;
    rig.Load(text, dfUTF8);
    TVXEditorText& model = *rig.Model;
    TVXEditorData& data = *rig.Data;
    state.ResumeTiming();
    model.BeginReplaceAll();
    TVXDataCursor start, limit;
    std::int64_t first, last;
    bool canWrap, inRange = false;
    model.Find(false, false, start, limit, first, last, canWrap, inRange);
    std::int64_t at = start.Position, found, end;
    // Reset in each pass, so the counter shows the matches of one pass and not their sum.
    matches = 0;
    // data.Size is read again for each search because every replacement makes the text 2 bytes
    // longer (6 become 8).
    while (data.FindTextFrom(needle, found, at, data.Size, end)) {
      std::int64_t matchStart = found, matchEnd = end;
      model.ReplaceMatch(matchStart, matchEnd,
                         TVXEditorDataBuffered::CreateFromText(u"replaced", dfUTF8));
      // Goes on behind the 8 bytes of the new text, so it is not searched again: a match at 104
      // continues at 112.
      at = matchStart + 8;
      ++matches;
    }
    model.EndReplaceAll();
    state.PauseTiming();
    rig.Model->Undo = nullptr;
    // The benchmark loop stops the clock itself after the last pass, so it must be running again
    // here.
    state.ResumeTiming();
  }
  state.counters["matches"] = static_cast<double>(matches);
}
BENCHMARK(BM_ReplaceAll)->Unit(benchmark::kMillisecond);

void BM_MoveSelection(benchmark::State& state) {
  // The text ends before next is reached, so this is prose without needles.
  const std::u16string text = Text(kTenMegabytes, u"", kTenMegabytes);
  for (auto _ : state) {
    state.PauseTiming();
    TUndoBase undo;
    test::TTextRig rig;
    rig.Model->Undo = &undo;
    rig.Load(text, dfUTF8);
    // The letters are ASCII, so these offsets cover the first 1,048,576 characters; the target
    // near 5 MB lies well outside them.
    rig.Model->SelectOffsets(false, 0, 1 << 20);
    TTextCaretPos target = rig.At(rig.Data->Size / 2);
    state.ResumeTiming();
    rig.Model->MoveSelection(&target);
    state.PauseTiming();
    rig.Model->Undo = nullptr;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MoveSelection)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace scandroft
