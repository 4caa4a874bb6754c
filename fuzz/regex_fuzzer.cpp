// Compiles a random regex and runs it over random text, optimised with the
// byte scans and plain with character reads alone: both must find the same
// matches and captures; counting matches in batches must meet the same
// matches as finding them one at a time. Input: one flag byte (bit 0
// case-insensitive, 1 dot-all, 2 multi-line, 3 placeholders, 4-5 the text's
// format: UTF-8, UTF-16LE, UTF-32LE or UTF-16BE, 6 '~' and '`' in regex and
// text stand for U+1F600 and U+1D11E, 7 a wide text's bytes are taken as its
// raw code units), the regex, a NUL byte, then the text (UTF-8 unless raw).
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundations/editdata/big_buffer.h"
#include "foundations/foundations.h"
#include "pattern/engine/matcher.h"
#include "pattern/syntax/regex_parser.h"
#include "pattern/syntax/replace_parser.h"

using namespace scandroft;

namespace {

std::string Run(TPattern* p, TVXEditorData& data, bool byteScan) {
  TPatternMatcher m(p);
  m.FByteScan = byteScan;
  std::string out;
  int count = 0;
  for (bool found = m.FindFirst(&data); found && count < 200; found = m.FindNext(), ++count) {
    out += std::to_string(m.MatchStart()) + '-' + std::to_string(m.MatchEnd());
    for (TPatternGroup* g = p->FGroups->FNext; g; g = g->FNext)
      out += ',' + std::to_string(g->GetLastStart()) + '-' + std::to_string(g->GetLastEnd());
    out += ' ';
  }
  return m.FTooComplex ? std::string("too complex") : out;
}

// Every match as a run asks for them one at a time: from each match's end,
// after an empty match from the unit after it.
std::vector<std::pair<std::int64_t, std::int64_t>> OneByOne(TPatternMatcher& m, TVXEditorData& data, std::size_t most) {
  std::vector<std::pair<std::int64_t, std::int64_t>> out;
  const TVXDataCursor limit(data.Size);
  TVXDataCursor pos(0);
  data.LocateCursor(pos);
  std::int64_t lastEnd = -1;
  while (out.size() < most) {
    const bool continueSearch = pos.Position > 0 && pos.Position == lastEnd;
    if (!m.FindInRange(pos, limit, 0, data.Size, &data, continueSearch)) break;
    out.emplace_back(m.MatchStart(), m.MatchEnd());
    if (m.MatchEnd() >= data.Size) break;
    const bool empty = m.MatchEnd() == m.MatchStart();
    pos = TVXDataCursor(m.MatchEnd());
    data.LocateCursor(pos);
    lastEnd = empty ? -1 : m.MatchEnd();
    if (empty) data.ReadNext(pos);
  }
  return out;
}

// The same matches counted in batches of `batch`: each batch's last match
// and the total must be those of the one-by-one list.
bool CountsAgree(TPatternMatcher& m, TVXEditorData& data, const std::vector<std::pair<std::int64_t, std::int64_t>>& one,
                 std::size_t most, std::int64_t batch) {
  const TVXDataCursor limit(data.Size);
  TVXDataCursor pos(0);
  data.LocateCursor(pos);
  std::int64_t lastEnd = -1;
  std::size_t total = 0;
  for (;;) {
    const bool continueSearch = pos.Position > 0 && pos.Position == lastEnd;
    const TPatternMatcher::TCounted c = m.CountInRange(pos, limit, 0, data.Size, &data, continueSearch, batch, true);
    if (m.FTooComplex) return true;
    if (c.Found != c.Counted || c.Found > batch) return false;
    total += std::size_t(c.Found);
    if (c.Found == 0) return total == one.size();
    if (total > one.size()) return one.size() >= most;
    if (one[total - 1] != std::make_pair(c.LastStart.Position, c.LastEnd.Position)) return false;
    if (!c.More) return total == one.size();
    if (total >= most) return true;
    const bool empty = c.LastEnd.Position == c.LastStart.Position;
    pos = c.LastEnd;
    data.LocateCursor(pos);
    lastEnd = empty ? -1 : pos.Position;
    if (empty) data.ReadNext(pos);
  }
}

// Random bytes seldom form a character above U+FFFF; markers let the fuzzer
// place whole ones (surrogate pairs in UTF-16) anywhere in regex and text.
std::string ExpandMarkers(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '~') out += "\xF0\x9F\x98\x80";
    else if (c == '`') out += "\xF0\x9D\x84\x9E";
    else out += c;
  }
  return out;
}

// Code points of UTF-8 bytes; a byte that starts no valid sequence stands for itself.
std::u32string CodePoints(const std::string& s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const int n = b >= 0xF5 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 1;
    char32_t c = n == 1 ? b : b & (0x3F >> (n - 1));
    bool ok = i + n <= s.size();
    for (int k = 1; ok && k < n; ++k) {
      const auto t = static_cast<unsigned char>(s[i + k]);
      ok = (t & 0xC0) == 0x80;
      c = (c << 6) | (t & 0x3F);
    }
    if (!ok || (n > 1 && c > 0x10FFFF)) c = b, ok = false;
    out += c;
    i += ok ? n : 1;
  }
  return out;
}

void PutUnit(std::string& out, std::uint32_t unit, int width, bool bigEndian) {
  for (int k = 0; k < width; ++k) {
    const int shift = 8 * (bigEndian ? width - 1 - k : k);
    out += static_cast<char>((unit >> shift) & 0xFF);
  }
}

// The text as the bytes of a wide format; raw keeps the input bytes as code units.
std::string Encode(const std::string& text, TVXDataFormat format, bool raw) {
  if (format == dfUTF8 || raw) return text;
  const bool bigEndian = format == dfUTF16BE;
  const int width = format == dfUTF32LE ? 4 : 2;
  std::string out;
  for (char32_t c : CodePoints(text)) {
    if (width == 2 && c > 0xFFFF) {
      PutUnit(out, 0xD800 + ((c - 0x10000) >> 10), 2, bigEndian);
      PutUnit(out, 0xDC00 + ((c - 0x10000) & 0x3FF), 2, bigEndian);
    } else {
      PutUnit(out, c, width, bigEndian);
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static const bool ready = (InitFoundations(), true);
  (void)ready;
  if (size < 1 || size > 4096) return 0;
  const std::uint8_t flags = bytes[0];
  const std::string input(reinterpret_cast<const char*>(bytes + 1), size - 1);
  const std::size_t split = input.find('\0');
  const bool markers = flags & 64;
  std::string regex = input.substr(0, split);
  std::string text = split == std::string::npos ? std::string() : input.substr(split + 1);
  if (markers) regex = ExpandMarkers(regex), text = ExpandMarkers(text);
  const bool ci = flags & 1, dotAll = flags & 2, multiLine = flags & 4;
  static const TVXDataFormat formats[] = {dfUTF8, dfUTF16LE, dfUTF32LE, dfUTF16BE};
  const TVXDataFormat format = formats[(flags >> 4) & 3];
  auto data = TVXEditorDataBigBuffer::CreateFromString(Encode(text, format, flags & 128), format);
  try {
    TRegexParser optimised(flags & 8, false);
    TRegexParser plain(flags & 8, false);
    plain.Optimize = TOptimizeSwitches::None();
    TPattern* a = optimised.Parse(dotAll, ci, multiLine, TRegexText::FromUtf8(regex));
    TPattern* b = plain.Parse(dotAll, ci, multiLine, TRegexText::FromUtf8(regex));
    TRegexReplaceParser replace(flags & 8);
    std::unique_ptr<TPatternReplacement> r(replace.Parse(*a, TRegexText::FromUtf8(text)));
    const std::string ra = Run(a, *data, true), rb = Run(b, *data, false);
    if (ra != rb && ra != "too complex" && rb != "too complex") std::abort();
    // Counted with the byte scans, against the plain one-by-one search (a
    // matcher owns its pattern: each gets a new one).
    TPatternMatcher counting(optimised.Parse(dotAll, ci, multiLine, TRegexText::FromUtf8(regex)));
    TPatternMatcher plainOne(plain.Parse(dotAll, ci, multiLine, TRegexText::FromUtf8(regex)));
    plainOne.FByteScan = false;
    const auto one = OneByOne(plainOne, *data, 200);
    const std::int64_t batch = 1 + std::int64_t(text.size() % 7);
    if (!plainOne.FTooComplex && !CountsAgree(counting, *data, one, 200, batch)) std::abort();
  } catch (const ERegexParser&) {
  }
  return 0;
}
