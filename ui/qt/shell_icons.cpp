/*
 * Turns an icon name into a QIcon and appends it to a list that only grows, so an index once given
 * out stays good.
 */
#include "ui/qt/shell_icons.h"

#include <QFileInfo>

namespace scandroft {

int TQtShellImages::AddIcon(const std::string& iconName, int) {
  const QString name = QString::fromStdString(iconName);
  QIcon icon;
  if (name.startsWith('/')) {
    if (QFileInfo(name).isFile()) icon = QIcon(name);
  } else {
    icon = QIcon::fromTheme(name);
  }
  if (icon.isNull()) return -1;
  FIcons.push_back(icon);
  return static_cast<int>(FIcons.size()) - 1;
}

// The reference lasts until the next AddIcon, which may move the vector's storage.
const QIcon& TQtShellImages::Icon(int index) const {
  static const QIcon kNone;
  return index >= 0 && index < Count() ? FIcons[static_cast<std::size_t>(index)] : kNone;
}

}  // namespace scandroft
