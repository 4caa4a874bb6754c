// The base of the main window's panes: one widget in one dock panel, with
// its commands and the calls the main window makes on every pane. A pane
// owns what it shows; it reaches the other panes only through the main
// window.
#pragma once

#include <functional>
#include <string>

#include <QList>
#include <QWidget>

class QAction;
class QPlainTextEdit;

namespace scandroft {

class TCustomIniFile;
class TFormScandroft;
class TVXCustomEditorControl;

class TFrame : public QWidget {
 public:
  TFrame(TFormScandroft& form, const char* objectName);

  TFormScandroft& Form() const { return FForm; }
  // The pane's commands (its action list), whose hints MakeHtmlHints
  // rewrites.
  QList<QAction*> Commands() const;

  // Settings of the pane's own sections; the main window calls them while
  // it loads and saves its settings.
  virtual void LoadSettings(const TCustomIniFile& store);
  virtual void SaveSettings(TCustomIniFile& store) const;
  // The preferences changed (or were loaded): fonts, colours, carets.
  virtual void ApplyPreferences();
  // The enabled state of the pane's commands: called whenever a run, a
  // wait for the undo manager or a focus change may have changed it.
  virtual void UpdateCommands();

 protected:
  // A command of the pane: objectName = name, its caption, its designed
  // hint "short|long", and its work, which runs guarded (RunGuarded).
  QAction* AddCommand(const char* name, const QString& caption, const std::string& hint,
                      std::function<void()> execute);

 private:
  TFormScandroft& FForm;
};

// A pane's read-only text view without wrapping: its name and hint.
QPlainTextEdit* NewTextView(const char* name, const std::string& hint);

// Asks "Retry"/Cancel while fileName does not exist; false when the user
// gives up. bitmapType and cancelCaption are the pane's own.
bool AskWhileMissing(const std::string& fileName, int bitmapType,
                     const char* cancelCaption = "Cancel");

// Runs a command's work: an EAbort ends it quietly, any other error goes
// to the messenger. Returns whether the work ended normally.
bool RunGuarded(const std::function<void()>& work);

// Cut, Copy and Select All of an editor control's menu as its text
// allows: each needs some text (without a selection Cut and Copy take the
// caret's line), Cut also a text that may change. Any command may be null;
// without a control all are off.
void EnableTextCommands(const TVXCustomEditorControl* control, QAction* cut, QAction* copy,
                        QAction* selectAll);

// The designed hint of a command or control, kept until MakeHtmlHints.
void SetDesignHint(QObject* object, const std::string& hint);
// Tool tip and status tip of each command from its designed hint (see
// MakeHtmlHint); commands without one keep theirs.
void MakeHtmlHints(const QList<QAction*>& commands);
// A control's tool tip and status tip from a hint at once.
void SetControlHint(QWidget* control, const std::string& hint);

}  // namespace scandroft
