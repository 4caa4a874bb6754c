// A hexadecimal model on a view of the test host (400 x 160 pixels: 50 cells
// of 8 pixels, ten rows of 16, so 8 bytes per row) with an undo list and a
// recording canvas, over byte data in memory or a sparse file read lazily.
// States print as "caret 5 hex/low sel 3-7".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "editor_controls/hex/editor_hex.h"
#include "editor_model/undo.h"
#include "tests/editor_model/support/test_editor_text.h"

namespace scandroft::test {

class THexRig {
 public:
  explicit THexRig(TRect page = {0, 0, 400, 160});
  // For a derived model: the rig shows `model`, made on View.
  template <class TModel>
  static std::unique_ptr<THexRig> With(TRect page = {0, 0, 400, 160}) {
    auto rig = std::make_unique<THexRig>(page, nullptr);
    rig->Attach(std::make_unique<TModel>(rig->View.get()));
    return rig;
  }
  THexRig(TRect page, std::nullptr_t);
  ~THexRig();

  // New byte data holding bytes, attached to the model.
  void Load(const std::string& bytes);
  // A sparse file of `size` bytes holding `bytes` at `offset`, opened lazily.
  void LoadSparse(const std::string& path, std::int64_t size, std::int64_t offset,
                  const std::string& bytes);
  std::string Bytes() const;
  // Caret and selection without undo steps.
  void Place(std::int64_t offset, bool inHex = false, bool secondNibble = false);
  void PlaceSelection(std::int64_t anchor, std::int64_t caretEnd);
  // "caret 5 hex/low sel 3-7" (sel a-b: anchor, caret end; "sel -" when empty).
  std::string State() const;
  // The paint log so far, then cleared.
  std::string TakePaint();
  // Paints the whole view as a paint cycle does.
  void PaintPage();
  bool Undo();
  bool Redo();

  TTestViewHost Host;
  TRecordingCanvas Canvas;
  std::unique_ptr<TPaintView> View;
  TUndoBase UndoList;
  std::unique_ptr<TVXEditorHex> Model;
  std::unique_ptr<TVXEditorData> Data;

 private:
  void Attach(std::unique_ptr<TVXEditorHex> model);
};

// Bytes from hexadecimal digit pairs ("41 42" -> "AB").
std::string FromHex(const std::string& digits);
// Bytes as hexadecimal digit pairs separated by spaces.
std::string ToHex(const std::string& bytes);

}  // namespace scandroft::test
