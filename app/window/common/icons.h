// The icons the window and its panes share (the program's image lists):
// the desktop theme's icon where it has one, else one drawn by the style.
#pragma once

#include <QIcon>

namespace scandroft {

enum TWindowIcon {
  icPreview, icExecute, icQuickExecute, icAbort,
  icFileSelector, icAction, icLibrary, icResults, icEditor, icUndo, icAssistant,
  icCount,
};

class TIconRegistry {
 public:
  // Made on first use, once the application exists.
  QIcon Icon(TWindowIcon id);

 private:
  QIcon FIcons[icCount];
};

TIconRegistry& Icons();

}  // namespace scandroft
