/*
 * Draws one margin line of the folding area through a fill callback, so the same function also
 * serves views other than this class. A header line gets only its box; another line gets up to
 * three nesting lines.
 */
#include "editor_controls/ide/folding_view.h"

#include <algorithm>

namespace scandroft {

TVXEditorFoldingView::TVXEditorFoldingView(IViewHost& host) : TVXEditorBaseView(host) {
  HasFoldingArea = true;
}

void TVXEditorFoldingView::PaintExtras(const TRect& rect, int, int level, int endLevel,
                                       std::uint8_t kind) {
  PaintFoldingArea(rect, level, endLevel, kind, ShowFoldLines,
                   [this](const TRect& r) { FillRectColor(r, FoldingColor); });
}

void PaintFoldingArea(const TRect& rect, int level, int endLevel, std::uint8_t kind,
                      bool showLines, const std::function<void(const TRect&)>& fill) {
  if (level < 0 || (!showLines && kind == 0)) return;
  const int w = rect.Width();
  const int h = rect.Height();
  const int cx = rect.Left + w / 2;
  const int cy = rect.Top + h / 2;
  auto pixels = [&](int left, int top, int right, int bottom) {
    if (left < right && top < bottom) fill({left, top, right, bottom});
  };
  if (kind != 0) {
    // Half the box side, leaving a free pixel around it. An 11 by 11 area gives (11 - 1) / 2 - 1 =
    // 4, so the box is 9 pixels wide around cx.
    const int s = (std::min(w, h) - 1) / 2 - 1;
    pixels(cx - s, cy - s, cx + s + 1, cy - s + 1);  // the square's four sides
    pixels(cx - s, cy + s, cx + s + 1, cy + s + 1);
    pixels(cx - s, cy - s + 1, cx - s + 1, cy + s);
    pixels(cx + s, cy - s + 1, cx + s + 1, cy + s);
    pixels(cx - s + 2, cy, cx + s - 1, cy + 1);  // minus
    if (kind == 1) pixels(cx, cy - s + 2, cx + 1, cy + s - 1);  // plus
    return;
  }
  for (int j = 0; j <= std::min(level, 2); ++j) {
    const int x = cx - 1 + 2 * j;
    if (j <= endLevel) {
      pixels(x, rect.Top, x + 1, rect.Bottom);
      continue;
    }
    // The fold ends here: down to the middle, then a staircase to the right.
    pixels(x, rect.Top, x + 1, cy);
    // The staircase stops at whichever edge comes first, the bottom or the right.
    const int d = std::min(rect.Bottom - cy, rect.Right - x);
    for (int k = 0; k < d; ++k) pixels(x + k, cy + k, x + k + 1, cy + k + 1);
  }
}

}  // namespace scandroft
