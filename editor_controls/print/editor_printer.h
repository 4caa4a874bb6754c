// A view of an editor model whose screen is a printed page.
//
// TVXEditorPrinter lays the model's text out in device pixels of a print
// device, pages it through the model's RebuildLines (collapsed folds print
// open), shows one page as a zoomed preview in a window, lets the user drag
// the four margins there, and prints a range of pages. The model paints
// itself through the base view's drawing calls; the printer turns them into
// white paper, the font colour or the syntax colours, and moves them onto
// the page (by the unprintable edges) or scales them into the preview,
// where every character keeps the advance it has on paper.
//
// Positions are device pixels from the sheet's top-left corner; margins are
// inches. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor_controls/print/print_device.h"
#include "editor_model/base_view.h"
#include "editor_model/input.h"

namespace scandroft {

class TSelectionRange;
class TVXViewableEditor;

namespace print_detail {

// The window side of the printer's view: measuring on the device, a paper
// palette, no timers worth the name. Constructed before the base view,
// which measures its first font in its constructor.
class TPrinterViewHost;

struct THostHolder {
  explicit THostHolder(IPrintDevice& device, TFontMetricList* cache);
  ~THostHolder();
  std::unique_ptr<TPrinterViewHost> FViewHost;
};

// Draws what the base view draws, moved onto a device page or scaled into
// the preview.
class TPageCanvas;

}  // namespace print_detail

// A screen font and size printed in another font and size.
struct TFontSubstitution {
  std::string ScreenName;
  int ScreenSize = 0;
  std::string PrinterName;
  int PrinterSize = 0;
};

enum TPrintMargin : int { pmNone = 0, pmLeft = 1, pmTop = 2, pmRight = 3, pmBottom = 4 };

class TVXEditorPrinter : private print_detail::THostHolder, public TVXEditorBaseView {
 public:
  static constexpr int kMinZoom = 33;
  static constexpr int kMaxZoom = 200;
  static constexpr int kScreenDpi = 96;
  static constexpr int kShadow = 5;

  // The device is not owned and must outlive the printer (or be replaced
  // through SetPrinter); so is the preview window, which may be null (no
  // preview). The width cache defaults to the program's printer cache.
  explicit TVXEditorPrinter(IPrintDevice& device, IPrintPreviewHost* preview = nullptr,
                            TFontMetricList* cache = nullptr);
  ~TVXEditorPrinter() override;

  // ---- Fields ----
  bool Aborted = false;  // set by OnPrintPage to stop printing
  WideString Title;      // the print job's title
  WideString HeaderLeft, HeaderCenter, HeaderRight;
  WideString FooterLeft, FooterCenter, FooterRight;
  // A line under the header and above the footer.
  bool SeparatorLines = false;
  // 0 all pages, 1 odd pages, 2 even pages.
  std::uint8_t PageSet = 0;
  // Screen fonts printed in other fonts; searched from the end.
  std::vector<TFontSubstitution> FontSubstitutions;
  TNotifyEvent OnMarginChanged;  // after a margin drag
  TNotifyEvent OnPrintPage;      // before each printed page

  // ---- The model, the font, the device ----
  // Attaches a model whose view is this printer (a clone made for printing),
  // or detaches with null; the model stays the caller's.
  void SetEditor(TVXViewableEditor* model);
  // The print font (a white font prints black).
  void SetFont(const TFontSpec& font);
  // What a screen font prints as: the last matching substitution, then the
  // old bitmap faces mapped to their outline twins.
  TFontSpec GetPrinterFont(const TFontSpec& font) const;
  // Keeps a copy of range's offsets; repaginates when printing only it.
  void SetSelection(const TSelectionRange* range);
  bool HasSelection() const { return FSelection != nullptr; }
  bool SelectionOnly() const { return FSelectionOnly; }
  void SetSelectionOnly(bool value);
  IPrintDevice& Printer() const { return *FDevice; }
  void SetPrinter(IPrintDevice& device);
  // Reads the device's resolution and sheet again (after a printer setup).
  void UpdatePrinterMetrics();
  // The font names the device offers.
  std::vector<std::string> FontNames() const { return FDevice->FontNames(); }

  bool DraggableMargins() const { return FDraggableMargins; }
  void SetDraggableMargins(bool value);
  bool SyntaxColoring() const { return FSyntaxColoring; }
  void SetSyntaxColoring(bool value);

  // ---- Page layout ----
  // Margins in inches, each raised to the device's unprintable edge.
  void SetMargins(float left, float top, float right, float bottom);
  float MarginLeft() const { return FMargins[0]; }
  float MarginTop() const { return FMargins[1]; }
  float MarginRight() const { return FMargins[2]; }
  float MarginBottom() const { return FMargins[3]; }
  const TPrintMetrics& DeviceMetrics() const { return FMetrics; }
  int HeaderTop() const { return FHeaderTop; }
  int FooterTop() const { return FFooterTop; }
  int HeaderLine() const { return FHeaderLine; }
  int FooterLine() const { return FFooterLine; }
  // The first line of each page, then the end line.
  const std::vector<int>& PageStarts() const { return FPages; }
  int Page() const { return FPage; }
  int PageCount() const { return FPageCount; }
  void SetPage(int page);
  // "%P" and "%p" become the page shown, "%N" and "%n" the page count.
  WideString ExpandPageMacros(WideStringView text) const;

  // ---- The preview ----
  int Zoom() const { return FZoom; }
  void SetZoom(int percent);
  void ZoomIn();
  void ZoomOut();
  int FitPageZoom() const { return FFitPageZoom; }
  int FitWidthZoom() const { return FFitWidthZoom; }
  // The size of the area the preview is shown in; the fit zooms follow it.
  void SetVisibleArea(int width, int height);
  // The sheet at the zoom, with its shadow.
  TSize PreviewSize() const { return FPreviewSize; }
  // The print font at the zoom; the preview's canvas draws in it.
  TFontSpec PreviewFont() const;
  // Device pixels to preview pixels and back.
  int ScreenX(int x) const;
  int ScreenY(int y) const;
  int DeviceX(int screenX) const;
  int DeviceY(int screenY) const;
  // Paints the preview of the page shown.
  void Paint(ICanvas& canvas);

  // ---- Margin dragging (preview pixels) ----
  int DraggedMargin() const { return FDraggedMargin; }
  TPrintMargin MarginAtPoint(int x, int y) const;
  void MouseDown(TMouseButton button, TShift shift, int x, int y);
  void MouseMove(TShift shift, int x, int y);
  void MouseUp(TMouseButton button, TShift shift, int x, int y);
  void MouseLeave();
  void HideMarginHint();
  // "2.54 cm; 1.00 in".
  static WideString MarginHintText(float inches);

  // ---- Printing ----
  bool Printing() const { return FPrinting; }
  // Prints pages from..to, downward when from > to, keeping to PageSet.
  // Raises EPrintError when the device cannot start or finish the job, and
  // before it starts when the margins leave no room for a line of text.
  void PrintPages(int from, int to);
  // The error naming the margins when they leave no room for a line of
  // text, else empty.
  WideString MarginsError() const;
  // The warning for a one-page range (from = to) that the page set leaves
  // empty; empty when the range prints.
  static WideString ParityWarning(std::uint8_t pageSet, int from, int to);

  // ---- The base view's operations ----
  bool WindowExists() const override { return false; }
  void DoCaretMoved() override;
  void DoDataChanged() override;
  void DoModeChanged() override {}
  void PaintExtras(const TRect&, int, int, int, std::uint8_t) override {}
  void FillTextBackground(const TRect& rect, bool selected, bool inSearchRange,
                          bool activeLine) override;
  void FillRectColor(const TRect& rect, TColor color) override;
  void DrawColumnLeader(int) override {}
  void DrawPageBreakLine(int) override {}
  void DrawText(TPoint origin, TSize size, WideStringView text, bool selected,
                bool inSearchRange, bool activeLine) override;
  void DrawTextRun(TPoint origin, TSize size, WideStringView text, bool selected,
                   bool inSearchRange, bool activeLine, int charWidth) override;
  void DrawSpecialChar(TPoint origin, TSize size, WideStringView text, TColor textColor,
                       TColor backColor, TFontStyles style) override;
  void DrawTextRunStyled(TPoint origin, TSize size, WideStringView text, TColor textColor,
                         TColor backColor, TFontStyles style, int charWidth) override;
  bool DoProgressStart(int, int, bool, bool) override { return false; }
  bool DoProgressUpdate(int) override { return true; }
  void DoProgressStop() override {}
  void PositionCarets(const TRect&) override {}
  void DoSelectionMoved() override {}
  void InvalidateTextRect(const TRect& rect) override;
  void UpdateScrollBars() override {}

 protected:
  void FontChanged() override;

 private:
  // The margins' edges on the sheet, before the header and footer.
  TRect MarginEdges() const;
  bool HasHeader() const;
  bool HasFooter() const;
  void UpdateTextArea();
  void Repaginate();
  void Repaint();
  void RaiseMargins();
  void UpdateSize();
  void UpdateFitZooms();
  void PaintPageText(print_detail::TPageCanvas& canvas, int page);
  void DrawHeaderText(print_detail::TPageCanvas& canvas, WideStringView text, int top,
                      int align);
  void DrawRule(print_detail::TPageCanvas& canvas, int y);
  void DrawMarginGuides(ICanvas& canvas);
  void DragTo(int x, int y);
  void ShowMarginHint(int margin, int x, int y);
  bool WrongParity(int page) const;
  void PrintJob(int from, int to);

  IPrintDevice* FDevice;
  IPrintPreviewHost* FPreview;
  std::unique_ptr<print_detail::TPageCanvas> FPageCanvas;
  std::unique_ptr<TSelectionRange> FSelection;
  bool FSelectionOnly = false;
  bool FDraggableMargins = false;
  bool FSyntaxColoring = true;
  bool FPrinting = false;
  bool FPainting = false;
  float FMargins[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  int FZoom = 85;
  int FFitPageZoom = 85;
  int FFitWidthZoom = 65;
  int FPage = 1;
  int FPageCount = 0;
  std::vector<int> FPages;
  TPrintMetrics FMetrics;
  int FHeaderTop = 0, FFooterTop = 0, FHeaderLine = 0, FFooterLine = 0;
  int FHeaderHeight = 0;  // of one header or footer line
  bool FNoRoom = false;   // the margins leave less than a line of text
  int FVisibleWidth = 0, FVisibleHeight = 0;
  TSize FPreviewSize;
  bool FRepaginating = false;
  int FDraggedMargin = pmNone;
};

}  // namespace scandroft
