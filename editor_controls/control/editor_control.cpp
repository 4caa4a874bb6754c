/*
 * Keeps an editor's settings, its model and the objects it borrows in step. A setter stores a
 * changed value and passes it to the shown model if that has the setting, while ApplyTextSettings
 * gives the stored text settings to a new one. Init creates the first model and SwitchModel
 * replaces it; in both, FModel owns the model and the view only points at it. Models borrow their
 * data, so they must be detached or freed before it, which is why a concrete control's destructor
 * calls DestroyModel itself.
 */
#include "editor_controls/control/editor_control.h"

#include "editor_controls/control/control_models.h"
#include "editor_controls/syntax/editor_syntax.h"
#include "editor_model/caret.h"
#include "editor_model/text/editor_text.h"
#include "editor_model/linear_editor.h"
#include "editor_model/undo.h"
#include "foundations/editdata/wide_string_data.h"

namespace scandroft {

namespace {

// Masks out other bits of shift, so exact comparisons such as mods == ssCtrl hold whatever else is
// set.
constexpr TShift kKeyModifiers = ssShift | ssCtrl | ssAlt;

}  // namespace

// Each link's callback runs when its watched object is destroyed, to clear the plain pointer the
// model or view still holds.
TVXCustomEditorControl::TVXCustomEditorControl(IViewHost& host)
    : TVXEditorMsgView(host),
      FUndo([this] {
        // The list's steps went with it; the model must not add more.
        if (Model()) Model()->Undo = nullptr;
      }),
      FCaretLink([this] { TVXEditorView::ForgetCaret(Caret()); }),
      FGhostLink([this] { TVXEditorView::ForgetCaret(CaretGhost()); }) {}

TVXCustomEditorControl::~TVXCustomEditorControl() {
  // The carets outlive the control: they must not call back into it. (A
  // concrete control freed its model and data already.)
  TVXCustomEditorControl::SetCaretGhost(nullptr);
  // FOwnedCaret and FOwnedGhost are freed after this body, when the view no longer refers to them.
  TVXCustomEditorControl::SetCaret(nullptr);
}

void TVXCustomEditorControl::Init() {
  FModel.reset(CreateModel());
  TVXEditorView::SetModel(FModel.get());
  SetOptions(editUseTabChars | editCtrlScroll);
}

void TVXCustomEditorControl::FreeModel() {
  // The view lets go first, so it cannot reach a model that is being taken apart. From here on
  // Model() is null and the setters only store.
  TVXEditorView::SetModel(nullptr);
  // The model lets go of the data before either is freed.
  if (auto* linear = dynamic_cast<TVXLinearEditor*>(FModel.get())) linear->SetData(nullptr);
  FModel.reset();
}

TVXEditorText* TVXCustomEditorControl::TextModel() const {
  return dynamic_cast<TVXEditorText*>(Model());
}

TVXEditorSyntax* TVXCustomEditorControl::SyntaxModel() const {
  return dynamic_cast<TVXEditorSyntax*>(Model());
}

void TVXCustomEditorControl::Repaint() { InvalidateText(); }

// ---- Settings ----

void TVXCustomEditorControl::SetAllowTypeOver(bool value) {
  if (value == FAllowTypeOver) return;
  FAllowTypeOver = value;
  // Overwrite mode has to end here, as KeyDown no longer lets Insert turn it off.
  if (!value && Model() && Model()->TypeOver) {
    Model()->TypeOver = false;
    DoModeChanged();
  }
}

void TVXCustomEditorControl::SetAllowPageBreak(bool value) {
  if (value == FAllowPageBreak) return;
  FAllowPageBreak = value;
  if (TVXEditorText* text = TextModel()) text->AllowPageBreak = value;
}

void TVXCustomEditorControl::SetMatchBrackets(bool value) {
  if (value == FMatchBrackets) return;
  FMatchBrackets = value;
  if (TVXEditorSyntax* syntax = SyntaxModel()) syntax->SetMatchBrackets(value);
}

void TVXCustomEditorControl::SetNumberLines(TNumberLines value) {
  if (value == FNumberLines) return;
  FNumberLines = value;
  if (TVXEditorText* text = TextModel()) text->SetNumberLines(value);
}

void TVXCustomEditorControl::SetNumberLinesOffset(std::int32_t value) {
  if (value == FNumberLinesOffset) return;
  FNumberLinesOffset = value;
  if (TVXEditorText* text = TextModel()) {
    text->NumberLinesOffset = value;
    Repaint();
  }
}

void TVXCustomEditorControl::SetOptions(TVXEditorOptions value) {
  if (value == FOptions) return;
  FOptions = value;
  if (TVXEditorText* text = TextModel()) text->SetOptions(value);
}

void TVXCustomEditorControl::SetShowParaMarkers(bool value) {
  if (value == FShowParaMarkers) return;
  FShowParaMarkers = value;
  if (TVXEditorText* text = TextModel()) text->ShowParaMarkers = value;
}

void TVXCustomEditorControl::SetShowSpaces(bool value) {
  if (value == FShowSpaces) return;
  FShowSpaces = value;
  if (TVXEditorText* text = TextModel()) text->SetShowSpaces(value);
}

void TVXCustomEditorControl::SetTabSize(std::int32_t value) {
  // The model refuses sizes below 1; the control keeps what it uses.
  if (value <= 0 || value == FTabSize) return;
  FTabSize = value;
  if (TVXEditorText* text = TextModel()) text->SetTabSize(value);
}

void TVXCustomEditorControl::SetWordWrap(std::int32_t value) {
  if (value == FWordWrap) return;
  FWordWrap = value;
  if (TVXEditorText* text = TextModel()) text->SetWordWrap(FWordWrap, FWordWrapIndent);
}

void TVXCustomEditorControl::SetWordWrapIndent(std::int32_t value) {
  if (value == FWordWrapIndent) return;
  FWordWrapIndent = value;
  // The indent waits in the field: 4 set now goes out as (80, 4) when SetWordWrap(80) follows.
  if (FWordWrap == 0) return;
  if (TVXEditorText* text = TextModel()) text->SetWordWrap(FWordWrap, FWordWrapIndent);
}

void TVXCustomEditorControl::SetUndo(TUndoBase* value) {
  FUndo.Set(value);
  if (Model()) Model()->Undo = value;
}

// Writes to the model directly, because the setters skip unchanged values and reach only the model
// already shown.
void TVXCustomEditorControl::ApplyTextSettings(TVXEditorText& model) {
  model.AllowPageBreak = FAllowPageBreak;
  if (auto* syntax = dynamic_cast<TVXEditorSyntax*>(&model)) syntax->SetMatchBrackets(FMatchBrackets);
  model.NumberLinesOffset = FNumberLinesOffset;
  model.SetNumberLines(FNumberLines);
  model.SetOptions(FOptions);
  model.SetTabSize(FTabSize);
  model.SetWordWrap(FWordWrap, FWordWrapIndent);
  model.ShowParaMarkers = FShowParaMarkers;
  model.SetShowSpaces(FShowSpaces);
  if (auto* syntax = dynamic_cast<TVXEditorSyntax*>(&model))
    syntax->SetSyntaxParser(FSyntaxParser.Get());
}

// ---- Parser and colouring state ----

TSyntaxParser* TVXCustomEditorControl::GetSyntaxParser() const {
  TVXEditorSyntax* syntax = SyntaxModel();
  return syntax ? syntax->SyntaxParser() : nullptr;
}

void TVXCustomEditorControl::DoSetSyntaxParser(TSyntaxParser* parser) {
  FSyntaxParser.Set(parser);
  if (TVXEditorSyntax* syntax = SyntaxModel()) {
    syntax->SetSyntaxParser(parser);
    Repaint();
  }
}

TSyntaxData* TVXCustomEditorControl::GetSyntaxData() const {
  TVXEditorSyntax* syntax = SyntaxModel();
  return syntax ? syntax->SyntaxData() : nullptr;
}

void TVXCustomEditorControl::SetSyntaxData(std::unique_ptr<TSyntaxData> data) {
  if (TVXEditorSyntax* syntax = SyntaxModel()) syntax->SetSyntaxData(std::move(data));
}

// ---- Carets ----

void TVXCustomEditorControl::SetCaret(TVXCaret* value) {
  TVXEditorMsgView::SetCaret(value);
  FCaretLink.Set(Caret());
  // Taking the ghost as the caret leaves no ghost.
  FGhostLink.Set(CaretGhost());
}

void TVXCustomEditorControl::SetCaretGhost(TVXCaret* value) {
  TVXEditorMsgView::SetCaretGhost(value);
  FCaretLink.Set(Caret());
  FGhostLink.Set(CaretGhost());
}

void TVXCustomEditorControl::AdoptCarets(std::unique_ptr<TVXCaret> caret,
                                         std::unique_ptr<TVXCaret> ghost) {
  // The new ones are shown before the old ones go.
  SetCaret(caret.get());
  SetCaretGhost(ghost.get());
  // Assigning frees the carets owned before; the view and the links have moved on to the new ones
  // by now.
  FOwnedCaret = std::move(caret);
  FOwnedGhost = std::move(ghost);
}

// ---- Offsets ----

void TVXCustomEditorControl::SetCaretOffset(std::int64_t offset) {
  auto* model = dynamic_cast<TVXLinearEditor*>(Model());
  if (!model) return;
  // Here false means back: offset 5 inside a character of bytes 4 to 6 becomes 4. ClampOffset then
  // keeps it within the data.
  model->ClampOffset(model->ConvertOffset(false, offset));
}

void TVXCustomEditorControl::SelectOffsets(bool rectangular, std::int64_t a, std::int64_t b) {
  auto* model = dynamic_cast<TVXLinearEditor*>(Model());
  if (!model) return;
  // The later end moves forward, the earlier one back.
  const bool aLater = a > b, bLater = b > a;
  // With a 7 and b 3, a goes forward and b back; if 7 lies in a character of bytes 6 to 8, a
  // becomes 9. Equal offsets both move back, so the selection stays empty.
  model->SelectOffsets(rectangular, model->ConvertOffset(aLater, a), model->ConvertOffset(bLater, b));
}

// ---- Switching models ----

void TVXCustomEditorControl::SwitchModel(std::unique_ptr<TVXViewableEditor> newModel) {
  auto* oldLinear = dynamic_cast<TVXLinearEditor*>(Model());
  TVXEditorData* data = oldLinear ? oldLinear->Data() : nullptr;
  // The old model gives up the data before the new one gets it, so the two never hold it together.
  if (oldLinear) oldLinear->SetData(nullptr);
  newModel->UpdateMetrics();
  newModel->ViewResized();
  if (auto* linear = dynamic_cast<TVXLinearEditor*>(newModel.get())) linear->SetData(data);
  if (Model()) {
    newModel->ReadOnly = Model()->ReadOnly;
    newModel->SetOptions(Model()->Options());
  }
  // The old model must live until the view points at the new one, so it is freed last.
  std::unique_ptr<TVXViewableEditor> old = std::move(FModel);
  FModel = std::move(newModel);
  TVXEditorView::SetModel(FModel.get());
  old.reset();
}

// ---- Keys ----

bool TVXCustomEditorControl::KeyDown(TKey key, TShift shift) {
  const TShift mods = shift & kKeyModifiers;
  if (key == vkTab && (mods & ssCtrl)) {
    if (WantTabs) {
      if (OnFocusMove) OnFocusMove(!(mods & ssShift));
      return true;
    }
    // Ctrl is removed so the view sees an ordinary Tab; Shift stays.
    TVXEditorMsgView::KeyDown(vkTab, shift & ~ssCtrl);
    return true;
  }
  // Without WantTabs a plain Tab belongs to the window.
  if (key == vkTab && !WantTabs && !(mods & (ssCtrl | ssAlt))) return false;
  if (key == vkReturn && !WantReturns) {
    // The modifiers must match exactly: Ctrl or Shift alone breaks the line, both together break
    // the page, and Alt with either goes to OnKeyDown.
    if (Model() && (mods == ssCtrl || mods == ssShift)) {
      Model()->NewLine();
      return true;
    }
    if (Model() && mods == (ssCtrl | ssShift)) {
      Model()->InsertPageBreak();
      return true;
    }
    // Left to the window (its default button), unless the owner takes it.
    if (OnKeyDown) OnKeyDown(*this, key, shift);
    // A handler takes the key by setting it to vkNone; otherwise false leaves Enter to the window.
    return key == vkNone;
  }
  // Only the bare key is swallowed: Ctrl+Insert and Shift+Insert still reach the view.
  if (key == vkInsert && mods == 0 && !FAllowTypeOver) {
    if (OnKeyDown) OnKeyDown(*this, key, shift);
    return true;
  }
  return TVXEditorMsgView::KeyDown(key, shift);
}

// ---- String control ----

TVXStringEditorControl::TVXStringEditorControl(IViewHost& host) : TVXCustomEditorControl(host) {}

// Has to happen here: the base destructor cannot call this DestroyModel, and FStringData would be
// gone before the base frees the model.
TVXStringEditorControl::~TVXStringEditorControl() { DestroyModel(); }

TVXViewableEditor* TVXStringEditorControl::CreateModel() {
  // Init takes ownership of the returned model; the data stays with the control and is only lent
  // to it.
  auto model = std::make_unique<TVXControlSyntax>(this);
  FStringData = std::make_unique<TVXEditorDataWideString>();
  model->SetData(FStringData.get());
  return model.release();
}

void TVXStringEditorControl::DestroyModel() {
  FreeModel();
  FStringData.reset();
}

TVXEditorData* TVXStringEditorControl::GetData() const { return FStringData.get(); }

// Needs Init to have run, as FStringData is null until CreateModel and again after DestroyModel.
const WideString& TVXStringEditorControl::Text() const { return FStringData->Text(); }

void TVXStringEditorControl::SetText(WideStringView text) { FStringData->SetText(text); }

}  // namespace scandroft
