// gallery OUT_DIR: opens each dialog and control of the views with sample
// content, lets it paint and saves it as OUT_DIR/<name>.png. Run it on a
// real X server (gallery.sh starts Xvfb); offscreen it works too, with
// Qt's own drawing of the window frame left out either way.
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstdio>
#include <functional>
#include <string>

#include "foundations/foundations.h"
#include "ui/qt/about_forms.h"
#include "ui/qt/dravik_progress_widget.h"
#include "ui/qt/favorites_qt.h"
#include "ui/qt/history_qt.h"
#include "ui/qt/messenger_form.h"
#include "ui/qt/small_controls_qt.h"
#include "ui/qt/regex_tool_form.h"
#include "ui/qt/text_editor_form.h"
#include "ui/qt/text_print_progress.h"
#include "editor_controls/print/qt/qt_print_device.h"
#include "ui/print/text_printer.h"
#include <QProgressDialog>
#include "tools/gallery/prefs_shots.h"
#include "tools/gallery/results_shots.h"
#include "tools/shots/shots.h"

namespace scandroft {
namespace {

// Set once by main before the first picture, since Save and the two shot functions called at the
// end build their paths from it.
std::string OutDir;
// Counts problems rather than stopping at the first: Save adds one for a picture that was not
// written, FolderPicker one for a wait that ran out, and main adds what the other shot functions
// return.
int Failures = 0;

// Leaves the window open, so it stays up until the caller's object is destroyed or hidden. A
// failed picture is only counted, and the remaining ones are still taken.
void Save(QWidget& w, const std::string& name) {
  w.show();
  w.raise();
  w.activateWindow();
  if (!SaveShot(w, OutDir + "/" + name + ".png")) ++Failures;
}

// Each messenger is filled in completely before a form is built from it, and is declared before
// that form so that it outlives it. The four forms stay open together until the function returns,
// which is why Save raises and activates each one before its shot.
void MessageDialogs() {
  TMessenger question;
  question.Caption = "Scandroft";
  question.BitmapType = 2;
  question.SetText("The file /home/user/project/notes.txt has been changed in the editor.\n"
                   "Save the changes before the action runs?");
  question.Buttons[0] = {"&Yes", mrYes, true, false, true, true};
  question.Buttons[1] = {"&No", mrNo, false, false, true, true};
  question.Buttons[2] = {"Cancel", mrCancel, false, true, true, true};
  TMessengerForm questionForm(question);
  Save(questionForm, "message-question");

  TMessenger rename;
  rename.Caption = "New folder";
  rename.SetText("Name of the new folder:");
  rename.Edit.Visible = true;
  rename.Edit.Text = "Go sources";
  rename.Buttons[0] = {"OK", mrOk, true, false, true, true};
  rename.Buttons[1] = {"Cancel", mrCancel, false, true, true, true};
  TMessengerForm renameForm(rename);
  Save(renameForm, "message-edit");

  TMessenger undo;
  undo.Caption = "Undo";
  undo.BitmapType = 5;
  undo.SetText("3 of 12 files were changed since the action ran.\nWhat should the undo do with them?");
  undo.Choices = {"Keep the changed files beside the restored ones", "Skip the changed files"};
  undo.Gauge.Visible = true;
  undo.Gauge.Progress = 25;
  undo.Buttons[0] = {"Undo", mrOk, true, false, true, true};
  undo.Buttons[1] = {"Cancel", mrCancel, false, true, true, true};
  TMessengerForm undoForm(undo);
  Save(undoForm, "message-choices-gauge");

  TMessenger error;
  error.Caption = "Error";
  error.BitmapType = 3;
  error.SetText("The undo history /home/user/.local/share/Scandroft/undo.mxu cannot be read: "
                "it is not an undo history file.");
  TMessengerForm errorForm(error);
  Save(errorForm, "message-error");
}

// Puts three bars in one window, so a single picture shows the control at a low, a middle and a
// high speed.
void ProgressBar() {
  QWidget window;
  window.setWindowTitle("Progress");
  auto* layout = new QVBoxLayout(&window);
  for (int speed : {10, 50, 95}) {
    // The window is the parent and deletes the bar; nothing here may delete it as well.
    auto* bar = new TDravikProgress(&window);
    bar->setMinimumSize(460, 25);
    bar->SetSpeed(speed);
    // Integer division: the speeds 10, 50 and 95 give the progress values 25, 45 and 67, and the
    // seconds below become 40, 80 and 125.
    bar->SetProgress(speed / 2 + 20);
    bar->SetSecondsDone(30 + speed);
    bar->SetCaption("/usr/share/go-1.19/src/net/http/server.go");
    layout->addWidget(bar);
  }
  Save(window, "progress-bar");
}

void FolderPicker() {
  // The dialog comes from a function and is held by reference, so it is not destroyed here and is
  // still open when the later pictures are taken.
  TFormDirSel& picker = FolderPickerDialog();
  const std::string folder = "/usr/share/go-1.19/src/net";
  picker.Edit()->setText(QString::fromStdString(folder));
  picker.show();
  // The tree reads folders in the background and opens to the typed one
  // once they are read.
  if (!WaitUntil([&] { return picker.TreePath() == folder; })) ++Failures;
  Save(picker, "folder-picker");
}

void HistoryMaintain() {
  TFileHistoryMenu history;
  for (const char* f : {"/home/user/actions/rename-errors.mxa", "/home/user/actions/todo-list.mxa",
                        "/home/user/actions/copyright-years.mxa", "/home/user/actions/go-errorf.mxa"})
    history.Add(f);
  // Does nothing, because no row is opened here; it is in place before Fill reads the history.
  history.OnMaintainOpen = [](const std::vector<THistoryRow>&) {};
  TFormHistoryMenu form;
  form.Fill(history);
  // The second row. QListWidget::item gives null for a row that does not exist, so this has to
  // follow Fill and needs at least two entries in the list.
  form.List()->item(1)->setSelected(true);
  Save(form, "history-maintain");
}

void FavoritesMaintain() {
  TFavorites favorites;
  auto go = std::make_unique<TFavoritesFolder>("Go");
  go->AddItem(std::make_unique<TFavoritesFile>("/usr/share/go-1.19/src/bufio/bufio.go"));
  go->AddItem(std::make_unique<TFavoritesFile>("/usr/share/go-1.19/src/errors/wrap.go"));
  auto net = std::make_unique<TFavoritesFolder>("net");
  net->AddItem(std::make_unique<TFavoritesFile>("/usr/share/go-1.19/src/net/http/server.go"));
  // The unique_ptr is passed as a plain variable, so AddFolder takes it by reference. The folder
  // is filled before the call and the variable is not used afterwards; the same goes for the outer
  // folder below.
  go->AddFolder(net);
  favorites.Root().AddFolder(go);
  favorites.Root().AddItem(std::make_unique<TFavoritesFile>("/home/user/notes.txt"));

  TFormFavorites plain;
  plain.OnOpen = [](const TFavoritesEntry&) {};
  plain.Fill(favorites);
  // The two forms show the same favorites with a different row current: the first top-level row
  // here, the second one in the next form. Both rows exist because the root was given a folder and
  // a file.
  plain.Tree()->setCurrentItem(plain.Tree()->topLevelItem(0));
  Save(plain, "favorites-maintain");

  TFormFavoriteFiles files;
  files.OnOpen = [](const TFavoritesEntry&) {};
  files.Fill(favorites);
  files.Tree()->setCurrentItem(files.Tree()->topLevelItem(1));
  Save(files, "favorite-files-maintain");
}

// The two information dialogs of the programs that are not available here.
void InfoDialogs() {
  TFormZelmoraAd regexTool;
  Save(regexTool, "regex-tool-information");
  TFormQuillonProAd textEditor;
  Save(textEditor, "text-editor-information");
}

// The Help menu's about box and support dialog; the support dialog with a
// fixed system, so the picture does not depend on the machine.
void HelpDialogs() {
  TAboutBox about;
  Save(about, "about-box");
  TFormTechSupport support({}, {"Debian GNU/Linux 12 (bookworm)", "6.1.0-13-amd64"});
  Save(support, "tech-support");
}

// The progress window of plain-text printing, shot on the second page of a
// long print into a PDF, then cancelled.
void TextPrintProgress() {
  // Never shown by this function. It is passed on as the owner of the progress window, which lets
  // the page handler find that window among its children.
  QWidget owner;
  owner.resize(420, 120);
  TQtPrintDevice device;
  device.SetOutputFile(QDir::temp().filePath("scandroft-gallery-print.pdf"));
  TTextPrinter printer;
  printer.Device = &device;
  // Runs while PrintTextWithProgress below is still at work, so the locals it captures by
  // reference are alive.
  printer.OnPrintPage = [&](TTextPrinter& sender, int page, int) {
    if (page != 2) return;
    if (auto* progress = owner.findChild<QProgressDialog*>()) {
      Save(*progress, "text-print-progress");
      // Has to come after Save, because cancelling a QProgressDialog hides it.
      progress->cancel();
    }
    // Outside the inner test, so the print ends at page two whether or not a progress window was
    // found.
    sender.AbortPrint();
  };
  // The text has to reach a second page, or the handler never takes its picture; hence 400 lines.
  PrintTextWithProgress(printer, std::vector<WideString>(400, u"A line of a long text."), u"gallery",
                        &owner);
  QFile::remove(QDir::temp().filePath("scandroft-gallery-print.pdf"));
}

}  // namespace
}  // namespace scandroft

int main(int argc, char** argv) {
  using namespace scandroft;
  if (argc != 2) {
    std::fprintf(stderr, "usage: gallery OUT_DIR\n");
    return 2;
  }
  InitFoundations();
  QApplication app(argc, argv);
  OutDir = argv[1];
  // Creates missing parent folders too, and does no harm when the folder exists.
  QDir().mkpath(QString::fromStdString(OutDir));
  MessageDialogs();
  ProgressBar();
  FolderPicker();
  HistoryMaintain();
  FavoritesMaintain();
  InfoDialogs();
  HelpDialogs();
  TextPrintProgress();
  // Gives 0 or 1 however many of its pictures failed, while PrefsShots gives a count. It also
  // changes the edit font in the shared preferences, which PrefsShots then sets back to the
  // defaults, so their order matters.
  Failures += ResultsViewShots(OutDir);
  Failures += PrefsShots(OutDir);
  // Reduced to 0 or 1 because an exit status keeps only the low eight bits, where 256 failures
  // would read as success.
  return Failures ? 1 : 0;
}
