// What the screenshot tools of the main window share: their start with an
// undo manager of the build's own, the pictures' editor font, a pane
// floated for its picture, and a file of the results.
#pragma once

#include <functional>
#include <string>

#include "app/window/form/form_scandroft.h"

class QDockWidget;

namespace scandroft {

class TResultsFile;

struct TShotArguments {
  std::string Out;    // the folder the pictures go to
  std::string Input;  // what the tool's window works on
  TWindowOptions Options;  // with the undo manager the command line named
};

// The command line PROGRAM OUT_DIR INPUT UNDO_MANAGER (input names the
// second argument in the usage line); brings up the models, Qt and the
// dispatcher pump around shoot. Exit status 0 when shoot saved every
// picture, 1 when it did not, 2 on a bad command line.
int RunWindowShots(int argc, char** argv, const char* input,
                   const std::function<bool(const TShotArguments&)>& shoot);

// The results and editor panes in a monospaced font that every machine
// with the screenshot tools has, so the pictures look alike.
void UseShotFont(TFormScandroft& form);

// The pane's panel floated at width by height, saved as path, docked again.
bool PanelShot(QDockWidget* panel, const std::string& path, int width, int height);

// The first file of the results named name that has a section, or null.
TResultsFile* FirstMatchedFile(TFormScandroft& form, const std::string& name);

}  // namespace scandroft
