// An icon of the desktop theme by its freedesktop name, else one the style
// draws; for pane commands that the shared icon list does not hold.
#pragma once

#include <QIcon>
#include <QStyle>

namespace scandroft {

QIcon ThemeIcon(const char* name, QStyle::StandardPixmap fallback);

}  // namespace scandroft
