// TFrameAction: the action pane. It owns the action the user builds and
// runs it through the main window. Here: the action shown as its
// description, and the run commands; the controls that edit it, its check
// before a run and its files come with the pane's own work.
#pragma once

#include <memory>
#include <string>

#include "app/window/frame.h"

class QPlainTextEdit;
class QToolBar;

namespace scandroft {

class TScandroftAction;
class TScandroftCore;

class TFrameAction : public TFrame {
 public:
  explicit TFrameAction(TFormScandroft& form);
  ~TFrameAction() override;

  const TScandroftAction& Action() const { return *FAction; }
  // Shows a copy of action; a target type the pane does not offer for the
  // action's type is brought into its list (so a replace made with target
  // "none" modifies the originals).
  void SetAction(const TScandroftAction& action);
  // Hands the action to the core for a run; false when the pane refuses it
  // (it has told the user why).
  bool CommitAction(TScandroftCore& core);
  // Loads an action file into the pane; false (told in the assistant) when
  // it cannot be read.
  bool OpenActionFile(const std::string& fileName);
  // Puts the user on the faulty text of a compile error: box editBox
  // ("EditSearchText", ... as numbered by editIndex), the range between the
  // two positions selected.
  void ShowFaultyText(int editIndex, const std::string& editBox, int startPos, int endPos);

  void UpdateCommands() override;

  QAction* ActionPreview = nullptr;
  QAction* ActionExecute = nullptr;
  QAction* ActionQuickExecute = nullptr;
  QAction* ActionAbort = nullptr;

 private:
  void ShowAction();

  std::unique_ptr<TScandroftAction> FAction;
  QToolBar* FToolBar = nullptr;
  QPlainTextEdit* FDescription = nullptr;
};

}  // namespace scandroft
