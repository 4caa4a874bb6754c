// Running an action from the window and taking what it leaves.
#include <QAction>
#include <QDockWidget>

#include "app/batch/batch_output.h"
#include "app/batch/compile_errors.h"
#include "app/batch/undo_record_check.h"
#include "app/panes/help_topics.h"
#include "app/panes/html_text.h"
#include "app/window/action/frame_action.h"
#include "app/window/assistant/frame_assistant.h"
#include "app/window/editor/frame_editor.h"
#include "app/window/file_selector/frame_file_selector.h"
#include "app/window/form/form_scandroft.h"
#include "app/window/results/frame_results.h"
#include "app/window/undo/frame_undo.h"
#include "engine/run/scandroft_core.h"
#include "model/action/action.h"
#include "model/results/results.h"
#include "model/selection/file_selection.h"
#include "model/undo/undo_action.h"
#include "model/undo/undo_run_record.h"
#include "platform/exceptions.h"
#include "ui/messenger/messenger.h"

namespace scandroft {

TFormScandroft::TBusy::TBusy(TFormScandroft& form) : FForm(form) {
  ++FForm.FBusy;
  FForm.UpdateCommands();
}

TFormScandroft::TBusy::~TBusy() {
  --FForm.FBusy;
  FForm.UpdateCommands();
  if (FForm.FCloseWhenIdle) FForm.CloseWhenIdle();
}

bool TFormScandroft::Running() const { return FCore && FCore->Running; }

void TFormScandroft::ExecuteAction(TExecutionMode mode) {
  TBusy busy(*this);
  if (!FCore) {
    FCore = std::make_unique<TScandroftCore>();
    FCore->Converter = FConverter.get();
    FCore->ActionFinished = [this](TRunOutcome outcome) { ActionFinished(std::move(outcome)); };
  }
  if (!FrameFileSelector->ValidateSelection(*FCore)) return;
  if (!FrameAction->CommitAction(*FCore)) return;
  FrameResults->WireCoreEvents(*FCore);
  FrameEditor->WireCoreEvents(*FCore);
  const std::string undoProblem = mode == emPreview ? std::string() : UndoRecordProblem(*FCore->Action);
  if (!undoProblem.empty() && !RunWithoutUndo(undoProblem)) return;
  // Without the private folder the manager cannot be reached; the record
  // is offered a file of its own when the run ends.
  if (undoProblem.empty()) {
    FrameUndo->ConnectUndoManager(true);
    // Closed while it waited for the undo manager.
    if (FCloseWhenIdle) return;
  }
  FCore->UndoHistoryFile = FrameUndo->HistoryFileName();
  try {
    FCore->Prepare();
  } catch (const Exception& e) {
    const std::optional<TPrepareError> error = DescribePrepareError(e, *FCore->Action);
    if (!error) throw;
    ActionViewAction->trigger();
    FrameAction->ShowFaultyText(error->EditIndex, error->EditBox, error->StartPos, error->EndPos);
    FrameAssistant->ShowError(EscapeHtml(error->Title),
                              EscapeHtml(error->Message) +
                                  HelpLinkParagraph(error->HelpTopic, "More about this in the help"));
    return;
  }
  FrameAction->AddRunToHistories();
  FrameAssistant->ResetHint();
  FrameFileSelector->LockSelection();
  try {
    FCore->Start(mode);
  } catch (...) {
    FrameFileSelector->UnlockSelection();
    throw;
  }
}

// Changes that could not be undone are the user's choice, and No, the
// safe answer, is the default.
bool TFormScandroft::RunWithoutUndo(const std::string& problem) {
  TMessenger question;
  question.Caption = "Undo history";
  question.BitmapType = 5;
  question.Buttons[0] = {"&Yes", mrYes, false, false, true, true};
  question.Buttons[1] = {"&No", mrNo, true, true, true, true};
  return question.ExecuteText("This action would change files whose undo record could not be kept: "
                              "its changes could not be undone.\r\n\r\n" + problem +
                              "\r\n\r\nRun the action anyway?") == mrYes;
}

void TFormScandroft::AbortAction() {
  FCommandSaveFile.clear();
  if (FCore) FCore->Abort();
}

// Called through the worker's synchronisation once the core has cleared its
// running flag; from here on the panes own what the run left.
void TFormScandroft::ActionFinished(TRunOutcome outcome) {
  TBusy busy(*this);
  RunGuarded([&] {
    if (outcome.FileSelection) FrameFileSelector->SetSelection(*outcome.FileSelection);
    FrameFileSelector->UnlockSelection();
    FrameResults->RefreshResults(std::move(outcome.FileSelection), std::move(outcome.Results),
                                 *FCore->Action);
    FrameEditor->SetResults(FrameResults->FileSelection(), FrameResults->Results());
    // The results say what ended the run; the assistant adds where the
    // help explains it.
    if (const TScandroftResults* results = FrameResults->Results()) {
      const TRunErrorHint hint = RunErrorHint(results->ErrorType(), results->ErrorMessage());
      if (!hint.Title.empty()) FrameAssistant->ShowError(hint.Title, hint.Message);
    }
  });
  bool kept = !outcome.UndoRecord;
  if (outcome.UndoRecord)
    RunGuarded([&] {
      FrameUndo->AddActionToHistory(std::move(outcome.UndoRecord));
      kept = true;
    });
  // Kept, the record the run wrote as it went goes; lost, it waits for the
  // history's next opening.
  if (kept && outcome.RunRecord) outcome.RunRecord->Remove();
  SaveCommandLineResults();
}

// What a batch run would have written; a failure shows in the assistant.
void TFormScandroft::SaveCommandLineResults() {
  const std::string fileName = std::exchange(FCommandSaveFile, std::string());
  if (fileName.empty() || !FrameResults->Results()) return;
  try {
    SaveRunResults(fileName, FCommandSaveFormat, *FrameResults->FileSelection(),
                   *FrameResults->Action(), *FrameResults->Results(), FrameResults->Options());
  } catch (const Exception& e) {
    FrameAssistant->ShowError("Cannot save the results",
                              EscapeHtml(fileName) + ": " + EscapeHtml(e.Message()));
  }
}

}  // namespace scandroft
