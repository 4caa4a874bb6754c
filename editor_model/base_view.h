// What every view of an editor model shares, on screen and on paper: the
// colours, the page and text rectangles, the current model, and the drawing
// and measuring operations the models' painting calls.
//
// Drawing goes to the canvas the view currently holds (the null canvas when
// none): the screen view hands in the paint cycle's canvas, the printer its
// page. Colours are kept as TColor and resolved through the host's palette
// right before a canvas call. Widths come from the font's entry in the
// width cache, measured through the host's IFontMetrics when first needed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "editor_model/canvas.h"
#include "editor_model/colors.h"
#include "editor_model/font_metric_cache.h"
#include "editor_model/font_metrics.h"
#include "editor_model/geometry.h"
#include "editor_model/view_host.h"
#include "platform/strings.h"

namespace scandroft {

class TMacroRecorder;
class TVXViewableEditor;

class TVXEditorBaseView {
 public:
  using TNotifyEvent = std::function<void(TVXEditorBaseView& sender)>;
  using TRefreshQueryEvent = std::function<void(TVXEditorBaseView& sender, bool& refresh)>;
  using TProgressStartEvent =
      std::function<void(TVXEditorBaseView& sender, int progressId, int maxProgress, bool delay,
                         bool canAbort, bool& showing)>;
  using TProgressUpdateEvent =
      std::function<void(TVXEditorBaseView& sender, int progress, bool& continueWork)>;

  explicit TVXEditorBaseView(IViewHost& host);
  virtual ~TVXEditorBaseView();
  TVXEditorBaseView(const TVXEditorBaseView&) = delete;
  TVXEditorBaseView& operator=(const TVXEditorBaseView&) = delete;

  // ---- Colours (clDefault: text colours fall back to the font colour,
  // backgrounds to Color) ----
  bool ActiveLineHighlight = false;
  TColor ActiveLineColor = 0xF0CAA6;
  TColor ActiveLineTextColor = clDefault;
  TColor CharMatchColor = 0xFFFF00;
  TColor CharMatchTextColor = 0x000000;
  TColor ColumnLeaderColor = clHighlight;
  TColor MarginColor = clBtnFace;
  TColor MarginTextColor = clBtnText;
  TColor PageBreakColor = clHighlight;
  TColor ParaMarkerColor = 0x808080;
  TColor ParaMarkerBackColor = clDefault;
  bool HasFoldingArea = false;
  TColor SearchRangeColor = 0xF8E5D3;
  TColor SearchRangeTextColor = clDefault;
  TColor SelectionColor = clHighlight;
  TColor SelectionTextColor = clHighlightText;
  TColor WhitespaceBackColor = clDefault;
  TColor WhitespaceColor = 0x808080;
  // The control colour: the background of text and of the client area.
  TColor Color = clWindow;

  // The area the model draws in; the rest of the client area shows Color.
  TRect PageRect;

  // Asked before the data is changed (through the model's CanModify).
  TRefreshQueryEvent OnRefreshQuery;
  TNotifyEvent OnCaretMoved;
  TNotifyEvent OnDataChanged;  // only while a model is attached
  TNotifyEvent OnModeChanged;
  TNotifyEvent OnSelectionMoved;
  TProgressStartEvent OnProgressStart;
  TProgressUpdateEvent OnProgressUpdate;
  TNotifyEvent OnProgressStop;

  // The recorder that the models' commands report to; not owned.
  TMacroRecorder* MacroRecorder = nullptr;

  IViewHost& Host() const { return FHost; }
  TVXViewableEditor* Model() const { return FModel; }
  void SetModel(TVXViewableEditor* model) { FModel = model; }
  // 1 bar, 2 square, 0 without a caret (set with the caret).
  std::uint8_t CaretShape() const { return FCaretShape; }
  // The text area given by the model; the carets are clipped to it.
  const TRect& TextRect() const { return FTextRect; }

  const TFontSpec& Font() const { return FFont; }
  // Takes the font and its width-cache entry, then lets the model
  // recompute its metrics.
  void SetFont(const TFontSpec& font);
  const std::shared_ptr<TFontMetrics>& FontMetrics() const { return FFontMetrics; }

  // Where drawing goes; null gives the null canvas.
  ICanvas& Canvas() const { return *FCanvas; }
  void SetCanvas(ICanvas* canvas);
  // A model is drawing into DrawRect (between InvalidateTextRect and
  // ResumeCarets); the drawing primitives clip to it.
  bool Drawing() const { return FDrawing; }
  const TRect& DrawRect() const { return FDrawRect; }

  // Colours as drawn.
  TRgb ResolveColor(TColor color, TRgb fallback) const;
  TRgb FontRgb() const;
  TRgb BackgroundRgb() const;
  // The window has the keyboard focus (the active line shows only then).
  virtual bool Focused() const;
  // The view has a window to show its model in (a printer's view has
  // none): models measure, repaint and scroll for it only then.
  virtual bool WindowExists() const { return true; }

  // ---- Virtual operations ----
  virtual void SetTextRect(const TRect& rect);
  virtual void DoCaretMoved();
  virtual void DoDataChanged();
  // Width of ch in the font's style; stored in table when measurable.
  virtual int MeasureCharWidth(TFontMetricsArray& table, WideChar ch);
  virtual int MeasureCharWidthStyle(TFontMetricsArray& table, WideChar ch, TFontStyles style);
  virtual TFontMetricsArray& GetCharWidths(bool bold, bool italic);
  // Right-side overhang of ch, 0 to 254; stored in table.
  virtual int MeasureCharOverhang(TFontMetricsOverhangArray& table, WideChar ch);
  virtual int MeasureCharOverhangStyle(TFontMetricsOverhangArray& table, WideChar ch,
                                       TFontStyles style);
  virtual TFontMetricsOverhangArray& GetCharOverhangs(bool bold, bool italic);
  // Line height for a sample of tall and deep letters: the larger of its
  // height in the font's style and (when not italic) in italic.
  virtual int GetFontInfo(WideStringView sample);
  // Sum of the table widths in the font's style, measuring what is missing.
  virtual int TextWidth(WideStringView s);
  // TextWidth plus the overhang of the last code unit.
  virtual int TextWidthOverhang(WideStringView s, int& overhang);
  virtual int TextWidthStyle(WideStringView s, TFontStyles style);
  virtual int TextWidthStyleOverhang(WideStringView s, TFontStyles style, int& overhang);
  virtual void DoModeChanged();
  // The folding area of one margin line; nothing here.
  virtual void PaintExtras(const TRect& rect, int mark, int level, int endLevel,
                           std::uint8_t kind);
  // Selection colour, else search range, else (active line highlighted and
  // focused) active line, else Color.
  virtual void FillTextBackground(const TRect& rect, bool selected, bool inSearchRange,
                                  bool activeLine);
  virtual void FillRectColor(const TRect& rect, TColor color);
  // A 2-pixel vertical line centred on x, over DrawRect within PageRect.
  virtual void DrawColumnLeader(int x);
  // A 2-pixel horizontal line centred on y across DrawRect, when y lies
  // strictly inside PageRect.
  virtual void DrawPageBreakLine(int y);
  // Text in the cell (origin, size), clipped to DrawRect, in the font's
  // style, colours chosen by the flags; each code unit at its table width.
  virtual void DrawText(TPoint origin, TSize size, WideStringView text, bool selected,
                        bool inSearchRange, bool activeLine);
  // As DrawText, each code unit advanced by charWidth.
  virtual void DrawTextRun(TPoint origin, TSize size, WideStringView text, bool selected,
                           bool inSearchRange, bool activeLine, int charWidth);
  // Text in an explicit style and colours.
  virtual void DrawSpecialChar(TPoint origin, TSize size, WideStringView text, TColor textColor,
                               TColor backColor, TFontStyles style);
  virtual void DrawTextRunStyled(TPoint origin, TSize size, WideStringView text,
                                 TColor textColor, TColor backColor, TFontStyles style,
                                 int charWidth);
  // Fires OnProgressStart; true when progress is shown.
  virtual bool DoProgressStart(int progressId, int maxProgress, bool delay, bool canAbort);
  // Fires OnProgressUpdate; false asks the long operation to stop.
  virtual bool DoProgressUpdate(int progress);
  virtual void DoProgressStop();
  // Moves the caret to rect (the screen view).
  virtual void PositionCarets(const TRect& rect);
  virtual void DoSelectionMoved();
  virtual void ViewChanged();
  // The whole page is to be painted again.
  virtual void InvalidateText();
  // A model starts drawing into rect directly ... until ResumeCarets.
  virtual void InvalidateTextRect(const TRect& rect);
  virtual void ResumeCarets();
  virtual void UpdateScrollBars();

 protected:
  void SetCaretShape(std::uint8_t shape) { FCaretShape = shape; }
  // After SetFont took the new metrics (the screen view moves its caret).
  virtual void FontChanged();

  // The per-code-unit advances DrawTextRun passes: at least 256 entries,
  // refilled only when the width changes.
  const std::vector<int>& RunAdvances() const { return FRunAdvances; }

 private:
  int CharWidthOf(TFontStyles style, WideChar ch);
  int OverhangOf(TFontStyles style, WideChar ch);
  // The cell's part inside DrawRect while drawing.
  TRect ClipCell(TPoint origin, TSize size) const;
  void ChooseTextColors(bool selected, bool inSearchRange, bool activeLine, TRgb& fg,
                        TRgb& bg) const;
  void WriteText(TPoint origin, TSize size, WideStringView text, TFontStyles style, TRgb fg,
                 TRgb bg);
  void WriteRun(TPoint origin, TSize size, WideStringView text, TFontStyles style, TRgb fg,
                TRgb bg, int charWidth);
  void FillClipped(const TRect& rect, TRgb color);

  IViewHost& FHost;
  TVXViewableEditor* FModel = nullptr;  // not owned
  std::uint8_t FCaretShape = 0;
  TRect FTextRect;
  TFontSpec FFont;
  std::unique_ptr<IFontMetrics> FMeasurer;
  std::shared_ptr<TFontMetrics> FFontMetrics;
  TNullCanvas FNullCanvas;
  ICanvas* FCanvas = &FNullCanvas;
  bool FDrawing = false;
  TRect FDrawRect;
  int FRunWidth = 0;
  std::vector<int> FRunAdvances;
  std::vector<int> FAdvances;  // scratch for DrawText
};

// A model's drawing into rect (InvalidateTextRect), ended on every way out
// (ResumeCarets).
class TViewDrawing {
 public:
  TViewDrawing(TVXEditorBaseView& view, const TRect& rect) : FView(view) {
    FView.InvalidateTextRect(rect);
  }
  ~TViewDrawing() { FView.ResumeCarets(); }
  TViewDrawing(const TViewDrawing&) = delete;
  TViewDrawing& operator=(const TViewDrawing&) = delete;

 private:
  TVXEditorBaseView& FView;
};

}  // namespace scandroft
