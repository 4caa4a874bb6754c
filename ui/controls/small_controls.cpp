/*
 * Switches the link label's one current colour on pointer events, going back to the colour saved
 * on entering, and keeps a string list in order by sorting again when it is replaced or sorting is
 * turned on.
 */
#include "ui/controls/small_controls.h"

#include <algorithm>

#include "model/types/file_names.h"

namespace scandroft {

void TURLLabelState::Enter() {
  FNormal = Color;
  Color = FPressed ? ColorClick : ColorMoveOver;
}

void TURLLabelState::Leave() { Color = FNormal; }

void TURLLabelState::Press() {
  FPressed = true;
  Color = ColorClick;
}

bool TURLLabelState::Release(int x, int y, int width, int height) {
  const bool inside = x >= 0 && x <= width && y >= 0 && y <= height;
  const bool open = inside && FPressed;
  Color = inside ? ColorMoveOver : FNormal;
  FPressed = false;
  return open;
}

void TSomeStrings::SetStrings(std::vector<std::string> strings) {
  FStrings = std::move(strings);
  if (FSorted) Sort();
}

void TSomeStrings::SetSorted(bool sorted) {
  // Turning sorting off leaves the strings as sorted; their earlier order is not kept.
  FSorted = sorted;
  if (FSorted) Sort();
}

void TSomeStrings::Sort() { std::stable_sort(FStrings.begin(), FStrings.end(), TFileNameLess()); }

std::string TSomeStrings::Text() const {
  std::string text;
  for (const std::string& s : FStrings) text += s + "\n";
  return text;
}

}  // namespace scandroft
