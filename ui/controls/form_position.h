// A window's place kept in a section of the settings store ("Max", "Left",
// "Top", "Width", "Height"), and a stored rectangle brought back onto the
// desktop: the virtual desktop that covers all monitors, so a window kept
// on a second monitor stays there.
#pragma once

#include <string>

#include "editor_model/geometry.h"

namespace scandroft {

class TCustomIniFile;

struct TFormPlacement {
  bool Maximized = false;
  // The bounds (for a maximised window, the maximised ones when saved).
  TRect Bounds;
};

// Moves and shrinks rect onto desktop; minWidth and minHeight are the
// window's smallest size.
TRect ClampFormRect(const TRect& rect, const TRect& desktop, int minWidth = 0, int minHeight = 0);

void SaveFormPlacement(TCustomIniFile& ini, const std::string& section,
                       const TFormPlacement& placement);
// Missing keys keep current's values. A maximised window keeps current's
// bounds (the size it has before maximising); other bounds are clamped.
TFormPlacement LoadFormPlacement(const TCustomIniFile& ini, const std::string& section,
                                 const TFormPlacement& current, const TRect& desktop,
                                 int minWidth = 0, int minHeight = 0);

}  // namespace scandroft
