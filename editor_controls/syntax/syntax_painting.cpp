// Painting and measuring in the colours and styles of the runs, and the
// spell-check walk over text whose colour asks for it.
#include <algorithm>
#include <optional>

#include "editor_controls/syntax/editor_syntax.h"
#include "editor_controls/syntax/path_elision.h"
#include "editor_controls/syntax/syntax_colors.h"
#include "editor_controls/syntax/syntax_data.h"
#include "editor_model/base_view.h"
#include "editor_model/code_units.h"

namespace scandroft {

namespace {

constexpr WideChar kTabMark = 0x00BB;
constexpr WideChar kSpaceMark = 0x00B7;

// Pages coloured ahead of the spell-check walk.
constexpr std::int32_t kSpellPagesAhead = 3;

// Sets the flag for a scope, also when painting fails.
class TFlagScope {
 public:
  // The destructor writes false rather than the earlier value, so two scopes on one flag must not
  // nest: the inner one would clear it for the outer.
  explicit TFlagScope(bool& flag) : FFlag(flag) { FFlag = true; }
  ~TFlagScope() { FFlag = false; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& FFlag;
};

// The start of the next run after position whose style differs from
// style (runs of one style next to each other draw as one), and its style;
// -1 when there is none.
std::int64_t NextStyleChange(const TSyntaxData& state, std::int64_t position, std::int32_t style,
                             std::int32_t& nextStyle) {
  // With runs at 0 (style 1), 10 (style 1) and 20 (style 2), position 5 and style 1 step over 10
  // and return 20 with nextStyle 2. The caller holds the data lock, since the walk reads the list
  // several times.
  std::int64_t next = state.GetNextRunStart(nextStyle, position);
  while (next >= 0 && nextStyle == style) next = state.GetNextRunStart(nextStyle, next);
  return next;
}

// Readers that do not hold the lock yet: a thread may be merging a pass.
bool HasRuns(const TSyntaxData& state) {
  TSyntaxDataLock lock(state);
  return state.Count() > 0;
}

// Asks about the single byte at position. The answer can be out of date once the lock is released,
// so callers use it only to decide whether to colour further.
bool ParsedAt(const TSyntaxData& state, std::int64_t position) {
  TSyntaxDataLock lock(state);
  return state.IsParsed(position, position + 1);
}

}  // namespace

// The colours and font style of one piece: text T on B, marks MT on MB.
struct TVXEditorSyntax::TPieceColors {
  TColor Text = clDefault;
  TColor Back = clDefault;
  TColor MarkText = clDefault;
  TColor MarkBack = clDefault;
  TFontStyles Style = 0;
};

// ---- Lines ----

bool TVXEditorSyntax::CanUseRuns() const {
  // A thread that has reported goes on merging further passes.
  return FParser && FSyntaxData && !ThreadWaiting() && HasRuns(*FSyntaxData);
}

// Brings the colouring up to date before drawing, then lets the base class paint the line.
// FPaintStyled is the switch between the two ways of drawing: PaintText takes its styled path only
// while it is set. During an update nothing is parsed and the line is painted plain; without
// usable runs, line colours alone are still enough for the styled path.
void TVXEditorSyntax::PaintLine(std::int32_t fromLine, std::int32_t toLine) {
  TakeThreadReport(false);
  if (NotUpdating() && FSyntaxData) ParseVisibleLines();
  if (!NotUpdating() || (!CanUseRuns() && !HasLineColors())) {
    TVXEditorText::PaintLine(fromLine, toLine);
    return;
  }
  TFlagScope styled(FPaintStyled);
  TVXEditorText::PaintLine(fromLine, toLine);
}

// Tells whether the piece [from, to) is drawn in the matching-bracket colours. The piece must lie
// wholly inside the bracket, which PaintText ensures by cutting pieces at bracket edges.
bool TVXEditorSyntax::InBracketState(const TBracketRange& range, std::int64_t from,
                                     std::int64_t to) const {
  if (range.Empty() || from < range.Start || to > range.End) return false;
  if (!HasSelection()) return true;
  // A selection with an end on the bracket shows the bracket selected.
  std::int64_t low, high;
  Selection().GetOrderedOffsets(low, high);
  // Both ends count as touching: for a bracket at [10, 11), a selection from 11 to 20 has its low
  // end on the bracket, so the bracket colours give way.
  auto within = [&](std::int64_t at) { return range.Start <= at && at <= range.End; };
  return !within(low) && !within(high);
}

// Walks the line in pieces that each have one style and one selection, range and bracket state.
// Each piece gets its colours from PieceColors and is drawn by PaintPiece, which moves x and
// column on for the next one.
void TVXEditorSyntax::PaintText(std::int32_t line, std::int32_t y, std::int64_t& x,
                                std::int32_t right, bool active, const TRangeOnLine& selection,
                                const TRangeOnLine& range) {
  if (!FPaintStyled) {
    TVXEditorText::PaintText(line, y, x, right, active, selection, range);
    return;
  }
  TVXEditorData& data = *Data();
  // Without runs every piece takes the plain colour.
  TSyntaxParser* parser = CanUseRuns() ? FParser.Get() : nullptr;
  TSyntaxData* state = parser ? FSyntaxData.get() : nullptr;
  // The lock is held until the line is finished, because style and nextRun are carried from piece
  // to piece and a merge in between would make them stale. It is re-entrant, so lookups that lock
  // again on this thread do not block.
  std::optional<TSyntaxDataLock> lock;
  if (state) lock.emplace(*state);
  static const TSyntaxColor plain;
  const int colorCount = parser ? parser->GetSyntaxColorCount() : 0;
  // Fills the two members that PieceColors reads for this line, so it must come before the first
  // piece, and before PaintElided too.
  LineColors(line, FLineText, FLineBack);
  const bool brackets = !FPartner.Empty();
  const std::int64_t textEnd = LineTextEnd(line);
  std::int64_t pos = LineStart(line);
  std::int32_t column = LineIndent(line);
  SkipHiddenStart(line, pos, column, x);
  std::int64_t runStart = 0;
  std::int32_t style = state ? state->GetRunAt(runStart, pos) : 0;
  std::int32_t nextStyle = 0;
  std::int64_t nextRun = state ? NextStyleChange(*state, pos, style, nextStyle) : -1;
  // Shortening needs the whole line from its first character, so it is tried only when the
  // hidden-start step left pos where it was. When it declines, x is unchanged and the normal loop
  // goes on from here.
  if (state && pos == LineStart(line) &&
      PaintElided(line, y, x, right, active, selection, range, style, nextRun))
    return;
  WideString text;
  TPieceColors colors;
  while (pos < textEnd) {
    // The piece ends at the nearest boundary ahead. For text [0, 40) with a style change at 25 and
    // brackets at [10, 11) and [30, 31), the pieces end at 10, 11, 25, 30, 31 and 40; RunEnd then
    // takes the selection and range into account.
    std::int64_t limit = textEnd;
    if (nextRun > pos) limit = std::min(limit, nextRun);
    if (brackets)
      for (std::int64_t edge : {FBracket.Start, FBracket.End, FPartner.Start, FPartner.End})
        if (edge > pos) limit = std::min(limit, edge);
    const std::int64_t end = RunEnd(pos, limit, selection, range);
    data.GetRangeText(text, pos, end);
    const bool inBrackets =
        brackets && (InBracketState(FBracket, pos, end) || InBracketState(FPartner, pos, end));
    // A style outside the colour table falls back to entry 0, the same rule MeasureStyleAt uses,
    // so that drawn and measured text agree.
    const TSyntaxColor& color =
        parser ? parser->GetSyntaxColors(style >= 0 && style < colorCount ? style : 0) : plain;
    PieceColors(color, inBrackets, selection.Contains(pos, end), range.Contains(pos, end), active,
                colors);
    pos = end;
    // False for the last piece of a line even when a run starts right there: the extra overhang
    // step in PaintPiece is only for text that follows on this line. A nextRun of -1 never equals
    // pos.
    const bool endsRun = pos == nextRun && pos < textEnd;
    PaintPiece(text, y, x, column, colors, endsRun);
    if (endsRun) {
      style = nextStyle;
      nextRun = NextStyleChange(*state, pos, style, nextStyle);
    }
    if (pos < textEnd && x > right) {  // the rest lies right of the view
      SkipRestOfLine(pos, textEnd, column, x);
      return;
    }
  }
}

// Draws a line of one style with its middle left out when it is too wide for the view. Returns
// true only if it has drawn the line; each refusal comes before any drawing and leaves x alone, so
// PaintText can carry on normally.
bool TVXEditorSyntax::PaintElided(std::int32_t line, std::int32_t y, std::int64_t& x,
                                  std::int32_t right, bool active,
                                  const TRangeOnLine& selection, const TRangeOnLine& range,
                                  std::int32_t style, std::int64_t nextRun) {
  // Scrolled sideways the user is reading the whole line; wrapped lines
  // are never cut.
  if (HorzScroll() != 0 || WordWrap() != 0 || !ElidesStyle(style)) return false;
  if (!FParser.Get() || style < 0 || style >= FParser->GetSyntaxColorCount()) return false;
  const std::int64_t start = LineStart(line);
  const std::int64_t textEnd = LineTextEnd(line);
  if (textEnd <= start || (nextRun >= 0 && nextRun < textEnd) || LineIndent(line) != 0)
    return false;
  // A selection or range over part of the line needs its real characters.
  const bool selected = selection.Contains(start, textEnd);
  const bool inRange = range.Contains(start, textEnd);
  // A selection or range is accepted only when it covers the whole text, since one set of colours
  // is used for the entire shortened line.
  if ((selection.Present && !selected) || (range.Present && !inRange)) return false;
  WideString text;
  Data()->GetRangeText(text, start, textEnd);
  TPieceColors colors;
  PieceColors(FParser->GetSyntaxColors(style), false, selected, inRange, active, colors);
  TFontMetricsArray& widths = View()->GetCharWidths(colors.Style & fsBold, colors.Style & fsItalic);
  // Estimates the width of a string for both the fit test and the shortening. Marks add nothing,
  // and a tab counts as a full TabSize of spaces wherever it stands, unlike PaintPiece, which runs
  // it to the next tab stop.
  auto width = [&](WideStringView s) {
    std::int64_t w = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (IsMarkAt(s, i)) continue;
      w += s[i] == u' '    ? FShownSpaceWidth
           : s[i] == u'\t' ? FShownSpaceWidth * TabSize()
                           : TableWidth(widths, s[i], colors.Style);
    }
    return static_cast<int>(std::min<std::int64_t>(w, INT32_MAX));
  };
  const int whole = width(text);
  // When x is already past right the difference is negative, so the room is held at 0.
  const int room = static_cast<int>(std::max<std::int64_t>(right - x, 0));
  if (whole <= room) return false;
  const WideString shown = ElidePathMiddle(text, room, width);
  std::int64_t end = x;
  std::int32_t column = 0;
  PaintPiece(shown, y, end, column, colors, false);
  if (end < right)
    View()->FillRectColor({static_cast<int>(end), y, right, y + FLineHeight}, colors.Back);
  // The scroll range still reaches the whole line.
  x += whole;
  return true;
}

// ---- Colours of a piece ----

void TVXEditorSyntax::PieceColors(const TSyntaxColor& color, bool inBrackets, bool selected,
                                  bool inRange, bool active, TPieceColors& out) const {
  // Settles colours in layers: bracket, selection or range first, then the token's own colour,
  // then the line's, the active line's and finally the view's. A colour that is unset or resolves
  // to the view's own counts as having no opinion and lets the next layer decide.
  const TVXEditorBaseView& view = *View();
  const TRgb font = view.FontRgb();
  const TRgb background = view.BackgroundRgb();
  auto isFont = [&](TColor c) { return c == clDefault || view.ResolveColor(c, font) == font; };
  auto isBackground = [&](TColor c) {
    return c == clDefault || view.ResolveColor(c, background) == background;
  };
  // Styles are combined, so a token can add bold to the view's font but cannot take away bold the
  // font already has.
  out.Style = view.Font().Style | color.Style;
  const bool inState = inBrackets || selected || inRange;
  TColor stateText = clDefault, stateBack = clDefault;
  // The order is the priority: a bracket inside a search range shows bracket colours, and selected
  // text inside the range shows selection colours.
  if (inBrackets) {
    stateText = view.CharMatchTextColor;
    stateBack = view.CharMatchColor;
  } else if (selected) {
    stateText = view.SelectionTextColor;
    stateBack = view.SelectionColor;
  } else if (inRange) {
    stateText = view.SearchRangeTextColor;
    stateBack = view.SearchRangeColor;
  }
  // Text and back are decided separately. If the selection sets only a back colour, a blue token
  // stays blue on the selection's back.
  out.Text = inState && !isFont(stateText) ? stateText : color.FGColor;
  out.Back = inState && !isBackground(stateBack) ? stateBack : color.BGColor;
  // From here on active means that the highlight is switched on and the view has the focus as
  // well, so the line loses its highlight when the focus leaves.
  active = active && view.ActiveLineHighlight && view.Focused();
  const bool activeText = active && view.ActiveLineTextColor != clDefault;
  const bool activeBack = active && view.ActiveLineColor != clDefault;
  // The line's own colours come first where they differ from the view's.
  const bool lineText = !isFont(FLineText);
  const bool lineBack = !isBackground(FLineBack);
  const TColor whitespace = lineText                             ? FLineText
                            : view.WhitespaceColor != clDefault ? view.WhitespaceColor
                                                                : view.Font().Color;
  const TColor fallbackText = lineText ? FLineText
                              : activeText ? view.ActiveLineTextColor
                                           : view.Font().Color;
  // First choice for tab and space marks; the two blocks below replace it when the text or back
  // colour turns out to be the view's default.
  out.MarkText = inState ? stateText : activeText && !lineText ? view.ActiveLineTextColor : whitespace;
  out.MarkBack = inState ? stateBack : out.Back;
  // Neither the state nor the token gave a distinct text colour, so the line, the active line or
  // the view's font supplies it, and the marks change with it.
  if (isFont(out.Text)) {
    out.Text = fallbackText;
    out.MarkText = activeText && !lineText ? view.ActiveLineTextColor : whitespace;
  }
  // The same fallback for the back. Marks have one more step here: the whitespace back colour
  // applies only when neither the line nor the active line brings its own.
  if (isBackground(out.Back)) {
    out.Back = lineBack ? FLineBack : activeBack ? view.ActiveLineColor : view.Color;
    out.MarkBack = lineBack                                 ? FLineBack
                   : activeBack                             ? view.ActiveLineColor
                   : view.WhitespaceBackColor != clDefault ? view.WhitespaceBackColor
                                                           : view.Color;
  }
  // A state that leaves the mark colour open draws marks as the text.
  if (out.MarkText == clDefault) out.MarkText = out.Text;
}

// ---- Drawing a piece ----

void TVXEditorSyntax::PaintPiece(WideStringView text, std::int32_t y, std::int64_t& x,
                                 std::int32_t& column, const TPieceColors& colors, bool endsRun) {
  TVXEditorBaseView& view = *View();
  const TFontStyles fontStyle = view.Font().Style;
  auto origin = [&] { return TPoint{static_cast<int>(x), y}; };
  // Widths come from the table for the piece's bold and italic, so x advances by what the styled
  // glyphs need.
  TFontMetricsArray& widths = view.GetCharWidths(colors.Style & fsBold, colors.Style & fsItalic);
  WideChar last = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const WideChar ch = text[i];
    if (ch == u'\t') {
      // A tab's width depends on the column it starts in, which is why column is carried across
      // pieces and not restarted for each.
      const std::int32_t next = NextTabStop(column);
      const int width = CharPixelWidth(widths, colors.Style, ch, column, next, false);
      const TSize cell{width + FSpaceOverhang, FLineHeight};
      if (FShowSpaces)
        view.DrawSpecialChar(origin(), cell, WideStringView(&kTabMark, 1), colors.MarkText,
                             colors.MarkBack, fontStyle);
      else
        view.FillRectColor(TRect::Bounds(origin(), cell), colors.MarkBack);
      x += width;
      column = next;
      ++i;
    } else if (ch == u' ') {
      std::size_t count = 1;
      while (i + count < text.size() && text[i + count] == u' ') ++count;
      // A stretch of spaces is drawn in one call: three spaces of 8 pixels advance x by 24. The
      // cell is wider by the overhang, which x does not include.
      const int width = static_cast<int>(count) * FShownSpaceWidth;
      const TSize cell{width + FShownSpaceOverhang, FLineHeight};
      if (FShowSpaces) {
        view.DrawTextRunStyled(origin(), cell, WideString(count, kSpaceMark), colors.MarkText,
                               colors.MarkBack, colors.Style & ~(fsBold | fsItalic),
                               FShownSpaceWidth);
      } else if (colors.Style & fsUnderline) {
        // The underline runs on under hidden spaces.
        view.DrawTextRunStyled(origin(), cell, WideString(count, u' '), colors.Text,
                               colors.MarkBack, fsUnderline, FShownSpaceWidth);
      } else {
        view.FillRectColor(TRect::Bounds(origin(), cell), colors.MarkBack);
      }
      x += width;
      column += static_cast<std::int32_t>(count);
      i += count;
    } else {
      const std::size_t start = i;
      int width = 0;
      for (; i < text.size() && text[i] != u'\t' && text[i] != u' '; ++i) {
        // Combining marks stay in the drawn text but add neither width nor a column, and last
        // keeps the base character, whose overhang is what counts.
        if (IsMarkAt(text, i)) continue;
        width += TableWidth(widths, text[i], colors.Style);
        last = text[i];
        ++column;
      }
      const TSize cell{width + CharPixelOverhang(last, colors.Style), FLineHeight};
      view.DrawSpecialChar(origin(), cell, text.substr(start, i - start), colors.Text,
                           colors.Back, colors.Style);
      x += width;
      // Skips the assignment below the branches, which would set last to the first character of
      // the word instead of its final one.
      continue;
    }
    last = ch;
  }
  // The next run starts behind this one's overhang, as measuring has it.
  if (endsRun && last) x += CharPixelOverhang(last, colors.Style);
}

// ---- Measuring ----

TFontStyles TVXEditorSyntax::MeasureStyleAt(std::int64_t offset, std::int64_t& styleEnd) {
  // While an edit is pending the runs do not yet reflect the current text, so the plain
  // measurement is used until the next parse has taken the edit in.
  if (!CanUseRuns() || FEdit.Pending()) return TVXEditorText::MeasureStyleAt(offset, styleEnd);
  TSyntaxParser& parser = *FParser.Get();
  TSyntaxData& state = *FSyntaxData;
  TSyntaxDataLock lock(state);
  std::int64_t runStart = 0;
  std::int32_t style = state.GetRunAt(runStart, offset);
  std::int32_t nextStyle = 0;
  std::int64_t next = NextStyleChange(state, offset, style, nextStyle);
  // Without a later style change the style holds for the rest of the text, expressed as the
  // largest offset.
  styleEnd = next > offset ? next : INT64_MAX;
  if (style < 0 || style >= parser.GetSyntaxColorCount()) style = 0;
  return View()->Font().Style | parser.GetSyntaxColors(style).Style;
}

std::uint64_t TVXEditorSyntax::MeasureStamp() const {
  // Every input of MeasureStyleAt: whether runs are used, which state and
  // parser, how far the state is coloured (a thread merging its passes moves
  // it) and the font styles of the colours; the count of colouring changes
  // covers a state or parser taken again at a freed one's address.
  std::uint64_t stamp = 1469598103934665603ull;
  // Each value is folded into the product of the earlier ones, so the order of the calls is part
  // of the result.
  auto mix = [&stamp](std::uint64_t value) { stamp = (stamp ^ value) * 1099511628211ull; };
  mix(FColouringChanges);
  // The same condition as in MeasureStyleAt. When it fails, measuring does not look at the runs,
  // so the stamp stops after this flag.
  const bool runs = CanUseRuns() && !FEdit.Pending();
  mix(runs);
  if (!runs) return stamp;
  TSyntaxParser& parser = *FParser.Get();
  mix(reinterpret_cast<std::uintptr_t>(&parser));
  mix(reinterpret_cast<std::uintptr_t>(FSyntaxData.get()));
  {
    // The size, valid range and last run are read under one lock, so they describe a single state
    // and not a mix of two merges.
    const TSyntaxData& state = *FSyntaxData;
    TSyntaxDataLock lock(state);
    mix(state.Runs.size());
    mix(static_cast<std::uint64_t>(state.ParsedFrom));
    mix(static_cast<std::uint64_t>(state.ParsedTo));
    mix(static_cast<std::uint64_t>(state.DataSize));
    mix(static_cast<std::uint64_t>(state.EditPos));
    mix(static_cast<std::uint64_t>(state.EditDelta));
    if (!state.Runs.empty()) {
      mix(static_cast<std::uint64_t>(state.Runs.back().Position));
      mix(static_cast<std::uint32_t>(state.Runs.back().Style));
    }
  }
  const int count = parser.GetSyntaxColorCount();
  for (int i = 0; i < count; ++i) mix(parser.GetSyntaxColors(i).Style);
  return stamp;
}

// ---- Words for a spelling checker ----

void TVXEditorSyntax::NextSpellCheckWord(std::int64_t& pos, std::int64_t& wordEnd,
                                         bool& skipped) {
  for (;;) {
    TVXEditorData* data = Data();
    if (!data || pos < 0 || pos >= data->Size) {
      pos = -1;
      return;
    }
    // The check releases its lock before ParseRange is called; holding it there could block the
    // very thread being waited for.
    if (FSyntaxData && FParser && !ParsedAt(*FSyntaxData, pos)) {
      // Colouring ahead may wait for the thread: no lock is held here.
      std::int32_t line = LineFromOffset(pos);
      std::int32_t stopLine =
          std::min(line + kSpellPagesAhead * std::max(FLinesPerPage, 1), LineRecCount() - 1);
      ParseRange(false, LineStart(line), Lines()[stopLine].Start);
    }
    // With nothing coloured there is no style to ask, so all the text is offered to the checker.
    if (!FParser || !FSyntaxData || !HasRuns(*FSyntaxData)) {
      TVXEditorText::NextSpellCheckWord(pos, wordEnd, skipped);
      return;
    }
    TSyntaxParser& parser = *FParser.Get();
    const int colorCount = parser.GetSyntaxColorCount();
    auto spellChecked = [&](std::int32_t style) {
      // An unknown style counts as not checked, so its text is skipped and the table is never read
      // out of bounds.
      return style >= 0 && style < colorCount && parser.GetSyntaxColors(style).SpellCheck;
    };
    std::int64_t runEnd = 0;
    bool colourMore = false;
    {
      TSyntaxDataLock lock(*FSyntaxData);
      const TSyntaxData& state = *FSyntaxData;
      std::int64_t runStart = 0;
      std::int32_t style = state.GetRunAt(runStart, pos);
      // Jumps from run to run until one asks for checking, updating style and pos together;
      // skipped tells the caller that text was passed over.
      while (!spellChecked(style)) {
        skipped = true;
        std::int64_t next = state.GetNextRunStart(style, pos);
        if (next < 0) break;
        pos = next;
      }
      if (!spellChecked(style)) {
        // The runs end short of the data: colour further and look again.
        colourMore = state.ParsedTo < data->Size && state.ParsedTo > pos;
        // With data of 10000 bytes coloured to 4000 and no checked run after 3500, pos becomes
        // 4000 and the next round colours from there. Requiring ParsedTo to be beyond pos makes
        // each such round advance.
        if (colourMore) pos = state.ParsedTo;
      } else {
        std::int32_t nextStyle = 0;
        std::int64_t next = state.GetNextRunStart(nextStyle, pos);
        runEnd = next > pos ? next : data->Size;
      }
    }
    if (colourMore) continue;
    // 0 can only mean that no checked run was found, since a found run ends beyond pos, which is
    // at least 0.
    if (runEnd == 0) {
      pos = -1;
      return;
    }
    std::int64_t wordStart = pos;
    TVXEditorText::NextSpellCheckWord(wordStart, wordEnd, skipped);
    // A word that starts at or after runEnd belongs to another run, whose style may not ask for
    // checking, so it is not accepted here and the search restarts at runEnd.
    if (wordStart >= 0 && wordStart < runEnd) {
      pos = wordStart;
      // A word is cut at the colour change: in a run [10, 20) a word from 15 to 25 is returned as
      // 15 to 20.
      wordEnd = std::min(wordEnd, runEnd);
      return;
    }
    pos = runEnd;
  }
}

}  // namespace scandroft
