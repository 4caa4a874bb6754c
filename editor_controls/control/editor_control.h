// The editor controls that forms and panes place, without a toolkit: a
// screen view that makes, owns and switches its model and data, keeps the
// display settings and hands each to the model that has it.
//
// TVXCustomEditorControl holds the settings; a setter acts only on a change
// and reaches the current model only when that model has the setting (a
// text setting waits in the control while a hex model is shown, and reaches
// the next text model). TVXStringEditorControl edits one string (search
// texts, replacements, masks); the file control of hex_editor_control.h
// switches between text and hexadecimal views of one file.
//
// A constructor cannot reach a derived CreateModel: make a control with
// New<T>(host, ...), which runs Init after construction. The parser, undo
// list and carets are borrowed; when one is destroyed the control drops it.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "editor_controls/syntax/syntax_data.h"
#include "editor_controls/syntax/syntax_parser.h"
#include "editor_model/free_notifier.h"
#include "editor_model/view/msg_view.h"
#include "editor_model/viewable_editor.h"

namespace scandroft {

class TSyntaxData;
class TUndoBase;
class TVXEditorData;
class TVXEditorDataWideString;
class TVXEditorSyntax;
class TVXEditorText;
enum TNumberLines : std::uint8_t;

class TVXCustomEditorControl : public TVXEditorMsgView {
 public:
  // Moves the keyboard focus to the next control of the window (the
  // previous one when next is false).
  using TFocusMoveEvent = std::function<void(bool next)>;

  ~TVXCustomEditorControl() override;

  template <class T, class... Args>
  static std::unique_ptr<T> New(IViewHost& host, Args&&... args) {
    auto control = std::make_unique<T>(host, std::forward<Args>(args)...);
    control->Init();
    return control;
  }

  // ---- Settings (defaults: Init) ----
  // Tab reaches the editor (else it moves the focus and Ctrl+Tab types a
  // tab); Enter reaches the editor (else the window's default button takes
  // it, and Ctrl or Shift+Enter types a line break).
  bool WantTabs = true;
  bool WantReturns = true;
  TFocusMoveEvent OnFocusMove;

  bool AllowTypeOver() const { return FAllowTypeOver; }
  // False also ends overwrite mode; Insert then leaves it off.
  void SetAllowTypeOver(bool value);
  bool AllowPageBreak() const { return FAllowPageBreak; }
  void SetAllowPageBreak(bool value);
  bool MatchBrackets() const { return FMatchBrackets; }
  void SetMatchBrackets(bool value);
  TNumberLines NumberLines() const { return FNumberLines; }
  void SetNumberLines(TNumberLines value);
  std::int32_t NumberLinesOffset() const { return FNumberLinesOffset; }
  void SetNumberLinesOffset(std::int32_t value);
  TVXEditorOptions Options() const { return FOptions; }
  void SetOptions(TVXEditorOptions value);
  bool ShowParaMarkers() const { return FShowParaMarkers; }
  void SetShowParaMarkers(bool value);
  bool ShowSpaces() const { return FShowSpaces; }
  void SetShowSpaces(bool value);
  std::int32_t TabSize() const { return FTabSize; }
  void SetTabSize(std::int32_t value);
  std::int32_t WordWrap() const { return FWordWrap; }
  void SetWordWrap(std::int32_t value);
  // Reaches the model only while WordWrap is not 0.
  std::int32_t WordWrapIndent() const { return FWordWrapIndent; }
  void SetWordWrapIndent(std::int32_t value);
  // The undo list of every model the control shows (not owned).
  TUndoBase* Undo() const { return FUndo.Get(); }
  void SetUndo(TUndoBase* value);
  // The parser of the shown model (null when it has none); the one set is
  // kept for the next syntax-coloured model.
  TSyntaxParser* SyntaxParser() const { return GetSyntaxParser(); }
  void SetSyntaxParser(TSyntaxParser* parser) { DoSetSyntaxParser(parser); }

  // The carets are watched: a destroyed one is dropped.
  void SetCaret(TVXCaret* value) override;
  void SetCaretGhost(TVXCaret* value) override;
  // Shows caret and ghost, which the control then owns until the next
  // adoption or its end; the carets it owned before are freed.
  void AdoptCarets(std::unique_ptr<TVXCaret> caret, std::unique_ptr<TVXCaret> ghost);

  // ---- Operations ----
  // The data edited (owned by the control).
  virtual TVXEditorData* GetData() const = 0;
  virtual TSyntaxData* GetSyntaxData() const;
  virtual void SetSyntaxData(std::unique_ptr<TSyntaxData> data);
  virtual TSyntaxParser* GetSyntaxParser() const;
  // The caret to a byte offset, moved back to a character boundary and
  // limited to the data.
  void SetCaretOffset(std::int64_t offset);
  // Selects from a to b (byte offsets), each end moved outward to a
  // character boundary, so every character touched is selected.
  void SelectOffsets(bool rectangular, std::int64_t a, std::int64_t b);
  // Shows newModel over the current data, with the old model's read-only
  // state and options; the old model is freed.
  void SwitchModel(std::unique_ptr<TVXViewableEditor> newModel);
  // Tab, Enter and Insert as the settings say; the rest as the view does.
  bool KeyDown(TKey key, TShift shift) override;

 protected:
  explicit TVXCustomEditorControl(IViewHost& host);

  // Creates the model and its data (CreateModel) and sets the defaults.
  void Init();
  virtual void DoSetSyntaxParser(TSyntaxParser* parser);
  // The parser the control keeps, whether the model uses it or not.
  TSyntaxParser* KeptSyntaxParser() const { return FSyntaxParser.Get(); }
  // The model as a text model, or null.
  TVXEditorText* TextModel() const;
  TVXEditorSyntax* SyntaxModel() const;
  // Hands every text setting to a new text model, in a fixed order.
  void ApplyTextSettings(TVXEditorText& model);
  // Detaches the model the control owns from its data and frees it (for
  // DestroyModel, which then frees the data).
  void FreeModel();
  void Repaint();

 private:
  void Freed(const TVXCaret* caret);

  std::unique_ptr<TVXViewableEditor> FModel;
  bool FAllowTypeOver = true;
  bool FAllowPageBreak = true;
  bool FMatchBrackets = false;
  TNumberLines FNumberLines{};
  std::int32_t FNumberLinesOffset = 1;
  TVXEditorOptions FOptions = 0;
  bool FShowParaMarkers = false;
  bool FShowSpaces = false;
  std::int32_t FTabSize = 8;
  std::int32_t FWordWrap = 0;
  std::int32_t FWordWrapIndent = 0;
  TFreeLink<TUndoBase> FUndo;
  TSyntaxParserLink FSyntaxParser;
  TFreeLink<TVXCaret> FCaretLink;
  TFreeLink<TVXCaret> FGhostLink;
  std::unique_ptr<TVXCaret> FOwnedCaret;
  std::unique_ptr<TVXCaret> FOwnedGhost;
};

// One string in a syntax-coloured text model.
class TVXStringEditorControl : public TVXCustomEditorControl {
 public:
  explicit TVXStringEditorControl(IViewHost& host);
  ~TVXStringEditorControl() override;

  TVXEditorDataWideString& StringData() const { return *FStringData; }
  const WideString& Text() const;
  // Replaces the whole text (the model is told).
  void SetText(WideStringView text);

  TVXEditorData* GetData() const override;

 protected:
  TVXViewableEditor* CreateModel() override;
  void DestroyModel() override;

 private:
  std::unique_ptr<TVXEditorDataWideString> FStringData;
};

}  // namespace scandroft
