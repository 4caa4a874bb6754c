// TFrameEditor: the editor pane, a text and hexadecimal editor over one
// file. It refers to the results of the last run (the results pane owns
// them) to show their matches. Here: a file opened as it is; the match
// editor, its commands and the question before a run writes the open file
// come with the pane's own work.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/window/frame.h"

namespace scandroft {

class FileEditorWidget;
class TScandroftCore;
class TScandroftFileSelection;
class TScandroftResults;
class TUndoAction;
class TUndoBase;

class TFrameEditor : public TFrame {
 public:
  explicit TFrameEditor(TFormScandroft& form);
  ~TFrameEditor() override;

  // The core's question before it writes a file.
  void WireCoreEvents(TScandroftCore& core);
  // The results pane's objects, for the matches of an open file; the pane
  // keeps owning them.
  void SetResults(const TScandroftFileSelection* selection, const TScandroftResults* results);
  // Opens fileName in the encoding the preferences choose for it; false
  // (told in the assistant) when it cannot be read.
  bool OpenFile(const std::string& fileName);

  FileEditorWidget* Editor() const { return FEditor; }
  const std::string& FileName() const { return FFileName; }
  // Each save of the editor, as an undo record for the undo pane.
  std::function<void(std::unique_ptr<TUndoAction> record)> OnSaveUndo;

 private:
  FileEditorWidget* FEditor = nullptr;
  std::unique_ptr<TUndoBase> FUndo;
  std::string FFileName;
  const TScandroftFileSelection* FSelection = nullptr;
  const TScandroftResults* FResults = nullptr;
};

}  // namespace scandroft
