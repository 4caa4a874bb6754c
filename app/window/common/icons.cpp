/*
 * Looks up each shared icon in one table, first by its desktop theme name and then as a standard
 * pixmap of the style, and keeps it in the single registry that Icons() makes on its first call.
 */
#include "app/window/common/icons.h"

#include <QApplication>
#include <QStyle>

namespace scandroft {

namespace {

struct TIconSource {
  const char* ThemeName;
  QStyle::StandardPixmap Fallback;
};

// Indexed by TWindowIcon, so the rows must stand in the enum's order: icAbort is 3 and takes the
// fourth row, "process-stop". A new icon needs its row at the same place.
constexpr TIconSource kSources[icCount] = {
    {"edit-find", QStyle::SP_FileDialogContentsView},
    {"system-run", QStyle::SP_MediaPlay},
    {"media-seek-forward", QStyle::SP_MediaSeekForward},
    {"process-stop", QStyle::SP_BrowserStop},
    {"folder", QStyle::SP_DirIcon},
    {"document-properties", QStyle::SP_FileDialogDetailedView},
    {"bookmarks", QStyle::SP_FileDialogListView},
    {"edit-find", QStyle::SP_FileDialogContentsView},
    {"accessories-text-editor", QStyle::SP_FileIcon},
    {"edit-undo", QStyle::SP_ArrowBack},
    {"help-browser", QStyle::SP_MessageBoxInformation},
};

}  // namespace

QIcon TIconRegistry::Icon(TWindowIcon id) {
  QIcon& icon = FIcons[id];
  if (icon.isNull()) {
    icon = QIcon::fromTheme(kSources[id].ThemeName);
    if (icon.isNull()) icon = QApplication::style()->standardIcon(kSources[id].Fallback);
  }
  return icon;
}

TIconRegistry& Icons() {
  static TIconRegistry icons;
  return icons;
}

}  // namespace scandroft
