/*
 * Gives the panes their base class and the helpers they share for commands, hints, guarded event
 * work and a few common checks. Hints for actions take two steps: SetDesignHint keeps the raw text
 * as a property, and MakeHtmlHints later turns it into tool tip and status tip. Hints for widgets
 * are converted at once by SetControlHint. AddCommand and the panes' signal handlers pass their
 * work through RunGuarded.
 */
#include "app/window/common/frame.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QVariant>

#include "app/panes/html_text.h"
#include "editor_controls/control/editor_control.h"
#include "editor_controls/qt/qt_errors.h"
#include "foundations/editdata/editor_data.h"
#include "platform/files.h"
#include "platform/network_paths.h"
#include "ui/messenger/messenger.h"

namespace scandroft {

namespace {

// SetDesignHint and MakeHtmlHints must use the same property name, or the hints would never be
// found.
constexpr char kDesignHint[] = "scandroftDesignHint";

}  // namespace

TFrame::TFrame(TFormScandroft& form, const char* objectName) : FForm(form) {
  setObjectName(objectName);
}

// findChildren searches the whole tree below the frame, so actions of nested widgets are included.
QList<QAction*> TFrame::Commands() const { return findChildren<QAction*>(); }

// These defaults do nothing, so a pane overrides just what it needs.
void TFrame::LoadSettings(const TCustomIniFile&) {}
void TFrame::SaveSettings(TCustomIniFile&) const {}
void TFrame::ApplyPreferences() {}
void TFrame::UpdateCommands() {}

// The frame owns the action. Its hint is only stored here and shows up once MakeHtmlHints has been
// run on it.
QAction* TFrame::AddCommand(const char* name, const QString& caption, const std::string& hint,
                            std::function<void()> execute) {
  auto* action = new QAction(caption, this);
  action->setObjectName(name);
  SetDesignHint(action, hint);
  QObject::connect(action, &QAction::triggered, this,
                   [work = std::move(execute)] { RunGuarded(work); });
  return action;
}

QPlainTextEdit* NewTextView(const char* name, const std::string& hint) {
  auto* view = new QPlainTextEdit;
  view->setObjectName(name);
  view->setReadOnly(true);
  view->setLineWrapMode(QPlainTextEdit::NoWrap);
  SetControlHint(view, hint);
  return view;
}

bool RunGuarded(const std::function<void()>& work) { return GuardQtEvent(work); }

void SetDesignHint(QObject* object, const std::string& hint) {
  object->setProperty(kDesignHint, QString::fromStdString(hint));
}

void MakeHtmlHints(const QList<QAction*>& commands) {
  for (QAction* action : commands) {
    const QVariant hint = action->property(kDesignHint);
    // An action without a stored hint keeps the tips it has.
    if (!hint.isValid()) continue;
    // The raw hint stays in its property, so a second run starts from the same text and gives the
    // same tips.
    const THtmlHint html = MakeHtmlHint(hint.toString().toStdString());
    action->setToolTip(QString::fromStdString(html.ToolTip));
    action->setStatusTip(QString::fromStdString(html.StatusTip));
  }
}

void SetControlHint(QWidget* control, const std::string& hint) {
  const THtmlHint html = MakeHtmlHint(hint);
  control->setToolTip(QString::fromStdString(html.ToolTip));
  control->setStatusTip(QString::fromStdString(html.StatusTip));
}

bool AskWhileMissing(const std::string& fileName, int bitmapType, const char* cancelCaption) {
  // A share's file is reached through the folder its share is mounted at.
  while (!MappedFileExists(fileName)) {
    // Asked anew on each round: Retry checks for the file again, and an answer other than Retry
    // ends with false. If the file is there at the start, nothing is asked.
    TMessenger question;
    question.Caption = "Scandroft";
    question.BitmapType = bitmapType;
    question.Buttons[0] = {"&Retry", mrRetry, true, false, true, true};
    question.Buttons[1] = {cancelCaption, mrCancel, false, true, true, true};
    if (question.ExecuteText(fileName + " does not seem to exist any longer") != mrRetry)
      return false;
  }
  return true;
}

void EnableTextCommands(const TVXCustomEditorControl* control, QAction* cut, QAction* copy,
                        QAction* selectAll) {
  // A null control gives a null model and null data, which disables the commands.
  const TVXViewableEditor* model = control ? control->Model() : nullptr;
  const TVXEditorData* data = control ? control->GetData() : nullptr;
  const bool text = model && data && data->Size > 0;
  // text is true only when model isn't null, so the && keeps GetReadOnly from being called on a
  // null pointer. Cut also needs a writable text; a null action is skipped.
  if (cut) cut->setEnabled(text && !model->GetReadOnly());
  if (copy) copy->setEnabled(text);
  if (selectAll) selectAll->setEnabled(text);
}

}  // namespace scandroft
