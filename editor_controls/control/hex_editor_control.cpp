/*
 * Keeps a file's data on show while the model that displays it is exchanged between text, plain
 * hex and syntax-coloured hex. Syntax parser and syntax data calls look at the current model's
 * dynamic type and fall back to the base control when it is not the coloured hex model. A switch
 * runs in a fixed order: TakeUndo empties and detaches the undo list, SwitchModel installs the new
 * model, its parser or text settings follow, and FinishSwitch attaches the list again. The control
 * owns the file data and models receive a bare pointer to it, so the data must outlive them.
 */
#include "editor_controls/control/hex_editor_control.h"

#include "editor_controls/control/control_models.h"
#include "editor_controls/hex/editor_hex.h"
#include "editor_controls/hex/editor_hex_syntax.h"
#include "editor_model/undo.h"
#include "foundations/editdata/editor_file.h"

namespace scandroft {

// ---- Hex control ----

TVXHexEditorControl::~TVXHexEditorControl() = default;

std::unique_ptr<TVXEditorHex> TVXHexEditorControl::CreateHexModel() {
  if (FUseSyntaxHex) return std::make_unique<TVXEditorHexSyntax>(this);
  return std::make_unique<TVXEditorHex>(this);
}

std::unique_ptr<TVXEditorText> TVXHexEditorControl::CreateTextModel() {
  return std::make_unique<TVXControlSyntax>(this);
}

TVXEditorHex* TVXHexEditorControl::HexModel() const { return dynamic_cast<TVXEditorHex*>(Model()); }

TSyntaxParser* TVXHexEditorControl::GetSyntaxParser() const {
  if (auto* hex = dynamic_cast<TVXEditorHexSyntax*>(Model())) return hex->SyntaxParser();
  return TVXCustomEditorControl::GetSyntaxParser();
}

void TVXHexEditorControl::DoSetSyntaxParser(TSyntaxParser* parser) {
  // The base gets the parser even while a hex model is showing; the coloured model is then given
  // it as well and repainted.
  TVXCustomEditorControl::DoSetSyntaxParser(parser);
  if (auto* hex = dynamic_cast<TVXEditorHexSyntax*>(Model())) {
    hex->SetSyntaxParser(parser);
    Repaint();
  }
}

TSyntaxData* TVXHexEditorControl::GetSyntaxData() const {
  if (auto* hex = dynamic_cast<TVXEditorHexSyntax*>(Model())) return hex->SyntaxData();
  return TVXCustomEditorControl::GetSyntaxData();
}

void TVXHexEditorControl::SetSyntaxData(std::unique_ptr<TSyntaxData> data) {
  if (auto* hex = dynamic_cast<TVXEditorHexSyntax*>(Model()))
    hex->SetSyntaxData(std::move(data));
  else
    TVXCustomEditorControl::SetSyntaxData(std::move(data));
}

// ---- File control ----

TVXFileEditorControl::TVXFileEditorControl(IViewHost& host) : TVXHexEditorControl(host) {}

// The model has to go here, while FFileData and this class's override still exist; a base
// destructor could no longer reach DestroyModel of this class.
TVXFileEditorControl::~TVXFileEditorControl() { DestroyModel(); }

TVXViewableEditor* TVXFileEditorControl::CreateModel() {
  std::unique_ptr<TVXEditorText> model = CreateTextModel();
  FFileData = std::make_unique<TVXEditorFile>();
  model->SetData(FFileData.get());
  // Ownership of the model passes to the caller, while the data stays in FFileData.
  return model.release();
}

void TVXFileEditorControl::DestroyModel() {
  // The model goes first because it points at the data that the next line frees.
  FreeModel();
  FFileData.reset();
}

TVXEditorData* TVXFileEditorControl::GetData() const { return FFileData.get(); }

void TVXFileEditorControl::SaveFile(const std::string& backupName) {
  FFileData->Save(backupName, FFileData->HasByteOrderMark);
}

void TVXFileEditorControl::SaveFileAs(const std::string& fileName, const std::string& backupName) {
  FFileData->SaveAs(fileName, backupName, FFileData->HasByteOrderMark);
}

bool TVXFileEditorControl::HexEditor() const { return HexModel() != nullptr; }

TUndoBase* TVXFileEditorControl::TakeUndo() {
  TUndoBase* undo = Model() ? Model()->Undo : nullptr;
  SetUndo(undo);
  if (undo) undo->Clear();
  // The old model lets go of the list before it is replaced; the caller holds the only pointer
  // FinishSwitch will use, which may be null.
  if (Model()) Model()->Undo = nullptr;
  return undo;
}

void TVXFileEditorControl::FinishSwitch(TUndoBase* undo) {
  Model()->Undo = undo;
  if (auto* linear = dynamic_cast<TVXLinearEditor*>(Model()); linear && linear->Data())
    linear->ScrollToCaret();
  UpdateScrollBars();
}

void TVXFileEditorControl::SetHexEditor(bool value) {
  // Compares with the model actually present, not a stored flag, so the two cannot disagree.
  if (value == HexEditor()) return;
  TUndoBase* undo = TakeUndo();
  if (value) {
    SwitchModel(CreateHexModel());
    if (auto* hex = dynamic_cast<TVXEditorHexSyntax*>(Model())) hex->SetSyntaxParser(KeptSyntaxParser());
  } else {
    std::unique_ptr<TVXEditorText> text = CreateTextModel();
    // Taken before the move below, which leaves text empty; ApplyTextSettings still needs the
    // model by its own type.
    TVXEditorText& model = *text;
    SwitchModel(std::move(text));
    ApplyTextSettings(model);
  }
  FinishSwitch(undo);
}

void TVXFileEditorControl::SetUseSyntaxHex(bool value) {
  if (value == FUseSyntaxHex) return;
  // Must be set before CreateHexModel reads it. While the text model is showing, nothing else
  // happens and the choice applies at the next switch to hex.
  FUseSyntaxHex = value;
  TVXEditorHex* hex = HexModel();
  if (!hex) return;
  TUndoBase* undo = TakeUndo();
  // Copied by value, since Caret and Selection return references into the model about to be
  // replaced.
  const THexCaretPos caret = hex->Caret();
  const THexSelectionRange selection = hex->Selection();
  SwitchModel(CreateHexModel());
  if (auto* syntax = dynamic_cast<TVXEditorHexSyntax*>(Model())) syntax->SetSyntaxParser(KeptSyntaxParser());
  Model()->SetCaret(caret);
  Model()->SetSelection(selection);
  FinishSwitch(undo);
}

}  // namespace scandroft
