// paneshots OUT_DIR GO_SRC UNDO_MANAGER: the main window replaces "Unwrap" by "Unpack"
// in a preview over Go's errors package; the results pane, the pane while
// a run asks, the editor pane on a match and the results history's
// maintain dialog are saved as PNG files.
#include <QDockWidget>
#include <QListWidget>
#include <QTimer>

#include "app/window/editor/frame_editor.h"
#include "app/window/results/frame_results.h"
#include "model/results/results.h"
#include "tools/shots/shots.h"
#include "tools/shots/window_shots.h"
#include "ui/history/history_menu.h"
#include "ui/qt/history_qt.h"

using namespace scandroft;

int main(int argc, char** argv) {
  return RunWindowShots(argc, argv, "GO_SRC", [](const TShotArguments& args) {
    const std::string& out = args.Out;
    TFormScandroft form({"-folderrecurse", args.Input + "/errors", "-masks", "*.go", "*_test.go",
                         "0", "-replace", "-literal", "-searchtext", "Unwrap", "-replacetext",
                         "Unpack", "-preview"},
                        args.Options);
    form.resize(1280, 800);
    form.show();
    WaitUntil([&] { return form.Shown() && !form.Running() && form.FrameResults->Results(); });
    UseShotFont(form);
    bool ok = PanelShot(form.PanelResults, out + "/results-pane.png", 960, 560);

    // The editor on the first match of wrap.go.
    if (TResultsFile* wrap = FirstMatchedFile(form, "wrap.go"))
      form.FrameEditor->EditResultsMatch(wrap->Sections(0)->Matches(0), false);
    ok = PanelShot(form.PanelEditor, out + "/editor-pane.png", 960, 560) && ok;

    // The results pane's history maintain dialog, one entry chosen.
    TFileHistoryMenu& history = form.FrameResults->FileHistory();
    for (const char* name : {"/home/user/results/go-errors-wrap.mxr",
                             "/home/user/results/unwrap-preview.mxr",
                             "/home/user/results/todo-comments.mxr"})
      history.Add(name);
    QTimer::singleShot(300, [&] {
      TFormHistoryMenu* dialog = form.FrameResults->HistoryDialog();
      if (!dialog) return;
      dialog->List()->item(1)->setSelected(true);
      ok = SaveShot(*dialog, out + "/results-history-maintain.png") && ok;
      dialog->reject();
    });
    history.OnMaintain();
    return ok;
  });
}
