#include "app/panes/window_caption.h"

namespace scandroft {

namespace {

// The name without its folder; a trailing "/" would leave nothing to show,
// so the last non-empty component is taken.
std::string NameWithoutFolder(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

TWindowCaption MakeWindowCaption(const TOpenFileNames& files) {
  TWindowCaption caption;
  std::string parts;
  for (const std::string* name : {&files.FileSelection, &files.Action, &files.Library,
                                  &files.Results, &files.Editor})
    if (!name->empty()) parts += "[" + NameWithoutFolder(*name) + "] ";
  caption.Caption = parts.empty() ? "Scandroft" : "Scandroft - " + parts;
  caption.TaskbarTitle = "Scandroft";
  for (const std::string* name : {&files.Results, &files.Action, &files.FileSelection,
                                  &files.Editor, &files.Library})
    if (!name->empty()) {
      caption.TaskbarTitle = "[" + NameWithoutFolder(*name) + "] - Scandroft";
      break;
    }
  return caption;
}

}  // namespace scandroft
