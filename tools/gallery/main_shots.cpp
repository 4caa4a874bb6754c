// mainshots OUT_DIR FIXTURES UNDO_MANAGER: the main window over a copy of
// the main road's fixture files, saved as PNG files at the window's size:
// main-search.png (a preview's matches in the results and editor panes),
// main-replace.png (the undo pane listing the executed replace),
// main-error.png (a regex error in the assistant, its text selected),
// main-library-search.png (the toolbar's library search box, its text
// marked in the library pane), and the library and undo panes alone
// (library-pane.png, undo-pane.png); the editor's and a search box's
// pop-up menus (editor-popup.png, search-text-popup.png) and the help
// window (help-window.png); the Network node with a server and the login
// question (network-server.png, network-login.png, network-login-again.png).
#include <unistd.h>

#include <filesystem>
#include <cstdlib>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include "app/panes/dock_layouts.h"
#include "app/window/action/frame_action.h"
#include "app/window/editor/frame_editor.h"
#include "app/window/form/form_scandroft.h"
#include "app/window/help/help_window.h"
#include "app/window/library/frame_library.h"
#include "app/window/results/frame_results.h"
#include "app/window/undo/frame_undo.h"
#include "editor_controls/qt/editor_control_widget.h"
#include "ui/qt/matches_editor_widget.h"
#include "model/library/library.h"
#include "model/results/results.h"
#include "model/stored/stored_files.h"
#include "model/undo/undo_action.h"
#include "platform/strings.h"
#include "tools/gallery/network_shots.h"
#include "tools/shots/shots.h"
#include "tools/shots/window_shots.h"

namespace {

using namespace scandroft;
namespace fs = std::filesystem;

std::unique_ptr<TScandroftLibraryAction> Stored(const char16_t* comments, const char* search,
                                                TSearchType type) {
  auto action = std::make_unique<TScandroftLibraryAction>();
  action->Comments = comments;
  action->SearchText = Utf8ToWide(search);
  action->SearchType = type;
  return action;
}

// The pictures, one after the other, over the fixture copy in work.
bool Shoot(TFormScandroft& form, const std::string& out, const std::string& work) {
  form.resize(1180, 760);
  form.show();
  bool ok = WaitUntil([&] { return form.Shown() && !form.Running() && !form.Busy(); });
  UseShotFont(form);

  // A preview: the results and the editor on a match, side by side.
  form.ApplyDockLayout(static_cast<int>(TDockLayout::SideBySide));
  form.FrameAction->ActionPreview->trigger();
  ok = WaitUntil([&] { return !form.Running() && form.FrameResults->Results(); }) && ok;
  if (TResultsFile* notes = FirstMatchedFile(form, "notes.txt"))
    form.FrameEditor->EditResultsMatch(notes->Sections(0)->Matches(0), false);
  form.ActionViewResults->trigger();
  form.ActionViewEditor->trigger();
  ok = SaveShot(form, out + "/main-search.png") && ok;
  // The editor's pop-up menu at the selected match.
  if (QWidget* view = form.FrameEditor->Editor()->viewport())
    ok = MenuShot(*form.FrameEditor->PopupEditor, *view, QPoint(view->width() / 3, 80),
                  out + "/editor-popup.png") && ok;
  form.RestoreDesignedLayout();

  // The replace executed: the undo pane lists it.
  form.FrameAction->ActionExecute->trigger();
  ok = WaitUntil([&] { return !form.Running() && !form.Busy(); }) && ok;
  form.ActionViewUndo->trigger();
  ok = WaitUntil([&] { return form.FrameUndo->List()->topLevelItemCount() == 1; }) && ok;
  // The selected action's files, which the pane asks for.
  ok = WaitUntil([&] {
    const TUndoAction* action = form.FrameUndo->SelectedAction();
    return action && action->HasFiles();
  }) && ok;
  form.FrameUndo->List()->setFocus();
  ok = SaveShot(form, out + "/main-replace.png") && ok;
  ok = PanelShot(form.PanelUndo, out + "/undo-pane.png", 720, 420) && ok;

  // The library: a few stored actions, one selected, a search typed.
  TScandroftLibrary library;
  library.Add(Stored(u"Find web links\r\nhttp, https and ftp addresses in any text file.",
                     "(https?|ftp)://[^\\s\"'<>]+", stRegex));
  library.Add(Stored(u"Trailing blanks\r\nSpaces and tabs at the ends of lines.", "[ \\t]+$",
                     stRegex));
  library.Add(Stored(u"TODO notes\r\nEvery TODO and FIXME with its text.",
                     "\\b(TODO|FIXME)\\b.*", stRegex));
  library.Add(Stored(u"Needles\r\nThe word of the main road's fixture files.", "needle",
                     stLiteral));
  const std::string libraryFile = work + "/My actions.mxl";
  SaveLibraryFile(libraryFile, library);
  form.FrameLibrary->LoadLibraryFile(libraryFile, false);
  form.FrameLibrary->SelectIndex(0);
  form.ComboLibrarySearch->setEditText("links");
  ok = PanelShot(form.PanelLibrary, out + "/library-pane.png", 720, 420) && ok;
  // The search box in the window's toolbar, its text marked in the pane.
  form.ActionViewLibrary->trigger();
  ok = SaveShot(form, out + "/main-library-search.png") && ok;

  // A regex that does not compile: the assistant says why.
  form.ActionViewAction->trigger();
  form.FrameAction->ComboSearchType->setCurrentIndex(stRegex);
  QWidget* search = form.FrameAction->EditSearchText;
  search->setFocus();
  QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(search, "ne(edle");
  form.FrameAction->ActionPreview->trigger();
  ok = WaitUntil([&] { return !form.Running() && !form.Busy(); }) && ok;
  ok = SaveShot(form, out + "/main-error.png") && ok;
  // The search box's pop-up menu, the box focused with its text typed (the
  // assistant took the focus to show the error).
  form.activateWindow();
  QApplication::setActiveWindow(&form);
  search->setFocus();
  ok = WaitUntil([&] { return search->hasFocus(); }) && ok;
  ok = MenuShot(*form.FrameAction->PopupSearchText, *search, QPoint(90, 12),
                out + "/search-text-popup.png") && ok;

  // The help window on the regex quick start, a word found in the page.
  form.HelpPagesFolder = HELP_PAGES_DIR;
  form.ActionHelpRegexQuick->trigger();
  TFormHelp* help = form.HelpWindow();
  if (!help) return false;
  help->resize(1000, 680);
  help->EditFind->setText("backslash");
  help->FindInPage(false);
  return SaveShot(*help, out + "/help-window.png") && ok;
}

}  // namespace

int main(int argc, char** argv) {
  return RunWindowShots(argc, argv, "FIXTURES", [](const TShotArguments& args) {
    const std::string& out = args.Out;
    // Under $TMPDIR where given: a folder of its own keeps the machine's
    // other temporary folders out of the file selector.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/mainshots-XXXXXX";
    if (!mkdtemp(pattern.data())) return false;
    const std::string work = pattern, road = work + "/project";
    fs::copy(args.Input, road, fs::copy_options::recursive);
    bool ok = true;
    {
      TFormScandroft form({"-folderrecurse", road, "-replace", "-literal", "-searchtext",
                           "needle", "-replacetext", "pin", "-backup", "3", "0"},
                          args.Options);
      ok = Shoot(form, out, work);
    }
    {
      TFormScandroft form({}, args.Options);
      form.resize(1180, 760);
      form.show();
      ok = WaitUntil([&] { return form.Shown() && !form.Running() && !form.Busy(); }) && ok;
      ok = NetworkShots(form, out, work) && ok;
    }
    fs::remove_all(work);
    return ok;
  });
}
