// The main window's caption and the title the taskbar shows, from the file
// each pane has open (empty: none).
#pragma once

#include <string>

namespace scandroft {

struct TOpenFileNames {
  std::string FileSelection;
  std::string Action;
  std::string Library;
  std::string Results;
  std::string Editor;
};

struct TWindowCaption {
  // "Scandroft - " and "[name] " for each open file in the order file
  // selection, action, library, results, editor; "Scandroft" when none.
  std::string Caption;
  // "[name] - Scandroft" for the first open file of results, action, file
  // selection, editor, library; "Scandroft" when none.
  std::string TaskbarTitle;
};

TWindowCaption MakeWindowCaption(const TOpenFileNames& files);

}  // namespace scandroft
