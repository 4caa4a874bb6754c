/*
 * Measures and paints text for an editor model, turning colour choices and font widths into
 * clipped canvas calls. SetFont obtains the measurer and the width-cache entry for a font; widths
 * and overhangs are then looked up in that entry and measured when their slot is still unfilled. A
 * model brackets its painting with InvalidateTextRect and ResumeCarets, which set the rectangle
 * and the flag that clipping depends on. WriteText places code units by the same tables that
 * TextWidthStyle sums, while WriteRun uses one given width for the whole run.
 */
#include "editor_model/base_view.h"

#include <algorithm>

#include "editor_model/code_units.h"
#include "editor_model/viewable_editor.h"

namespace scandroft {

namespace {

// Runs up to this length fit the advance buffer from its first filling, so slightly longer texts
// do not refill it again and again.
constexpr std::size_t kMinRunAdvances = 256;

// Yields 0 to 3, the index of a width table: bold and italic together give 1 | 2 = 3.
TFontStyles TableStyle(bool bold, bool italic) {
  return static_cast<TFontStyles>((bold ? fsBold : 0) | (italic ? fsItalic : 0));
}

// A surrogate is measured as the replacement character it is shown as.
WideChar MeasuredChar(WideChar ch) { return IsSurrogate(ch) ? kReplacementChar : ch; }

}  // namespace

// SetFont runs here so that a measurer and metrics exist before anything is measured. The
// FontChanged call inside it reaches this class's empty version, because a derived view is not
// constructed yet.
TVXEditorBaseView::TVXEditorBaseView(IViewHost& host) : FHost(host) { SetFont(FFont); }

TVXEditorBaseView::~TVXEditorBaseView() = default;

// The order matters: the model's paragraph thread is stopped while the old measurer and tables are
// still in place, and the model recomputes its metrics only after both have been replaced.
void TVXEditorBaseView::SetFont(const TFontSpec& font) {
  if (FModel) FModel->StopParagraphThread();
  FFont = font;
  FMeasurer = FHost.UseFont(FFont);
  TFontKey key = FMeasurer->Key();
  // Looked up by the measurer's own key and without a style: one entry holds the tables of all
  // four bold and italic combinations.
  FFontMetrics = FHost.FontMetricCache().GetFontMetrics(key.Family, key.Size);
  // A fresh entry: the space is measured in every style at once.
  if (FFontMetrics->Widths(0)[u' '] == 0) {
    for (TFontStyles style = 0; style < 4; ++style) {
      MeasureCharWidthStyle(FFontMetrics->Widths(style), u' ', style);
      MeasureCharOverhangStyle(FFontMetrics->Overhangs(style), u' ', style);
    }
  }
  if (FModel) FModel->UpdateMetrics();
  FontChanged();
}

void TVXEditorBaseView::FontChanged() {}

// FCanvas is never null, so the drawing methods call it without a test.
void TVXEditorBaseView::SetCanvas(ICanvas* canvas) { FCanvas = canvas ? canvas : &FNullCanvas; }

TRgb TVXEditorBaseView::ResolveColor(TColor color, TRgb fallback) const {
  return ColorToRgb(color, fallback, &FHost.SystemColors());
}

TRgb TVXEditorBaseView::FontRgb() const {
  return ResolveColor(FFont.Color, FHost.SystemColors().SystemColor(scWindowText));
}

TRgb TVXEditorBaseView::BackgroundRgb() const {
  return ResolveColor(Color, FHost.SystemColors().SystemColor(scWindow));
}

bool TVXEditorBaseView::Focused() const { return FHost.HasFocus(); }

void TVXEditorBaseView::SetTextRect(const TRect& rect) { FTextRect = rect; }

void TVXEditorBaseView::DoCaretMoved() {
  if (OnCaretMoved) OnCaretMoved(*this);
}

void TVXEditorBaseView::DoDataChanged() {
  if (FModel && OnDataChanged) OnDataChanged(*this);
}

void TVXEditorBaseView::DoModeChanged() {
  if (OnModeChanged) OnModeChanged(*this);
}

void TVXEditorBaseView::DoSelectionMoved() {
  if (OnSelectionMoved) OnSelectionMoved(*this);
}

// ---- Measuring ----

int TVXEditorBaseView::MeasureCharWidth(TFontMetricsArray& table, WideChar ch) {
  return MeasureCharWidthStyle(table, ch, FFont.Style);
}

// Zero in a table means not yet measured, so a failed measurement is returned but not stored.
// Large results are capped to fit the 16-bit slot: 70000 is both stored and returned as 65535.
int TVXEditorBaseView::MeasureCharWidthStyle(TFontMetricsArray& table, WideChar ch,
                                             TFontStyles style) {
  int width = FMeasurer->CharWidth(MeasuredChar(ch), style);
  if (width <= 0) return 0;  // not measurable: asked again next time
  width = std::min(width, 0xFFFF);
  table[ch] = static_cast<std::uint16_t>(width);
  return width;
}

TFontMetricsArray& TVXEditorBaseView::GetCharWidths(bool bold, bool italic) {
  return FFontMetrics->Widths(TableStyle(bold, italic));
}

int TVXEditorBaseView::MeasureCharOverhang(TFontMetricsOverhangArray& table, WideChar ch) {
  return MeasureCharOverhangStyle(table, ch, FFont.Style);
}

// Zero is a real result here and is stored, which is why OverhangOf tests for a marker instead of
// zero. Values are clamped first: -3 becomes 0 and 300 becomes 254.
int TVXEditorBaseView::MeasureCharOverhangStyle(TFontMetricsOverhangArray& table, WideChar ch,
                                                TFontStyles style) {
  int overhang = std::clamp(FMeasurer->CharOverhang(MeasuredChar(ch), style), 0, 254);
  table[ch] = static_cast<std::uint8_t>(overhang);
  return overhang;
}

TFontMetricsOverhangArray& TVXEditorBaseView::GetCharOverhangs(bool bold, bool italic) {
  return FFontMetrics->Overhangs(TableStyle(bold, italic));
}

// Italic counts even for an upright font: heights of 16 upright and 17 italic give 17. An italic
// font needs only the one measurement.
int TVXEditorBaseView::GetFontInfo(WideStringView sample) {
  int height = FMeasurer->TextHeight(sample, FFont.Style);
  if (!(FFont.Style & fsItalic))
    height = std::max(height, FMeasurer->TextHeight(sample, FFont.Style | fsItalic));
  return height;
}

// A unit that cannot be measured leaves its slot at 0, so each lookup asks the measurer again and
// meanwhile counts as 0 wide.
int TVXEditorBaseView::CharWidthOf(TFontStyles style, WideChar ch) {
  TFontMetricsArray& table = FFontMetrics->Widths(style);
  int width = table[ch];
  return width ? width : MeasureCharWidthStyle(table, ch, style);
}

int TVXEditorBaseView::OverhangOf(TFontStyles style, WideChar ch) {
  TFontMetricsOverhangArray& table = FFontMetrics->Overhangs(style);
  int overhang = table[ch];
  return overhang != kOverhangNotMeasured ? overhang : MeasureCharOverhangStyle(table, ch, style);
}

int TVXEditorBaseView::TextWidth(WideStringView s) { return TextWidthStyle(s, FFont.Style); }

int TVXEditorBaseView::TextWidthOverhang(WideStringView s, int& overhang) {
  return TextWidthStyleOverhang(s, FFont.Style, overhang);
}

// Units for which IsMarkAt holds add nothing and are not looked up. WriteText gives them an
// advance of 0 by the same test; the two must stay in step, or measured positions and painted
// glyphs drift apart.
int TVXEditorBaseView::TextWidthStyle(WideStringView s, TFontStyles style) {
  int width = 0;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (!IsMarkAt(s, i)) width += CharWidthOf(style, s[i]);
  return width;
}

int TVXEditorBaseView::TextWidthStyleOverhang(WideStringView s, TFontStyles style,
                                              int& overhang) {
  overhang = 0;
  // Must come before size() - 1, which would wrap around for an empty text.
  if (s.empty()) return 0;
  std::size_t last = s.size() - 1;
  if (IsPairTail(s, last)) --last;  // the pair's overhang is its first half's
  overhang = OverhangOf(style, s[last]);
  // The overhang is part of the result: a text 40 wide whose last unit overhangs by 2 returns 42
  // and sets overhang to 2.
  return TextWidthStyle(s, style) + overhang;
}

// ---- Drawing ----

TRect TVXEditorBaseView::ClipCell(TPoint origin, TSize size) const {
  TRect cell = TRect::Bounds(origin, size);
  // Outside a drawing the whole cell is its own clip. WriteText and WriteRun stop on an empty
  // result.
  return FDrawing ? cell.Intersect(FDrawRect) : (cell.IsEmpty() ? TRect{} : cell);
}

void TVXEditorBaseView::FillClipped(const TRect& rect, TRgb color) {
  TRect clipped = FDrawing ? rect.Intersect(FDrawRect) : rect;
  if (!clipped.IsEmpty()) FCanvas->FillRect(clipped, color);
}

// The order of these tests must match ChooseTextColors: text is drawn opaque, so a different
// choice here would show as another colour around it. Selected text inside a search range takes
// the selection colour in both.
void TVXEditorBaseView::FillTextBackground(const TRect& rect, bool selected, bool inSearchRange,
                                           bool activeLine) {
  TRgb back = BackgroundRgb();
  TRgb color = back;
  if (selected)
    color = ResolveColor(SelectionColor, back);
  else if (inSearchRange)
    color = ResolveColor(SearchRangeColor, back);
  else if (activeLine && ActiveLineHighlight && Focused())
    color = ResolveColor(ActiveLineColor, back);
  FillClipped(rect, color);
}

void TVXEditorBaseView::FillRectColor(const TRect& rect, TColor color) {
  FillClipped(rect, ResolveColor(color, BackgroundRgb()));
}

void TVXEditorBaseView::DrawColumnLeader(int x) {
  // The right edge is exclusive, so x = 100 covers pixel columns 99 and 100.
  TRect line{x - 1, std::max(FDrawRect.Top, PageRect.Top), x + 1,
             std::min(FDrawRect.Bottom, PageRect.Bottom)};
  FillClipped(line, ResolveColor(ColumnLeaderColor, FontRgb()));
}

void TVXEditorBaseView::DrawPageBreakLine(int y) {
  // On either edge, one of the two pixel rows would fall outside the page.
  if (y <= PageRect.Top || y >= PageRect.Bottom) return;
  TRect line{FDrawRect.Left, y - 1, FDrawRect.Right - 1, y + 1};
  FillClipped(line, ResolveColor(PageBreakColor, FontRgb()));
}

// Each colour falls back separately: an active line whose text colour is clDefault keeps the font
// colour and changes only its background.
void TVXEditorBaseView::ChooseTextColors(bool selected, bool inSearchRange, bool activeLine,
                                         TRgb& fg, TRgb& bg) const {
  TRgb font = FontRgb();
  TRgb back = BackgroundRgb();
  if (selected) {
    fg = ResolveColor(SelectionTextColor, font);
    bg = ResolveColor(SelectionColor, back);
  } else if (inSearchRange) {
    fg = ResolveColor(SearchRangeTextColor, font);
    bg = ResolveColor(SearchRangeColor, back);
  } else if (activeLine && ActiveLineHighlight && Focused()) {
    fg = ResolveColor(ActiveLineTextColor, font);
    bg = ResolveColor(ActiveLineColor, back);
  } else {
    fg = font;
    bg = back;
  }
}

// Returns before measuring when no part of the cell is to be painted. The origin stays that of the
// full cell even if the clip is smaller, so a partial repaint puts the glyphs where they were.
void TVXEditorBaseView::WriteText(TPoint origin, TSize size, WideStringView text,
                                  TFontStyles style, TRgb fg, TRgb bg) {
  TRect clip = ClipCell(origin, size);
  if (clip.IsEmpty()) return;
  FAdvances.resize(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
    FAdvances[i] = IsMarkAt(text, i) ? 0 : CharWidthOf(style, text[i]);
  FCanvas->DrawText(origin, clip, text, style, fg, bg, FAdvances);
}

void TVXEditorBaseView::WriteRun(TPoint origin, TSize size, WideStringView text,
                                 TFontStyles style, TRgb fg, TRgb bg, int charWidth) {
  TRect clip = ClipCell(origin, size);
  if (clip.IsEmpty()) return;
  // The buffer is kept between calls and never shrinks. A first run of 10 units at width 8 stores
  // 256 eights; 200 units at width 8 then reuse them, 300 units refill it with 300 entries, and
  // another width refills it at its current size.
  if (charWidth != FRunWidth || FRunAdvances.size() < text.size()) {
    FRunAdvances.assign(std::max({kMinRunAdvances, text.size(), FRunAdvances.size()}), charWidth);
    FRunWidth = charWidth;
  }
  std::span<const int> advances(FRunAdvances.data(), text.size());
  bool hasMark = false;
  for (std::size_t i = 0; i < text.size() && !hasMark; ++i) hasMark = IsMarkAt(text, i);
  if (hasMark) {
    // Marks need an advance of 0, which is written into a copy: zeros left in FRunAdvances would
    // be reused by the next run of the same width.
    FAdvances.assign(advances.begin(), advances.end());
    for (std::size_t i = 0; i < text.size(); ++i)
      if (IsMarkAt(text, i)) FAdvances[i] = 0;
    advances = FAdvances;
  }
  FCanvas->DrawText(origin, clip, text, style, fg, bg, advances);
}

void TVXEditorBaseView::DrawText(TPoint origin, TSize size, WideStringView text, bool selected,
                                 bool inSearchRange, bool activeLine) {
  TRgb fg, bg;
  ChooseTextColors(selected, inSearchRange, activeLine, fg, bg);
  WriteText(origin, size, text, FFont.Style, fg, bg);
}

void TVXEditorBaseView::DrawTextRun(TPoint origin, TSize size, WideStringView text,
                                    bool selected, bool inSearchRange, bool activeLine,
                                    int charWidth) {
  TRgb fg, bg;
  ChooseTextColors(selected, inSearchRange, activeLine, fg, bg);
  WriteRun(origin, size, text, FFont.Style, fg, bg, charWidth);
}

// Selection, search range and active line have no say here; the caller's colours are used, with
// the font and background colours as fallbacks.
void TVXEditorBaseView::DrawSpecialChar(TPoint origin, TSize size, WideStringView text,
                                        TColor textColor, TColor backColor, TFontStyles style) {
  WriteText(origin, size, text, style, ResolveColor(textColor, FontRgb()),
            ResolveColor(backColor, BackgroundRgb()));
}

void TVXEditorBaseView::DrawTextRunStyled(TPoint origin, TSize size, WideStringView text,
                                          TColor textColor, TColor backColor, TFontStyles style,
                                          int charWidth) {
  WriteRun(origin, size, text, style, ResolveColor(textColor, FontRgb()),
           ResolveColor(backColor, BackgroundRgb()), charWidth);
}

void TVXEditorBaseView::PaintExtras(const TRect&, int, int, int, std::uint8_t) {}

// ---- Progress ----

bool TVXEditorBaseView::DoProgressStart(int progressId, int maxProgress, bool delay,
                                        bool canAbort) {
  // Without a handler the answer stays false: no progress is shown.
  bool showing = false;
  if (OnProgressStart) OnProgressStart(*this, progressId, maxProgress, delay, canAbort, showing);
  return showing;
}

bool TVXEditorBaseView::DoProgressUpdate(int progress) {
  // Without a handler the work simply goes on, since nobody can ask it to stop.
  bool continueWork = true;
  if (OnProgressUpdate) OnProgressUpdate(*this, progress, continueWork);
  return continueWork;
}

void TVXEditorBaseView::DoProgressStop() {
  if (OnProgressStop) OnProgressStop(*this);
}

// ---- Direct drawing and the screen hooks ----

void TVXEditorBaseView::PositionCarets(const TRect&) {}

void TVXEditorBaseView::ViewChanged() {}

// A drawing of nothing: outside a paint the screen view turns it into an
// invalidation of the page. Left open, it would keep every later paint out.
void TVXEditorBaseView::InvalidateText() { TViewDrawing draw(*this, PageRect); }

void TVXEditorBaseView::InvalidateTextRect(const TRect& rect) {
  TRect r = rect;
  // A rectangle without width or height would clip everything away, so it is stretched to one
  // pixel: left 10 and right 10 become 10 and 11.
  if (r.Right == r.Left) r.Right = r.Left + 1;
  if (r.Bottom == r.Top) r.Bottom = r.Top + 1;
  FDrawRect = r;
  FDrawing = true;
}

// FDrawRect keeps its last value. FDrawing is a flag and not a count, so ending a drawing begun
// inside another ends both.
void TVXEditorBaseView::ResumeCarets() { FDrawing = false; }

void TVXEditorBaseView::UpdateScrollBars() {}

}  // namespace scandroft
