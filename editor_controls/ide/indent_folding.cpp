/*
 * Turns the leading blanks of paragraphs into fold ranges on a worker thread. The worker walks the
 * paragraphs in order, measures each indent in columns and feeds it to a stack of open blocks,
 * which emits a range when a block closes. The ranges stay local to the run until the walk is
 * complete, then go to the editor in one synchronized step.
 */
#include "editor_controls/ide/indent_folding.h"

#include <algorithm>

#include "editor_controls/ide/editor_ide.h"
#include "editor_model/text/line_break_scan.h"

namespace scandroft {

// ---- The rule ----

std::int32_t IndentWidth(WideStringView leading, const TIndentSettings& settings) {
  std::int32_t width = 0;
  std::size_t stop = 0;
  const std::vector<std::int32_t>& stops = settings.ColumnLeaders;
  const std::int32_t tab = std::max(settings.TabSize, 1);
  for (WideChar ch : leading) {
    switch (ch) {
      case u' ':
        ++width;
        break;
      // A tab goes to the next explicit stop right of width, then to multiples of the tab size.
      // With stops 4 and 10, width 5 becomes 10; with none and tab size 8, width 3 becomes 8.
      case u'\t':
        while (stop < stops.size() && stops[stop] <= width) ++stop;
        if (stop < stops.size())
          width = stops[stop++];
        else
          width = (width / tab + 1) * tab;
        break;
      case 0x000A: case 0x000B: case 0x000C: case 0x000D:
      case 0x0085: case 0x2028: case 0x2029:
        return -1;
      default:
        return width;
    }
  }
  return -1;  // nothing but blanks up to the paragraph's end
}

TIndentBlocks::TIndentBlocks(std::int32_t linesPerPage) : FLinesPerPage(linesPerPage) {
  // No width that gets past the blank check is below -1, so this entry ends the popping loop and
  // the stack is never empty.
  FBlocks.push_back({-1, -1});
}

void TIndentBlocks::Add(std::int32_t i, std::int32_t width) {
  if (width < 0) return;  // blank
  while (FBlocks.back().Indent > width) {
    const TBlock block = FBlocks.back();
    const auto position = static_cast<std::int32_t>(FBlocks.size()) - 2;  // 0: the lowest real one
    // The four outermost levels fold even when short; deeper ones must exceed half a page. With 40
    // lines per page, a deep block starting at 10 folds only if i is at least 32.
    if ((position <= 3 && i - 1 > block.Start) || block.Start + FLinesPerPage / 2 < i - 1) {
      Firsts.push_back(block.Start);
      Lasts.push_back(FLastContent);
    }
    FBlocks.pop_back();
  }
  // Set after the closing loop, which needs the previous content paragraph as the last line of the
  // folds it emits.
  FLastContent = i;
  if (FBlocks.back().Indent < width && static_cast<int>(FBlocks.size()) - 1 < kMaxBlocks)
    FBlocks.push_back({width, std::max(i - 1, 0)});
}

void TIndentBlocks::Finish(std::int32_t end) {
  while (FBlocks.size() > 1) {
    const TBlock block = FBlocks.back();
    // Trailing blank paragraphs belong to the blocks still open.
    if (block.Start > 0 && block.Start < end - 1) {
      Firsts.push_back(block.Start);
      Lasts.push_back(end - 1);
    }
    FBlocks.pop_back();
  }
}

// ---- The thread ----

TVXEditorFoldingIndentThread::TVXEditorFoldingIndentThread(TVXEditorIDE& editor,
                                                           TIndentSettings settings,
                                                           std::uint64_t generation)
    : TThreadVXEditData(*editor.Data()),
      FEditor(editor),
      FSettings(std::move(settings)),
      FGeneration(generation) {}

TVXEditorFoldingIndentThread::~TVXEditorFoldingIndentThread() {
  // The worker uses FSettings and FEditor, so it is stopped before they go and before the editor
  // is told.
  Stop();
  FEditor.IndentThreadGone(this);
}

void TVXEditorFoldingIndentThread::Execute() {
  TVXEditorData& data = *Data();
  TIndentBlocks blocks(FSettings.LinesPerPage);
  // Paragraphs are found with the rule the model's tables are built with,
  // so the indexes match them while the data stays unchanged (a change
  // ends the run).
  TVXLineBreakScanner breaks(data, 0, data.Size);
  std::int64_t start = 0;
  std::int32_t paragraph = 0;
  WideString leading;
  while (start < data.Size) {
    if (!PausePoint(true)) return;  // an edit comes: end, deliver nothing
    TVXLineRec rec;
    const std::int64_t next = breaks.Next(rec) ? rec.Start : data.Size;
    leading.clear();
    TVXDataCursor cursor(start);
    data.LocateCursor(cursor);
    // Reading ends with the first character that is not a space or tab, so a long paragraph costs
    // no more than its indent.
    while (cursor.Position < next) {
      const WideChar ch = data.ReadNext(cursor);
      leading.push_back(ch);
      if (ch != u' ' && ch != u'\t') break;
    }
    blocks.Add(paragraph, IndentWidth(leading, FSettings));
    start = next;
    ++paragraph;
  }
  blocks.Finish(paragraph);
  // Checked once more, because after an edit the paragraph numbers might no longer match the text.
  if (!PausePoint(true)) return;
  Synchronize([this, &blocks] {
    if (!FAbandoned.load(std::memory_order_acquire))
      FEditor.TakeIndentFolds(FGeneration, blocks.Firsts, blocks.Lasts);
  });
}

}  // namespace scandroft
