// The editor controls that can show their data as hexadecimal rows: the
// text model or a hex model (plain, or syntax-coloured when UseSyntaxHex)
// over the same data object, which survives every switch. The undo lists
// are emptied on a switch (their steps belong to the old model); the caret
// and selection survive a switch between the two hex models only.
//
// The match editor derives from the file control and makes its own models
// through CreateTextModel and CreateHexModel.
#pragma once

#include <memory>
#include <string>

#include "editor_controls/control/editor_control.h"

namespace scandroft {

class TVXEditorFile;
class TVXEditorHex;

class TVXHexEditorControl : public TVXCustomEditorControl {
 public:
  ~TVXHexEditorControl() override;

  bool UseSyntaxHex() const { return FUseSyntaxHex; }

  TSyntaxData* GetSyntaxData() const override;
  void SetSyntaxData(std::unique_ptr<TSyntaxData> data) override;
  TSyntaxParser* GetSyntaxParser() const override;

  // A syntax-coloured hex model when UseSyntaxHex, else a plain one.
  virtual std::unique_ptr<TVXEditorHex> CreateHexModel();
  virtual std::unique_ptr<TVXEditorText> CreateTextModel();

 protected:
  using TVXCustomEditorControl::TVXCustomEditorControl;

  void DoSetSyntaxParser(TSyntaxParser* parser) override;
  // The model is a hex model (either kind).
  TVXEditorHex* HexModel() const;

  bool FUseSyntaxHex = false;
};

// A file's data, shown as text or as hexadecimal rows.
class TVXFileEditorControl : public TVXHexEditorControl {
 public:
  explicit TVXFileEditorControl(IViewHost& host);
  ~TVXFileEditorControl() override;

  TVXEditorFile& FileData() const { return *FFileData; }
  TVXEditorData* GetData() const override;

  // The model is a hex model.
  bool HexEditor() const;
  void SetHexEditor(bool value);
  // Between the two hex models the caret and selection are kept.
  void SetUseSyntaxHex(bool value);

  // Saves the data under its own name, or under fileName, with the
  // byte-order mark it was loaded with (a script never gains one, a UTF-16
  // file never loses its own). Raises as TVXEditorFile's saving does.
  void SaveFile(const std::string& backupName = {});
  void SaveFileAs(const std::string& fileName, const std::string& backupName = {});

 protected:
  TVXViewableEditor* CreateModel() override;
  void DestroyModel() override;

 private:
  // The undo list, emptied; the caller gives it to the next model.
  TUndoBase* TakeUndo();
  // The new model's undo list, scroll position and scroll bars.
  void FinishSwitch(TUndoBase* undo);

  std::unique_ptr<TVXEditorFile> FFileData;
};

}  // namespace scandroft
