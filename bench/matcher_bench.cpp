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
  static const AnsiString Text = [] {
    const char* Words[] = {"alpha", "beta", "gamma", "delta", "singing", "walking", "cat", "dogs", "x1", "needle"};
    std::mt19937 Rng(1);
    AnsiString T;
    while (T.size() < 8000000) {
      const unsigned W = Rng() % 10;
      if (W == 9 && Rng() % 50) continue;  // needles are rare
      T += Words[W];
      T += (Rng() % 12) ? ' ' : '\n';
    }
    return T;
  }();
  return Text;
}

TPatternToken* Group(TPatternToken* Body, std::int32_t Min, std::int32_t Max) {
  auto* G = new TPatternToken;
  G->FSubPattern = Body;
  G->SetRepeat(Min, Max, false, false);
  for (TPatternToken* B = Body; B; B = B->FAlternative) {
    TPatternToken* L = B;
    while (L->FNext) L = L->FNext;
    L->FParent = G;
  }
  return G;
}

TPattern* Literal() {
  auto* P = new TPattern;
  P->FMainChain = TPatternToken::CreateLiteralString(u"needle", false);
  return P;
}

TPattern* ClassLed() {  // [a-z]+ing
  auto* P = new TPattern;
  P->FMainChain = TPatternToken::CreateCharClass(LowerLetters, false);
  P->FMainChain->SetRepeat(1, MaxRepeat, false, false);
  P->FMainChain->FNext = TPatternToken::CreateLiteralString(u"ing", false);
  return P;
}

TPattern* Alternation() {  // (cat|dog)s
  auto* P = new TPattern;
  TPatternToken* Cat = TPatternToken::CreateLiteralString(u"cat", false);
  Cat->FAlternative = TPatternToken::CreateLiteralString(u"dog", false);
  auto* G1 = new TPatternGroup(AnsiString(), 1);
  P->AddGroup(G1);
  P->FMainChain = Group(Cat, 1, 1);
  P->FMainChain->FCaptureGroup = G1;
  P->FMainChain->FNext = TPatternToken::CreateLiteralChar(u's', false, false);
  return P;
}

void Count(benchmark::State& State, TPattern* (*Make)()) {
  auto Data = TVXEditorDataBigBuffer::CreateFromString(Corpus(), dfUTF8);
  TPatternMatcher M(Make());
  M.FByteScan = State.range(0) != 0;
  std::int64_t Found = 0;
  for (auto _ : State) {
    Found = 0;
    for (bool F = M.FindFirst(Data.get()); F; F = M.FindNext()) ++Found;
  }
  State.counters["matches"] = static_cast<double>(Found);
  State.SetBytesProcessed(State.iterations() * static_cast<std::int64_t>(Corpus().size()));
}

void BM_Literal(benchmark::State& S) { Count(S, Literal); }
void BM_ClassLed(benchmark::State& S) { Count(S, ClassLed); }
void BM_Alternation(benchmark::State& S) { Count(S, Alternation); }

// (a|aa)*c over 100,000 a: must give up within the step limit.
void BM_TooComplex(benchmark::State& State) {
  auto Data = TVXEditorDataBigBuffer::CreateFromString(AnsiString(100000, 'a'), dfUTF8);
  auto* P = new TPattern;
  TPatternToken* A = TPatternToken::CreateLiteralChar(u'a', false, false);
  A->FAlternative = TPatternToken::CreateLiteralString(u"aa", false);
  P->FMainChain = Group(A, 0, MaxRepeat);
  P->FMainChain->FNext = TPatternToken::CreateLiteralChar(u'c', false, false);
  TPatternMatcher M(P);
  for (auto _ : State) benchmark::DoNotOptimize(M.FindFirst(Data.get()));
  State.counters["too_complex"] = M.FTooComplex ? 1 : 0;
}

BENCHMARK(BM_Literal)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClassLed)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Alternation)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TooComplex)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace scandroft
