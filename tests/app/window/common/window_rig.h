// The main window in a test: a home of the test process's own (HOME and
// the XDG folders, so settings, histories and the undo manager's sockets
// are private), the built undo manager, a scripted messenger, and waits
// that keep the event loop (and with it the dispatcher) running.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/window/form/form_scandroft.h"
#include "ui/messenger/messenger.h"

class QWidget;

namespace scandroft {
class TResultsFile;
}

namespace scandroft::test {

// Once per process, before anything reads the environment: the private
// home, the models, the Qt application, the dispatcher pump, errors to
// the messenger.
void InitWindowTests();
// The private home (HOME; XDG_CONFIG_HOME is its ".config").
const std::string& TestHome();

// Answers the messenger's questions from a list, then as the batch form
// does (the default button); keeps what was shown.
class TScriptedPresenter : public IMessengerPresenter {
 public:
  TScriptedPresenter();
  ~TScriptedPresenter() override;
  int Present(const TMessenger& messenger, std::string& editText, int& choiceIndex) override;
  // A message whose caption or text holds part was shown.
  bool Saw(const std::string& part) const;

  std::vector<int> Answers;
  std::vector<std::string> Shown;  // caption, a line break, the text

 private:
  TStderrPresenter FDefault;
};

// Runs the event loop until done() holds (checked every few milliseconds);
// false when the time ran out.
bool WaitUntil(const std::function<bool()>& done, int milliseconds = 60000);
// A window over the arguments, shown, with the built undo manager (or the
// given one).
std::unique_ptr<TFormScandroft> OpenWindow(const std::vector<std::string>& arguments,
                                           const std::string& managerProgram = MANAGER_PATH);
// FormShow done, and nothing runs or waits.
bool WaitIdle(TFormScandroft& form, int milliseconds = 60000);

// What open() popped up, closed again: the menu's object name, then each
// command's text (with " [x]" when checked, in brackets when disabled),
// "|" between; "" when no menu
// came up.
std::string PoppedUpMenu(const std::function<void()>& open);
// A right click at a point of target, as the window system tells it.
void RightClick(QWidget* target);

// The file of the window's results read from path; null when none is.
TResultsFile* ResultsFileOf(TFormScandroft& form, const std::string& path);

// A replace left each file either as it was (a backup, when there is one,
// holds the same bytes) or replaced with its backup holding the old bytes;
// no temporary file anywhere below folder. Returns what is wrong, one line
// per fault, and counts the files replaced.
std::string CheckOriginalOrReplaced(const std::string& folder, const std::string& original,
                                    const std::string& replaced, int& replacedCount);

}  // namespace scandroft::test
