// Mouse cursors of the editor views, and the anchor of middle-button
// scrolling. The three middle-scroll cursors and the anchor are drawn here,
// so the views need no image files.
#pragma once

#include <QCursor>
#include <QPixmap>

#include "editor_model/view_host.h"

namespace scandroft {

// crDefault gives the I-beam of text.
QCursor CursorFor(TCursorKind kind);
// 32 x 32, its centre at the anchor point.
const QPixmap& MiddleScrollAnchorPixmap();

}  // namespace scandroft
