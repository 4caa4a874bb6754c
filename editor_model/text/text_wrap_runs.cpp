// Word wrap's shortcuts: paragraphs that fit one line are taken in runs
// without the break search, and lines of printable ASCII are broken from the
// stored bytes. Each gives the lines the measuring wrap (text_wrap.cpp)
// gives.
#include <algorithm>
#include <array>
#include <type_traits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "editor_model/base_view.h"
#include "editor_model/code_units.h"
#include "editor_model/text/char_reader.h"
#include "editor_model/text/editor_text.h"
#include "editor_model/text/text_units_internal.h"

namespace scandroft {

namespace {

// The characters UTF-8 and UTF-16 store most often, decoded from lent bytes
// at bytes[i] (before n) as the data's decoder would; 0 for the rest, which
// the reader decodes.
template <TVXDecodeKind Kind>
WideChar CommonUnit(const std::uint8_t* bytes, std::int64_t i, std::int64_t n, int& length) {
  const std::uint8_t b = bytes[i];
  if constexpr (Kind == TVXDecodeKind::UTF8) {
    length = 1;
    if (b < 0x7F && (b >= 0x20 || b == '\t')) return b;
    length = 2;
    if (b >= 0xC2 && b <= 0xDF && i + 1 < n && (bytes[i + 1] & 0xC0) == 0x80)
      return WideChar(((b & 0x1F) << 6) | (bytes[i + 1] & 0x3F));
    return 0;
  } else {
    if (i + 1 >= n) return 0;
    length = 2;
    const WideChar unit = Kind == TVXDecodeKind::UTF16LE ? WideChar(b | (bytes[i + 1] << 8))
                                                         : WideChar((b << 8) | bytes[i + 1]);
    return (unit >= 0x20 || unit == u'\t') && !IsSurrogate(unit) ? unit : 0;
  }
}

// UniformLineEnd's answers that end reading the lent bytes.
constexpr std::int64_t kUniformDone = -1;     // the bytes end within the line
constexpr std::int64_t kUniformUnknown = -2;  // a byte the reader must decode

// Where the line starting at line breaks, its leading blanks read up to i
// and room for fit more bytes, where every printable ASCII byte is as wide
// as the next and those before plainEnd are printable: the first byte past
// the room is found by counting and the break by looking back from it, as
// WrapPlainLines would break the line.
std::int64_t UniformLineEnd(const std::uint8_t* bytes, std::int64_t n, std::int64_t plainEnd,
                            bool toEnd, std::int64_t line, std::int64_t i, std::int64_t fit,
                            const std::array<bool, 256>& breaks) {
  const std::int64_t over = i + fit;
  if (std::min(over + 1, n) > plainEnd) return kUniformUnknown;
  if (over >= n) return kUniformDone;
  // The word holding the first byte past the room, or the word before the
  // blanks holding it, starts the next line.
  std::int64_t candidate = over;
  if (breaks[bytes[over]])
    while (candidate > i && breaks[bytes[candidate - 1]]) --candidate;
  while (candidate > i && !breaks[bytes[candidate - 1]]) --candidate;
  if (candidate > line) return candidate;
  if (over > line) return over;
  // A line holds at least one character.
  if (line + 1 >= n) return toEnd ? kUniformDone : kUniformUnknown;
  return line + 1 < plainEnd ? line + 1 : kUniformUnknown;
}

// Bits set in a 16-bit mask (no population-count instruction assumed).
inline int Count16(unsigned m) {
  m = m - ((m >> 1) & 0x5555u);
  m = (m & 0x3333u) + ((m >> 2) & 0x3333u);
  m = (m + (m >> 4)) & 0x0F0Fu;
  return static_cast<int>((m + (m >> 8)) & 0x1Fu);
}

// What SumPlainBlock took: the bytes (0: none), their characters, the
// width those add, and the last of them.
struct TBlockSum {
  std::int64_t Bytes = 0;
  std::int32_t Chars = 0;
  std::int64_t Width = 0;
  WideChar Last = 0;
};

// Sixteen bytes at p of UTF-8 (fifteen where the last one leads a letter)
// taken at once when each is printable ASCII, unit wide, or part of a
// two-byte letter that is no mark and whose width the table holds.
TBlockSum SumPlainBlock(const std::uint8_t* p, std::int32_t unit, const std::uint16_t* table) {
  TBlockSum sum;
#ifdef __SSE2__
  // As signed bytes: ASCII from 0x20 is above 0x1F; 0x80 to 0xBF lie
  // below -0x40; 0xC2 to 0xDF lie between -0x3F and -0x21.
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const int ascii = _mm_movemask_epi8(_mm_andnot_si128(
      _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F)), _mm_cmpgt_epi8(v, _mm_set1_epi8(0x1F))));
  const int trail = _mm_movemask_epi8(_mm_cmplt_epi8(v, _mm_set1_epi8(-0x40)));
  const int lead = _mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(-0x3F)),
                                                   _mm_cmplt_epi8(v, _mm_set1_epi8(-0x20))));
  const int bytes = (lead & 0x8000) ? 15 : 16;
  const int all = (1 << bytes) - 1;
  if (((ascii | lead | trail) & all) != all || (trail & all) != ((lead << 1) & all)) return sum;
  std::int64_t width = std::int64_t(Count16(ascii & all)) * unit;
  WideChar last = 0;
  for (int leads = lead & all; leads != 0; leads &= leads - 1) {
    const int at = __builtin_ctz(static_cast<unsigned>(leads));
    last = WideChar(((p[at] & 0x1F) << 6) | (p[at + 1] & 0x3F));
    const int w = table[last];
    if (w == 0 || IsMarkUnit(last, 0)) return sum;
    width += w;
  }
  sum.Bytes = bytes;
  sum.Chars = Count16(ascii & all) + Count16(lead & all);
  sum.Width = width;
  sum.Last = (ascii >> (bytes - 1)) & 1 ? WideChar(p[bytes - 1]) : last;
#else
  (void)p;
  (void)unit;
  (void)table;
#endif
  return sum;
}

// SumPlainBlock's blocks from p on (n bytes lent), summed until they are
// wider than room or one is not taken; nothing where unit is 0 (not a
// fixed-pitch font).
TBlockSum SumPlainBlocks(const std::uint8_t* p, std::int64_t n, std::int32_t unit,
                         const std::uint16_t* table, std::int64_t room) {
  TBlockSum sum;
  if (unit <= 0) return sum;
  while (sum.Bytes + 16 <= n && sum.Width <= room) {
    const TBlockSum block = SumPlainBlock(p + sum.Bytes, unit, table);
    if (block.Bytes == 0) break;
    sum.Bytes += block.Bytes;
    sum.Chars += block.Chars;
    sum.Width += block.Width;
    sum.Last = block.Last;
  }
  return sum;
}

template <TVXDecodeKind Kind>
using TDecodeKindTag = std::integral_constant<TVXDecodeKind, Kind>;

}  // namespace

bool TVXEditorText::FitsOneLine(TVXCharReader& reader, std::int64_t start, std::int64_t textEnd,
                                std::int32_t width, bool pixels, TFrozenWidths* frozen,
                                std::int32_t uniform) {
  TFontMetricsArray* widths = pixels && !frozen ? &WidthTable() : nullptr;
  const std::int32_t spaceWidth = FShownSpaceWidth;
  const std::uint16_t* table =
      !pixels ? nullptr : frozen ? frozen->Widths.data() : widths->Widths.data();
  std::int32_t column = 0;
  std::int64_t x = 0;
  WideChar previous = 0;
  bool mark = false;
  // The character's width as the wrap takes it (see BlankPixelWidth); false
  // once past width.
  auto add = [&](WideChar ch) {
    mark = IsMarkUnit(ch, previous);
    previous = ch;
    int w = 0;
    if (ch == u'\t') {
      const std::int32_t next = NextTabStop(column);
      if (pixels) BlankPixelWidth(ch, column, next, false, w);
      column = next;
    } else if (!mark) {
      ++column;
      if (!pixels) {
      } else if (ch == u' ') {
        w = spaceWidth;
      } else {
        w = table[ch];
        if (w == 0) {
          if (!frozen)
            w = TableWidth(*widths, ch);
          else if (!(ch < frozen->ZeroWidths.size() && frozen->ZeroWidths[ch]))
            return false;  // missing: the wrap notes it
        }
      }
    }
    x += w;
    return pixels ? x <= width : column <= width;
  };
  // Lent bytes decoded in place while they hold what CommonUnit decodes:
  // how many were read; -1 once past width.
  auto run = [&](auto kindTag, const std::uint8_t* bytes, std::int64_t n) -> std::int64_t {
    std::int64_t i = 0;
    int length = 0;
    while (i < n) {
      if constexpr (decltype(kindTag)::value == TVXDecodeKind::UTF8) {
        // Printable ASCII and two-byte letters (no marks), summed in
        // registers; the rest goes by CommonUnit and add. A long line is
        // looked at in stretches, so a paragraph far wider than the line is
        // not read to its end.
        if (const TBlockSum blocks = SumPlainBlocks(bytes + i, n - i, uniform, table, width - x);
            blocks.Bytes > 0) {
          x += blocks.Width;
          column += blocks.Chars;
          previous = blocks.Last;
          mark = false;
          i += blocks.Bytes;
          if (x > width) return -1;
          if (i == n) break;
        }
        std::int64_t sum = 0;
        std::int32_t columns = 0;
        WideChar last = 0;
        const std::int64_t stretchEnd = std::min(n, i + (uniform > 0 ? 16 : 256));
        while (i < stretchEnd) {
          const std::uint8_t b = bytes[i];
          WideChar ch = b;
          int units = 1;
          if (b < 0x20 || b >= 0x7F) {
            if (b < 0xC2 || b > 0xDF || i + 1 >= n || (bytes[i + 1] & 0xC0) != 0x80) break;
            ch = WideChar(((b & 0x1F) << 6) | (bytes[i + 1] & 0x3F));
            if (IsMarkUnit(ch, 0)) break;
            units = 2;
          }
          if (pixels) {
            const int w = ch == u' ' ? spaceWidth : table[ch];
            if (w == 0) break;
            sum += w;
          }
          ++columns;
          last = ch;
          i += units;
        }
        if (columns > 0) {
          x += sum;
          column += columns;
          previous = last;
          mark = false;
          if (pixels ? x > width : column > width) return -1;
          if (i == n) break;
          if (i == stretchEnd) continue;
        }
      }
      const WideChar ch = CommonUnit<decltype(kindTag)::value>(bytes, i, n, length);
      if (ch == 0) break;
      i += length;
      if (ch > u' ' && ch < 0x7F) {
        // Printable ASCII: no mark, no tab, its width in the table.
        int w = 0;
        if (pixels && (w = table[ch]) == 0) {
          if (!add(ch)) return -1;
          continue;
        }
        x += w;
        ++column;
        previous = ch;
        mark = false;
        if (pixels ? x > width : column > width) return -1;
        continue;
      }
      if (!add(ch)) return -1;
    }
    return i;
  };
  const TVXDecodeKind kind = reader.Kind();
  std::int64_t pos = start;
  reader.Seek(pos);
  while (pos < textEnd) {
    const std::uint8_t* bytes = nullptr;
    std::int64_t read = 0;
    if (kind == TVXDecodeKind::UTF8 || kind == TVXDecodeKind::UTF16LE ||
        kind == TVXDecodeKind::UTF16BE) {
      const std::int64_t n = std::min(reader.LentBytes(bytes), textEnd - pos);
      if (kind == TVXDecodeKind::UTF8)
        read = run(TDecodeKindTag<TVXDecodeKind::UTF8>{}, bytes, n);
      else if (kind == TVXDecodeKind::UTF16LE)
        read = run(TDecodeKindTag<TVXDecodeKind::UTF16LE>{}, bytes, n);
      else
        read = run(TDecodeKindTag<TVXDecodeKind::UTF16BE>{}, bytes, n);
    }
    if (read < 0) return false;
    if (read > 0) {
      pos += read;
      reader.Seek(pos);
      continue;
    }
    if (!add(reader.Next())) return false;
    pos = reader.Position();
  }
  // A mark after a full row of columns may start a line of its own.
  return pixels || column < width || !mark;
}

// A line's width, and what bounds a paragraph's width without measuring
// its characters: a printable ASCII character is at most Unit wide (0: not
// known), a tab at most Tab (< 0: tabs are measured), and a paragraph of
// at most ShortBytes bytes fits whatever it holds. The rest is measured as
// FitsOneLine does.
struct TVXEditorText::TWidthBound {
  std::int32_t Width = 0;
  std::int64_t Unit = 0;
  std::int64_t Tab = -1;
  std::int64_t ShortBytes = -1;
  // The narrowest printable ASCII character (0: not known), and the width
  // of every one in a fixed-pitch font (else 0).
  std::int64_t Least = 0;
  std::int32_t Uniform = 0;
  bool Pixels = false;
  TFrozenWidths* Frozen = nullptr;
};

// Widths as WrapPixels takes them (0: a byte the reader must decode), and
// which bytes are breakable. Uniform: the one width of every byte the table
// knows, as in a fixed-pitch font (else 0).
struct TVXEditorText::TPlainLineTable {
  std::array<std::uint16_t, 256> Width{};
  std::array<bool, 256> Break{};
  std::int32_t Uniform = 0;
};

std::int32_t TVXEditorText::TakeOneLines(std::int32_t first, std::int32_t last,
                                         const TWidthBound& bound, TVXCharReader& reader) {
  if (!FPlainWrapShortcut) return first;
  const bool plain = bound.Unit > 0 && reader.AsciiAsItself();
  const bool tabs = plain && bound.Tab >= 0 && reader.TabAsItself();
  const std::int64_t leastPerByte = tabs ? std::min(bound.Unit, bound.Tab) : bound.Unit;
  const std::array<std::int32_t, 8>& breakLengths = Data()->LineBreakLengths;
  // Bytes lent from lentLow to lentHigh, read in place paragraph after
  // paragraph; nothing else is asked of the data meanwhile.
  const std::uint8_t* lent = nullptr;
  std::int64_t lentLow = 0, lentHigh = 0;
  // Lent bytes from lentLow up to plainEnd are plain text and breaks: a
  // paragraph among them is looked at no more.
  std::int64_t plainEnd = 0;
  // Printable ASCII (each at most Unit wide) and two-byte letters of known
  // width, no marks, read in place: accented prose is not decoded letter by
  // letter through the reader.
  const std::uint16_t* letterWidths =
      plain && bound.Pixels && reader.Kind() == TVXDecodeKind::UTF8
          ? (bound.Frozen ? bound.Frozen->Widths.data() : WidthTable().Widths.data())
          : nullptr;
  // From i on, x wide before it.
  auto FitsByLetters = [&](const std::uint8_t* p, std::int64_t n, std::int64_t i, std::int64_t x) {
    // Widths only: SumPlainBlocks' count of characters costs this path more.
    while (i + 16 <= n && x <= bound.Width) {
      const TBlockSum block =
          SumPlainBlock(p + i, static_cast<std::int32_t>(bound.Unit), letterWidths);
      if (block.Bytes == 0) break;
      x += block.Width;
      i += block.Bytes;
    }
    while (i < n && x <= bound.Width) {
      const std::uint8_t b = p[i];
      if (b >= 0x20 && b < 0x7F) {
        x += bound.Unit;
        ++i;
        continue;
      }
      if (b < 0xC2 || b > 0xDF || i + 1 >= n || (p[i + 1] & 0xC0) != 0x80) return false;
      const auto ch = WideChar(((b & 0x1F) << 6) | (p[i + 1] & 0x3F));
      const int w = letterWidths[ch];
      if (w == 0 || IsMarkUnit(ch, 0)) return false;
      x += w;
      i += 2;
    }
    return x <= bound.Width;
  };
  bool lettersBefore = false;
  // Within the bound as printable ASCII and tabs, read in place.
  auto FitsByBound = [&](std::int64_t start, std::int64_t n) {
    if (n * leastPerByte > bound.Width) return false;
    if (start < lentLow || start + n > lentHigh) {
      reader.Seek(start);
      lentLow = plainEnd = start;
      lentHigh = start + reader.LentBytes(lent);
      if (start + n > lentHigh) return false;
    }
    const std::uint8_t* p = lent + (start - lentLow);
    // After a paragraph with letters, the next is likely to hold some too.
    if (lettersBefore && FitsByLetters(p, n, 0, 0)) return true;
    if (start >= plainEnd) plainEnd = start + PlainLinesRun(p, lentHigh - start);
    if (start + n <= plainEnd) return n * bound.Unit <= bound.Width;
    std::int64_t tabCount = 0;
    const std::int64_t run = PlainRun(p, n, tabs ? &tabCount : nullptr);
    lettersBefore = letterWidths && run != n && tabCount == 0;
    if (run != n) return lettersBefore && FitsByLetters(p, n, run, run * bound.Unit);
    return (n - tabCount) * bound.Unit + tabCount * bound.Tab <= bound.Width;
  };
  // Wider than the bound by its first bytes alone, printable ASCII each at
  // least Least wide: a paragraph far wider than the line is not measured.
  auto OverByBound = [&](std::int64_t start, std::int64_t n) {
    if (bound.Least <= 0) return false;
    const std::int64_t m = bound.Width / bound.Least + 1;
    if (m > n) return false;
    if (start < lentLow || start + m > lentHigh) {
      reader.Seek(start);
      lentLow = plainEnd = start;
      lentHigh = start + reader.LentBytes(lent);
      if (start + m > lentHigh) return false;
    }
    return PlainRun(lent + (start - lentLow), m, nullptr) == m;
  };
  std::int64_t start = FParagraphs[first].Start;
  std::int32_t p = first;
  for (; p <= last; ++p) {
    const TVXLineRec next = FParagraphs[p + 1];
    const std::int64_t n = next.Start - breakLengths[next.BreakBefore] - start;
    if (n > bound.ShortBytes && !(plain && FitsByBound(start, n))) {
      if (plain && OverByBound(start, n)) break;
      if (!FitsOneLine(reader, start, start + n, bound.Width, bound.Pixels, bound.Frozen,
                       bound.Uniform))
        break;
      lentLow = lentHigh = plainEnd = 0;  // the reader lent other bytes
    }
    start = next.Start;
  }
  if (p > first) {
    FNewLines.Append(FParagraphs, first, p);
    if (FWordWrapIndent < 0) FNewLineIndents.resize(FNewLineIndents.size() + (p - first), 0);
  }
  return p;
}

void TVXEditorText::WrapParagraphRange(std::int32_t firstParagraph, std::int32_t lastParagraph,
                                       std::int32_t width, TFrozenWidths* frozen) {
  if (firstParagraph > lastParagraph) return;
  // One reader for the range: a short paragraph costs no new one.
  TVXCharReader reader(*Data(), FParagraphs[firstParagraph].Start);
  TWidthBound bound;
  bound.Width = width;
  const bool regularTabs = FColumnLeaders.empty();
  if (FWordWrap > 0) {
    const std::int32_t minBytes = WrapMinBytes();
    bound.Unit = 1;
    bound.Least = 1;
    bound.Tab = regularTabs ? FTabSize : -1;
    bound.ShortBytes = minBytes;
    for (std::int32_t p = firstParagraph; p <= lastParagraph; ++p) {
      p = TakeOneLines(p, lastParagraph, bound, reader);
      if (p <= lastParagraph) WrapColumns(p, minBytes, reader);
    }
  } else {
    const std::int32_t plainWidth = WidestPlainChar(frozen);
    TPlainLineTable plainLines;
    const bool fastLines = FPlainWrapShortcut && plainWidth > 0 && reader.AsciiAsItself();
    if (fastLines) {
      const std::uint16_t* table = frozen ? frozen->Widths.data() : WidthTable().Widths.data();
      for (int b = u' '; b < 0x7F; ++b) {
        plainLines.Width[b] = b == u' ' ? FShownSpaceWidth : table[b];
        plainLines.Break[b] = IsBreakable(WideChar(b));
      }
      const auto [least, widest] =
          std::minmax_element(plainLines.Width.begin() + u' ', plainLines.Width.begin() + 0x7F);
      bound.Least = *least;
      if (*least == *widest) plainLines.Uniform = bound.Uniform = *least;
    }
    bound.Unit = plainWidth;
    bound.Tab = !regularTabs ? -1
                : FShowSpaces ? std::max(FTabSize * FSpaceWidth, FTabMarkWidth)
                              : FTabSize * FSpaceWidth;
    bound.ShortBytes = 0;
    bound.Pixels = true;
    bound.Frozen = frozen;
    for (std::int32_t p = firstParagraph; p <= lastParagraph; ++p) {
      p = TakeOneLines(p, lastParagraph, bound, reader);
      if (FNewLines.Count() >= FWrapLineLimit) return;
      if (p <= lastParagraph) WrapPixels(p, width, frozen, fastLines ? &plainLines : nullptr, reader);
    }
  }
}

std::int64_t TVXEditorText::WrapPlainLines(TVXCharReader& reader, std::int64_t lineStart,
                                           std::int64_t textEnd, bool measuring,
                                           std::int32_t& indent, std::int32_t width,
                                           const TPlainLineTable& table, bool& done) {
  reader.Seek(lineStart);
  const std::uint8_t* bytes = nullptr;
  const std::int64_t lent = reader.LentBytes(bytes);
  const std::int64_t n = std::min(lent, textEnd - lineStart);
  const bool toEnd = lent >= textEnd - lineStart;
  // Indexes into bytes; at a byte the table does not know, the line being
  // read is left to the reader, and so is the indent it measured.
  std::int64_t line = 0;
  std::int32_t lineIndent = indent;
  // In a fixed-pitch font a line holds a number of bytes, known at once.
  const std::int64_t plainEnd = table.Uniform > 0 ? PlainRun(bytes, n, nullptr) : 0;
  const std::int64_t lineBytes = table.Uniform > 0 ? width / table.Uniform : 0;
  // Lines found are entered in batches.
  constexpr int kBatch = 256;
  std::int64_t starts[kBatch];
  std::int32_t indents[kBatch];
  int batched = 0;
  auto flush = [&] {
    FNewLines.AppendSoft(starts, batched);
    if (FWordWrapIndent < 0) FNewLineIndents.append(indents, batched);
    batched = 0;
  };
  auto lineFrom = [&](std::int64_t at) {
    line = at;
    indent = lineIndent;
    starts[batched] = lineStart + line;
    indents[batched] = indent;
    if (++batched == kBatch) flush();
  };
  const std::int64_t next = [&]() -> std::int64_t {
    for (;;) {
      const std::int32_t indentBefore = lineIndent;
      std::int64_t i = line, x = std::int64_t(lineIndent) * FShownSpaceWidth;
      for (; i < n && table.Break[bytes[i]]; ++i) {
        const int w = table.Width[bytes[i]];
        if (!w) return lineStart + line;
        if (measuring && bytes[i] == ' ')
          ++lineIndent;
        else
          measuring = false;
        x += w;
      }
      measuring = false;
      if (FWordWrapIndent >= 0) lineIndent = FWordWrapIndent;
      if ((std::int64_t(lineIndent) + 3) * FShownSpaceWidth >= width) lineIndent = 0;
      if (i == n) {
        done = toEnd;
        return lineStart + line;
      }
      if (x > width) {
        lineFrom(i);
        continue;
      }
      if (table.Uniform > 0) {
        // x is the indent and the leading blanks, each one unit wide.
        const std::int64_t fit = lineBytes - indentBefore - (i - line);
        const std::int64_t end =
            UniformLineEnd(bytes, n, plainEnd, toEnd, line, i, fit, table.Break);
        if (end < 0) {
          if (end == kUniformDone) done = toEnd;
          return lineStart + line;
        }
        lineFrom(end);
        continue;
      }
      std::int64_t candidate;
      bool overflow = false;
      do {
        candidate = i;
        for (; i < n && !table.Break[bytes[i]]; ++i) {
          const int w = table.Width[bytes[i]];
          if (!w) return lineStart + line;
          if (x + w <= width) {
            x += w;
            continue;
          }
          overflow = true;
          if (i == line) {
            // A line holds at least one character, and the marks after it.
            x += w;
            ++i;
            if (i < n ? !table.Width[bytes[i]] : !toEnd) return lineStart + line;
          }
          break;
        }
        for (; !overflow && i < n && table.Break[bytes[i]]; ++i) {
          const int w = table.Width[bytes[i]];
          if (!w) return lineStart + line;
          if (x + w > width) {
            overflow = true;
            break;
          }
          x += w;
        }
      } while (!overflow && i < n);
      if (i == n) {
        done = toEnd;
        return lineStart + line;
      }
      lineFrom(candidate == line ? i : candidate);
    }
  }();
  flush();
  return next;
}

}  // namespace scandroft
