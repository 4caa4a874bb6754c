// Shortening a path to a width by cutting it in the middle, so that its
// start and its file name stay readable.
#pragma once

#include <functional>

#include "platform/strings.h"

namespace scandroft {

// The ellipsis that marks where a shortened text was cut.
inline constexpr WideChar kEllipsis = 0x2026;

// path shortened to at most room pixels as width measures: whole folders
// give way first, nearest the middle first ("/home/…/docs/report.txt"),
// then the folders' start ("…/report.txt"), then the middle of the file
// name ("rep…txt"); "…" alone when nothing else fits. A path that fits
// comes back as it is.
WideString ElidePathMiddle(WideStringView path, int room,
                           const std::function<int(WideStringView)>& width);

}  // namespace scandroft
