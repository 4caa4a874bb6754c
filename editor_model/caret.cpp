/*
 * Shows, moves and removes a text caret. FVisible is the wanted state and FDrawn tells whether the
 * caret currently counts as painted; a blinking caret changes only the latter on each tick. The
 * base class orders erasing and drawing, the painted class fills a rectangle and asks OnRestore to
 * bring back what lay under it, and two timer-driven classes either blink or repaint in
 * alternating phases.
 */
#include "editor_model/caret.h"

#include "editor_model/timers.h"
#include "editor_model/view_host.h"

namespace scandroft {

namespace {

// What of the caret rectangle a clip rectangle lets through.
TRect VisiblePart(const TRect& caret, const TRect& clip) {
  // An empty clip means no clipping, not that everything is hidden.
  return clip.IsEmpty() ? caret : caret.Intersect(clip);
}

}  // namespace

// ---- TVXCaret ----

TVXCaret::~TVXCaret() = default;

void TVXCaret::PlaceImeRect(bool show) {
  if (!WinCaret || !FControl) return;
  // The input method gets a one-pixel strip at the caret's left edge, whatever the caret's width.
  FControl->SetImeCursorRect(show ? TRect{FCaretRect.Left, FCaretRect.Top, FCaretRect.Left + 1,
                                          FCaretRect.Bottom}
                                  : TRect{});
}

void TVXCaret::SetVisible(bool value) {
  if (value == FVisible) return;
  FVisible = value;
  PlaceImeRect(value);
  if (value)
    DrawCaret();
  else
    EraseCaret();
}

// Erasing comes first because drawing overwrites the record of the area painted before.
void TVXCaret::SetCaretRect(const TRect& rect) {
  if (FDrawn) {
    EraseCaret();
    FCaretRect = rect;
    DrawCaret();
  } else {
    FCaretRect = rect;
  }
  if (FVisible) PlaceImeRect(true);
}

void TVXCaret::Resume() { SetVisible(FSavedVisible); }

// Pairs with one Resume and does not nest: a second Suspend would record the already hidden state.
void TVXCaret::Suspend() {
  FSavedVisible = FVisible;
  if (FVisible) Hide();
}

void TVXCaret::Deactivate() {
  // Needs FControl, so it precedes the reset. The caret is then forgotten without being erased.
  if (FDrawn) PlaceImeRect(false);
  FControl = nullptr;
  FDrawn = false;
  FVisible = false;
}

void TVXCaret::SetControl(IViewHost* control) {
  if (control == FControl) return;
  Hide();
  FControl = control;
}

// Redraws only if the caret's visible part changes: widening a clip that already contains the
// whole caret just stores it.
void TVXCaret::SetClipRect(const TRect& rect) {
  if (FDrawn && rect != FClipRect &&
      VisiblePart(FCaretRect, rect) != VisiblePart(FCaretRect, FClipRect)) {
    EraseCaret();
    FClipRect = rect;
    DrawCaret();
  } else {
    FClipRect = rect;
  }
}

// ---- TVXCaretPainted ----

void TVXCaretPainted::SetCanvas(ICanvas* canvas, const ISystemColors* systemColors) {
  // Stored before the early return, so a new palette takes effect even with the same canvas.
  FSystemColors = systemColors;
  if (canvas == FCanvas) return;
  Hide();
  FCanvas = canvas;
}

TRect TVXCaretPainted::ShapeRect() const {
  if (FShape != kCaretShapeBar) return FCaretRect;
  // Centres the bar on the caret's left edge: left 100 and width 3 give 99 to 102.
  int left = FCaretRect.Left - FWidth / 2;
  return {left, FCaretRect.Top, left + FWidth, FCaretRect.Bottom};
}

void TVXCaretPainted::DrawCaret() {
  FDrawn = true;
  TRect shape = ShapeRect();
  // Remembered for erasing, since the caret or clip rectangle may have changed by then. A fully
  // clipped caret still counts as drawn.
  FSavedRect = FClipRect.IsEmpty() ? shape : shape.Intersect(FClipRect);
  FSaved = !FSavedRect.IsEmpty();
  PaintShape();
}

void TVXCaretPainted::PaintShape() {
  if (!FSaved || !FCanvas) return;
  FCanvas->FillRect(FSavedRect, ColorToRgb(ShapeColor(), TRgb{}, FSystemColors));
}

void TVXCaretPainted::EraseCaret() {
  // Cleared before OnRestore, so a Resume called by the handler does not paint the caret again.
  FDrawn = false;
  // Without a handler there is nothing to restore from: no pixels are kept.
  if (FSaved && OnRestore) OnRestore(*this, FSavedRect);
}

void TVXCaretPainted::Suspend() {
  // A view that repaints draws over the caret itself; nothing to hide.
  if (!OnRestore) TVXCaret::Suspend();
}

void TVXCaretPainted::Resume() {
  if (!OnRestore) {
    TVXCaret::Resume();
  } else if (FDrawn) {
    PaintShape();  // the view has painted over it
  }
}

void TVXCaretPainted::Deactivate() {
  TVXCaret::Deactivate();
  FCanvas = nullptr;
}

void TVXCaretPainted::ChangeLook(const std::function<void()>& change) {
  if (!FDrawn) {
    change();
    return;
  }
  // Erased with its old look first, because a new width changes the area covered.
  EraseCaret();
  change();
  DrawCaret();
}

void TVXCaretPainted::SetColor(TColor color) {
  ChangeLook([&] { FColor = color; });
}

void TVXCaretPainted::SetWidth(int width) {
  ChangeLook([&] { FWidth = width; });
}

// ---- TVXCaretBlinking ----

TVXCaretBlinking::TVXCaretBlinking(std::uint8_t shape, ITimerFactory& timers)
    : TVXCaretPainted(shape), FTimer(timers.CreateTimer([this] { Tick(); })) {}

// Hidden here, where virtual calls still reach this class.
TVXCaretBlinking::~TVXCaretBlinking() {
  FTimer->Stop();
  Hide();
}

void TVXCaretBlinking::SetVisible(bool value) {
  if (value == FVisible) return;
  FVisible = value;
  PlaceImeRect(value);
  if (value)
    FTimer->Start(kBlinkMs);
  else
    FTimer->Stop();
  // In the off phase of a blink the caret is already erased, so hiding it then restores nothing.
  if (FDrawn != value) {
    if (value)
      DrawCaret();
    else
      EraseCaret();
  }
}

void TVXCaretBlinking::SetCaretRect(const TRect& rect) {
  FTimer->Stop();
  TVXCaret::SetCaretRect(rect);
  if (FVisible) {
    // A moving caret always shows at once.
    if (!FDrawn) DrawCaret();
    // Restarted, so that a moved caret stays on for a full interval.
    FTimer->Start(kBlinkMs);
  }
}

void TVXCaretBlinking::Deactivate() {
  FTimer->Stop();
  TVXCaretPainted::Deactivate();
}

void TVXCaretBlinking::Tick() {
  if (!FVisible) return;
  if (FDrawn)
    EraseCaret();
  else
    DrawCaret();
}

// ---- TVXCaretAlternating ----

TVXCaretAlternating::TVXCaretAlternating(std::uint8_t shape, ITimerFactory& timers)
    : TVXCaretPainted(shape), FTimer(timers.CreateTimer([this] { Tick(); })) {
  // Runs from construction, even while the caret is hidden.
  FTimer->Start(FBlinkInterval);
}

TVXCaretAlternating::~TVXCaretAlternating() { FTimer->Stop(); }

void TVXCaretAlternating::SetColor(TColor color) {
  // Repainted in place: the shape does not move.
  StoreColor(color);
  if (FDrawn) PaintShape();
}

// The covered area stays the same, so painting over it suffices and OnRestore is not called.
void TVXCaretAlternating::SetColorAlternate(TColor color) {
  FColorAlternate = color;
  if (FDrawn) PaintShape();
}

void TVXCaretAlternating::SetBlinkInterval(int intervalMs) {
  FBlinkInterval = intervalMs;
  FTimer->SetInterval(intervalMs);
}

void TVXCaretAlternating::SetVisible(bool value) {
  // A caret shown again after Deactivate alternates again.
  if (value && !FTimer->Active()) FTimer->Start(FBlinkInterval);
  TVXCaretPainted::SetVisible(value);
}

void TVXCaretAlternating::Deactivate() {
  FTimer->Stop();
  TVXCaretPainted::Deactivate();
}

void TVXCaretAlternating::Tick() {
  // The phase also advances while the caret is hidden; only the repaint depends on FDrawn.
  FAlternatePhase = !FAlternatePhase;
  if (FDrawn) PaintShape();
}

}  // namespace scandroft
