// What the window behind a view offers the Qt-free view core: repainting,
// size, focus, scroll bars, the mouse cursor, the input-method rectangle,
// mouse capture, the desktop's settings, and the backends (palette, font
// measuring, the width cache, timers, clock). The Qt widget implements it;
// tests use a recording double.
#pragma once

#include <memory>

#include "editor_model/colors.h"
#include "editor_model/geometry.h"

namespace scandroft {

class IClock;
class IFontMetrics;
class ITimerFactory;
class TFontMetricList;
struct TFontSpec;

// Bar numbers as the models use them.
constexpr int sbHorizontal = 0;
constexpr int sbVertical = 1;

struct TScrollInfo {
  int Min = 0;
  int Max = 0;
  int Page = 0;
  int Pos = 0;
  int TrackPos = 0;
  friend bool operator==(const TScrollInfo&, const TScrollInfo&) = default;
};

// Mouse cursors; crDefault lets the view choose its own.
enum TCursorKind : int {
  crDefault = 0,
  crArrow,
  crIBeam,
  crHandPoint,
  crMiddleScroll,      // middle-button scrolling at rest
  crMiddleScrollUp,
  crMiddleScrollDown,
  crNoDrop,
  crDragMove,
  crDragCopy,
  crSizeWE,            // a margin dragged left or right
  crSizeNS,            // a margin dragged up or down
};

class IViewHost {
 public:
  virtual ~IViewHost() = default;

  // Asks for a paint of rect (client coordinates) in the next paint cycle.
  virtual void Invalidate(const TRect& rect) = 0;
  virtual TSize ClientSize() const = 0;
  virtual bool HasFocus() const = 0;
  // An unneeded bar is disabled, never hidden.
  virtual void SetScrollInfo(int bar, const TScrollInfo& info) = 0;
  virtual void SetCursor(TCursorKind cursor) = 0;
  // Where input methods place their window; an empty rectangle: nowhere.
  virtual void SetImeCursorRect(const TRect& rect) = 0;
  virtual void SetMouseCapture(bool capture) = 0;
  // Pixels the mouse must move with a button down before a drag starts.
  virtual int DragThreshold() const = 0;
  // Lines per wheel notch; above 32 means a page.
  virtual int WheelScrollLines() const = 0;
  virtual bool ScrollLockOn() const = 0;

  // What the screen view asks besides; a host without a window of its own
  // (a printer's) keeps the defaults.
  virtual void SetFocus() {}
  // Ends a running input-method composition, committing what it holds.
  virtual void CompleteComposition() {}
  // Pops up the view's context menu at a client point; false when the view
  // has none.
  virtual bool PopupMenu(TPoint /*clientPoint*/) { return false; }
  // Drags the view's selection to the program's other editor views (those
  // that take only the program's own drags); returns when it dropped or
  // was cancelled.
  virtual void BeginViewDrag() {}

  virtual const ISystemColors& SystemColors() const = 0;
  // The view's font changed: canvases handed to the view from now on draw
  // in it; the result measures it.
  virtual std::unique_ptr<IFontMetrics> UseFont(const TFontSpec& font) = 0;
  // The width cache the view's entries come from (screen or printer).
  virtual TFontMetricList& FontMetricCache() = 0;
  virtual ITimerFactory& Timers() = 0;
  virtual IClock& Clock() = 0;
};

}  // namespace scandroft
