// rxfind: runs the regex engine over one file, for tests, fuzzing and
// benchmarks.
//
//   rxfind [-i] [-s] [-m] [--literal] [--list | -f] [--replace TEXT] [--format NAME] [--window]
//          PATTERN FILE
//
// Reads FILE whole into a big buffer, or with --window through the
// 262,144-byte window of a stream reader, as a find action reads files above
// that size. Prints "START END" byte offsets of each match (after a byte
// order mark) followed by "GSTART GEND" for each group 1..n ("-1 -1" when
// unset); with --replace, the whole text with every match replaced, in
// UTF-8. With --list, PATTERN is a file of regexes, one per line; with -f, a
// file that holds one regex (a final line break is not part of it: long
// regexes do not fit on a command line). Exit
// status: 0 when something matched, 1 when nothing did, 2 for a pattern that
// does not compile (message and byte range on standard error), a regex too
// complex for the text, an unreadable file or bad arguments.
#include <cstdio>
#include <algorithm>
#include <charconv>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "foundations/editdata/big_buffer.h"
#include "foundations/editdata/stream_reader_data.h"
#include "foundations/foundations.h"
#include "foundations/unicode/data_format.h"
#include "pattern/engine/matcher.h"
#include "pattern/syntax/regex_list.h"
#include "pattern/syntax/replace_parser.h"
#include "platform/batch_memory.h"
#include "platform/streams.h"

using namespace scandroft;

namespace {

void AppendNumber(std::string& out, std::int64_t n) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, end);
}

int Usage() {
  std::fputs(
      "usage: rxfind [-i] [-s] [-m] [--literal] [--list | -f] [--replace TEXT] [--format NAME] [--window] "
      "[--no-byte-scan] PATTERN FILE\n",
      stderr);
  return 2;
}

bool ReadFile(const std::string& path, std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bytes.clear();
  if (std::fseek(f, 0, SEEK_END) == 0) {
    const long size = std::ftell(f);
    std::rewind(f);
    if (size > 0) bytes.resize(std::size_t(size));
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  }
  char chunk[1 << 16];  // what a pipe or a growing file delivers beyond that
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
    bytes.insert(bytes.end(), chunk, chunk + n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

struct TItemTracker {
  std::size_t Item = 0;
  TPatternEventResult OnMatch(TPatternToken& token, TBackTrackInfo&) {
    Item = reinterpret_cast<std::size_t>(token.FItem);
    return perContinue;
  }
};

struct TOptions {
  bool CaseInsensitive = false, DotAll = false, MultiLine = false, Literal = false, List = false;
  bool FromFile = false, Replace = false, ByteScan = true, Window = false;
  std::string ReplaceText, FormatName;
  std::vector<std::string> Args;  // pattern (or its file), data file
};

bool ParseOptions(int argc, char** argv, TOptions& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-i") o.CaseInsensitive = true;
    else if (a == "-s") o.DotAll = true;
    else if (a == "-m") o.MultiLine = true;
    else if (a == "--literal") o.Literal = true;
    else if (a == "--list") o.List = true;
    else if (a == "-f") o.FromFile = true;
    else if (a == "--no-byte-scan") o.ByteScan = false;
    else if (a == "--window") o.Window = true;
    else if (a == "--replace" && i + 1 < argc) o.Replace = true, o.ReplaceText = argv[++i];
    else if (a == "--format" && i + 1 < argc) o.FormatName = argv[++i];
    else if (a.size() > 1 && a[0] == '-' && o.Args.empty() && a != "--") return false;
    else o.Args.push_back(a);
  }
  return o.Args.size() == 2;
}

// The data: the file's byte order mark, else --format, else UTF-8, chooses
// the format (a mark is skipped). Null after a message on failure.
std::unique_ptr<TVXEditorDataBinary> OpenData(const TOptions& o, std::unique_ptr<TFileStream>& stream) {
  const std::string& path = o.Args[1];
  try {
    const TVXDataFormat format = o.FormatName.empty() ? dfUTF8 : DataFormatFromName(o.FormatName);
    const bool detectBom = o.FormatName.empty();
    stream = std::make_unique<TFileStream>(path, fmOpenRead | fmShareDenyNone);
    // Files of /proc and pipes report size 0 however much they hold: those
    // are read to their end instead of trusting the size.
    if (o.Window && stream->Size() > 0)
      return std::make_unique<TVXEditorDataStreamReader>(*stream, 0, stream->Size(), format, detectBom);
    stream.reset();
    std::string bytes;
    if (!ReadFile(path, bytes)) {
      std::fprintf(stderr, "rxfind: cannot read %s\n", path.c_str());
      return nullptr;
    }
    TMemoryStream memory;
    memory.WriteBuffer(bytes.data(), bytes.size());
    memory.SetPosition(0);
    return TVXEditorDataBigBuffer::CreateFromStream(memory, memory.Size(), format, detectBom);
  } catch (const Exception& e) {
    std::fprintf(stderr, "rxfind: %s\n", e.what());
    return nullptr;
  }
}

// The regexes: the argument itself, the whole of its file (-f), or one per
// line of it (--list); escaped with --literal.
bool ReadItems(const TOptions& o, std::vector<std::string>& items) {
  std::string text;
  if ((o.List || o.FromFile) && !ReadFile(o.Args[0], text)) {
    std::fprintf(stderr, "rxfind: cannot read %s\n", o.Args[0].c_str());
    return false;
  }
  if (o.FromFile) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
    items.push_back(text);
  } else if (o.List) {
    items.reserve(std::size_t(std::count(text.begin(), text.end(), '\n')) + 1);
    std::size_t from = 0;
    while (from < text.size()) {
      std::size_t to = text.find('\n', from);
      if (to == std::string::npos) to = text.size();
      std::string line = text.substr(from, to - from);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      items.push_back(std::move(line));
      from = to + 1;
    }
  } else {
    items.push_back(o.Args[0]);
  }
  if (o.Literal)
    for (std::string& item : items) item = RegexEscapeLiteral(item);
  return true;
}

// The pattern (null for an empty list) and each item's replacement; throws
// ERegexParser.
TPattern* Compile(const TOptions& o, const std::vector<std::string>& items, TItemTracker& tracker,
                  std::vector<std::unique_ptr<TPatternReplacement>>& replacements) {
  TRegexReplaceParser replaceParser(false);
  if (o.List) {
    TRegexParserMulti parser(false, false);
    for (std::size_t k = 0; k < items.size(); ++k) {
      parser.ParseItem(o.DotAll, o.CaseInsensitive, o.MultiLine, TRegexText::FromUtf8(items[k]),
                       TPatternEvent::Of<&TItemTracker::OnMatch>(&tracker), reinterpret_cast<void*>(k));
      if (o.Replace)
        replacements.emplace_back(replaceParser.Parse(parser.ItemGroups(), parser.PatternGroups(),
                                                      TRegexText::FromUtf8(o.ReplaceText)));
    }
    return parser.ExtractPattern();
  }
  TRegexParser parser(false, false);
  TPattern* pattern = parser.Parse(o.DotAll, o.CaseInsensitive, o.MultiLine, TRegexText::FromUtf8(items[0]));
  if (o.Replace) replacements.emplace_back(replaceParser.Parse(*pattern, TRegexText::FromUtf8(o.ReplaceText)));
  return pattern;
}

// Groups by number for one regex; in chain order for a list.
std::vector<TPatternGroup*> GroupsToPrint(TPattern* pattern, bool list) {
  std::vector<TPatternGroup*> groups;
  if (list) {
    for (TPatternGroup* g = pattern->FGroups->FNext; g; g = g->FNext) groups.push_back(g);
    return groups;
  }
  std::int32_t count = 0;
  for (TPatternGroup* g = pattern->FGroups; g; g = g->FNext) count = std::max(count, g->FNumber);
  groups.assign(std::size_t(count), nullptr);  // the first group of each number
  for (TPatternGroup* g = pattern->FGroups; g; g = g->FNext)
    if (g->FNumber >= 1 && !groups[g->FNumber - 1]) groups[g->FNumber - 1] = g;
  return groups;
}

}  // namespace

int main(int argc, char** argv) {
  // The allocator of Scandroft's own batch runs, so that a compile or a
  // search costs here what it costs there.
  UseBatchAllocation();
  TOptions options;
  if (!ParseOptions(argc, argv, options)) return Usage();
  InitFoundations();
  std::unique_ptr<TFileStream> stream;
  std::unique_ptr<TVXEditorDataBinary> data = OpenData(options, stream);
  if (!data) return 2;
  std::vector<std::string> items;
  if (!ReadItems(options, items)) return 2;

  TItemTracker tracker;
  std::vector<std::unique_ptr<TPatternReplacement>> replacements;
  TPattern* pattern = nullptr;
  try {
    pattern = Compile(options, items, tracker, replacements);
  } catch (const ERegexParser& e) {
    std::fprintf(stderr, "rxfind: %s (at %d-%d)\n", e.what(), e.ErrorStart, e.ErrorEnd);
    return 2;
  }
  if (!pattern) return 1;  // an empty list
  const std::vector<TPatternGroup*> groups = GroupsToPrint(pattern, options.List);
  const bool replace = options.Replace, list = options.List;

  TPatternMatcher matcher(pattern);
  matcher.FByteScan = options.ByteScan;
  bool any = false;
  std::string out;
  std::int64_t copied = 0;
  for (bool found = matcher.FindFirst(data.get()); found; found = matcher.FindNext()) {
    any = true;
    if (replace) {
      WideString between;
      data->GetRangeText(between, copied, matcher.MatchStart());
      out += RegexUtf8(between);
      out += RegexUtf8(matcher.BuildReplacement(*replacements[list ? tracker.Item : 0]));
      copied = matcher.MatchEnd();
      continue;
    }
    AppendNumber(out, matcher.MatchStart());
    out += ' ';
    AppendNumber(out, matcher.MatchEnd());
    for (TPatternGroup* g : groups) {
      const bool set = g && g->GetLastStart() >= 0;
      out += ' ';
      AppendNumber(out, set ? g->GetLastStart() : -1);
      out += ' ';
      AppendNumber(out, set ? g->GetLastEnd() : -1);
    }
    out += '\n';
    // Lines go out in blocks: a search with many matches should time the
    // engine, not the printing.
    if (out.size() >= 1 << 16) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  if (replace) {
    WideString rest;
    data->GetRangeText(rest, copied, data->Size);
    out += RegexUtf8(rest);
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  // The search stopped before the end: what was printed is not the whole
  // answer, so this is an error, not "no match".
  if (matcher.FTooComplex) {
    std::fputs("rxfind: the regex is too complex for this text\n", stderr);
    return 2;
  }
  return any ? 0 : 1;
}
