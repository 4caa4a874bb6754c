// The file chooser of the window: Qt's file dialogs over the window that
// is active.
#pragma once

#include "ui/messenger/file_chooser.h"

namespace scandroft {

class TFileChooserDialog : public IFileChooser {
 public:
  bool ChooseOpen(TFileChoice& choice) override;
  bool ChooseSave(TFileChoice& choice) override;
};

}  // namespace scandroft
