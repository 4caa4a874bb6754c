// Word wrap: paragraphs split into display lines by columns or pixels.
#include <algorithm>

#include "editor_model/base_view.h"
#include "editor_model/text/char_reader.h"
#include "editor_model/code_units.h"
#include "editor_model/text/editor_text.h"
#include "editor_model/text/text_units_internal.h"

namespace scandroft {

namespace {

// Multiplied by the paragraph count for PrepareNewLines: three paragraphs ask for 24 lines. A
// paragraph may still wrap into more.
constexpr std::int32_t kLinesPerParagraphGuess = 8;

// Reads a paragraph's text one character ahead: Char is the character at
// Pos. Exhausted once Pos reaches the text end.
class TParagraphReader {
 public:
  TParagraphReader(TVXCharReader& reader, std::int64_t start, std::int64_t textEnd)
      : FReader(reader), FTextEnd(textEnd) {
    FReader.Seek(start);
    Load();
  }
  bool Exhausted() const { return Pos >= FTextEnd; }
  // Previous is kept because IsMarkUnit judges a character together with the one before it.
  void Step() {
    Previous = Char;
    Load();
  }
  // Reading starts again at pos, a character start the reader passed.
  void Restart(std::int64_t pos) {
    FReader.Seek(pos);
    Previous = 0;
    Load();
  }
  bool IsMark() const { return IsMarkUnit(Char, Previous); }

  WideChar Char = 0;
  WideChar Previous = 0;
  std::int64_t Pos = 0;

 private:
  // Pos is taken before Next, so it is the start of Char while FReader already stands behind it.
  // At the text end Char keeps its old value, so callers test Exhausted before they look at Char.
  void Load() {
    Pos = FReader.Position();
    if (Pos < FTextEnd) Char = FReader.Next();
  }

  // Borrowed from the caller and also moved by WrapPlainLines. After such a move Char and Pos are
  // stale until Restart.
  TVXCharReader& FReader;
  std::int64_t FTextEnd;
};

}  // namespace

void TVXEditorText::AddWrappedLine(std::int64_t start, TVXLineBreakKind kind,
                                   std::int32_t indent) {
  FNewLines.Add(start, kind);
  // With a fixed indent (FWordWrapIndent 0 or more) no indents are stored per line. Otherwise this
  // list must stay parallel to FNewLines.
  if (FWordWrapIndent < 0) FNewLineIndents.push_back(indent);
}

// The most bytes that cannot pass the wrap column even if each is a tab. Width 80 with tab size 8
// gives 10. With leaders at 10 and 20 it is the 2 leaders plus (80 - 20) / 8 = 7 tabs, so 9.
std::int32_t TVXEditorText::WrapMinBytes() const {
  std::int32_t width = FWordWrap;
  if (FColumnLeaders.empty()) return width / FTabSize;
  std::int32_t below = 0;
  for (std::int32_t leader : FColumnLeaders)
    if (leader < width) ++below;
  if (below == static_cast<std::int32_t>(FColumnLeaders.size()))
    below += (width - FColumnLeaders.back()) / FTabSize;
  return below;
}

std::int32_t TVXEditorText::MinWrapWidth() { return View()->TextWidth(u"XXXXXXXXXX"); }

// The floor of ten X widths keeps the wrap width usable when the margin takes up nearly all of the
// page, or more than it.
std::int32_t TVXEditorText::PixelWrapWidth() {
  return std::max(View()->PageRect.Width() - FMarginWidth, MinWrapWidth());
}

bool TVXEditorText::FixedIndentFits(std::int32_t width) const {
  return FWordWrap > 0 ? FWordWrapIndent < FWordWrap
                       : (FWordWrapIndent + 3) * FShownSpaceWidth < width;
}

void TVXEditorText::WrapParagraphs(std::int32_t firstParagraph, std::int32_t lastParagraph) {
  try {
    const std::int32_t width = FWordWrap > 0 ? FWordWrap : PixelWrapWidth();
    FFixedIndentFits = FixedIndentFits(width);
    WrapParagraphRange(firstParagraph, lastParagraph, width);
  } catch (...) {
    // Wrapping stays off until it is set again; the lines built are the
    // paragraphs themselves.
    FWordWrap = 0;
    // Drops whatever was wrapped before the failure, so the range is not left half wrapped.
    FNewLines.Clear();
    FNewLineIndents.clear();
    for (std::int32_t p = firstParagraph; p <= lastParagraph; ++p) {
      FNewLines.Add(FParagraphs[p].Start, FParagraphs[p].BreakBefore);
      if (FWordWrapIndent < 0) FNewLineIndents.push_back(0);
    }
    // The caller still has to bring its own line table in step, as RewrapParagraphs does.
    throw;
  }
}

std::int32_t TVXEditorText::WidestPlainChar(TFrozenWidths* frozen) {
  // 0 (no shortcut) where a width is unknown: the wrap measures it.
  std::int32_t widest = FShownSpaceWidth;
  TFontMetricsArray* widths = frozen ? nullptr : &WidthTable();
  for (WideChar ch = u'!'; ch <= u'~'; ++ch) {
    const int w = frozen ? frozen->Widths[ch] : TableWidth(*widths, ch);
    // A single unknown width gives 0, since a bound that leaves out one character could call a
    // paragraph short that is not.
    if (w <= 0) return 0;
    widest = std::max(widest, w);
  }
  return widest;
}

std::unique_ptr<TVXEditorText::TFrozenWidths> TVXEditorText::FreezeWidths() {
  auto frozen = std::make_unique<TFrozenWidths>();
  TFontMetricsArray& widths = WidthTable();
  // Plain ASCII is measured up front, so most texts never miss a width.
  for (WideChar ch = u' '; ch <= u'~'; ++ch) TableWidth(widths, ch);
  // Copied after the loop above, so the ASCII widths it measured are included. Later measurements
  // do not reach this copy.
  frozen->Widths.assign(widths.Widths.begin(), widths.Widths.end());
  frozen->ZeroWidths = FZeroWidths;
  return frozen;
}

// A 0 in the width table can mean not yet measured or truly without width. FZeroWidths tells the
// two apart, so a character of no width is not reported missing by every later frozen wrap.
void TVXEditorText::MeasureMissing(const std::vector<WideChar>& missing) {
  TFontMetricsArray& widths = WidthTable();
  for (WideChar ch : missing)
    if (TableWidth(widths, ch) == 0) {
      if (FZeroWidths.empty()) FZeroWidths.resize(65536);
      FZeroWidths[ch] = true;
    }
}

void TVXEditorText::WrapColumns(std::int32_t paragraph, std::int32_t minBytes,
                                TVXCharReader& reader) {
  const std::int64_t start = FParagraphs[paragraph].Start;
  const std::int64_t textEnd = ParagraphTextEnd(paragraph);
  AddWrappedLine(start, FParagraphs[paragraph].BreakBefore, 0);
  if (start + minBytes >= textEnd) return;  // too short to reach the wrap column
  const std::int32_t width = FWordWrap;
  std::int32_t indent = 0;
  // The indent of continuation lines is measured from the first line's leading blanks: a space
  // adds one, a tab moves it to the tab stop.
  bool measuring = FWordWrapIndent < 0;
  TParagraphReader in(reader, start, textEnd);
  std::int64_t lineStart = start;
  auto advance = [&](std::int32_t column) {
    if (in.Char == u'\t') return NextTabStop(column);
    return in.IsMark() ? column : column + 1;
  };
  for (;;) {
    std::int32_t column = indent;
    while (column < width && !in.Exhausted() && IsBreakable(in.Char)) {
      std::int32_t next = advance(column);
      if (measuring) {
        if (in.Char == u' ')
          ++indent;
        else if (in.Char == u'\t')
          indent = next;
        else
          measuring = false;
      }
      column = next;
      in.Step();
    }
    measuring = false;
    if (FWordWrapIndent >= 0) indent = FWordWrapIndent;
    // An indent at or past the wrap column would leave a continuation line no room: it would take
    // no character, and the loop would add the same start forever.
    if (indent >= width) indent = 0;
    if (in.Exhausted()) return;
    if (column >= width) {
      lineStart = in.Pos;
      AddWrappedLine(lineStart, lbkNone, indent);
      continue;
    }
    std::int64_t candidate;
    bool sawSpace;
    do {
      candidate = in.Pos;
      sawSpace = false;
      // A mark never starts a line: it stays with its character.
      while (!in.Exhausted() && !IsBreakable(in.Char) && (column < width || in.IsMark())) {
        column = advance(column);
        in.Step();
      }
      while (!in.Exhausted() && column < width && IsBreakable(in.Char)) {
        sawSpace = true;
        column = advance(column);
        in.Step();
      }
    } while (column < width && !in.Exhausted());
    if (in.Exhausted()) return;
    // The break falls at the reader when one word fills the whole line, or when blanks end exactly
    // at the wrap column and a word follows. Otherwise the last word moves down. At width 9, "abcd
    // efg hi" breaks before "hi", but "abcd efgh ij" breaks before "efgh", whose blank no longer
    // fits.
    bool atChar = candidate == lineStart || (sawSpace && !IsBreakable(in.Char));
    lineStart = atChar ? in.Pos : candidate;
    if (!atChar) in.Restart(lineStart);
    AddWrappedLine(lineStart, lbkNone, indent);
  }
}

void TVXEditorText::WrapPixels(std::int32_t paragraph, std::int32_t width, TFrozenWidths* frozen,
                               const TPlainLineTable* plain, TVXCharReader& reader) {
  const std::int64_t start = FParagraphs[paragraph].Start;
  const std::int64_t textEnd = ParagraphTextEnd(paragraph);
  AddWrappedLine(start, FParagraphs[paragraph].BreakBefore, 0);
  std::int32_t indent = 0;
  bool measuring = FWordWrapIndent < 0;
  TParagraphReader in(reader, start, textEnd);
  std::int64_t lineStart = start;
  // Kept beside x because the width of a tab depends on the column it starts in.
  std::int32_t column = 0;
  std::int64_t x = 0;
  TFontMetricsArray* widths = frozen ? nullptr : &WidthTable();
  const std::uint16_t* plainTable = frozen ? frozen->Widths.data() : widths->Widths.data();
  // A frozen table is only read; what it lacks is noted.
  auto frozenWidth = [&](WideChar ch, std::int32_t before, std::int32_t after, bool mark) {
    int w = 0;
    if (BlankPixelWidth(ch, before, after, mark, w)) return w;
    w = frozen->Widths[ch];
    if (w == 0 && !(ch < frozen->ZeroWidths.size() && frozen->ZeroWidths[ch])) {
      // Noted once; the lines of this wrap are dropped anyway.
      frozen->Missing.push_back(ch);
      // Stored as at least 1, because 0 would read as missing again at the next lookup.
      frozen->Widths[ch] = static_cast<std::uint16_t>(std::max(FAvgCharWidth, 1));
      w = FAvgCharWidth;
    }
    return w;
  };
  // Width of the character at the reader, as painted; moves the column.
  auto take = [&](bool commit) {
    bool mark = in.IsMark();
    std::int32_t next = in.Char == u'\t' ? NextTabStop(column) : mark ? column : column + 1;
    // Printable ASCII measured before is read from the table at once.
    std::int32_t w = in.Char > u' ' && in.Char < 0x7F && plainTable[in.Char] != 0
                         ? plainTable[in.Char]
                     : frozen ? frozenWidth(in.Char, column, next, mark)
                              : CharPixelWidth(*widths, in.Char, column, next, mark);
    // A refused character stays at the reader with x and column unchanged. A line may be exactly
    // width wide: at x 20, a width of 8 fits in 28 but not in 27. Marks are taken even past the
    // edge, to stay with their character.
    if (!commit && x + w > width && !mark) return false;
    x += w;
    column = next;
    in.Step();
    return true;
  };
  for (;;) {
    if (plain) {
      bool done = false;
      const std::int64_t from = lineStart;
      // Enters the lines it can break from the stored bytes and returns the start of the first one
      // it could not finish, which the code below measures. It is tried again after each line
      // broken here.
      lineStart = WrapPlainLines(reader, lineStart, textEnd, measuring, indent, width, *plain, done);
      if (done) return;
      if (lineStart != from) measuring = false;  // the first line is whole
      // Needed even when no line was found, as WrapPlainLines has moved the shared reader.
      in.Restart(lineStart);
    }
    x = std::int64_t(indent) * FShownSpaceWidth;
    column = indent;
    while (!in.Exhausted() && IsBreakable(in.Char)) {
      if (measuring) {
        if (in.Char == u' ')
          ++indent;
        else if (in.Char == u'\t')
          indent = NextTabStop(column);
        else
          measuring = false;
      }
      // Leading blanks are taken even past the width, so they stay together on one line. The test
      // of x below then starts the next line at the first character after them.
      take(true);
    }
    measuring = false;
    if (FWordWrapIndent >= 0) indent = FWordWrapIndent;
    // Keeps room for three spaces beyond the indent. With 8-pixel spaces and width 100, indent 9
    // stays (96) and indent 10 becomes 0 (104). FixedIndentFits and WrapPlainLines use the same
    // limit, so change them together.
    if ((std::int64_t(indent) + 3) * FShownSpaceWidth >= width) indent = 0;
    if (in.Exhausted()) return;
    if (x > width) {
      lineStart = in.Pos;
      AddWrappedLine(lineStart, lbkNone, indent);
      continue;
    }
    std::int64_t candidate;
    bool overflow = false;
    do {
      candidate = in.Pos;
      while (!overflow && !in.Exhausted() && !IsBreakable(in.Char)) {
        if (take(false)) continue;
        overflow = true;
        if (in.Pos == lineStart) {  // a line holds at least one character
          take(true);
          while (!in.Exhausted() && in.IsMark()) take(true);
        }
      }
      while (!overflow && !in.Exhausted() && IsBreakable(in.Char)) overflow = !take(false);
    } while (!overflow && !in.Exhausted());
    if (in.Exhausted()) return;
    // A word is split just when it starts the line. Otherwise the line ends before the last word,
    // which also moves down if its trailing blanks do not fit.
    bool atChar = candidate == lineStart;
    lineStart = atChar ? in.Pos : candidate;
    if (!atChar) in.Restart(lineStart);
    AddWrappedLine(lineStart, lbkNone, indent);
  }
}

// Replaces display lines firstLine up to, not including, endLine with the new wrap of the given
// paragraphs, whose entries in FParagraphs must already be up to date. Lines after them move by
// delta.
void TVXEditorText::RewrapParagraphs(std::int32_t firstParagraph, std::int32_t lastParagraph,
                                     std::int32_t firstLine, std::int32_t endLine,
                                     std::int64_t delta) {
  PrepareNewLines((lastParagraph - firstParagraph + 1) * kLinesPerParagraphGuess);
  try {
    WrapParagraphs(firstParagraph, lastParagraph);
  } catch (...) {
    FLinesShared = true;  // wrapping is off now; the paragraph table is whole
    // The old display lines no longer match the text, so they are dropped along with their
    // indents.
    FLines.Release();
    FLineIndents.clear();
    throw;
  }
  FLines.Splice(firstLine, endLine, FNewLines);
  if (FWordWrapIndent < 0) {
    // Grown first where it is shorter than endLine, so that the range to erase exists.
    FLineIndents.resize(std::max(FLineIndents.size(), endLine));
    FLineIndents.erase(firstLine, endLine);
    FLineIndents.insert(firstLine, FNewLineIndents);
  }
  FLines.Shift(firstLine + FNewLines.Count(), delta);
  FNewLines.Clear();
  FNewLineIndents.clear();
  // Checked last, with the tables complete: a margin that needs more digits changes the width the
  // lines were wrapped to.
  if (FNumberLines != numNone &&
      NeededMarginDigits() > FMarginDigits)
    WrapWidthChanged();
}

}  // namespace scandroft
