// The printer's preview: painting the page shown, and dragging the margins.
#include <algorithm>
#include <cstdio>

#include "editor_controls/print/editor_printer.h"
#include "editor_controls/print/printer_internal.h"
#include "editor_model/viewable_editor.h"

namespace scandroft {

namespace {

// Paints a print preview straight onto the window's canvas and lets the mouse move its margins.
// Paint lays down shadow, outline and paper, then has the model's text scaled through the page
// canvas. A drag begins in MouseDown, changes FMargins on each MouseMove and ends in MouseUp,
// which brings the layout up to date. FDraggedMargin links these steps: while it is set, Paint
// leaves the text out.
constexpr TRgb kShadowRgb = Rgb(0x808080);
constexpr TRgb kOutlineRgb = Rgb(0x000000);
constexpr TRgb kPaperRgb = Rgb(0xFFFFFF);
constexpr TRgb kGuideRgb = Rgb(0x0000FF);

TPreviewCursor CursorFor(int margin) {
  switch (margin) {
    case pmLeft:
    case pmRight:
      return TPreviewCursor::SizeWE;
    case pmTop:
    case pmBottom:
      return TPreviewCursor::SizeNS;
    default:
      return TPreviewCursor::Default;
  }
}

}  // namespace

void TVXEditorPrinter::Paint(ICanvas& canvas) {
  const int w = FPreviewSize.Width;
  const int h = FPreviewSize.Height;
  canvas.FillRect({w - kShadow, kShadow, w, h}, kShadowRgb);
  canvas.FillRect({kShadow, h - kShadow, w, h}, kShadowRgb);
  // The whole sheet is filled black and the paper laid over it one pixel smaller on each side,
  // which leaves the outline.
  canvas.FillRect({0, 0, w - kShadow, h - kShadow}, kOutlineRgb);
  canvas.FillRect({1, 1, w - kShadow - 1, h - kShadow - 1}, kPaperRgb);
  // During a drag the margins have already moved but the text area is not updated until MouseUp,
  // so only the empty sheet and the guides are drawn.
  if (FDraggedMargin == pmNone && Model() && FPage >= 1 && FPage <= FPageCount) {
    FPageCanvas->ForPreview(canvas, FZoom, FMetrics.DpiX, FMetrics.DpiY);
    FPainting = true;
    SetCanvas(FPageCanvas.get());
    // The canvas and the painting flag are reset on both ways out, so an exception does not leave
    // the view attached to this canvas.
    try {
      PaintPageText(*FPageCanvas, FPage);
    } catch (...) {
      SetCanvas(nullptr);
      FPainting = false;
      throw;
    }
    SetCanvas(nullptr);
    FPainting = false;
  }
  // Guides come last so that they lie over the text; they work in preview pixels and bypass the
  // scaling canvas.
  if (FDraggableMargins) DrawMarginGuides(canvas);
}

// Dotted lines one pixel outside the margins, across the sheet.
void TVXEditorPrinter::DrawMarginGuides(ICanvas& canvas) {
  const TRect edges = MarginEdges();
  const int right = FPreviewSize.Width - kShadow;
  const int bottom = FPreviewSize.Height - kShadow;
  for (int x : {ScreenX(edges.Left) - 1, ScreenX(edges.Right)})
    for (int y = 0; y < bottom; y += 2) canvas.FillRect({x, y, x + 1, y + 1}, kGuideRgb);
  for (int y : {ScreenY(edges.Top) - 1, ScreenY(edges.Bottom)})
    for (int x = 0; x < right; x += 2) canvas.FillRect({x, y, x + 1, y + 1}, kGuideRgb);
}

// ---- Margin dragging ----

TPrintMargin TVXEditorPrinter::MarginAtPoint(int x, int y) const {
  const TRect edges = MarginEdges();
  const int left = ScreenX(edges.Left);
  const int right = ScreenX(edges.Right);
  const int top = ScreenY(edges.Top);
  const int bottom = ScreenY(edges.Bottom);
  // With left at 100 the guide is drawn at 99 and x from 97 to 101 grabs it. Only one coordinate
  // is tested per margin, and where guides cross, left and right win over top and bottom.
  if (x >= left - 3 && x <= left + 1) return pmLeft;
  if (x >= right - 1 && x <= right + 3) return pmRight;
  if (y >= top - 3 && y <= top + 1) return pmTop;
  if (y >= bottom - 1 && y <= bottom + 3) return pmBottom;
  return pmNone;
}

void TVXEditorPrinter::MouseDown(TMouseButton button, TShift, int x, int y) {
  if (button == TMouseButton::mbLeft) FDraggedMargin = MarginAtPoint(x, y);
}

void TVXEditorPrinter::MouseMove(TShift, int x, int y) {
  if (FDraggedMargin != pmNone) {
    DragTo(x, y);
    // Must follow DragTo, so that the hint shows the new margin.
    ShowMarginHint(FDraggedMargin, x, y);
    Repaint();
    return;
  }
  int margin = MarginAtPoint(x, y);
  if (FPreview) FPreview->SetCursor(CursorFor(margin));
  if (margin != pmNone)
    ShowMarginHint(margin, x, y);
  else
    HideMarginHint();
}

void TVXEditorPrinter::MouseUp(TMouseButton, TShift, int, int) {
  if (FDraggedMargin == pmNone) return;
  // Cleared before the repaint, because Paint shows text again only without a drag.
  FDraggedMargin = pmNone;
  UpdateTextArea();
  Repaint();
  if (OnMarginChanged) OnMarginChanged(*this);
}

void TVXEditorPrinter::MouseLeave() {
  if (FPreview) FPreview->SetCursor(TPreviewCursor::Default);
  HideMarginHint();
}

void TVXEditorPrinter::HideMarginHint() {
  if (FPreview) FPreview->HideHint();
}

// An edge follows the mouse, at least an inch from the opposite margin's
// edge and never into the unprintable border. Near edges are left and top,
// far ones right and bottom.
void TVXEditorPrinter::DragTo(int x, int y) {
  const TPrintMetrics& m = FMetrics;
  const TRect edges = MarginEdges();
  auto nearEdge = [](int at, int farEdge, int dpi, int printable) {
    // The printable limit is applied last, so it wins over the one-inch gap. At 600 dpi with the
    // far edge at 4500, a mouse at 4200 gives 3900, a margin of 6.5 inches.
    return std::max(std::min(at, farEdge - dpi), printable);
  };
  auto farEdge = [](int at, int nearEdge, int dpi, int printable) {
    return std::min(std::max(at, nearEdge + dpi), printable);
  };
  auto inches = [](int pixels, int dpi) { return static_cast<float>(pixels) / dpi; };
  if (FDraggedMargin == pmLeft) {
    FMargins[0] = inches(nearEdge(DeviceX(x), edges.Right, m.DpiX, m.Printable.Left), m.DpiX);
  } else if (FDraggedMargin == pmTop) {
    FMargins[1] = inches(nearEdge(DeviceY(y), edges.Bottom, m.DpiY, m.Printable.Top), m.DpiY);
  } else if (FDraggedMargin == pmRight) {
    int edge = farEdge(DeviceX(x), edges.Left, m.DpiX, m.Printable.Right);
    // Right and bottom margins are measured inward from the paper's far side, not from the
    // printable edge.
    FMargins[2] = inches(m.Paper.Width - edge, m.DpiX);
  } else if (FDraggedMargin == pmBottom) {
    int edge = farEdge(DeviceY(y), edges.Top, m.DpiY, m.Printable.Bottom);
    FMargins[3] = inches(m.Paper.Height - edge, m.DpiY);
  }
}

WideString TVXEditorPrinter::MarginHintText(float inches) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f cm; %.2f in", inches * 2.54, double{inches});
  return Utf8ToWide(text);
}

void TVXEditorPrinter::ShowMarginHint(int margin, int x, int y) {
  // Margin numbers start at 1 and FMargins at 0, so pmNone must not get here; both calls in
  // MouseMove rule it out.
  if (FPreview) FPreview->ShowHint(MarginHintText(FMargins[margin - 1]), {x + 10, y + 10});
}

}  // namespace scandroft
