// rxfind: runs the regex engine over one file, for tests, fuzzing and
// benchmarks.
//
//   rxfind [-i] [-s] [-m] [--literal] [--list] [--replace TEXT] [--format NAME] [--window]
//          PATTERN FILE
//
// Reads FILE whole into a big buffer, or with --window through the
// 262,144-byte window of a stream reader, as a find action reads files above
// that size. Prints "START END" byte offsets of each match (after a byte
// order mark) followed by "GSTART GEND" for each group 1..n ("-1 -1" when
// unset); with --replace, the whole text with every match replaced, in
// UTF-8. With --list, PATTERN is a file of regexes, one per line. Exit
// status: 0 when something matched, 1 when nothing did, 2 for a pattern that
// does not compile (message and byte range on standard error) or bad
// arguments.
#include <cstdio>
#include <algorithm>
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
#include "platform/streams.h"

using namespace scandroft;

namespace {

int Usage() {
  std::fputs(
      "usage: rxfind [-i] [-s] [-m] [--literal] [--list] [--replace TEXT] [--format NAME] [--window] "
      "[--no-byte-scan] PATTERN FILE\n",
      stderr);
  return 2;
}

bool ReadFile(const std::string& Path, std::string& Bytes) {
  FILE* F = std::fopen(Path.c_str(), "rb");
  if (!F) return false;
  Bytes.clear();
  if (std::fseek(F, 0, SEEK_END) == 0) {
    const long Size = std::ftell(F);
    std::rewind(F);
    if (Size > 0) Bytes.resize(std::size_t(Size));
    Bytes.resize(std::fread(Bytes.data(), 1, Bytes.size(), F));
  }
  char Chunk[1 << 16];  // what a pipe or a growing file delivers beyond that
  for (std::size_t N; (N = std::fread(Chunk, 1, sizeof Chunk, F)) > 0;)
    Bytes.insert(Bytes.end(), Chunk, Chunk + N);
  const bool Ok = !std::ferror(F);
  std::fclose(F);
  return Ok;
}

struct TItemTracker {
  std::size_t Item = 0;
  TPatternEventResult OnMatch(TPatternToken& Token, TBackTrackInfo&) {
    Item = reinterpret_cast<std::size_t>(Token.FItem);
    return perContinue;
  }
};

}  // namespace

int main(int argc, char** argv) {
  bool CaseInsensitive = false, DotAll = false, MultiLine = false, Literal = false, List = false;
  bool Replace = false, ByteScan = true, Window = false;
  std::string ReplaceText, FormatName;
  std::vector<std::string> Args;
  for (int I = 1; I < argc; ++I) {
    const std::string A = argv[I];
    if (A == "-i") CaseInsensitive = true;
    else if (A == "-s") DotAll = true;
    else if (A == "-m") MultiLine = true;
    else if (A == "--literal") Literal = true;
    else if (A == "--list") List = true;
    else if (A == "--no-byte-scan") ByteScan = false;
    else if (A == "--window") Window = true;
    else if (A == "--replace" && I + 1 < argc) Replace = true, ReplaceText = argv[++I];
    else if (A == "--format" && I + 1 < argc) FormatName = argv[++I];
    else if (A.size() > 1 && A[0] == '-' && Args.empty() && A != "--") return Usage();
    else Args.push_back(A);
  }
  if (Args.size() != 2) return Usage();
  InitFoundations();

  // The data: the file's byte order mark, else --format, else UTF-8, chooses
  // the format (a mark is skipped).
  std::unique_ptr<TFileStream> Stream;
  std::unique_ptr<TVXEditorDataBinary> Data;
  try {
    const TVXDataFormat Format = FormatName.empty() ? dfUTF8 : DataFormatFromName(FormatName);
    const bool DetectBOM = FormatName.empty();
    Stream = std::make_unique<TFileStream>(Args[1], fmOpenRead | fmShareDenyNone);
    if (Window) {
      Data = std::make_unique<TVXEditorDataStreamReader>(*Stream, 0, Stream->Size(), Format, DetectBOM);
    } else {
      Data = TVXEditorDataBigBuffer::CreateFromStream(*Stream, Stream->Size(), Format, DetectBOM);
      Stream.reset();
    }
  } catch (const Exception& E) {
    std::fprintf(stderr, "rxfind: %s\n", E.what());
    return 2;
  }

  std::vector<std::string> Items;
  if (List) {
    std::string Text;
    if (!ReadFile(Args[0], Text)) {
      std::fprintf(stderr, "rxfind: cannot read %s\n", Args[0].c_str());
      return 2;
    }
    std::size_t From = 0;
    while (From < Text.size()) {
      std::size_t To = Text.find('\n', From);
      if (To == std::string::npos) To = Text.size();
      std::string Line = Text.substr(From, To - From);
      if (!Line.empty() && Line.back() == '\r') Line.pop_back();
      Items.push_back(Line);
      From = To + 1;
    }
  } else {
    Items.push_back(Args[0]);
  }
  if (Literal)
    for (std::string& Item : Items) Item = RegexEscapeLiteral(Item);

  TItemTracker Tracker;
  std::vector<std::unique_ptr<TPatternReplacement>> Replacements;
  TPattern* Pattern = nullptr;
  try {
    TRegexReplaceParser ReplaceParser(false);
    if (List) {
      TRegexParserMulti Parser(false, false);
      for (std::size_t K = 0; K < Items.size(); ++K) {
        Parser.ParseItem(DotAll, CaseInsensitive, MultiLine, TRegexText::FromUtf8(Items[K]),
                         TPatternEvent::Of<&TItemTracker::OnMatch>(&Tracker),
                         reinterpret_cast<void*>(K));
        if (Replace)
          Replacements.emplace_back(ReplaceParser.Parse(Parser.ItemGroups(), Parser.PatternGroups(),
                                                        TRegexText::FromUtf8(ReplaceText)));
      }
      Pattern = Parser.ExtractPattern();
    } else {
      TRegexParser Parser(false, false);
      Pattern = Parser.Parse(DotAll, CaseInsensitive, MultiLine, TRegexText::FromUtf8(Items[0]));
      if (Replace)
        Replacements.emplace_back(ReplaceParser.Parse(*Pattern, TRegexText::FromUtf8(ReplaceText)));
    }
  } catch (const ERegexParser& E) {
    std::fprintf(stderr, "rxfind: %s (at %d-%d)\n", E.what(), E.ErrorStart, E.ErrorEnd);
    return 2;
  }
  if (!Pattern) return 1;  // an empty list

  // Groups by number for one regex; in chain order for a list.
  std::vector<TPatternGroup*> Groups;
  if (List) {
    for (TPatternGroup* G = Pattern->FGroups->FNext; G; G = G->FNext) Groups.push_back(G);
  } else {
    std::int32_t Count = 0;
    for (TPatternGroup* G = Pattern->FGroups; G; G = G->FNext) Count = std::max(Count, G->FNumber);
    for (std::int32_t N = 1; N <= Count; ++N) Groups.push_back(TPatternGroup::FindByNumber(Pattern->FGroups, N));
  }

  TPatternMatcher Matcher(Pattern);
  Matcher.FByteScan = ByteScan;
  bool Any = false;
  std::string Out;
  std::int64_t Copied = 0;
  for (bool Found = Matcher.FindFirst(Data.get()); Found; Found = Matcher.FindNext()) {
    Any = true;
    if (Replace) {
      WideString Between;
      Data->GetRangeText(Between, Copied, Matcher.MatchStart());
      Out += RegexUtf8(Between);
      Out += RegexUtf8(Matcher.BuildReplacement(*Replacements[List ? Tracker.Item : 0]));
      Copied = Matcher.MatchEnd();
      continue;
    }
    Out = std::to_string(Matcher.MatchStart()) + ' ' + std::to_string(Matcher.MatchEnd());
    for (TPatternGroup* G : Groups) {
      const bool Set = G && G->GetLastStart() >= 0;
      Out += ' ' + std::to_string(Set ? G->GetLastStart() : -1) + ' ' +
             std::to_string(Set ? G->GetLastEnd() : -1);
    }
    Out += '\n';
    std::fwrite(Out.data(), 1, Out.size(), stdout);
    Out.clear();
  }
  if (Matcher.FTooComplex) std::fputs("rxfind: the regex is too complex for this text\n", stderr);
  if (Replace) {
    WideString Rest;
    Data->GetRangeText(Rest, Copied, Data->Size);
    Out += RegexUtf8(Rest);
    std::fwrite(Out.data(), 1, Out.size(), stdout);
  }
  return Any ? 0 : 1;
}
