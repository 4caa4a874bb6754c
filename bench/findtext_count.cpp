// Counts the occurrences of a literal text in a file with FindText, the way
// a search action scans a file held in memory, and prints the count and the
// search's throughput.
//
//   findtext_count FILE TEXT [FORMAT] [-i]
//
// FORMAT is a data-format short name (default utf8); -i searches without
// regard to case (TEXT is lower-cased first).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundations/editdata/big_buffer.h"
#include "foundations/foundations.h"
#include "foundations/unicode/unicode_tables.h"
#include "platform/exceptions.h"
#include "platform/streams.h"

int main(int argc, char** argv) {
  using namespace scandroft;
  if (argc < 3) {
    std::fprintf(stderr, "usage: findtext_count FILE TEXT [FORMAT] [-i]\n");
    return 2;
  }
  InitFoundations();
  try {
    bool ignoreCase = false;
    TVXDataFormat format = dfUTF8;
    for (int i = 3; i < argc; ++i) {
      if (std::strcmp(argv[i], "-i") == 0) {
        ignoreCase = true;
      } else {
        format = DataFormatFromName(argv[i]);
      }
    }
    const auto loadStart = std::chrono::steady_clock::now();
    TFileStream file(argv[1], fmOpenRead);
    auto data = TVXEditorDataBigBuffer::CreateFromStream(file, file.Size(), format, false);
    const auto searchStart = std::chrono::steady_clock::now();
    WideString text = Utf8ToWide(argv[2]);
    if (ignoreCase) text = WideLowerCase(text);
    std::int64_t count = 0;
    TVXDataCursor c(0);
    while (true) {
      const std::int64_t at = ignoreCase ? data->FindTextIgnoreCase(text, c, data->Size)
                                         : data->FindText(text, c, data->Size);
      if (at < 0) break;
      ++count;
    }
    const auto end = std::chrono::steady_clock::now();
    const double search = std::chrono::duration<double>(end - searchStart).count();
    const double total = std::chrono::duration<double>(end - loadStart).count();
    std::printf("count %lld\nbytes %lld\nsearch_seconds %.6f\ntotal_seconds %.6f\nsearch_mb_per_s %.1f\n",
                static_cast<long long>(count), static_cast<long long>(data->Size), search, total,
                static_cast<double>(data->Size) / 1e6 / (search > 0 ? search : 1e-9));
    return 0;
  } catch (const Exception& e) {
    std::fprintf(stderr, "findtext_count: %s\n", e.what());
    return 1;
  }
}
