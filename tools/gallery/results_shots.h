// The gallery's pictures of the results and undo views.
#pragma once

#include <string>

namespace scandroft {

// Saves results-view.png, results-messages.png, undo-view.png and
// match-editor.png in out;
// the number of pictures that could not be saved.
int ResultsViewShots(const std::string& out, const std::string& go = "/usr/share/go-1.19/src");

}  // namespace scandroft
