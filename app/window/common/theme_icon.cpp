/*
 * Takes an icon from the desktop theme, and from the application style when that is null.
 */
#include "app/window/common/theme_icon.h"

#include <QApplication>

namespace scandroft {

QIcon ThemeIcon(const char* name, QStyle::StandardPixmap fallback) {
  QIcon icon = QIcon::fromTheme(name);
  if (icon.isNull()) icon = QApplication::style()->standardIcon(fallback);
  return icon;
}

}  // namespace scandroft
