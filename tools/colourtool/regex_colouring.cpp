// The regex forms of the colour tool.
#include <cstdio>
#include <string>
#include <vector>

#include "foundations/editdata/buffered_data.h"
#include "tools/colourtool/colourtool.h"
#include "ui/regex/list_parsers.h"

namespace scandroft {

namespace {

int Usage() {
  std::fputs("usage: colourtool --regex TEXT | --replace TEXT | --list P,D,R,N TEXT\n", stderr);
  return 2;
}

// The fields of "P,D,R,N", with their escapes.
bool SplitListFields(const std::string& spec, std::vector<std::string>& fields) {
  // Starts with one empty field, so back() is valid from the first character. The spec ",\,,\n,1"
  // gives four fields: empty, a comma, a line feed and "1".
  fields.assign(1, std::string());
  for (std::size_t i = 0; i < spec.size(); ++i) {
    char c = spec[i];
    if (c == ',') {
      fields.emplace_back();
      continue;
    }
    // A backslash at the very end has nothing to escape and is kept as it is.
    if (c == '\\' && i + 1 < spec.size()) {
      switch (spec[++i]) {
        case 'n': c = '\n'; break;
        case 'r': c = '\r'; break;
        case 't': c = '\t'; break;
        // Any other escaped character stands for itself, which is how a comma or a backslash gets
        // into a field.
        default: c = spec[i];
      }
    }
    fields.back() += c;
  }
  return fields.size() == 4;
}

// A run that starts at the end of the text covers no bytes and is left out, but for an empty text
// every run is printed.
void PrintRuns(const TSyntaxData& syntax, std::int64_t size) {
  std::puts("runs:");
  for (const TSyntaxRun& run : syntax.Runs)
    if (run.Position < size || size == 0)
      std::printf("%lld %d\n", static_cast<long long>(run.Position), run.Style);
}

void PrintTree(const TSyntaxRegex& tree) {
  const std::string dump = DumpTokens(tree);
  std::fputs(dump.c_str(), stdout);
}

}  // namespace

int RegexColouring(const std::vector<std::string>& args) {
  const std::string& mode = args[0];
  // The count includes the mode itself: "--list" takes the fields and the text, the others the
  // text alone.
  if (args.size() != (mode == "--list" ? 3u : 2u)) return Usage();
  auto data = TVXEditorDataBuffered::CreateFromBytes(args.back(), dfUTF8);
  if (mode == "--list") {
    std::vector<std::string> fields;
    if (!SplitListFields(args[1], fields)) return Usage();
    TSyntaxParserRegexList parser;
    parser.DelimiterPrefix = Utf8ToWide(fields[0]);
    parser.DelimiterRegex = Utf8ToWide(fields[1]);
    parser.DelimiterReplace = Utf8ToWide(fields[2]);
    // atoi gives 0 for a field that does not start with a number.
    parser.ReplacementsPerRegex = std::atoi(fields[3].c_str());
    std::unique_ptr<TSyntaxData> syntax = ColourWhole(parser, *data);
    // The static cast relies on ColourWhole getting its data from this parser's own
    // CreateSyntaxData; data made by another parser type must not reach it.
    for (auto* part = static_cast<TSyntaxDataRegexList&>(*syntax).First; part;
         part = part->NextItem) {
      std::printf("part %lld-%lld %s\n", static_cast<long long>(part->Start),
                  static_cast<long long>(part->End), part->IsRegex ? "regex" : "replace");
      PrintTree(*part);
    }
    PrintRuns(*syntax, data->Size);
    return 0;
  }
  // Held by the type both parsers share, so that one path below colours and prints either form.
  std::unique_ptr<TSyntaxParserRegexReplace> parser;
  if (mode == "--regex")
    parser = std::make_unique<TSyntaxParserRegex>();
  else
    parser = std::make_unique<TSyntaxParserRegexReplace>();
  std::unique_ptr<TSyntaxData> syntax = ColourWhole(*parser, *data);
  // Without a tree only the runs are printed.
  if (const TSyntaxRegex* tree = static_cast<TSyntaxDataRegex&>(*syntax).Tree.get())
    PrintTree(*tree);
  PrintRuns(*syntax, data->Size);
  return 0;
}

}  // namespace scandroft
