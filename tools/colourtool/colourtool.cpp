// colourtool: colours a file with a scheme, for tests, golden tables and
// benchmarks.
//
//   colourtool SCHEME FILE
//   colourtool --edits N --seed S SCHEME FILE
//
//   colourtool --regex TEXT | --replace TEXT | --list P,D,R,N TEXT
//
// The first form prints "offset length style-name" for every run of the
// whole file coloured at once (byte offsets; style names from the base
// palette). The second makes N random edits of the file (pieces of it,
// quote and comment marks, removals), colours a random window after each
// through the incremental protocol, and checks every byte of the valid
// range against a colouring of the whole text; it prints "ok" or the first
// difference. The file is read as UTF-8. Exit status: 0 ok, 1 a
// difference, 2 bad arguments or a scheme or file that does not load.
//
// The regex forms colour TEXT (UTF-8; positions are its bytes) as a regex
// box, a replacement box or a delimited list of regexes would: prefix
// delimiter P, item delimiter D (empty: CR LF), replacement delimiter R and
// N replacements per item ("\n", "\r", "\t", "\," and "\\" escape).
// They print each tree ("kind start-end level" a token, children
// indented) and then the runs ("position style").
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "editor_controls/schemes/cscs_parser.h"
#include "editor_controls/syntax/syntax_colors.h"
#include "editor_controls/syntax/syntax_data.h"
#include "editor_controls/syntax/syntax_edit.h"
#include "foundations/editdata/buffered_data.h"
#include "foundations/foundations.h"
#include "platform/exceptions.h"
#include "tools/colourtool/colourtool.h"

using namespace scandroft;

std::unique_ptr<TSyntaxData> scandroft::ColourWhole(TSyntaxParser& parser, TVXEditorData& data) {
  std::unique_ptr<TSyntaxData> syntax = parser.CreateSyntaxData();
  syntax->BeginParse(data.Size, -1, -1, 0);
  parser.Attach(syntax.get(), &data);
  std::int64_t start = 0, stop = data.Size;
  parser.Parse(start, stop, 0, data.Size);
  syntax->EndParse(start, stop);
  return syntax;
}

namespace {

std::string ReadAll(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) throw Exception(std::string("cannot open ") + path);
  std::string bytes;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
  std::fclose(f);
  return bytes;
}

// The style of every byte of the whole text coloured at once.
std::vector<std::int32_t> WholeStyles(TCSCSParser& parser, TVXEditorData& data) {
  std::unique_ptr<TSyntaxData> syntax = ColourWhole(parser, data);
  parser.Attach(nullptr, nullptr);
  std::vector<std::int32_t> styles(static_cast<std::size_t>(data.Size), 0);
  const std::vector<TSyntaxRun>& runs = syntax->Runs;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    const std::int64_t end = k + 1 < runs.size() ? runs[k + 1].Position : data.Size;
    for (std::int64_t p = runs[k].Position; p < end && p < data.Size; ++p)
      styles[static_cast<std::size_t>(p)] = runs[k].Style;
  }
  return styles;
}

int PrintRuns(TCSCSParser& parser, TVXEditorData& data) {
  std::unique_ptr<TSyntaxData> syntax = ColourWhole(parser, data);
  std::vector<std::string> names;
  TSyntaxColors::Create()->GetColorNames(names);
  const std::vector<TSyntaxRun>& runs = syntax->Runs;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    const std::int64_t end = k + 1 < runs.size() ? runs[k + 1].Position : data.Size;
    if (end <= runs[k].Position) continue;
    const int entry = parser.PaletteEntry(runs[k].Style);
    std::printf("%lld %lld %s\n", static_cast<long long>(runs[k].Position),
                static_cast<long long>(end - runs[k].Position),
                entry < static_cast<int>(names.size()) ? names[entry].c_str() : "?");
  }
  return 0;
}

int CheckEdits(TCSCSParser& parser, const std::string& original, int edits, unsigned seed) {
  static const char* const kMarks[] = {"\"", "'", "/*", "*/", "//", "#", "<!--", "-->", "<",
                                       ">", "\"\"\"", "```", "\n", "[", "]", "{", "}", "\\",
                                       "=", ";", " "};
  std::mt19937 random(seed);
  auto below = [&](std::int64_t n) {
    return n <= 0 ? 0 : std::uniform_int_distribution<std::int64_t>(0, n - 1)(random);
  };
  auto data = TVXEditorDataBuffered::CreateFromBytes(original, dfUTF8);
  std::unique_ptr<TSyntaxData> syntax = parser.CreateSyntaxData();
  TSyntaxEdit edit;
  for (int step = 0; step < edits; ++step) {
    if (data->Size > 0 && below(3) == 0) {
      const std::int64_t at = below(data->Size);
      const std::int64_t n = std::min<std::int64_t>(1 + below(20), data->Size - at);
      data->DeleteRange(at, at + n);
      if (data->Size == 0) {
        syntax->Clear();
        edit.Clear();
      } else {
        edit.Deleted(at, n, data->Size);
      }
    } else {
      std::string piece;
      if (below(2) == 0 && !original.empty()) {
        const std::int64_t from = below(static_cast<std::int64_t>(original.size()));
        piece = original.substr(static_cast<std::size_t>(from), 1 + below(40));
      } else {
        piece = kMarks[below(sizeof kMarks / sizeof *kMarks)];
      }
      const std::int64_t at = below(data->Size + 1);
      data->InsertBytesAt(at, TBytes(piece.begin(), piece.end()));
      if (data->Size > static_cast<std::int64_t>(piece.size())) edit.Inserted(at, piece.size());
    }
    std::int64_t start = below(data->Size + 1);
    std::int64_t stop = std::min(data->Size, start + 1 + below(2000));
    syntax->BeginParse(data->Size, edit.EditPos, edit.EditEnd, edit.EditDelta);
    parser.Attach(syntax.get(), data.get());
    if (start < stop) parser.Parse(start, stop, 0, data->Size);
    else start = stop;
    syntax->EndParse(start, stop);
    edit.Clear();
    parser.Attach(nullptr, nullptr);
    const std::vector<std::int32_t> whole = WholeStyles(parser, *data);
    const std::vector<TSyntaxRun>& runs = syntax->Runs;
    if (syntax->ParsedFrom < 0) continue;
    for (std::size_t k = 0; k < runs.size(); ++k) {
      const std::int64_t end = k + 1 < runs.size() ? runs[k + 1].Position : data->Size;
      for (std::int64_t p = std::max(runs[k].Position, syntax->ParsedFrom);
           p < std::min(end, syntax->ParsedTo); ++p)
        if (whole[static_cast<std::size_t>(p)] != runs[k].Style) {
          std::printf("edit %d: byte %lld has colour %d, the whole text gives %d\n", step,
                      static_cast<long long>(p), runs[k].Style, whole[static_cast<std::size_t>(p)]);
          return 1;
        }
    }
  }
  std::printf("ok\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  InitFoundations();
  if (argc > 1 && (std::string(argv[1]) == "--regex" || std::string(argv[1]) == "--replace" ||
                   std::string(argv[1]) == "--list"))
    return RegexColouring(std::vector<std::string>(argv + 1, argv + argc));
  int edits = -1;
  unsigned seed = 1;
  int i = 1;
  for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
    const std::string option = argv[i];
    if (option == "--edits") edits = std::atoi(argv[i + 1]);
    else if (option == "--seed") seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
    else break;
  }
  if (argc - i != 2) {
    std::fprintf(stderr, "usage: colourtool [--edits N --seed S] SCHEME FILE\n");
    return 2;
  }
  try {
    TCSCSParser parser;
    parser.LoadFromFile(argv[i]);
    const std::string text = ReadAll(argv[i + 1]);
    if (edits >= 0) return CheckEdits(parser, text, edits, seed);
    auto data = TVXEditorDataBuffered::CreateFromBytes(text, dfUTF8);
    return PrintRuns(parser, *data);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "colourtool: %s\n", e.what());
    return 2;
  }
}
