// Points, sizes and rectangles of the editor views, in pixels.
#pragma once

#include <algorithm>

namespace scandroft {

struct TPoint {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  int Width = 0;
  int Height = 0;
  friend bool operator==(const TSize&, const TSize&) = default;
};

// Right and bottom are exclusive: (0, 0, 2, 16) covers the pixels x 0 and 1,
// y 0 to 15. Only the Qt boundary converts to inclusive edges.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  static TRect Bounds(TPoint origin, TSize size) {
    return {origin.X, origin.Y, origin.X + size.Width, origin.Y + size.Height};
  }
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  bool Contains(TPoint p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
  // The common part; every empty result is the all-zero rectangle, so that
  // two empty intersections compare equal.
  TRect Intersect(const TRect& other) const {
    TRect r{std::max(Left, other.Left), std::max(Top, other.Top), std::min(Right, other.Right),
            std::min(Bottom, other.Bottom)};
    return r.IsEmpty() ? TRect{} : r;
  }
  friend bool operator==(const TRect&, const TRect&) = default;
};

}  // namespace scandroft
