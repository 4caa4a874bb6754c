// matchpart: compiles a main action part as a run does and runs it over one
// file, for tests, benchmarks and trying out search items.
//
//   matchpart [--type NAME] [--search TEXT] [--replace TEXT]
//             [--item TEXT [--label TEXT] [--item-replace TEXT] [--disabled]]...
//             [--delimiter D] [--prefix D] [--replace-delimiter D]
//             [-c] [-w] [-s] [--concurrent] [--adapt-case] [--lines] [--no-expand]
//             [--extra-type NAME --extra-search TEXT --extra-replace TEXT]
//             [--format NAME] FILE
//
// Types: literal, literal-list, literal-delimited, regex (default),
// regex-list, regex-delimited, hex, hex-list, hex-delimited; hex texts are
// written as hex digits. -c case-sensitive, -w whole words, -s dot matches
// line breaks. The whole file is one section; per match the counters and
// match values are set as the worker sets them.
//
// Prints per match "START END ITEM LABEL" (byte offsets, item from 0), a tab
// and the replacement (UTF-8; hex digits for hex types) when the part has
// one, after the extra processing. Exit status: 0 something matched, 1
// nothing did, 2 bad arguments, an unreadable file, or a part that does not
// compile ("edit index E, range S-E: message" on standard error).
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "engine/matching/compile_context.h"
#include "engine/matching/scandroft_matcher.h"
#include "engine/placeholders/search_errors.h"
#include "foundations/editdata/big_buffer.h"
#include "foundations/editdata/buffered_data.h"
#include "foundations/foundations.h"
#include "foundations/unicode/data_format.h"
#include "ui/ui.h"

using namespace scandroft;

namespace {

// Gives back the exit status for bad arguments, so a caller can print the reason and leave in one
// statement with "return Usage(...)".
int Usage(const char* why) {
  std::fprintf(stderr, "matchpart: %s\nusage: matchpart [options] FILE (see the head of matchpart.cpp)\n", why);
  return 2;
}

// Leaves type as it was when the name is unknown, so the caller has to look at the result before
// relying on it.
bool ParseType(const std::string& name, TSearchType& type) {
  static const std::map<std::string, TSearchType> types = {
      {"literal", stLiteral}, {"literal-list", stLiteralList}, {"literal-delimited", stLiteralDelimited},
      {"regex", stRegex},     {"regex-list", stRegexList},     {"regex-delimited", stRegexDelimited},
      {"hex", stHex},         {"hex-list", stHexList},         {"hex-delimited", stHexDelimited}};
  auto it = types.find(name);
  if (it == types.end()) return false;
  type = it->second;
  return true;
}

// Reads two digits per byte: "4a6F" gives the bytes 74 and 111. An empty string succeeds with no
// bytes, which lets a part without a replacement pass through Fill. After a failure bytes may hold
// the pairs read so far.
bool FromHex(const std::string& digits, AnsiString& bytes) {
  bytes.clear();
  if (digits.size() % 2) return false;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    char* end = nullptr;
    const std::string pair = digits.substr(i, 2);
    const long v = std::strtol(pair.c_str(), &end, 16);
    // strtol stops at the first character it cannot use, so for "4g" end points at the "g" and the
    // pair is refused.
    if (*end) return false;
    bytes += char(v);
  }
  return true;
}

std::string ToHex(const AnsiString& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s;
  // The loop variable is unsigned because a negative char would index outside digits. Byte 175
  // gives 175 >> 4 = 10 and 175 & 15 = 15, printed as "AF".
  for (unsigned char b : bytes) s += {digits[b >> 4], digits[b & 15]};
  return s;
}

// HasReplace is kept apart from Replace because an empty replacement is a valid one: --replace ""
// sets the flag and leaves the text empty, while no --replace leaves both unset.
struct TPartArgs {
  TSearchType Type = stRegex;
  std::string Search, Replace;
  bool HasReplace = false;
};

// Fills a matcher from the arguments of one part; false for hex that is
// not hex digits.
bool Fill(TScandroftMatcher& m, const TPartArgs& a) {
  m.SearchType = a.Type;
  m.ReplacementCount = a.HasReplace ? 1 : 0;
  // Hex types fill the byte fields and the others the wide text fields below; the rest of the
  // program makes the same split with IsHexSearchType.
  if (IsHexSearchType(a.Type)) return FromHex(a.Search, m.SearchData) && FromHex(a.Replace, m.ReplacementData[0]);
  m.SearchText = Utf8ToWide(a.Search);
  m.ReplacementText[0] = Utf8ToWide(a.Replace);
  return true;
}

// Appends to bytes when the file cannot be sought, so the caller passes an empty buffer.
bool ReadWhole(const std::string& path, TBytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  // Sized once for a regular file; a pipe grows it as it delivers.
  if (std::fseek(f, 0, SEEK_END) == 0) {
    const long size = std::ftell(f);
    std::rewind(f);
    if (size > 0) bytes.resize(std::size_t(size));
    // Cuts the buffer to what was really read, in case the file got shorter after ftell. With a
    // reported size of 0 nothing is read here and the loop below fetches the content.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  }
  std::uint8_t chunk[1 << 16];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
  // The error flag has to be taken before fclose, after which f may not be used. A read that broke
  // off then counts as a failure, not as a short file.
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

const char* ErrorKindText(TSearchTextError kind) {
  switch (kind) {
    case steEmptyItem: return "empty item";
    case steNoReplaceDelimiter: return "no replacement delimiter";
    case steReplacementCount: return "wrong number of replacements";
    default: return "collect text that cannot be used";
  }
}

// The worker's values for one match, the whole file being one section.
void SetMatchValues(TScandroftMatcher& m, TScandroftPlaceholders& ps, TVXEditorData& data, std::int64_t n) {
  // Hex parts take their placeholder values as bytes and the others as wide text, so both helpers
  // below choose the setter by this flag.
  const bool hex = IsHexSearchType(m.SearchType);
  auto setText = [&](TPatternPlaceholder& p, std::int64_t from, std::int64_t to) {
    if (hex) {
      AnsiString bytes;
      data.GetRangeBytesInFormat(dfBytes, bytes, from, to);
      p.SetValueAnsi(bytes);
    } else {
      WideString text;
      data.GetRangeText(text, from, to);
      p.SetValue(text);
    }
  };
  auto setNumber = [&](TScandroftPlaceholder& p, std::int64_t v) {
    hex ? FormatPlaceholderNumberAnsi(p, v) : FormatPlaceholderNumber(p, v);
  };
  // Every counter gets the same n: with one file that is one section, the match's number in the
  // run, in the file and in the section are equal.
  for (auto& p : ps.MatchCounters) setNumber(*p, n);
  const std::int64_t start = m.MatchStart.Position, end = m.MatchEnd.Position;
  for (auto& p : ps.MatchValues) {
    // For a match at 3-5 in 10 bytes the left part is 0-3, the right part 5-10, the start 3 and
    // the stop 5.
    switch (p->Kind) {
      case pkMatch: setText(*p, start, end); break;
      case pkSectionLeft: setText(*p, 0, start); break;
      case pkSectionRight: setText(*p, end, data.Size); break;
      case pkMatchStart: setNumber(*p, start); break;
      case pkMatchStop: setNumber(*p, end); break;
      default: break;  // lines are not counted here
    }
  }
  // The texts are updated only after both loops have stored the values of this match; done
  // earlier, they would be made from those of the match before.
  m.UpdatePlaceholderTexts(false, KindSet({pkMatchNumber, pkMatchFileNumber, pkMatchSectionNumber}));
  m.UpdatePlaceholderTexts(true, KindSet({pkSectionLeft, pkSectionRight, pkLineLeft, pkLineRight, pkMatch,
                                          pkMatchStart, pkMatchStop}));
}

// Needed once before the first match, as the section is the whole file and does not change between
// matches. Its number is therefore fixed at 1.
void SetSectionValues(TScandroftMatcher& m, TScandroftPlaceholders& ps, TVXEditorData& data) {
  const bool hex = IsHexSearchType(m.SearchType);
  for (auto& p : ps.SectionValues) {
    if (p->Kind == pkSectionNumber) {
      hex ? FormatPlaceholderNumberAnsi(*p, 1) : FormatPlaceholderNumber(*p, 1);
    } else if (p->Kind == pkSection) {
      // The section is stored both as text and as bytes whatever the search type, so the whole
      // file is fetched twice when this placeholder is in use.
      WideString text;
      data.GetRangeText(text, 0, data.Size);
      p->SetValue(text);
      AnsiString bytes;
      data.GetRangeBytesInFormat(dfBytes, bytes, 0, data.Size);
      p->SetValueAnsi(bytes);
    }
  }
  m.UpdatePlaceholderTexts(false, KindSet({pkSection, pkSectionNumber, pkLine, pkLineNumber}));
}

// Holds what main still has to convert or pass on. Switches and delimiters that need no conversion
// go straight into the matcher in ParseArgs. ItemReplacements has one entry for each entry of
// Items.
struct TCommand {
  TPartArgs Main, Extra;
  bool HasExtra = false, Lines = false, Expand = true;
  std::string FormatName = "utf8", File;
  std::vector<std::string> Items, ItemReplacements;
};

// Empty, or what is wrong with the arguments.
std::string ParseArgs(int argc, char** argv, TCommand& c, TScandroftMatcher& m) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument whatever it looks like, so "--search -c" searches for "-c". At the
    // end of the line it returns false and consumes nothing.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    // Most branches below do their work in the condition, which is why some bodies are empty. An
    // option without its value fails its own test and falls through to the message for arguments
    // that start with "-".
    if (a == "--type" || a == "--extra-type") {
      if (!value(v) || !ParseType(v, a == "--type" ? c.Main.Type : c.Extra.Type)) return "unknown search type";
      c.HasExtra = c.HasExtra || a == "--extra-type";
    } else if (a == "--search" && value(c.Main.Search)) {
    } else if (a == "--replace" && value(c.Main.Replace)) {
      c.Main.HasReplace = true;
    } else if (a == "--extra-search" && value(c.Extra.Search)) {
      c.HasExtra = true;
    } else if (a == "--extra-replace" && value(c.Extra.Replace)) {
      c.HasExtra = c.Extra.HasReplace = true;
    } else if (a == "--item" && value(v)) {
      // The four lists grow together, so index i means the same item in each. --label,
      // --item-replace and --disabled change the last entry and are refused before the first
      // --item.
      c.Items.push_back(v);
      c.ItemReplacements.emplace_back();
      m.ItemLabels.emplace_back();
      m.Enabled.push_back(true);
    } else if (a == "--label" && !c.Items.empty() && value(v)) {
      m.ItemLabels.back() = v;
    } else if (a == "--item-replace" && !c.Items.empty() && value(v)) {
      c.ItemReplacements.back() = v;
      // One item replacement is enough to give the whole part a replacement; items without their
      // own keep the empty text added with them.
      c.Main.HasReplace = true;
    } else if (a == "--disabled" && !c.Items.empty()) {
      m.Enabled.back() = false;
    } else if (a == "--delimiter" && value(m.SearchDelimiter)) {
    } else if (a == "--prefix" && value(m.PrefixDelimiter)) {
    } else if (a == "--replace-delimiter" && value(m.ReplaceDelimiter)) {
    } else if (a == "--format" && value(c.FormatName)) {
    } else if (a == "-c") {
      m.CaseSensitive = true;
    } else if (a == "-w") {
      m.WholeWords = true;
    } else if (a == "-s") {
      m.DotAll = true;
    } else if (a == "--concurrent") {
      m.Concurrent = true;
    } else if (a == "--adapt-case") {
      m.CaseAdaptive = true;
    } else if (a == "--lines") {
      c.Lines = true;
    } else if (a == "--no-expand") {
      c.Expand = false;
    } else if (!a.empty() && a[0] == '-') {
      return "unknown option or missing value: " + a;
    } else if (c.File.empty()) {
      c.File = a;
    } else {
      return "one file only";
    }
  }
  return c.File.empty() ? "no file" : "";
}

// Prints each match of each pattern (and its replacement); their count.
std::int64_t PrintMatches(TScandroftMatcher& m, TScandroftMatcher& x, bool hasExtra, TVXEditorDataBinary& d,
                          TVXDataFormat format, TScandroftPlaceholders& ps) {
  const bool hex = IsHexSearchType(m.SearchType);
  std::int64_t n = 0;
  // Each pattern searches the file from the start, so offsets can jump back in the output when the
  // next pattern begins, while n goes on counting across patterns.
  for (std::int32_t p = 0; p < m.PatternCount; ++p) {
    TVXDataCursor pos(0), limit(d.Size);
    d.LocateCursor(pos);
    d.LocateCursor(limit);
    while (m.FindMatch(d, limit, p, pos, 0)) {
      SetMatchValues(m, ps, d, ++n);
      std::printf("%lld %lld %d %s", static_cast<long long>(m.MatchStart.Position),
                  static_cast<long long>(m.MatchEnd.Position), m.MatchedItem,
                  WideToUtf8(m.Labels[m.MatchedItem]).c_str());
      if (m.HasReplacement) {
        // Hex parts build the replacement in a byte buffer, the others in the file's own format.
        // The extra part then works on this buffer, so it must run before the content is read out
        // for printing.
        auto out = TVXEditorDataBuffered::CreateFromBytes("", hex ? dfBytes : format);
        if (m.CaseAdaptive) m.AdaptReplacementCase(d, *out);
        else m.BuildReplacement(*out);
        if (hasExtra) x.ApplyExtraProcessing(*out, 0);
        AnsiString raw;
        out->GetAllBytes(dfBytes, raw);
        WideString text;
        out->GetAllText(text);
        std::printf("\t%s", hex ? ToHex(raw).c_str() : WideToUtf8(text).c_str());
      }
      std::printf("\n");
      pos = m.MatchEnd;
      // An empty match would be found again at the same place forever, so the cursor moves on by
      // one character. After an empty match at 0 in "ab" the search goes on at 1; one at 2, the
      // end, finishes this pattern.
      if (m.MatchEnd.Position == m.MatchStart.Position) {
        if (pos.Position >= d.Size) break;
        d.ReadNext(pos);
      }
    }
  }
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  InitFoundations();
  InitUi();
  TCommand c;
  TScandroftMatcher m(pkMainPart);
  if (const std::string error = ParseArgs(argc, argv, c, m); !error.empty()) return Usage(error.c_str());
  TPartArgs &main = c.Main, &extra = c.Extra;
  const bool hasExtra = c.HasExtra;
  const std::vector<std::string>& items = c.Items;
  const std::vector<std::string>& itemReplacements = c.ItemReplacements;
  const std::string& file = c.File;
  // Declared outside the try block because the data buffer and PrintMatches need it later.
  TVXDataFormat format;
  try {
    format = DataFormatFromName(c.FormatName);
  } catch (const Exception& e) {
    return Usage(e.Message().c_str());
  }
  TBytes bytes;
  if (!ReadWhole(file, bytes)) return Usage(("cannot read " + file).c_str());

  if (!Fill(m, main)) return Usage("hex texts are pairs of hex digits");
  // Replacements are added even when none was given, as empty entries, which keeps the search and
  // replacement lists the same length.
  for (std::size_t i = 0; i < items.size(); ++i) {
    AnsiString item, replacement;
    if (IsHexSearchType(main.Type)) {
      if (!FromHex(items[i], item) || !FromHex(itemReplacements[i], replacement))
        return Usage("hex texts are pairs of hex digits");
      m.SearchDataList.push_back(item);
      m.ReplacementDataList[0].push_back(replacement);
    } else {
      m.SearchList.push_back(Utf8ToWide(items[i]));
      m.ReplacementList[0].push_back(Utf8ToWide(itemReplacements[i]));
    }
  }
  TScandroftMatcher x(pkExtraPart);
  if (hasExtra && !Fill(x, extra)) return Usage("hex texts are pairs of hex digits");
  // Of the switches only -c also applies to the extra part; -w and -s stay with the main part.
  x.CaseSensitive = m.CaseSensitive;

  TScandroftCompileContext context;
  // Both parts are compiled in one context, and both Compile calls come before the first
  // FinishCompile. The placeholders set further down are taken from this same context.
  context.BeginPrepare(c.Expand, c.Lines);
  try {
    m.Compile(context);
    if (hasExtra) x.Compile(context);
    m.FinishCompile();
    if (hasExtra) x.FinishCompile();
    context.EndPrepare();
  } catch (const ESearchTextException& e) {
    std::fprintf(stderr, "edit index %d, range %d-%d: %s\n", e.EditIndex, e.StartPos, e.EndPos, ErrorKindText(e.Kind));
    return 2;
  } catch (const EMXMRegexParser& e) {
    std::fprintf(stderr, "edit index %d, range %d-%d: %s\n", e.EditIndex, e.StartPos(), e.EndPos(), e.Message().c_str());
    return 2;
  } catch (const ERegexParser& e) {
    // This exception is printed without an edit index, so a dash stands in its place.
    std::fprintf(stderr, "edit index -, range %d-%d: %s\n", e.StartPos(), e.EndPos(), e.Message().c_str());
    return 2;
  }

  // The bytes are handed over here; the local variable must not be read afterwards.
  auto data = TVXEditorDataBigBuffer::Create(std::move(bytes), format);
  // The path values are filled in both forms, wide and byte, before the texts of either part are
  // updated, and all of it before the first match. Without an extracter the step is skipped.
  if (TScandroftPathExtracter* paths = context.PathExtracter()) {
    paths->SetFilePath(file);
    paths->FillValues();
    paths->FillValuesAnsi();
    m.UpdatePathPlaceholderTexts();
    if (hasExtra) x.UpdatePathPlaceholderTexts();
  }
  TScandroftPlaceholders& ps = context.Placeholders();
  SetSectionValues(m, ps, *data);
  const std::int64_t n = PrintMatches(m, x, hasExtra, *data, format, ps);
  // Giving up does not change the exit status: matches printed before still lead to 0, and none
  // leads to 1.
  if (m.TooComplex) std::fprintf(stderr, "matchpart: a regex gave up on the text (too complex)\n");
  return n ? 0 : 1;
}
