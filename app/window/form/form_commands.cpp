// The main window's commands that panes and links reach: topics and links,
// opening a file in the editor, the caption, the preferences and the Help
// menu.
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "app/panes/help_topics.h"
#include "app/panes/window_caption.h"
#include "app/window/action/frame_action.h"
#include "app/window/action/frame_search_list.h"
#include "app/window/assistant/frame_assistant.h"
#include "app/window/editor/frame_editor.h"
#include "app/window/file_selector/frame_file_selector.h"
#include "app/window/form/form_scandroft.h"
#include "app/window/help/help_window.h"
#include "app/window/library/frame_library.h"
#include "app/window/results/frame_results.h"
#include "platform/settings.h"
#include "ui/controls/web_link.h"
#include "ui/download/scheme_download.h"
#include "ui/messenger/messenger.h"
#include "ui/qt/about_forms.h"
#include "ui/qt/prefs_form.h"

namespace scandroft {

namespace {

// Adds 32 to ASCII capitals only, so 'H' (72) becomes 'h' (104). Other bytes, such as those of
// UTF-8 sequences, stay as they are, whatever the locale.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return text;
}

// Shared by both ways OpenPage can fail: at once, or later through the callback. The message
// repeats the address so that the user can still open it by hand.
void TellNoBrowser(const std::string& url) {
  TMessenger messenger;
  messenger.Caption = "Scandroft";
  messenger.BitmapType = 3;
  messenger.ExecuteText("No web browser could be started to open\n" + url +
                        "\n\nOpen this address in a browser of your choice.");
}

void OpenPage(QObject* owner, const std::string& url) {
  // The callback can run after OpenPage has returned, so it holds its own copy of the address and
  // only a QPointer to the owner.
  const bool started = OpenWebLink(url, [owner = QPointer<QObject>(owner), url] {
    // From the handler's waiting thread: the message belongs to the window's.
    QMetaObject::invokeMethod(qApp, [owner, url] {
      // Tested when the queued call runs, not when it is posted: a window destroyed in between
      // gets no message.
      if (owner) RunGuarded([&] { TellNoBrowser(url); });
    }, Qt::QueuedConnection);
  });
  if (started) return;
  // OpenWebLink gives the same false for an address it refuses and for a browser that did not
  // start. IsWebLink tells them apart, so that a wrong setting is not blamed on the browser.
  if (!IsWebLink(url)) {
    TMessenger messenger;
    messenger.Caption = "Scandroft";
    messenger.BitmapType = 3;
    messenger.ExecuteText("Cannot open " + url + "\n\nOnly http, https, ftp and mailto "
                          "addresses are opened; check section \"Links\" of the settings.");
    return;
  }
  TellNoBrowser(url);
}

}  // namespace

// Searches depth first from the last child to the first, testing a child before its descendants,
// so of several controls with one name the first met in that order wins. The parent itself is not
// compared, and a null parent, such as the widget of an empty dock panel, gives null.
QWidget* TFormScandroft::FindControlByName(const QString& name, QWidget* parent) {
  if (!parent) return nullptr;
  const QObjectList& children = parent->children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    auto* child = qobject_cast<QWidget*>(*it);
    if (!child) continue;
    if (child->objectName().compare(name, Qt::CaseInsensitive) == 0) return child;
    if (QWidget* found = FindControlByName(name, child)) return found;
  }
  return nullptr;
}

// Splits the link at its first dot: "Action.EditCaption" gives the prefix "action" and the rest
// "EditCaption". Without a dot the whole link is the prefix. The rest keeps its case here, since
// FindControlByName ignores case and the help topics are lowered separately.
void TFormScandroft::ShowTopic(const std::string& link) {
  const std::size_t dot = link.find('.');
  const std::string prefix = Lower(link.substr(0, dot));
  const std::string rest = dot == std::string::npos ? std::string() : link.substr(dot + 1);
  if (prefix == "help") {
    const std::string topic = Lower(rest);
    // These two run the menu's own commands, so BuildHelpMenu must have created them before a link
    // arrives. Other topics go through HelpPageOfLink, and an empty page shows nothing.
    if (topic == "start")
      ActionHelpStart->trigger();
    else if (topic == "regex")
      ActionHelpRegex->trigger();
    else if (const std::string page = HelpPageOfLink(rest); !page.empty())
      ShowHelp(page);
    // Help links end here even when no page was found; they are not looked up among the panes.
    return;
  }
  // The prefixes are in lower case because they are compared with the lowered one. A prefix that
  // is not in the table does nothing.
  const struct {
    const char* Prefix;
    QAction* View;
    QDockWidget* Panel;
  } kPanes[] = {
      {"fileselector", ActionViewFileSelector, PanelFileSelector},
      {"action", ActionViewAction, PanelAction},
      {"library", ActionViewLibrary, PanelLibrary},
      {"results", ActionViewResults, PanelResults},
      {"editor", ActionViewEditor, PanelEditor},
      {"undo", ActionViewUndo, PanelUndo},
  };
  for (const auto& pane : kPanes) {
    if (prefix != pane.Prefix) continue;
    // Runs before the search because isVisible is true only when the control's parents are visible
    // too, and a control that is not visible gets no focus.
    pane.View->trigger();
    QWidget* control = FindControlByName(QString::fromStdString(rest), pane.Panel->widget());
    if (!control || !control->isVisible()) return;
    // A search list is a frame: its label box takes the focus.
    if (auto* list = dynamic_cast<TFrameSearchList*>(control)) {
      if (list->EditCaption->isVisible()) list->EditCaption->setFocus();
    } else if (control->focusPolicy() != Qt::NoFocus && control->isEnabled()) {
      control->setFocus();
    }
    return;
  }
}

// One help window serves the whole program: it is created on first use, then moved between owners
// as needed.
void TFormScandroft::ShowHelp(const std::string& page) {
  // A modal dialog blocks every window but its own: asked from one, the
  // help becomes a window of that dialog, so that it can be read and used.
  QWidget* owner = QApplication::activeModalWidget();
  if (!owner) owner = this;
  if (!FHelpWindow)
    FHelpWindow = new TFormHelp(HelpPagesFolder, owner);
  else if (FHelpWindow->parentWidget() != owner)
    FHelpWindow->setParent(owner, Qt::Window);
  FHelpWindow->ShowTopic(page);
}

TFormHelp* TFormScandroft::HelpWindow() const { return FHelpWindow; }

// QuerySave comes first, while the editor still holds the old file. If OpenFile fails, the view
// and the focus stay where they were.
bool TFormScandroft::OpenFileInEditor(const std::string& fileName) {
  FrameEditor->QuerySave();
  if (!FrameEditor->OpenFile(fileName)) return false;
  ActionViewEditor->trigger();
  FrameEditor->setFocus();
  return true;
}

// Can be called while some frames do not exist: their names are left at the default. The standard
// library's name is left out on purpose, so only a library of the user's own reaches the caption.
void TFormScandroft::UpdateCaption() {
  TOpenFileNames files;
  if (FrameFileSelector) files.FileSelection = FrameFileSelector->FileSelectionFileName();
  if (FrameAction) files.Action = FrameAction->ActionFileName();
  if (FrameLibrary && !FrameLibrary->StandardLibrary()) files.Library = FrameLibrary->LibraryFileName();
  if (FrameResults) files.Results = FrameResults->ResultsFileName();
  if (FrameEditor) files.Editor = FrameEditor->FileName();
  const TWindowCaption caption = MakeWindowCaption(files);
  setWindowTitle(QString::fromStdString(caption.Caption));
  setWindowIconText(QString::fromStdString(caption.TaskbarTitle));
}

// PrefsCommand calls this after OK. Entries of Frames() may be null and are skipped.
void TFormScandroft::ApplyPreferences() {
  for (TFrame* frame : Frames())
    if (frame) frame->ApplyPreferences();
}

void TFormScandroft::PrefsCommand() {
  // The dialog is made once and kept, with this window as its parent. What it shows from the store
  // is read again at each opening.
  if (!FPrefsDialog) {
    FPrefsDialog = new TFormScandroftPrefs(this);
    FPrefsDialog->setObjectName("FormScandroftPrefs");
  }
  FPrefsDialog->OnHelp = [this] { ShowHelp(kHelpPreferencesPage); };
  if (FStore) {
    FPrefsDialog->SchemeServerURL = ReadSchemeServerURL(*FStore);
    const int width = FStore->ReadInteger("PrefsDialog", "Width", 0);
    const int height = FStore->ReadInteger("PrefsDialog", "Height", 0);
    // A missing entry reads as 0, so a size counts only when both numbers are positive; otherwise
    // UserSize stays as it was.
    if (width > 0 && height > 0) FPrefsDialog->UserSize = QSize(width, height);
  }
  // Kept from before exec because UserSize is overwritten below, and the test there needs to know
  // whether a size was already set at the opening.
  const QSize opened = FPrefsDialog->UserSize;
  const bool ok = FPrefsDialog->exec() == QDialog::Accepted;
  // Only a size the user gave it: one fitted to this screen is not kept.
  if (FPrefsDialog->size() != FPrefsDialog->FittedSize() || opened.isValid()) {
    FPrefsDialog->UserSize = FPrefsDialog->size();
    if (FStore) {
      FStore->WriteInteger("PrefsDialog", "Width", FPrefsDialog->width());
      FStore->WriteInteger("PrefsDialog", "Height", FPrefsDialog->height());
    }
  }
  // Cancel skips both steps, though the dialog's size has been written to the store above either
  // way.
  if (ok) {
    ApplyPreferences();
    SaveSettings();
  }
  // The dialog took the focus events while it was open.
  FrameAssistant->HookEvents();
}

void TFormScandroft::BuildPrefsCommand(QMenu* file) {
  ActionPrefs = file->addAction("&Preferences...");
  ActionPrefs->setObjectName("ActionPrefs");
  SetDesignHint(ActionPrefs, "Preferences|Fonts, colours, backups, encodings and the other "
                             "settings of Scandroft.");
  connect(ActionPrefs, &QAction::triggered, this, [this] { RunGuarded([this] { PrefsCommand(); }); });
}

void TFormScandroft::BuildHelpMenu() {
  QMenu* help = menuBar()->addMenu("&Help");
  // Gives each Help command its object name, hint and guarded slot. The function is moved into the
  // slot because the parameter is gone when the command runs.
  auto add = [&](const char* name, const QString& caption, const std::string& hint,
                 std::function<void()> run) {
    QAction* action = help->addAction(caption);
    action->setObjectName(name);
    SetDesignHint(action, hint);
    connect(action, &QAction::triggered, this, [run = std::move(run)] { RunGuarded(run); });
    return action;
  };
  // The commands that open a page of the help.
  auto topic = [&](const char* name, const QString& caption, const std::string& hint) {
    // The object name also selects the page, so renaming a command here changes what
    // HelpPageOfCommand is asked for. The page is looked up once, while the menu is built, and
    // kept by value.
    return add(name, caption, hint, [this, page = HelpPageOfCommand(name)] { ShowHelp(page); });
  };
  ActionHelpContents = topic("ActionHelpContents", "&Contents",
                             "Help Contents|The table of contents of the help.");
  // Shown only; the key is routed with the others.
  ActionHelpContents->setShortcut(QKeySequence(Qt::Key_F1));
  // With this context Qt fires F1 only while the menu itself has the focus. Elsewhere
  // BarManagerShortCut handles the key and finds this action by its object name.
  ActionHelpContents->setShortcutContext(Qt::WidgetShortcut);
  ActionHelpStart = topic("ActionHelpStart", "&Getting Started",
                          "Getting Started|How to run a first search.");
  ActionHelpExamples = topic("ActionHelpExamples", "&Examples",
                             "Examples|Actions for common tasks.");
  ActionHelpKeyboard = topic("ActionHelpKeyboard", "&Keyboard Shortcuts",
                             "Keyboard Shortcuts|The keys of each pane.");
  ActionHelpCommandLine = topic("ActionHelpCommandLine", "Co&mmand Line",
                                "Command Line|Running Scandroft from a terminal or a script.");
  help->addSeparator();
  ActionHelpRegexQuick = topic("ActionHelpRegexQuick", "Regular Expressions &Quick Start",
                               "Regular Expressions Quick Start|The syntax in a nutshell.");
  ActionHelpRegex = topic("ActionHelpRegex", "&Regular Expressions",
                          "Regular Expressions|The whole syntax.");
  help->addSeparator();
  // FLinks is read when the command runs, so the address is the one set at that moment.
  ActionHelpWeb = add("ActionHelpWeb", "Scandroft on the &Web",
                      "Scandroft on the Web|Opens the home page of Scandroft in your browser.",
                      [this] { OpenPage(this, FLinks.HomePage); });
  ActionHelpVersion = add("ActionHelpVersion", "Check for &Updates",
                          "Check for Updates|Asks the web site whether a newer version is out.",
                          [this] { OpenPage(this, FLinks.VersionPage()); });
  ActionHelpSupport = add("ActionHelpSupport", "Technical &Support",
                          "Technical Support|How to reach technical support, with the facts a "
                          "request needs.",
                          [this] {
                            // The system facts are read at each opening. The dialog lives on the
                            // stack, which works because exec returns only once it is closed.
                            TFormTechSupport dialog(FLinks, ReadSystemVersion(), this);
                            dialog.exec();
                          });
  help->addSeparator();
  ActionHelpAbout = add("ActionHelpAbout", "&About Scandroft",
                        "About|The version of Scandroft.", [this] {
                          TAboutBox dialog(FLinks, this);
                          dialog.exec();
                        });
}

}  // namespace scandroft
