// The backtracking matcher over 8 MB of word-like UTF-8 text: a literal
// first token (the text scan), a class-led pattern, an alternation in a
// group (one attempt per position), and a pattern that gives up as too
// complex.  Counts are reported so that a change in results shows.  The
// argument turns the byte start scans on (1) or off (0).
#include <benchmark/benchmark.h>

#include <random>

#include "foundations/editdata/big_buffer.h"
#include "pattern/engine/matcher.h"
#include "pattern/engine/pattern_char.h"

namespace scandroft {
namespace {

const AnsiString& Corpus() {
  static const AnsiString text = [] {
    const char* words[] = {"alpha", "beta", "gamma", "delta", "singing", "walking", "cat", "dogs", "x1", "needle"};
    std::mt19937 rng(1);
    AnsiString t;
    while (t.size() < 8000000) {
      const unsigned w = rng() % 10;
      if (w == 9 && rng() % 50) continue;  // needles are rare
      t += words[w];
      t += (rng() % 12) ? ' ' : '\n';
    }
    return t;
  }();
  return text;
}

TPatternToken* Group(TPatternToken* body, std::int32_t min, std::int32_t max) {
  auto* g = new TPatternToken;
  g->FSubPattern = body;
  g->SetRepeat(min, max, false, false);
  for (TPatternToken* b = body; b; b = b->FAlternative) {
    TPatternToken* l = b;
    while (l->FNext) l = l->FNext;
    l->FParent = g;
  }
  return g;
}

TPattern* Literal() {
  auto* p = new TPattern;
  p->FMainChain = TPatternToken::CreateLiteralString(u"needle", false);
  return p;
}

TPattern* ClassLed() {  // [a-z]+ing
  auto* p = new TPattern;
  p->FMainChain = TPatternToken::CreateCharClass(LowerLetters, false);
  p->FMainChain->SetRepeat(1, MaxRepeat, false, false);
  p->FMainChain->FNext = TPatternToken::CreateLiteralString(u"ing", false);
  return p;
}

TPattern* Alternation() {  // (cat|dog)s
  auto* p = new TPattern;
  TPatternToken* cat = TPatternToken::CreateLiteralString(u"cat", false);
  cat->FAlternative = TPatternToken::CreateLiteralString(u"dog", false);
  auto* g1 = new TPatternGroup(AnsiString(), 1);
  p->AddGroup(g1);
  p->FMainChain = Group(cat, 1, 1);
  p->FMainChain->FCaptureGroup = g1;
  p->FMainChain->FNext = TPatternToken::CreateLiteralChar(u's', false, false);
  return p;
}

void Count(benchmark::State& state, TPattern* (*make)()) {
  auto data = TVXEditorDataBigBuffer::CreateFromString(Corpus(), dfUTF8);
  TPatternMatcher m(make());
  m.FByteScan = state.range(0) != 0;
  std::int64_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (bool f = m.FindFirst(data.get()); f; f = m.FindNext()) ++found;
  }
  state.counters["matches"] = static_cast<double>(found);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Corpus().size()));
}

void BM_Literal(benchmark::State& s) { Count(s, Literal); }
void BM_ClassLed(benchmark::State& s) { Count(s, ClassLed); }
void BM_Alternation(benchmark::State& s) { Count(s, Alternation); }

// (a|aa)*c over 100,000 a: must give up within the step limit.
void BM_TooComplex(benchmark::State& state) {
  auto data = TVXEditorDataBigBuffer::CreateFromString(AnsiString(100000, 'a'), dfUTF8);
  auto* p = new TPattern;
  TPatternToken* a = TPatternToken::CreateLiteralChar(u'a', false, false);
  a->FAlternative = TPatternToken::CreateLiteralString(u"aa", false);
  p->FMainChain = Group(a, 0, MaxRepeat);
  p->FMainChain->FNext = TPatternToken::CreateLiteralChar(u'c', false, false);
  TPatternMatcher m(p);
  for (auto _ : state) benchmark::DoNotOptimize(m.FindFirst(data.get()));
  state.counters["too_complex"] = m.FTooComplex ? 1 : 0;
}

BENCHMARK(BM_Literal)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClassLed)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Alternation)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TooComplex)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace scandroft
