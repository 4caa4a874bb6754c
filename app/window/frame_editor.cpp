/*
 * Hosts an editor control for one file and gives it an undo list owned by the pane. OpenFile loads
 * the text and only then resets the undo list and the remembered name, so the three stay in step.
 */
#include "app/window/frame_editor.h"

#include <QVBoxLayout>

#include "app/panes/html_text.h"
#include "app/window/form_scandroft.h"
#include "app/window/frame_assistant.h"
#include "editor_controls/control/hex_editor_control.h"
#include "editor_controls/qt/editor_control_widget.h"
#include "editor_model/undo.h"
#include "engine/run/scandroft_core.h"
#include "foundations/editdata/editor_file.h"
#include "platform/exceptions.h"
#include "ui/prefs/prefs.h"

namespace scandroft {

TFrameEditor::TFrameEditor(TFormScandroft& form)
    : TFrame(form, "FrameEditor"), FUndo(std::make_unique<TUndoBase>()) {
  FEditor = new FileEditorWidget(this);
  FEditor->setObjectName("Editor");
  FEditor->Control().SetUndo(FUndo.get());
  SetControlHint(FEditor, "Editor|The file opened from the command line or the results.");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FEditor);
}

// Left to Qt, the editor would be deleted by the base class destructor, which runs after the
// member FUndo is gone. Deleting a child by hand also takes it off its parent's list, so it is not
// deleted twice.
TFrameEditor::~TFrameEditor() {
  // The control goes before the undo list it uses.
  delete FEditor;
}

void TFrameEditor::WireCoreEvents(TScandroftCore&) {}

void TFrameEditor::SetResults(const TScandroftFileSelection* selection,
                              const TScandroftResults* results) {
  // Only borrowed: when the results pane replaces its objects the old ones are destroyed, so the
  // new ones must be set here again.
  FSelection = selection;
  FResults = results;
}

bool TFrameEditor::OpenFile(const std::string& fileName) {
  TVXFileOpenOptions open;
  open.Lazy = true;  // big files are read block by block
  try {
    const TDataFormatChoice choice = Prefs()->GetDataFormat(fileName);
    FEditor->Control().FileData().LoadFromFile(fileName, open, choice.DataFormat);
  } catch (const Exception& e) {
    Form().FrameAssistant->ShowError("Unable to Open File", EscapeHtml(e.Message()));
    return false;
  }
  // Reached only after a successful load. Steps recorded for the previous file do not fit the new
  // text, so they are cleared, and the save point makes the fresh text count as unchanged.
  FUndo->Clear();
  FUndo->SetSavePoint();
  FFileName = fileName;
  return true;
}

}  // namespace scandroft
