// actionshots OUT_DIR GO_SRC UNDO_MANAGER: the main window over Go's bufio
// package refuses a regex list whose third item is empty; the window with
// the action pane (the item selected) and the assistant's explanation is
// saved as a PNG file.
#include "app/window/action/frame_action.h"
#include "model/action/action.h"
#include "tools/shots/shots.h"
#include "tools/shots/window_shots.h"

using namespace scandroft;

int main(int argc, char** argv) {
  return RunWindowShots(argc, argv, "GO_SRC", [](const TShotArguments& args) {
    TFormScandroft form({"-folderrecurse", args.Input + "/bufio"}, args.Options);
    form.resize(1280, 800);
    form.show();
    WaitUntil([&] { return form.Shown() && !form.Busy(); });
    TScandroftAction action;
    action.ActionType = atReplace;
    action.SearchType = stRegexList;
    action.SearchTexts = {u"(\\w+)\\.Reader", u"NewReader\\(", u""};
    action.Replacements = {u"\\1.Scanner", u"NewScanner(", u""};
    action.TextEnabled = {true, false, true};
    action.TextLabels = {"Types", "Constructors", "Methods"};
    action.CaseSensitive = true;
    action.Comments = u"Readers become scanners.";
    form.FrameAction->SetAction(action);
    form.FrameAction->ActionPreview->trigger();
    WaitUntil([&] { return !form.Busy() && !form.Running(); });
    return SaveShot(form, args.Out + "/action-pane-check.png");
  });
}
