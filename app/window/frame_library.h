// TFrameLibrary: the library pane, a list of stored actions with their
// comments. Here: an empty pane; the list, its commands and its file come
// with the pane's own work.
#pragma once

#include <string>

#include "app/window/frame.h"

class QLabel;

namespace scandroft {

class TFrameLibrary : public TFrame {
 public:
  explicit TFrameLibrary(TFormScandroft& form);

  // A library file named on the command line; false (told in the
  // assistant) while the pane cannot open one.
  bool OpenLibraryFile(const std::string& fileName);
  // The library file changed on disk: read it again.
  void ReloadIfChanged();

 private:
  QLabel* FLabel = nullptr;
};

}  // namespace scandroft
