/*
 * Wires a syntax-coloured model to a view, a recording canvas, an undo list and byte data, and
 * edits it in undoable steps. Data is null until Load, which has to come before Text and the
 * edits. Type and Delete place the caret and then change Data inside an undo batch, while Paste
 * goes through the model.
 */
#include "tests/editor_controls/support/syntax_rig.h"

#include "editor_model/text/text_edit_undo.h"
#include "editor_model/update_scope.h"
#include "foundations/editdata/buffered_data.h"

namespace scandroft::test {

TSyntaxRig::TSyntaxRig(const TTextRig::TSetUp& metrics, TRect page) {
  if (metrics) metrics(Host.Metrics);
  View = std::make_unique<TPaintView>(Host);
  View->PageRect = page;
  View->SetCanvas(&Canvas);
  Model = std::make_unique<TTestEditorSyntax>(View.get());
  Model->Undo = &UndoList;
  View->SetModel(Model.get());
}

TSyntaxRig::~TSyntaxRig() {
  // The view lets go of the model before it is destroyed. Resetting the model here also matters
  // because Data is declared after it and would otherwise be destroyed first.
  View->SetModel(nullptr);
  Model.reset();
}

void TSyntaxRig::Load(std::string_view text) {
  // Detached first, since the assignment to Data destroys the old data the model was using.
  Model->SetData(nullptr);
  Data = TVXEditorDataBuffered::CreateFromBytes(AnsiString(text), dfBytes);
  Model->SetData(Data.get());
}

std::string TSyntaxRig::Text() const {
  AnsiString bytes;
  Data->GetAllBytes(Data->Format, bytes);
  return bytes;
}

std::string TSyntaxRig::TakePaint() {
  std::string log = Canvas.Log();
  Canvas.Clear();
  return log;
}

void TSyntaxRig::PaintPage() { Model->InvalidateCaretLine(View->PageRect); }

namespace {

// A step as a command makes it: an update around an undo batch.
template <typename TItem, typename F>
void Step(TTestEditorSyntax& model, F&& edit) {
  // Declared before the batch begins, so the update ends only after the batch is closed, also when
  // edit throws.
  TUpdateScope update(model);
  model.BeginUndoBatch(std::make_unique<TItem>(model));
  try {
    edit();
  } catch (...) {
    model.EndUndoBatch();
    throw;
  }
  model.EndUndoBatch();
}

}  // namespace

void TSyntaxRig::Type(std::int64_t at, std::string_view text) {
  Place(at);
  Step<TVXEditorUndoTyping>(*Model,
                            [&] { Data->InsertBytesAt(at, TBytes(text.begin(), text.end())); });
}

void TSyntaxRig::Delete(std::int64_t at, std::int64_t count) {
  Place(at);
  // DeleteRange takes an end offset, not a count: Delete(3, 2) passes 3 and 5.
  Step<TVXEditorUndoDelete>(*Model, [&] { Data->DeleteRange(at, at + count); });
}

void TSyntaxRig::Paste(std::int64_t at, std::string_view text) {
  std::unique_ptr<TVXEditorData> pasted =
      TVXEditorDataBuffered::CreateFromBytes(AnsiString(text), dfBytes);
  Model->InsertDataAt(*Model->CaretPosFromOffset(at), pasted, false, false, false);
}

bool TSyntaxRig::Undo() {
  if (UndoList.UndoCount() == 0) return false;
  UndoList.Undo();
  return true;
}

bool TSyntaxRig::Redo() {
  if (UndoList.RedoCount() == 0) return false;
  UndoList.Redo();
  return true;
}

void TSyntaxRig::Place(std::int64_t offset) {
  // Undo is off only while the caret moves, so placing it leaves no step of its own for Undo to
  // find.
  Model->DisableUndo();
  Model->ClampOffset(offset);
  Model->ClearSelection();
  Model->EnableUndo();
}

}  // namespace scandroft::test
