// The full editor model on a test view, and folds as plain values for
// comparing with references.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor_controls/ide/editor_ide.h"
#include "tests/editor_model/support/test_editor_text.h"

namespace scandroft::test {

class TTestEditorIDE final : public TStubCommands<TVXEditorIDE> {
 public:
  explicit TTestEditorIDE(TVXEditorBaseView* view) : TStubCommands(view) {}

 protected:
  std::unique_ptr<TVXEditorText> NewInstance(TVXEditorBaseView* view) const override {
    return std::make_unique<TTestEditorIDE>(view);
  }
};

// A full model on a view of 400 x 160 pixels over byte data.
struct TFoldRig {
  TTestViewHost Host;
  TRecordingCanvas Canvas;
  TPaintView View{Host};
  TTestEditorIDE Model{&View};
  std::unique_ptr<TVXEditorData> Data;

  TFoldRig();
  ~TFoldRig();
  void Load(const std::string& text);
  // Paragraphs "0".."n-1", one a line.
  void LoadLines(int count);
  void Apply(std::vector<std::int64_t> firsts, std::vector<std::int64_t> lasts, bool collapsed) {
    Model.ApplyFoldRanges(firsts, lasts, collapsed);
  }
};

// Paragraphs "p0".."p11"; offsets of paragraph starts and text ends.
struct TEditRig : TFoldRig {
  TEditRig();
  std::int64_t Start(int paragraph) { return Model.Paragraphs()[paragraph].Start; }
  std::int64_t End(int paragraph) { return Model.ParagraphTextEnd(paragraph); }
  void Insert(std::int64_t at, const std::string& bytes);
  void Remove(std::int64_t from, std::int64_t to);
};

struct TFold {
  std::int32_t First, Last;
  bool Collapsed;
  std::int32_t Level;
  friend bool operator==(const TFold&, const TFold&) = default;
};

std::vector<TFold> Folds(const TVXEditorIDE& model);
// "(5,9+ L0)" per fold, "+" when collapsed.
std::string Text(const std::vector<TFold>& folds);
// The end-ordered list holds the same folds, by descending last paragraph
// ("" when it does).
std::string CheckEndOrder(const TVXEditorIDE& model);

}  // namespace scandroft::test
