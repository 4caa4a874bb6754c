// The mouse side of the screen view: selecting by clicks and dragging with
// automatic scrolling, middle-button scrolling, the wheel, dragging the
// selection between the program's views, and the context menu.
#include <cmath>
#include <cstdlib>

#include "editor_model/caret.h"
#include "editor_model/caret_pos.h"
#include "editor_model/drag_drop_helper.h"
#include "foundations/editdata/editor_data.h"
#include "editor_model/timers.h"
#include "editor_model/update_scope.h"
#include "editor_model/view/editor_view.h"
#include "editor_model/viewable_editor.h"

namespace scandroft {

namespace {

constexpr int kDragScrollMargin = 64;

}  // namespace

// Positions past the line end are needed for rectangular selections, which Alt asks for, whatever
// the option says. Needs a model.
bool TVXEditorView::AllowVirtual(TShift shift) const {
  return (Model()->Options() & editBeyondEOL) || (shift & ssAlt);
}

// Clears the direction along with the timer, because AutoScrollTick scrolls by whatever direction
// is stored.
void TVXEditorView::StopAutoScroll() {
  FAutoScrollTimer->Stop();
  FAutoScrollDirection = 0;
}

// Takes back the capture, cursor and timer of middle scrolling. Releasing the button does not end
// the mode, as MouseUp passes over it; the next press that the margin does not take ends it here.
void TVXEditorView::EndMiddleScrolling() {
  InvalidateAnchor();
  FMiddleScrolling = false;
  FMiddleScrollSpeed = 0;
  FMiddleScrollTimer->Stop();
  Host().SetCursor(DefaultCursor);
  Host().SetMouseCapture(false);
  Host().Invalidate({0, 0, ClientWidth(), ClientHeight()});
}

void TVXEditorView::MouseDown(TMouseButton button, TShift shift, int x, int y) {
  if (!Host().HasFocus()) Host().SetFocus();
  // Has to come before the click moves the caret, so that an open composition is finished where it
  // was begun.
  Host().CompleteComposition();
  if (OnMouseDown) OnMouseDown(*this, button, shift, x, y);
  TVXViewableEditor* m = Model();
  // The margin is asked first; a press it takes changes neither the selection nor a running middle
  // scroll.
  if (!m || m->MarginMouseDown(button, shift, x, y)) return;
  if (FMiddleScrolling) EndMiddleScrolling();
  switch (button) {
    case TMouseButton::mbLeft: LeftDown(shift, x, y); break;
    case TMouseButton::mbMiddle:
      // A selection being dragged with the left button keeps the mouse; the middle press is
      // ignored.
      if (FLeftButtonDown) break;
      FMiddleScrolling = true;
      FMiddleAnchorX = x;
      FMiddleAnchorY = y;
      FMiddleScrollSpeed = 0;
      Host().SetMouseCapture(true);
      Host().SetCursor(crMiddleScroll);
      InvalidateAnchor();
      break;
    case TMouseButton::mbRight:
      // A right click keeps the selection, so its context menu acts on it.
      // The caret it places is no step of its own: the menu's Undo undoes
      // the edit before the click.
      if (!m->HasSelection()) {
        if (std::unique_ptr<TCaretPos> pos = m->PointToCaretPos(x, y, false, AllowVirtual(shift))) {
          TUndoDisabled noUndo(*m);
          m->SetCaret(*pos);
        }
      }
      break;
  }
}

// Starts one of three things: Shift extends the selection, a press inside the selection waits to
// become a drag, and other presses set the caret and a new anchor. FSelectAnchor is the end that
// stays fixed while SelectToPoint and AutoScrollTick move the other one.
void TVXEditorView::LeftDown(TShift shift, int x, int y) {
  TVXViewableEditor& m = *Model();
  const bool rect = shift & ssAlt, ctrl = shift & ssCtrl, isDouble = shift & ssDouble;
  FLeftButtonDown = true;
  FDragPending = false;
  FKeepSelectionOnClick = false;
  if (shift & ssShift) {
    if (std::unique_ptr<TCaretPos> pos = m.PointToCaretPos(x, y, false, AllowVirtual(shift)))
      m.SetCaret(*pos);
    // ExpandSelection is given no position, so the caret must already be at the clicked place. The
    // anchor is read last, after the selection has been widened to whole paragraphs.
    m.ExpandSelection(false, rect);
    if (ctrl) m.SelectFullParas();
    FSelectAnchor = m.GetSelection().GetStart().Clone();
  } else {
    if (m.HasSelection()) {
      const TSelectionRange& sel = m.GetSelection();
      std::unique_ptr<TCaretPos> pos = m.PointToCaretPos(
          x, y, true, sel.Rectangular || (m.Options() & editBeyondEOL));
      // Caret and selection must stay as they are for now. MouseMove turns the press into a drag
      // once it passes the threshold; MouseUp turns it into a plain click that drops the
      // selection.
      if (pos && sel.ContainsBefore(*pos)) {
        FDragPending = true;
        FDragStartPoint = {x, y};
        FSelectAnchor = std::move(pos);
      }
    }
    if (!FDragPending) {
      FSelectAnchor = m.PointToCaretPos(x, y, false, AllowVirtual(shift));
      if (FSelectAnchor) {
        m.SetCaret(*FSelectAnchor);
        // A single click keeps a persistent selection and moves only the caret. SelectToPoint
        // replaces the selection once the mouse reaches another position.
        if ((m.Options() & editPersistentSelection) && !isDouble && m.HasSelection()) {
          FKeepSelectionOnClick = true;
        } else {
          m.Select(*FSelectAnchor, *FSelectAnchor, rect);
          if (ctrl) m.SelectFullParas();
        }
      }
    }
  }
  // The third press of a triple click arrives as a plain press: the
  // platform only knows double clicks.
  const std::int64_t now = Host().Clock().NowMs();
  // Measured from the last double click, in time and in both directions, so a plain press soon
  // after but elsewhere stays a plain press.
  if (now - FLastDoubleClickTime < kTripleClickMs &&
      std::abs(x - FLastDoubleClickX) < kTripleClickPixels &&
      std::abs(y - FLastDoubleClickY) < kTripleClickPixels) {
    m.SelectFullParas();
    FSelectingWords = false;
    FSelectingParas = true;
    // The double click left a word selected, so the third press lands inside a selection and was
    // marked as a possible drag above. Without this reset the next move could drag the paragraph.
    FDragPending = false;
  } else {
    FSelectingParas = false;
    if (!FDragPending && isDouble) {
      m.SelectFullUnits();
      FSelectingWords = true;
      FLastDoubleClickTime = now;
      FLastDoubleClickX = x;
      FLastDoubleClickY = y;
    } else {
      FSelectingWords = false;
    }
  }
  // MouseMove ignores a move that reports this same point, so a press without real movement does
  // not reselect.
  FLastMouseX = x;
  FLastMouseY = y;
}

// Only the vertical distance from the anchor counts. FMiddleScrollSpeed holds just the direction,
// -1 or 1; the pace comes from the timer interval.
void TVXEditorView::MiddleMove(int y) {
  const int anchor = FMiddleAnchorY;
  int range = 0, distance = 0;
  TCursorKind cursor = crMiddleScroll;
  if (y < anchor - kMiddleScrollDeadZone) {
    FMiddleScrollSpeed = -1;
    cursor = crMiddleScrollUp;
    // range is the usable stretch between dead zone and page edge, up to kMiddleScrollRange, and
    // distance is how far the mouse is into it. Outside the dead zone with a positive range,
    // distance is at least 1, so the division below cannot be by zero.
    range = std::min(kMiddleScrollRange, anchor - kMiddleScrollDeadZone - PageRect.Top);
    distance = std::min(range, anchor - kMiddleScrollDeadZone - y);
  } else if (y > anchor + kMiddleScrollDeadZone) {
    FMiddleScrollSpeed = 1;
    cursor = crMiddleScrollDown;
    range = std::min(kMiddleScrollRange, PageRect.Bottom - anchor - kMiddleScrollDeadZone);
    distance = std::min(range, y - anchor - kMiddleScrollDeadZone);
  }
  // An anchor within the dead zone of the page's edge leaves no range to
  // scale the speed over: at rest, as inside the dead zone.
  if (range <= 0) {
    FMiddleScrollTimer->Stop();
    FMiddleScrollSpeed = 0;
    Host().SetCursor(crMiddleScroll);
    return;
  }
  Host().SetCursor(cursor);
  // The farther out, the shorter the interval. With a range of 200, a distance of 200 gives 0.01
  // s, 20 gives 0.1 s, and 1 would give 2 s but is held to 0.3 s.
  double seconds = std::clamp(range * 0.01 / distance, 0.01, 0.3);
  FMiddleScrollInterval = static_cast<int>(std::lround(seconds * 1000));
  // A running timer takes the new interval at its next tick.
  if (!FMiddleScrollTimer->Active()) FMiddleScrollTimer->Start(FMiddleScrollInterval);
}

// Widens the selection just made to whole words or paragraphs. It has to run after each Select,
// which sets the bare range from anchor to mouse.
void TVXEditorView::FollowWithUnits(TShift shift) {
  if (FSelectingWords)
    Model()->SelectFullUnits();
  else if (FSelectingParas || (shift & ssCtrl))
    Model()->SelectFullParas();
}

void TVXEditorView::SelectToPoint(TShift shift, int x, int y) {
  TVXViewableEditor& m = *Model();
  const bool rect = shift & ssAlt;
  // Groups caret and selection changes into one update, which the scope closes without a redraw on
  // every way out.
  TUpdateScope update(m, false);
  if (FKeepSelectionOnClick) {
    // Cloned before SetCaret, since the old caret becomes the fixed end of the new selection.
    // While the mouse still maps to that position, the persistent selection is kept.
    std::unique_ptr<TCaretPos> old = m.GetCaret().Clone();
    std::unique_ptr<TCaretPos> pos = m.PointToCaretPos(x, y, false, AllowVirtual(shift));
    if (pos) {
      m.SetCaret(*pos);
      if (!pos->Equals(*old)) {
        m.Select(*old, *pos, rect);
        FKeepSelectionOnClick = false;
      }
    }
  } else if (std::unique_ptr<TCaretPos> pos =
                 m.PointToCaretPos(x, y, false, AllowVirtual(shift))) {
    m.SetCaret(*pos);
    if (FSelectAnchor) m.Select(*FSelectAnchor, *pos, rect);
  }
  FollowWithUnits(shift);
}

void TVXEditorView::MouseMove(TShift shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(*this, shift, x, y);
  TVXViewableEditor* m = Model();
  if (!m || m->MarginMouseMove(shift, x, y)) return;
  if (FMiddleScrolling) {
    MiddleMove(y);
  } else if (FDragPending) {
    const int threshold = Host().DragThreshold();
    // The distance must exceed the threshold: with 4, a move of 4 pixels still counts as a click
    // and 5 starts the drag. Clearing FLeftButtonDown ends the selecting state before the drag
    // takes over.
    if (std::abs(x - FDragStartPoint.X) > threshold ||
        std::abs(y - FDragStartPoint.Y) > threshold) {
      FDragPending = false;
      FLeftButtonDown = false;
      StartDrag();
    }
    return;
  } else if (x == FLastMouseX && y == FLastMouseY) {
    return;
  } else if (FLeftButtonDown) {
    // Bits are combined, so a point above and left of the page scrolls both ways. Bottom and Right
    // themselves already lie outside.
    unsigned direction = 0;
    if (y < PageRect.Top)
      direction |= sdUp;
    else if (y >= PageRect.Bottom)
      direction |= sdDown;
    if (x < PageRect.Left)
      direction |= sdLeft;
    else if (x >= PageRect.Right)
      direction |= sdRight;
    FAutoScrollDirection = direction;
    // Inside the page the selection follows the mouse at once. Outside, AutoScrollTick does the
    // selecting, using the point and shift state stored at the end of this method.
    if (direction == 0) {
      FAutoScrollTimer->Stop();
      SelectToPoint(shift, x, y);
    } else if (!FAutoScrollTimer->Active()) {
      FAutoScrollTimer->Start(kAutoScrollMs);
    }
  } else if (!(shift & (ssLeft | ssRight | ssMiddle))) {
    TCursorKind cursor = m->GetCursorAt(x, y);
    Host().SetCursor(cursor == crDefault ? DefaultCursor : cursor);
  }
  FLastShift = shift;
  FLastMouseX = x;
  FLastMouseY = y;
}

// Serves both selecting with the left button and dragging over the view. During a model update it
// stops; a later MouseMove or DragOver that still needs scrolling starts the timer again.
void TVXEditorView::AutoScrollTick() {
  TVXViewableEditor* m = Model();
  if (!m || !m->NotUpdating()) {
    FAutoScrollTimer->Stop();
    return;
  }
  if (FAutoScrollDirection == 0) return;
  TUpdateScope update(*m, false);
  if (!m->Scroll(FAutoScrollDirection, false, false, AutoScrollStep)) {
    // The text ends there: nothing more to tick for.
    FAutoScrollDirection = 0;
    FAutoScrollTimer->Stop();
  }
  // While a drag is over the view, the selection may be the very text being dragged, so only the
  // scrolling is done.
  if (FDragOverActive) return;
  // The shape comes from the selection and not from Alt, so it stays rectangular or not while the
  // timer runs.
  const bool rect = m->GetSelection().Rectangular;
  const bool allowVirtual = (m->Options() & editBeyondEOL) || rect;
  // The mouse may be at rest, but after the scroll the same point maps to other text, which is how
  // the selection keeps growing.
  if (std::unique_ptr<TCaretPos> pos =
          m->PointToCaretPos(FLastMouseX, FLastMouseY, false, allowVirtual)) {
    m->SetCaret(*pos);
    if (FSelectAnchor) m->Select(*FSelectAnchor, *pos, rect);
  }
  FollowWithUnits(FLastShift);
}

void TVXEditorView::MiddleScrollTick() {
  TVXViewableEditor* m = Model();
  if (!m || FMiddleScrollSpeed == 0) {
    FMiddleScrollTimer->Stop();
    return;
  }
  // At the end of the text the timer stops while the mode stays on; MiddleMove can start it again
  // at the next move.
  const bool more = m->Scroll(FMiddleScrollSpeed < 0 ? sdUp : sdDown, false, false,
                              std::abs(FMiddleScrollSpeed));
  if (more)
    FMiddleScrollTimer->SetInterval(FMiddleScrollInterval);
  else
    FMiddleScrollTimer->Stop();
  InvalidateAnchor();
}

// OnMouseUp is called in every case, also when the margin took the release, middle scrolling is on
// or there is no model.
void TVXEditorView::MouseUp(TMouseButton button, TShift shift, int x, int y) {
  TVXViewableEditor* m = Model();
  if (m && !m->MarginMouseUp(button, shift, x, y) && !FMiddleScrolling) {
    if (FDragPending) {
      // A click in the selection without moving: the selection goes.
      FDragPending = false;
      m->CaretToPoint(x, y);
      std::unique_ptr<TCaretPos> caret = m->GetCaret().Clone();
      m->Select(*caret, *caret, shift & ssAlt);
    }
    StopAutoScroll();
    if (button == TMouseButton::mbLeft && FLeftButtonDown) {
      FLeftButtonDown = false;
      FSelectAnchor.reset();
      m->ScrollToCaret();
    }
  }
  if (OnMouseUp) OnMouseUp(*this, button, shift, x, y);
}

// Positive notches go up, and each one is a separate step: -2 notches at 3 lines scroll down twice
// by 3. Shift moves the caret instead of the view, and Ctrl exchanges small and page steps.
void TVXEditorView::MouseWheel(int notches, TShift shift, TPoint) {
  TVXViewableEditor* m = Model();
  if (!m || notches == 0) return;
  const int lines = Host().WheelScrollLines();
  const bool pageMode = lines == 0 || lines == -1 || lines > 32;
  const bool down = notches < 0;
  const bool ctrl = shift & ssCtrl;
  for (int i = std::abs(notches); i > 0; --i) {
    const unsigned direction = down ? sdDown : sdUp;
    if (shift & ssShift) {
      // With a line setting, Shift moves by units and Ctrl+Shift by pages; in page mode it is the
      // other way round.
      const bool wholePage = pageMode ? !ctrl : ctrl;
      if (down)
        m->CaretDown(wholePage, true, false, false, false);
      else
        m->CaretUp(wholePage, true, false, false, false);
    } else if (ctrl) {
      if (pageMode)
        m->Scroll(direction, false, false, 3);
      else
        m->Scroll(direction, true, false, 1);
    } else if (pageMode) {
      m->Scroll(direction, true, false, 1);
    } else {
      m->Scroll(direction, false, false, std::abs(lines));
    }
  }
}

// ---- Dragging the selection ----

void TVXEditorView::ShowGhost(const TRect* rect) {
  // Without a ghost caret, dragging still works and just shows no drop position.
  if (!FCaretGhost) return;
  if (rect) {
    FCaretGhost->SetCaretRect(*rect);
    FCaretGhost->Show();
  } else {
    FCaretGhost->Hide();
  }
}

// Keeps a plain pointer and takes no ownership. The callback holds this view, so the helper must
// not call it after the view is gone. A callback that is already set stays.
void TVXEditorView::SetDragDropHelper(TDragDropHelper* helper) {
  FDragDropHelper = helper;
  if (helper && !helper->OnGhostCaret)
    helper->OnGhostCaret = [this](const TRect* rect) { ShowGhost(rect); };
}

void TVXEditorView::StartDrag() {
  if (FDragDropHelper)
    FDragDropHelper->StartDrag();
  else
    Host().BeginViewDrag();
}

// An OnDragOver handler replaces the built-in test and the ghost caret, starting from Accept set
// to true; the automatic scrolling below still follows its answer.
void TVXEditorView::DragOver(TViewDragInfo& info) {
  TVXViewableEditor* m = Model();
  FLastMouseX = info.Point.X;
  FLastMouseY = info.Point.Y;
  if (OnDragOver) {
    info.Accept = true;
    OnDragOver(*this, info);
  } else {
    info.Accept = m && info.Source && info.Source->Model();
    std::unique_ptr<TCaretPos> pos;
    if (info.Accept)
      pos = m->PointToCaretPos(info.Point.X, info.Point.Y, false,
                               m->Options() & editBeyondEOL);
    if (!pos) {
      info.Accept = false;
    } else if (info.Source == this) {
      const TSelectionRange& sel = m->GetSelection();
      // Drop repeats these tests for moving and, with Ctrl, copying. Both places must agree, or
      // the ghost caret would promise a drop that does nothing.
      info.Accept = !(info.Ctrl ? sel.ContainsAfter(*pos) : sel.Contains(*pos));
    } else {
      info.Accept = m->CanDropFrom(*info.Source->Model(), *pos);
    }
    if (info.Accept) {
      TRect rect = m->CaretPosToPoint(*pos);
      ShowGhost(&rect);
    } else {
      ShowGhost(nullptr);
    }
  }
  // After a refusal DragLeave returns early, because FDragOverActive is false, so the timer is
  // stopped here and the ghost caret was hidden above.
  if (!info.Accept) {
    FDragOverActive = false;
    StopAutoScroll();
    return;
  }
  FDragOverActive = true;
  unsigned direction = 0;
  const TPoint p = info.Point;
  // Scrolling starts inside the page, unlike when selecting: with Top at 0, a y of 63 scrolls up
  // and 64 does not.
  if (p.Y < PageRect.Top + kDragScrollMargin) direction |= sdUp;
  if (p.Y > PageRect.Bottom - kDragScrollMargin) direction |= sdDown;
  if (p.X < PageRect.Left + kDragScrollMargin) direction |= sdLeft;
  if (p.X > PageRect.Right - kDragScrollMargin) direction |= sdRight;
  FAutoScrollDirection = direction;
  if (direction == 0)
    FAutoScrollTimer->Stop();
  else if (!FAutoScrollTimer->Active())
    FAutoScrollTimer->Start(kAutoScrollMs);
}

void TVXEditorView::DragLeave() {
  if (!FDragOverActive) return;
  FDragOverActive = false;
  StopAutoScroll();
  ShowGhost(nullptr);
}

// A handler takes over the whole drop. Otherwise the position is worked out afresh from the point,
// and nothing happens if there is none.
void TVXEditorView::Drop(const TViewDragInfo& info) {
  if (OnDragDrop) {
    OnDragDrop(*this, info);
    return;
  }
  // Ends scrolling and the ghost caret before the text changes under them.
  DragLeave();
  TVXViewableEditor* m = Model();
  if (!m) return;
  std::unique_ptr<TCaretPos> pos =
      m->PointToCaretPos(info.Point.X, info.Point.Y, false, m->Options() & editBeyondEOL);
  if (!pos) return;
  if (info.Source == this) {
    const TSelectionRange& sel = m->GetSelection();
    if (!info.Ctrl) {
      if (!sel.Contains(*pos)) m->MoveSelection(pos.get());
    } else if (!sel.ContainsAfter(*pos)) {
      m->DuplicateSelection(pos.get());
    }
  } else if (info.Source && info.Source->Model()) {
    // The last argument asks for a move, so holding Ctrl leaves the text in the source view.
    m->DropMove(*info.Source->Model(), *pos, !info.Ctrl);
  }
}

bool TVXEditorView::ContextPopup(TPoint point) {
  bool handled = false;
  if (OnContextPopup) OnContextPopup(*this, point, handled);
  // The platform reports (-1, -1) when the menu is called from the keyboard. There is no mouse
  // point then, so the menu opens at the caret's lower right corner.
  if (!handled && point.X == -1 && point.Y == -1 && Model()) {
    const TRect caret = Model()->GetCaretRect();
    handled = Host().PopupMenu({caret.Right, caret.Bottom});
  }
  return handled;
}

}  // namespace scandroft
