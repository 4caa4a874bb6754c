// Painting of the syntax-coloured hexadecimal model: runs end at the
// selection, the search range, the caret and the colouring's own runs, and
// each is drawn in explicit colours at the font's natural advances.
#include <algorithm>

#include "editor_controls/hex/editor_hex_syntax.h"
#include "editor_controls/syntax/syntax_colors.h"
#include "editor_controls/syntax/syntax_data.h"
#include "editor_model/base_view.h"

namespace scandroft {

// The look of one run. RunColors sets all three fields, so PaintRowPart can reuse one object for
// the whole row.
struct TVXEditorHexSyntax::TRunColors {
  TColor Text = clDefault;
  TColor Back = clDefault;
  TFontStyles Style = 0;
};

// The first match decides: selection, search range, caret, then the colouring. The plain model
// differs, as there the caret's colours come first.
void TVXEditorHexSyntax::RunColors(const TSyntaxColor& color, bool inSel, bool inSearch,
                                   bool isCaret, bool active, TRunColors& out) const {
  const TVXEditorBaseView& view = *View();
  const bool activeShown = active && view.ActiveLineHighlight && view.Focused();
  // The colouring's style is added to the font's, also for selected or found bytes.
  out.Style = view.Font().Style | color.Style;
  if (inSel) {
    out.Text = view.SelectionTextColor;
    out.Back = view.SelectionColor;
  } else if (inSearch) {
    out.Text = view.SearchRangeTextColor;
    out.Back = view.SearchRangeColor;
  } else if (isCaret) {
    out.Text = view.CharMatchTextColor;
    out.Back = view.CharMatchColor;
  } else {
    // The default text colour falls back to the font's when drawn.
    out.Text = color.FGColor == clDefault && activeShown ? view.ActiveLineTextColor
                                                         : color.FGColor;
    out.Back = color.BGColor == clDefault ? (activeShown ? view.ActiveLineColor : view.Color)
                                          : color.BGColor;
  }
}

// Follows the order of RunColors for backgrounds but has no caret case, so the gap before the
// caret's byte does not take the caret's colour.
TColor TVXEditorHexSyntax::GapColor(const TSyntaxColor& color, bool selected, bool inSearch,
                                    bool active) const {
  const TVXEditorBaseView& view = *View();
  if (selected) return view.SelectionColor;
  if (inSearch) return view.SearchRangeColor;
  if (color.BGColor != clDefault) return color.BGColor;
  if (active && view.ActiveLineHighlight && view.Focused()) return view.ActiveLineColor;
  return view.Color;
}

// The visible rows are parsed before the lock is taken. The lock then covers the whole pass, since
// PaintRowPart reads the runs for each row. With an update open, no colouring or no data, the
// plain painting handles the call.
void TVXEditorHexSyntax::PaintRows(std::int64_t fromRow, std::int64_t toRow) {
  if (NotUpdating() && FSyntaxData && DataSize() > 0) {
    ParseVisibleRows();
    // Colouring may have given up meanwhile.
    if (FSyntaxData) {
      TSyntaxDataLock lock(*FSyntaxData);
      TVXEditorHex::PaintRows(fromRow, toRow);
      return;
    }
  }
  TVXEditorHex::PaintRows(fromRow, toRow);
}

void TVXEditorHexSyntax::PaintRowPart(WideStringView text, TPoint pos, std::int64_t rowOffset,
                                      std::int64_t selLow, std::int64_t selHigh,
                                      std::int64_t searchLow, std::int64_t searchHigh,
                                      bool active) {
  TSyntaxParser* parser = FParser.Get();
  // Until there are runs to read, the row is drawn in the plain model's manner.
  if (!parser || !FSyntaxData || ThreadWaiting() || FSyntaxData->Count() == 0) {
    TVXEditorHex::PaintRowPart(text, pos, rowOffset, selLow, selHigh, searchLow, searchHigh,
                               active);
    return;
  }
  TVXEditorBaseView& view = *View();
  const TSyntaxData& state = *FSyntaxData;
  const std::int64_t size = DataSize();
  const std::int64_t caret = PaintedCaret();
  const int b = BytesPerRow(), digit = DigitWidth(), rowHeight = RowHeight();
  const int left = AddressDigits() + 2;
  const int charStart = 3 * b + b / 8;
  const int clipBottom = view.Host().ClientSize().Height;
  std::int64_t runEnd = -1;
  int style = 0;
  // The run holding o: its style and where the next begins; after the last
  // byte style 0 to the row's end.
  auto enterRun = [&](std::int64_t o) {
    if (o >= size) {
      style = 0;
      // This end lies beyond every cell of the row, so the cells after the data are not looked up
      // again.
      runEnd = size + b;
      return;
    }
    std::int64_t runStart = 0;
    style = state.GetRunAt(runStart, o);
    std::int32_t nextStyle = 0;
    const std::int64_t next = state.GetNextRunStart(nextStyle, o);
    // A negative result means that no further run follows, and the current one lasts to the end of
    // the data.
    runEnd = next < 0 ? size : next;
    // The style becomes an index into the parser's colours, so one outside their count falls back
    // to 0.
    if (style < 0 || style >= parser->GetSyntaxColorCount()) style = 0;
  };
  enterRun(rowOffset);
  TRunColors colors;
  for (int i = 0; i < b;) {
    const std::int64_t o = rowOffset + i;
    // A colouring run may span many drawn pieces and is looked up again only once its end is
    // reached.
    if (o >= runEnd) enterRun(o);
    const TSyntaxColor& color = parser->GetSyntaxColors(style);
    const bool inSel = selLow <= o && o < selHigh;
    const bool inSearch = searchLow <= o && o < searchHigh;
    const bool isCaret = o == caret;
    RunColors(color, inSel, inSearch, isCaret, active, colors);
    int e = RunEnd(i, rowOffset, selLow, selHigh, searchLow, searchHigh);
    // The piece also ends with the colouring's run: in the row at offset 32, a run ending at 37
    // gives e = 5. As o is below runEnd by now, e stays above i and the loop moves on.
    if (rowOffset + e > runEnd) e = static_cast<int>(runEnd - rowOffset);
    auto draw = [&](int cell, int count) {
      const TPoint origin{(left + cell) * digit + pos.X, pos.Y};
      view.DrawSpecialChar(origin, {count * digit, rowHeight},
                           text.substr(static_cast<std::size_t>(cell),
                                       static_cast<std::size_t>(count)),
                           colors.Text, colors.Back, colors.Style);
      return origin.X;
    };
    const int cell = 3 * i + i / 8;
    // The space after the piece's last byte is left out, so bytes 0 to 4 take 15 - 1 = 14 cells.
    // That space is filled as a gap when the next piece is drawn.
    const int x = draw(cell, (e - i) * 3 + (e - 1) / 8 - i / 8 - 1);
    if (i > 0) {
      const int width = (i % 8 == 0 ? 2 : 1) * digit;
      // The strict lower bounds colour a gap as marked only when the bytes on both sides are
      // marked.
      view.FillRectColor({x - width, pos.Y, x, std::min(pos.Y + rowHeight, clipBottom)},
                         GapColor(color, selLow < o && o < selHigh,
                                  searchLow < o && o < searchHigh, active));
    }
    draw(charStart + i, e - i);
    i = e;
  }
}

}  // namespace scandroft
