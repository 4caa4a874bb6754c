/*
 * Colours a toy language with three parsers and works out the expected styles byte by byte without
 * them. ToyToken cuts the tokens for ToyStyles as well as for the word and block parsers, so both
 * sides follow the same rules. TWordParser restarts at line starts; TBlockParser goes back to a
 * run start, because its comments and strings can cross lines; THighlighter lays "ab" marks over
 * what its plug-in parser coloured. Each Parse reports the range it dealt with through start and
 * stop.
 */
#include "tests/editor_controls/support/toy_parsers.h"

#include <algorithm>
#include <iterator>

#include "editor_controls/syntax/syntax_data.h"
#include "foundations/editdata/editor_data.h"
#include "platform/exceptions.h"

namespace scandroft::test {

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Bytes(const TBytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Does text (starting at text position `base`) have a line start at pos?
bool LineStartAt(std::string_view text, std::int64_t base, std::int64_t pos) {
  // The byte before base is not in text, so base itself counts as a line start only when it is 0.
  // With base 10, position 10 gives false and position 11 looks at text[0].
  return pos == 0 || (pos > base && text[static_cast<std::size_t>(pos - base - 1)] == '\n');
}

}  // namespace

// Needs i inside the text and returns an end beyond i, so loops over tokens always move on. For
// "if x" at 0 it returns 2 with tsKeyword. Without blocks, a slash or a double quote is a single
// tsOther byte; with them, an unclosed comment or string runs to the end of the text.
std::size_t ToyToken(std::string_view text, std::size_t i, bool blocks, std::int32_t& style) {
  const std::size_t n = text.size();
  const char c = text[i];
  if (blocks && c == '/' && i + 1 < n && text[i + 1] == '*') {
    style = tsComment;
    const std::size_t close = text.find("*/", i + 2);
    return close == std::string_view::npos ? n : close + 2;
  }
  if (blocks && c == '"') {
    style = tsString;
    const std::size_t close = text.find('"', i + 1);
    return close == std::string_view::npos ? n : close + 1;
  }
  auto span = [&](bool (*in)(char)) {
    std::size_t j = i;
    while (j < n && in(text[j])) ++j;
    return j;
  };
  if (IsLetter(c)) {
    const std::size_t j = span(IsLetter);
    const std::string_view word = text.substr(i, j - i);
    style = word == "if" || word == "for" || word == "do" || word == "end" ? tsKeyword : tsWord;
    return j;
  }
  if (IsDigit(c)) {
    style = tsNumber;
    return span(IsDigit);
  }
  if (IsBlank(c)) {
    style = tsBlank;
    return span(IsBlank);
  }
  style = c == '\n' ? tsLineBreak : tsOther;
  return i + 1;
}

std::vector<std::int32_t> ToyStyles(std::string_view text, bool blocks) {
  std::vector<std::int32_t> styles(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::int32_t style;
    const std::size_t end = ToyToken(text, i, blocks, style);
    std::fill(styles.begin() + static_cast<std::ptrdiff_t>(i),
              styles.begin() + static_cast<std::ptrdiff_t>(end), style);
    i = end;
  }
  return styles;
}

std::vector<std::int32_t> HighlightedStyles(std::string_view text, bool blocks,
                                            std::int32_t offset) {
  const std::vector<std::int32_t> plain = ToyStyles(text, blocks);
  std::vector<std::int32_t> styles = plain;
  // Matches count inside words too: in "cab" the last two bytes get the offset and the c keeps its
  // plain style.
  for (std::size_t m = text.find("ab"); m != std::string_view::npos; m = text.find("ab", m + 1)) {
    styles[m] = plain[m] + offset;
    styles[m + 1] = plain[m + 1] + offset;
  }
  return styles;
}

// ---- Colours ----

TToyColors::TToyColors() : FColors(kToyStyleCount) {
  // Gives each style a grey of its own, such as 0x020202 for style 2, so a colour tells which
  // style it came from.
  for (int i = 0; i < kToyStyleCount; ++i) FColors[static_cast<std::size_t>(i)].FGColor = 0x010101 * i;
}

TSyntaxColor& TToyColors::At(int index) {
  if (index < 0 || index >= Count()) throw Exception("TToyColors: Index out of range");
  return FColors[static_cast<std::size_t>(index)];
}

void TToyColors::Assign(const TSyntaxColors& colors) {
  for (int i = 0; i < Count(); ++i) At(i).AssignColors(colors.GetColors(i));
}

// ---- TWordParser ----

std::string TWordParser::GetSyntaxColorNames(int index) const {
  return "word style " + std::to_string(index);
}

// GetParseRange sets start and stop to the part to colour; min is not used. An empty range is
// reported as start == stop with LastWindow 0.
void TWordParser::Parse(std::int64_t& start, std::int64_t& stop, std::int64_t, std::int64_t max) {
  TSyntaxData& data = *SyntaxData;
  data.GetParseRange(start, stop);
  if (start >= stop) {
    stop = start;
    LastWindow = 0;
    return;
  }
  TBytes bytes;
  // Read up to max rather than stop, because the line that holds stop has to be finished.
  EditorData->GetRangeBytes(bytes, start, max);
  const std::string_view text = Bytes(bytes);
  std::size_t i = 0;
  // On to the next line start at or after stop: colouring restarts there.
  while (i < text.size()) {
    const std::int64_t pos = start + static_cast<std::int64_t>(i);
    // With start 0, stop 5 and "ab cd ef\ngh", the tokens at 5, 6 and 8 are not at a line start,
    // so colouring ends at 9.
    if (pos >= stop && i > 0 && LineStartAt(text, start, pos)) break;
    std::int32_t style;
    const std::size_t end = ToyToken(text, i, false, style);
    // Neighbouring tokens of one style share a run, so a run is added only when the style changes.
    if (style != data.LastStyle) data.AddRun(style, pos);
    i = end;
  }
  stop = start + static_cast<std::int64_t>(i);
  LastWindow = stop - start;
}

// ---- TBlockParser ----

std::string TBlockParser::GetSyntaxColorNames(int index) const {
  return "block style " + std::to_string(index);
}

void TBlockParser::Parse(std::int64_t& start, std::int64_t& stop, std::int64_t min,
                         std::int64_t max) {
  TSyntaxData& data = *SyntaxData;
  // From where colouring stopped, or from the edit, back to a run start
  // (a token start outside comments and strings).
  std::int64_t from = data.ParsedFrom == min ? data.ParsedTo : min;
  // An edit before that point pulls the start back, since the colouring behind it may no longer
  // hold.
  if (data.EditPos >= 0 && data.EditPos < from) from = data.EditPos;
  // Looks at the byte before from, because an edit right behind a token can change that token: an
  // x typed after "do" turns the keyword into the word "dox".
  if (from > min) data.GetRunAt(from, from - 1);
  start = std::max(from, min);
  // An empty window means to colour as far as max.
  if (stop <= start) stop = max;
  TBytes bytes;
  EditorData->GetRangeBytes(bytes, start, max);
  const std::string_view text = Bytes(bytes);
  std::size_t i = 0;
  while (i < text.size()) {
    const std::int64_t pos = start + static_cast<std::int64_t>(i);
    // When told to stop, the parser records how far it came and returns that position in stop, so
    // a later call can go on from ParsedTo.
    if (!ThreadHasReached(true, pos)) {
      if (stop > pos) data.SetParsedUpTo(pos);
      stop = pos;
      return;
    }
    // Past the window and the edit, the old runs take over where one
    // starts, and nothing needs colouring beyond the valid range.
    if (pos >= stop && pos > data.EditEnd && (pos >= data.ParsedTo || data.GetStyleAt(pos) >= 0)) {
      stop = pos;
      return;
    }
    // Runs before the token at pos is coloured, and not at a position where one of the checks
    // above ended the parse.
    if (OnToken) OnToken(pos);
    std::int32_t style;
    const std::size_t end = ToyToken(text, i, true, style);
    if (style != data.LastStyle) data.AddRun(style, pos);
    i = end;
  }
  stop = start + static_cast<std::int64_t>(i);
}

// ---- THighlighter ----

int THighlighter::GetSyntaxColorCount() const { return static_cast<int>(FColors.size()); }

TSyntaxColor& THighlighter::GetSyntaxColors(int index) {
  if (index < 0 || index >= GetSyntaxColorCount())
    throw Exception("THighlighter.GetSyntaxColors: Index out of range");
  return FColors[static_cast<std::size_t>(index)];
}

std::string THighlighter::GetSyntaxColorNames(int index) const {
  return "highlight style " + std::to_string(index);
}

// Rebuilds the palette in two halves: the plug-in's own colours, then the same colours with the
// highlight background. With 7 plug-in styles, the highlighted form of style 2 is 9. Without a
// plug-in the palette is empty.
void THighlighter::PlugInChanged() {
  TSyntaxParserPlugIn::PlugInChanged();
  ++PlugInChanges;
  FColors.clear();
  if (!PlugIn()) return;
  const int count = PlugIn()->GetSyntaxColorCount();
  TSyntaxColor highlight;
  highlight.BGColor = 0x00FFFF;
  for (int i = 0; i < count; ++i) FColors.push_back(PlugIn()->GetSyntaxColors(i));
  for (int i = 0; i < count; ++i) {
    FColors.push_back(PlugIn()->GetSyntaxColors(i));
    FColors.back().Overlay(highlight);
  }
}

void THighlighter::Parse(std::int64_t& start, std::int64_t& stop, std::int64_t min,
                         std::int64_t max) {
  // The plug-in parser has to run first, as the marks go over its runs and only where those are
  // valid.
  TSyntaxParserPlugIn::Parse(start, stop, min, max);
  auto* data = dynamic_cast<TSyntaxDataPlugIn*>(SyntaxData);
  TSyntaxData* wrapped = data ? data->PlugInData() : nullptr;
  if (!wrapped || !PlugIn()) return;
  if (FRestart)
    data->GetParseRange(start, stop, min, max);
  else
    data->MergeRange(start, stop);
  // Only over valid plug-in colouring, and on to a line start (no "ab"
  // spans lines).
  start = std::max(start, std::max(wrapped->ParsedFrom, min));
  const std::int64_t limit = std::min(wrapped->ParsedTo, max);
  if (start >= stop || start >= limit) {
    stop = start;
    return;
  }
  TBytes bytes;
  // One byte further back when min allows it, so an "ab" split by start is still found. With start
  // 5 and the a at 4, only the b at 5 is marked.
  const std::int64_t base = std::max(start - 1, min);
  EditorData->GetRangeBytes(bytes, base, limit);
  const std::string_view text = Bytes(bytes);
  stop = std::min(stop, limit);
  while (stop < limit && !LineStartAt(text, base, stop)) ++stop;
  const std::int32_t offset = PlugIn()->GetSyntaxColorCount();
  std::int64_t pos = start;
  // Covers start to stop without gaps, using 0 for the plug-in's own style. For "xaby" from 0 to 4
  // the overlays are 0 to 1 plain, 1 to 3 with the offset and 3 to 4 plain. Matches are cut at
  // start and stop so that no overlay leaves the range.
  for (std::size_t m = text.find("ab"); m != std::string_view::npos; m = text.find("ab", m + 1)) {
    const std::int64_t a = std::max(base + static_cast<std::int64_t>(m), start);
    const std::int64_t b = std::min(base + static_cast<std::int64_t>(m) + 2, stop);
    if (a >= stop) break;
    if (b <= start) continue;
    if (pos < a) data->AddOverlayRun(0, pos, a);
    data->AddOverlayRun(offset, a, b);
    pos = b;
  }
  if (pos < stop) data->AddOverlayRun(0, pos, stop);
}

// ---- Random texts ----

namespace {

// Several pieces form tokens only when joined: "a/" and "*a" open a comment, and "i" and "f" make
// a keyword.
const char* const kPieces[] = {"a",  "b",  "ab", "if", "do",   "end", "x",  "xy", "12", "3",
                               " ",  "  ", "\t", "\n", "\n\n", "/*",  "*/", "\"", "+",  "(",
                               "a/", "*a", "ba", "i",  "f",    "for", "0",  ";"};

}  // namespace

// The length is counted in pieces, not bytes, and a count of 0 gives an empty text. The caller's
// generator moves on by these draws, so later calls give other texts.
std::string RandomToyText(std::mt19937& random, int pieces) {
  std::string text;
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kPieces) - 1);
  for (int i = 0; i < pieces; ++i) text += kPieces[pick(random)];
  return text;
}

}  // namespace scandroft::test
