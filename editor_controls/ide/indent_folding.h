// Folds from indentation: a content paragraph indented deeper than the one
// before opens a block at the paragraph before it; the block closes at the
// next content paragraph indented less. Blank paragraphs neither open nor
// close blocks. Deep blocks fold only when longer than half a page.
//
// TIndentBlocks is the rule alone, fed paragraph by paragraph;
// TVXEditorFoldingIndentThread runs it over editor data in the background
// for TVXEditorIDE.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "foundations/editdata/worker_thread.h"
#include "platform/strings.h"

namespace scandroft {

class TVXEditorIDE;

// What a run reads of the model, copied on the main thread when it starts.
struct TIndentSettings {
  std::int32_t TabSize = 8;
  std::vector<std::int32_t> ColumnLeaders;  // explicit tab stops, ascending
  std::int32_t LinesPerPage = 1;
};

// The indentation in columns of a paragraph whose first characters are
// `leading` (up to and with the first that is not a space or tab); -1 when
// the paragraph is blank (only spaces and tabs before a line break, a form
// feed or its end).
std::int32_t IndentWidth(WideStringView leading, const TIndentSettings& settings);

class TIndentBlocks {
 public:
  static constexpr int kMaxBlocks = 64;

  explicit TIndentBlocks(std::int32_t linesPerPage);

  // The next paragraph, with its IndentWidth.
  void Add(std::int32_t paragraph, std::int32_t width);
  // The walk stopped before paragraph `end`: the blocks still open close.
  void Finish(std::int32_t end);

  // The ranges in the order they closed (inner before outer).
  std::vector<std::int64_t> Firsts;
  std::vector<std::int64_t> Lasts;

 private:
  struct TBlock {
    std::int32_t Indent;
    std::int32_t Start;
  };
  std::int32_t FLinesPerPage;
  std::vector<TBlock> FBlocks;  // above a bottom entry that never closes
  std::int32_t FLastContent = -1;
};

class TVXEditorFoldingIndentThread final : public TThreadVXEditData {
 public:
  // For editor's data; not started. generation: the model's edit count now.
  TVXEditorFoldingIndentThread(TVXEditorIDE& editor, TIndentSettings settings,
                               std::uint64_t generation);
  ~TVXEditorFoldingIndentThread() override;

  // The model lets go of the thread: nothing is delivered any more.
  void Abandon() { FAbandoned.store(true, std::memory_order_release); }
  // Any change ends the run instead.
  void DataChanged(std::int64_t) override {}

 protected:
  void Execute() override;

 private:
  TVXEditorIDE& FEditor;
  const TIndentSettings FSettings;
  const std::uint64_t FGeneration;
  std::atomic<bool> FAbandoned{false};
};

}  // namespace scandroft
