// Colours one file with one scheme as the editor does and reports the time
// and the memory it took (bench/scheme_colour.sh runs it on real text).
//
//   scheme_colour SCHEME FILE [--background]
//
// Whole: one Parse over the text in the foreground. Background: the parser
// thread colours the text from a first page to the end. Prints the runs
// made, the range coloured, the seconds, and the peak resident memory
// before and after colouring.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "editor_controls/schemes/cscs_parser.h"
#include "editor_controls/syntax/syntax_data.h"
#include "foundations/editdata/editor_file.h"
#include "foundations/foundations.h"
#include "platform/threads.h"

using namespace scandroft;

namespace {

long PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || (argc == 4 && std::strcmp(argv[3], "--background") != 0) || argc > 4) {
    std::fprintf(stderr, "usage: scheme_colour SCHEME FILE [--background]\n");
    return 2;
  }
  InitFoundations();
  const bool background = argc == 4;
  try {
    TCSCSParser parser;
    parser.LoadFromFile(argv[1]);
    TVXEditorFile data;
    data.LoadFromFile(argv[2], {}, dfBytes);
    std::unique_ptr<TSyntaxData> syntax = parser.CreateSyntaxData();
    const long loadedPeak = PeakMegabytes();

    const auto begin = std::chrono::steady_clock::now();
    std::int64_t start = 0, stop = data.Size;
    syntax->BeginParse(data.Size, -1, -1, 0);
    parser.Attach(syntax.get(), &data);
    if (background) {
      parser.StartThread(0, std::min<std::int64_t>(4096, data.Size), 0, data.Size, {});
      while (parser.CheckThread()) parser.WaitParsed(true, data.Size);
    } else {
      parser.Parse(start, stop, 0, data.Size);
      syntax->EndParse(start, stop);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();

    std::printf("%s %s: %lld bytes, %d runs, coloured %lld..%lld, %.3f s, %.1f MB/s, "
                "peak %ld MB after loading, %ld MB after colouring\n",
                parser.SyntaxName.c_str(), background ? "background" : "whole",
                static_cast<long long>(data.Size), syntax->Count(),
                static_cast<long long>(syntax->ParsedFrom),
                static_cast<long long>(syntax->ParsedTo), seconds,
                static_cast<double>(data.Size) / seconds / 1e6, loadedPeak, PeakMegabytes());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "scheme_colour: %s\n", e.what());
    return 1;
  }
}
