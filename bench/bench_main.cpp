// The main of every Google Benchmark program: the tables first.
#include <benchmark/benchmark.h>

#include "foundations/foundations.h"

int main(int argc, char** argv) {
  scandroft::InitFoundations();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
