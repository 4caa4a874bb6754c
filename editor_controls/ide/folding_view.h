// The screen view of folding models: it draws the folding gutter, a box
// on every fold header (plus when collapsed, minus when expanded) and
// nesting lines down to each fold's end, with one-pixel fills.
#pragma once

#include <functional>

#include "editor_model/base_view.h"

namespace scandroft {

// The folding area of one margin line (see PaintExtras below), drawn as
// one-pixel fills through fill: every view that shows folds paints them
// with this one function.
void PaintFoldingArea(const TRect& rect, int level, int endLevel, std::uint8_t kind,
                      bool showLines, const std::function<void(const TRect&)>& fill);

class TVXEditorFoldingView : public TVXEditorBaseView {
 public:
  explicit TVXEditorFoldingView(IViewHost& host);

  TColor FoldingColor = 0x000000;
  // Nesting lines between the boxes.
  bool ShowFoldLines = true;

  // kind 0: a plain line, 1: a collapsed fold's header, 2: an expanded
  // one's. At most three nesting levels are drawn; a level above endLevel
  // ends on this line with a tick down to the right. Marks are not drawn.
  void PaintExtras(const TRect& rect, int mark, int level, int endLevel,
                   std::uint8_t kind) override;
};

}  // namespace scandroft
