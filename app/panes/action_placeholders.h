// The path placeholders the placeholder dialogs list, with what each gives.
// Every entry is a placeholder that the path extracter expands.
#pragma once

#include <span>

namespace scandroft {

struct TPathPlaceholderEntry {
  const char* Placeholder;  // "%FILENAME%"
  const char* Description;
};

std::span<const TPathPlaceholderEntry> PathPlaceholderList();

}  // namespace scandroft
