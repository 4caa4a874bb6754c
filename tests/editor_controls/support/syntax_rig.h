// The syntax-coloured model made concrete for tests, and a rig that shows
// one on a view of the test host (400 x 160 pixels, ten lines of 16, every
// character 8 pixels wide unless the metrics say otherwise) over byte data,
// with an undo list. Its edits are made as the commands make them: a step
// around changes of the data.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "editor_controls/syntax/editor_syntax.h"
#include "editor_model/undo.h"
#include "tests/editor_model/support/test_editor_text.h"

namespace scandroft::test {

class TTestEditorSyntax final : public TStubCommands<TVXEditorSyntax> {
 public:
  explicit TTestEditorSyntax(TVXEditorBaseView* view) : TStubCommands(view) {}

 protected:
  std::unique_ptr<TVXEditorText> NewInstance(TVXEditorBaseView* view) const override {
    return std::make_unique<TTestEditorSyntax>(view);
  }
};

class TSyntaxRig {
 public:
  explicit TSyntaxRig(const TTextRig::TSetUp& metrics = nullptr, TRect page = {0, 0, 400, 160});
  ~TSyntaxRig();

  // New byte data holding text, attached to the model.
  void Load(std::string_view text);
  std::string Text() const;
  // The paint log so far, then cleared.
  std::string TakePaint();
  // Paints the page as a paint cycle does.
  void PaintPage();

  // One undo step each, the caret behind what was inserted.
  void Type(std::int64_t at, std::string_view text);
  void Delete(std::int64_t at, std::int64_t count);
  void Paste(std::int64_t at, std::string_view text);
  // False when there is nothing to undo / redo.
  bool Undo();
  bool Redo();
  // Caret (and an empty selection) at offset, without an undo step.
  void Place(std::int64_t offset);

  TTestViewHost Host;
  TRecordingCanvas Canvas;
  std::unique_ptr<TPaintView> View;
  TUndoBase UndoList;
  std::unique_ptr<TTestEditorSyntax> Model;
  std::unique_ptr<TVXEditorData> Data;
};

}  // namespace scandroft::test
