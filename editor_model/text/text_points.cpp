// Pixels: the position under a point of the view and the cell of a
// position. Widths are summed while the line is read, as painting places
// the characters.
#include <algorithm>

#include "editor_model/base_view.h"
#include "editor_model/text/editor_text.h"
#include "editor_model/text/text_walker.h"

namespace scandroft {

namespace {

// With this caret shape a point selects the cell it lies in. With other shapes it selects the
// nearer edge of the character.
constexpr std::uint8_t kSquareCaret = 2;

// value / unit rounded to the nearest integer, halves to even.
std::int32_t RoundHalfEven(std::int32_t value, std::int32_t unit) {
  // Needs a unit above zero and a value that is not negative, which the caller ensures. With unit
  // 8, the value 12 is 1.5 and gives 2, while 20 is 2.5 and also gives 2.
  std::int32_t quotient = value / unit;
  std::int32_t twice = 2 * (value % unit);
  if (twice > unit || (twice == unit && quotient % 2 != 0)) ++quotient;
  return quotient;
}

}  // namespace

std::int32_t TVXEditorText::RowFromY(std::int32_t y) {
  if (FLineHeight <= 0) return FTopLine;
  std::int32_t offset = y - View()->PageRect.Top - FHeaderHeight;
  // With a line height of 16, an offset of 40 is row 2. Anything above the text ends up on the top
  // line, and anything below is held to FLinesPerPage rows.
  std::int32_t row = std::min(offset < 0 ? -1 : offset / FLineHeight, FLinesPerPage);
  return row >= 1 ? MoveVisibleLine(FTopLine, row, -1) : FTopLine;
}

// Finds the line by y and then treats three cases: left of the text, a line without text, and a
// point on or right of the text. With exactOnly a point that hits no text gives null. Otherwise
// the nearest position is returned, and PreferredColumn keeps the column that was pointed at.
std::unique_ptr<TCaretPos> TVXEditorText::PointToCaretPos(int x, int y, bool exactOnly,
                                                          bool allowVirtual) {
  WrapPointHint = -1;
  auto pos = std::make_unique<TTextCaretPos>();
  if (!Data() || Data()->Size == 0 || LineRecCount() < 2) {
    if (exactOnly) return nullptr;
    return pos;
  }
  std::int32_t top = View()->PageRect.Top + FHeaderHeight;
  if (y < top) {
    if (exactOnly) return nullptr;
    y = top;
  }
  std::int32_t line = RowFromY(y);
  // Where a line wraps, one offset is both the end of a line and the start of the next. The hint
  // records which line was meant, and CaretPosToPoint uses it.
  WrapPointHint = line;
  TScanWait wait(*this);
  wait.ForLine(line + 1);
  // From here on x is measured in the unscrolled line.
  x += FHorzScroll;
  std::int32_t indent = LineIndent(line);
  std::int32_t x0 = View()->PageRect.Left + FMarginWidth;
  std::int32_t unit = std::max(FShownSpaceWidth, 1);
  pos->Line = line;
  pos->Offset = LineStart(line);
  pos->Column = indent;
  if (x < x0 + indent * unit) {  // left of the line's text
    if (exactOnly) return nullptr;
    // The position itself stays at the start of the text, and only the preferred column follows
    // the point. With a unit of 8, a point 20 pixels in is column 2.5 and gives 2.
    pos->PreferredColumn = x <= x0 ? 0 : RoundHalfEven(x - x0, unit);
    return pos;
  }
  std::int32_t localX = x - x0 - indent * unit;
  bool square = View()->CaretShape() == kSquareCaret;
  if (LineTextEnd(line) <= LineStart(line)) {
    if (exactOnly) return nullptr;
    // A caret between characters goes to the nearest column border, a square one to the column
    // under the point. With a unit of 8 and localX 13 that is (13 + 4) / 8 = 2 and 13 / 8 = 1.
    std::int32_t columns = (localX + (square ? 0 : unit / 2)) / unit;
    pos->PreferredColumn = indent + columns;
    // Only a caller that allows virtual columns gets a position moved beyond the text. Others get
    // the column as a preference.
    if (allowVirtual) {
      pos->Column = indent + columns;
      pos->VirtualColumns = columns;
    }
    return pos;
  }
  bool outside = false;
  PlaceOnLine(*pos, line, localX, exactOnly, allowVirtual, outside);
  if (outside) return nullptr;
  return pos;
}

// Walks from a known point left of localX and stops at the first character whose right edge lies
// beyond it. If there is none, the point is right of the text, and the distance is turned into
// columns.
void TVXEditorText::PlaceOnLine(TTextCaretPos& pos, std::int32_t line, std::int32_t localX,
                                bool exactOnly, bool allowVirtual, bool& outside) {
  bool square = View()->CaretShape() == kSquareCaret;
  std::int32_t unit = std::max(FShownSpaceWidth, 1);
  // Every character before a point at most localX ends left of it.
  TPixelMark state = PixelPointBefore(line, localX);
  TTextWalker walker(*Data(), *this, state.Offset, LineTextEnd(line), state.Column);
  // The walk starts inside the line, so the walker is given the character that comes before.
  walker.Char = state.Previous;
  TFontStyles style = 0;
  std::int64_t styleEnd = -1;
  std::int64_t x = state.X;
  while (walker.More()) {
    walker.Read();
    std::int64_t start = walker.Start;
    std::int32_t columnBefore = walker.ColumnBefore;
    MeasuredAdd(walker, state, MeasuredWidth(walker, style, styleEnd), style, styleEnd);
    // A character and its marks are measured as one cell, so a position never falls between them.
    while (walker.MarkFollows()) {
      walker.Read();
      MeasuredAdd(walker, state, MeasuredWidth(walker, style, styleEnd), style, styleEnd);
    }
    std::int64_t after = state.X;
    // MeasuredAdd adds an overhang only where more text follows, so the last character's is added
    // here.
    if (!walker.More() && state.Last) after += CharPixelOverhang(state.Last, state.LastStyle);
    if (after > localX) {
      // The nearer edge wins, and the middle goes to the far one. For a cell from 20 to 30, localX
      // 24 gives the start of the character and 25 its end.
      bool behind = !square && localX - x >= after - localX;
      pos.Offset = behind ? walker.End : start;
      pos.Column = behind ? walker.Column : columnBefore;
      pos.PreferredColumn = pos.Column;
      pos.VirtualColumns = 0;
      return;
    }
    x = after;
  }
  // Right of the line's text.
  pos.Offset = walker.End;
  pos.Column = walker.Column;
  std::int32_t beyond = static_cast<std::int32_t>(localX - x);
  // An exact hit tolerates a point up to one average character width behind the text and takes it
  // as the end of the line.
  if (exactOnly && !allowVirtual && beyond >= FAvgCharWidth) {
    outside = true;
    return;
  }
  std::int32_t extra = (beyond + (square ? 0 : unit / 2)) / unit;
  pos.VirtualColumns = 0;
  pos.PreferredColumn = pos.Column + extra;
  if (allowVirtual && !exactOnly) {
    pos.VirtualColumns = extra;
    pos.Column += extra;
  }
}

// Gives the cell at a position in view coordinates: x from a measuring walk along the line, y from
// the visible lines above it. The width is that of the character there, or an average one where no
// character follows.
TRect TVXEditorText::CaretPosToPoint(const TCaretPos& basePos) {
  const TTextCaretPos& pos = AsTextCaretPos(basePos);
  const TRect& page = View()->PageRect;
  std::int32_t x0 = page.Left + FMarginWidth;
  std::int32_t unit = FShownSpaceWidth;
  TRect r;
  if (!Data() || Data()->Size == 0 || LineRecCount() < 2) {
    r.Left = x0 - FHorzScroll;
    r.Top = page.Top + FHeaderHeight - FLineHeight * FTopLine;
    r.Right = r.Left + FAvgCharWidth;
    r.Bottom = r.Top + FLineHeight;
    return r;
  }
  TScanWait wait(*this);
  wait.ForOffset(pos.Offset);
  // The hint names the line only where the position lies on it.
  std::int32_t line = WrapPointHint;
  if (line < 0 || line > LastLine() || pos.Offset < LineStart(line) ||
      pos.Offset > Lines()[line + 1].Start)
    line = std::min(LineFromOffset(pos.Offset), LastLine());
  std::int64_t textEnd = LineTextEnd(line);
  // An offset inside the line's break is measured at the end of the text.
  std::int64_t target = std::min(pos.Offset, textEnd);
  TPixelMark state = MeasureTo(line, target);
  std::int32_t cell = 0;
  TTextWalker walker(*Data(), *this, state.Offset, textEnd, state.Column);
  walker.Char = state.Previous;
  if (walker.More()) {  // the character at the position
    walker.Read();
    TFontStyles style = 0;
    std::int64_t styleEnd = -1;
    const std::int32_t width = MeasuredWidth(walker, style, styleEnd);
    // The character is kept before its marks are read, since reading them changes walker.Char
    // while the overhang belongs to the character.
    WideChar ch = walker.Char;
    while (walker.MarkFollows()) walker.Read();
    bool runEnds = !walker.More() || walker.End >= styleEnd;
    cell = width + (runEnds ? CharPixelOverhang(ch, style) : 0);
  }
  std::int64_t x = state.X;
  const WideChar last = state.Last;
  const TFontStyles lastStyle = state.LastStyle;
  // Behind the last character the caret stands after its overhang, as PlaceOnLine reckons it.
  if (pos.Offset >= textEnd && last) x += CharPixelOverhang(last, lastStyle);
  std::int64_t left = x0 - FHorzScroll + x + std::int64_t(LineIndent(line)) * unit;
  // Half of the integer range is left free, so adding the cell width and the virtual columns below
  // still has room.
  r.Left = static_cast<int>(std::clamp<std::int64_t>(left, INT32_MIN / 2, INT32_MAX / 2));
  r.Top = CountVisibleLines(FTopLine, line) * FLineHeight + page.Top + FHeaderHeight;
  r.Bottom = r.Top + FLineHeight;
  r.Right = r.Left + (cell > 0 ? cell : FAvgCharWidth);
  if (pos.VirtualColumns > 0) {
    r.Left += pos.VirtualColumns * unit;
    r.Right += pos.VirtualColumns * unit;
  }
  return r;
}

// ---- Measuring walks and their marks ----

TVXEditorText::TPixelMark TVXEditorText::MeasureTo(std::int32_t line, std::int64_t target) {
  // The walk starts from the last stored mark at or before the target instead of the start of the
  // line, and it stores new marks as it goes, so later measurements on a long line are short.
  TPixelMark state = PixelStart(line, target, INT64_MAX);
  TTextWalker walker(*Data(), *this, state.Offset, LineTextEnd(line), state.Column);
  walker.Char = state.Previous;
  TFontStyles style = 0;
  std::int64_t styleEnd = -1;
  std::int64_t nextMark = 0;
  TPlainWidths plain;
  while (walker.More() && walker.NextStart() < target) {
    walker.Read();
    MeasuredAdd(walker, state, MeasuredWidth(walker, style, styleEnd), style, styleEnd);
    // Marks are stored only between whole characters, not in front of a combining mark.
    if (walker.End >= nextMark && walker.More() && !walker.MarkFollows())
      nextMark = PassPixelMark(line, state);
    // Plain text is passed in one go, but by at most one mark step, so that long plain stretches
    // get their pixel marks as well.
    if (MeasuredSkip(walker, state, plain, style, styleEnd,
                     std::min(target, walker.End + kColumnMarkStep), INT64_MAX) &&
        walker.End >= nextMark)
      nextMark = PassPixelMark(line, state);
  }
  return state;
}

int TVXEditorText::MeasuredWidth(const TTextWalker& walker, TFontStyles& style,
                                 std::int64_t& styleEnd) {
  TFontMetricsArray& widths = StyleWidthsAt(walker.Start, style, styleEnd);
  return CharPixelWidth(widths, style, walker.Char, walker.ColumnBefore, walker.Column,
                        walker.Mark);
}

void TVXEditorText::MeasuredAdd(const TTextWalker& walker, TPixelMark& state, int width,
                                TFontStyles style, std::int64_t styleEnd) {
  state.X += width;
  if (!walker.Mark) {
    state.Last = walker.Char;
    state.LastStyle = style;
  }
  // Text after a style's end starts behind the overhang.
  if (state.Last && walker.More() && !walker.MarkFollows() && walker.End >= styleEnd)
    state.X += CharPixelOverhang(state.Last, state.LastStyle);
  // These three fields are all a walker needs to go on from here, so any such state can be stored
  // as a pixel mark and resumed later.
  state.Offset = walker.End;
  state.Column = walker.Column;
  state.Previous = walker.Char;
}

bool TVXEditorText::MeasuredSkip(TTextWalker& walker, TPixelMark& state, TPlainWidths& plain,
                                 TFontStyles style, std::int64_t styleEnd, std::int64_t limit,
                                 std::int64_t maxX) {
  // Where a style ends the next character may start behind an overhang.
  if (styleEnd >= 0) limit = std::min(limit, styleEnd);
  // The widths of the characters 0x20 to 0x7E are looked up once per style and kept by the caller
  // between calls.
  if (!plain.Filled || plain.Style != style) {
    TFontMetricsArray& widths = View()->GetCharWidths(style & fsBold, style & fsItalic);
    for (int i = 0; i < 0x5F; ++i)
      plain.Width[i] = CharPixelWidth(widths, style, WideChar(0x20 + i), 0, 1, false);
    plain.Uniform = std::all_of(std::begin(plain.Width), std::end(plain.Width),
                                [&](int w) { return w == plain.Width[0]; });
    plain.Filled = true;
    plain.Style = style;
  }
  const int* width = plain.Width;
  std::int64_t x = state.X;
  auto take = [&](WideChar first, const std::uint8_t* rest, std::int64_t count) -> std::int64_t {
    // Returning 0 refuses the first character, because it would end beyond maxX.
    if (x + width[first - 0x20] > maxX) return 0;
    x += width[first - 0x20];
    // With no pixel limit and equal widths, the sum is a multiplication instead of a loop. The 1
    // added to the count is the first character, which is passed separately.
    if (maxX == INT64_MAX && plain.Uniform) {
      x += count * width[0];
      return count + 1;
    }
    std::int64_t i = 0;
    for (; i < count && x + width[rest[i] - 0x20] <= maxX; ++i) x += width[rest[i] - 0x20];
    return i + 1;
  };
  // On false the state is left as it was. x is a local copy that is stored only after a successful
  // skip.
  if (!walker.SkipPlain(limit, take)) return false;
  state.X = x;
  state.Last = walker.Char;
  state.LastStyle = style;
  state.Offset = walker.End;
  state.Column = walker.Column;
  state.Previous = walker.Char;
  return true;
}

// Stored marks are used only if the data, its size, the ends of the line, its indent and the
// measuring stamp are all unchanged. PassPixelMark reuses a line's stale entry, so there is one
// entry per line start and the first match decides.
const TVXEditorText::TPixelMarks* TVXEditorText::PixelMarksFor(std::int32_t line) const {
  const std::int64_t from = LineStart(line);
  for (const TPixelMarks& marks : FPixelMarks)
    if (marks.From == from) {
      if (marks.Data != Data() || marks.Size != Data()->Size || marks.To != LineTextEnd(line) ||
          marks.StartColumn != LineIndent(line) || marks.Stamp != MeasureStamp())
        return nullptr;
      return &marks;
    }
  return nullptr;
}

// Stores a mark if the walk has come at least one step beyond the last one, and returns the offset
// from which the next call is worthwhile. Keeping that distance also keeps the list in ascending
// order, on which the searches in PixelStart rely.
std::int64_t TVXEditorText::PassPixelMark(std::int32_t line, const TPixelMark& at) {
  const std::int64_t from = LineStart(line);
  TPixelMarks* marks = const_cast<TPixelMarks*>(PixelMarksFor(line));
  if (!marks) {
    // A line gets an entry only once a walk has gone a full step into it, so short lines take no
    // place in the store.
    if (at.Offset - from < kColumnMarkStep) return from + kColumnMarkStep;
    // The line's stale entry, else a free one, else the oldest.
    auto entry = std::find_if(FPixelMarks.begin(), FPixelMarks.end(),
                              [from](const TPixelMarks& m) { return m.From == from; });
    if (entry == FPixelMarks.end()) {
      if (FPixelMarks.size() < kPixelMarkLines) {
        entry = FPixelMarks.emplace(FPixelMarks.end());
      } else {
        entry = FPixelMarks.begin() + static_cast<std::ptrdiff_t>(FPixelMarksNext);
        // The index goes round the full store, so entries are replaced in turn.
        FPixelMarksNext = (FPixelMarksNext + 1) % kPixelMarkLines;
      }
    }
    *entry = TPixelMarks{Data(), Data()->Size, from, LineTextEnd(line), LineIndent(line),
                         MeasureStamp(), {}};
    marks = &*entry;
  }
  std::vector<TPixelMark>& list = marks->Marks;
  const std::int64_t last = list.empty() ? from : list.back().Offset;
  if (at.Offset - last < kColumnMarkStep) return last + kColumnMarkStep;
  list.push_back(at);
  return at.Offset + kColumnMarkStep;
}

TVXEditorText::TPixelMark TVXEditorText::PixelStart(std::int32_t line, std::int64_t offset,
                                                    std::int64_t x) const {
  TPixelMark start;
  start.Offset = LineStart(line);
  start.Column = LineIndent(line);
  const TPixelMarks* marks = PixelMarksFor(line);
  if (!marks) return start;
  const auto& list = marks->Marks;
  auto byOffset = std::upper_bound(list.begin(), list.end(), offset,
                                   [](std::int64_t o, const TPixelMark& m) { return o < m.Offset; });
  auto byX = std::upper_bound(list.begin(), list.end(), x,
                              [](std::int64_t v, const TPixelMark& m) { return v < m.X; });
  // The earlier of the two results satisfies both limits, and the mark before it is the last one
  // within them. With marks at X 100, 200 and 300 and a limit of 250, the one at 200 is returned.
  // A caller with only one limit passes INT64_MAX for the other.
  auto after = std::min(byOffset, byX);
  return after == list.begin() ? start : *std::prev(after);
}

// Returns the last point between two characters whose X is not beyond x, or the start of the line
// if there is none.
TVXEditorText::TPixelMark TVXEditorText::PixelPointBefore(std::int32_t line, std::int64_t x) {
  TPixelMark best = PixelStart(line, INT64_MAX, x);
  TPixelMark state = best;
  TTextWalker walker(*Data(), *this, state.Offset, LineTextEnd(line), state.Column);
  walker.Char = state.Previous;
  TFontStyles style = 0;
  std::int64_t styleEnd = -1;
  std::int64_t nextMark = 0;
  TPlainWidths plain;
  while (walker.More()) {
    walker.Read();
    MeasuredAdd(walker, state, MeasuredWidth(walker, style, styleEnd), style, styleEnd);
    // The end of the line and a place before a combining mark are not accepted as results, so a
    // walk that continues from the returned point still has a whole character to read.
    if (!walker.More() || walker.MarkFollows()) continue;
    if (walker.End >= nextMark) nextMark = PassPixelMark(line, state);
    if (state.X > x) break;
    best = state;
    if (MeasuredSkip(walker, state, plain, style, styleEnd, walker.End + kColumnMarkStep, x)) {
      if (walker.End >= nextMark) nextMark = PassPixelMark(line, state);
      best = state;
    }
  }
  return best;
}

void TVXEditorText::SkipHiddenStart(std::int32_t line, std::int64_t& pos, std::int32_t& column,
                                    std::int64_t& x) {
  // What lies this far left of the view cannot reach into it, overhangs
  // included.
  const std::int64_t slack = 4 * std::max<std::int64_t>({FLineHeight, FAvgCharWidth, 1});
  // With a line height of 16 and an average width of 8 the slack is 64. If the text area starts at
  // 40 and the line at -500, the first 40 - 64 + 500 = 476 pixels can be left out.
  const std::int64_t hidden = View()->PageRect.Left + FMarginWidth - slack - x;
  if (hidden <= 0 || pos != LineStart(line)) return;
  const TPixelMark point = PixelPointBefore(line, hidden);
  pos = point.Offset;
  column = point.Column;
  x += point.X;
}

TFontMetricsArray& TVXEditorText::StyleWidthsAt(std::int64_t offset, TFontStyles& style,
                                                std::int64_t& styleEnd) {
  // The style is asked for again only when the offset reaches the end of the known stretch. A
  // negative end means that none is known, which is how each walk begins.
  if (styleEnd < 0 || offset >= styleEnd) style = MeasureStyleAt(offset, styleEnd);
  return View()->GetCharWidths(style & fsBold, style & fsItalic);
}

TRect TVXEditorText::GetSelectionPoints() {
  const TTextCaretPos& start = FSelection.Start;
  const TTextCaretPos& end = FSelection.End;
  bool forward = FSelection.IsForward();
  const TTextCaretPos& first = forward ? start : end;
  const TTextCaretPos& second = forward ? end : start;
  // The hint is set before each conversion, so an end that lies on a wrap is placed on its own
  // line. It is left at the line of the second end.
  WrapPointHint = first.Line;
  TRect a = CaretPosToPoint(first);
  WrapPointHint = second.Line;
  TRect b = CaretPosToPoint(second);
  TRect r{a.Left, a.Top, b.Right, b.Bottom};
  if (FSelection.IsMultiLine() && !FSelection.Rectangular) {
    // A selection over several lines can reach both sides of the page, so the first and last cells
    // do not bound it. A rectangular one keeps the edges of its two corners.
    r.Left = View()->PageRect.Left;
    r.Right = View()->PageRect.Right;
  }
  return r;
}

}  // namespace scandroft
