/*
 * Keeps one action, shows it as descriptive text and offers the commands that run it. The commands
 * hold no run logic: each calls the main window, which can fetch the action through CommitAction.
 * An action comes in through SetAction, directly or from a file by OpenActionFile, and the text is
 * rebuilt after each such change. UpdateCommands has to be called again whenever the window's
 * running or busy state changes, as nothing here watches it.
 */
#include "app/window/frame_action.h"

#include <QAction>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/panes/load_errors.h"
#include "app/window/form_scandroft.h"
#include "app/window/frame_assistant.h"
#include "app/window/icons.h"
#include "engine/run/scandroft_core.h"
#include "model/action/action.h"
#include "model/action/description.h"
#include "model/selection/file_selection.h"
#include "model/stored/stored_files.h"
#include "platform/exceptions.h"
#include "ui/action/target_types.h"

namespace scandroft {

TFrameAction::TFrameAction(TFormScandroft& form)
    : TFrame(form, "FrameAction"), FAction(std::make_unique<TScandroftAction>()) {
  ActionPreview = AddCommand("ActionPreview", "&Preview", "Preview|Runs the action without "
                             "changing any file, and shows what it finds in the results.",
                             [this] { Form().ExecuteAction(emPreview); });
  ActionExecute = AddCommand("ActionExecute", "&Execute", "Execute|Runs the action: files are "
                             "changed, copied, moved or deleted as it says, with backups, and "
                             "the run can be undone later.",
                             [this] { Form().ExecuteAction(emExecute); });
  ActionQuickExecute = AddCommand("ActionQuickExecute", "&Quick Execute", "Quick Execute|Runs "
                                  "the action like Execute, but the results keep no details of "
                                  "each match.",
                                  [this] { Form().ExecuteAction(emQuick); });
  ActionAbort = AddCommand("ActionAbort", "&Abort", "Abort|Stops the running action.  Files "
                           "already done stay done; the file in progress is left as it was.",
                           [this] { Form().AbortAction(); });
  ActionPreview->setIcon(Icons().Icon(icPreview));
  ActionExecute->setIcon(Icons().Icon(icExecute));
  ActionQuickExecute->setIcon(Icons().Icon(icQuickExecute));
  ActionAbort->setIcon(Icons().Icon(icAbort));

  FToolBar = new QToolBar;
  FToolBar->setObjectName("ToolbarAction");
  FToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  FToolBar->addActions({ActionPreview, ActionExecute, ActionQuickExecute, ActionAbort});
  FDescription = NewTextView("MemoDescription",
                             "Action|The action that Preview, Execute and Quick Execute run.");
  FDescription->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(FToolBar);
  layout->addWidget(FDescription, 1);
  // These two come last: ShowAction writes into FDescription and UpdateCommands uses the four
  // actions, so they must exist by now.
  ShowAction();
  UpdateCommands();
}

// Defined here and not in the header, where TScandroftAction is only declared: the unique_ptr
// needs the complete type to delete it.
TFrameAction::~TFrameAction() = default;

void TFrameAction::SetAction(const TScandroftAction& action) {
  // The pane's own object is filled and then adjusted by SelectTargetType, so the caller's action
  // stays as it was. The text is rebuilt last, to show the adjusted target.
  FAction->Assign(action);
  SelectTargetType(*FAction);
  ShowAction();
}

void TFrameAction::ShowAction() {
  FDescription->setPlainText(QString::fromStdU16String(GetDescription(*FAction)));
}

bool TFrameAction::CommitAction(TScandroftCore& core) {
  core.SetAction(*FAction);
  return true;
}

bool TFrameAction::OpenActionFile(const std::string& fileName) {
  std::unique_ptr<TScandroftFileSelection> selection;
  std::unique_ptr<TScandroftAction> action;
  try {
    // Loads into locals, so a file that fails halfway leaves the pane's action and its text
    // untouched. The selection is loaded along with the action but is dropped on return.
    LoadActionFile(fileName, selection, action);
  } catch (const Exception& e) {
    Form().FrameAssistant->ShowError("Unable to Open Scandroft Action",
                                     StoredFileLoadError(e, fileName, leExplanationFirst));
    return false;
  }
  SetAction(*action);
  return true;
}

void TFrameAction::ShowFaultyText(int, const std::string&, int, int) {
  // The pane's edit boxes select the range once they exist; until then the
  // assistant's words name the box.
  FDescription->setFocus();
}

void TFrameAction::UpdateCommands() {
  const bool running = Form().Running();
  // Three states come out of this. Idle: the three run commands are on and Abort is off. Running:
  // only Abort is on. Busy without a run, as during a wait for the undo manager: all four are off.
  const bool idle = !running && !Form().Busy();
  ActionPreview->setEnabled(idle);
  ActionExecute->setEnabled(idle);
  ActionQuickExecute->setEnabled(idle);
  ActionAbort->setEnabled(running);
}

}  // namespace scandroft
