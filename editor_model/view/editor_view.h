// The screen view of an editor model, without a toolkit: the window behind
// it (IViewHost) forwards its events here, and the view turns them into model
// operations.
//
// Painting happens only inside Paint: drawing a model does outside it
// (InvalidateTextRect ... ResumeCarets) goes to the null canvas and becomes
// an invalidation of the rectangle, which the next Paint draws. The view is
// the restore handler of its painted carets, so showing or erasing a caret
// invalidates its rectangle; Paint draws the text, then the carets.
//
// Keys (KeyDown, KeyChar, ImeCommit, AppCommand, HandleShortCut) are in
// editor_keys.cpp, the mouse and dragging in editor_mouse.cpp. Main thread
// only; the timers tick on it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "editor_model/base_view.h"
#include "editor_model/input.h"
#include "editor_model/view/keys.h"

namespace scandroft {

class ITimer;
class TCaretPos;
class TDragDropHelper;
class TVXCaret;

enum class TBorderStyle : std::uint8_t { bsNone, bsSingle };
enum class TScrollStyle : std::uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };

// What a scroll bar asks for; "up" is "left" on the horizontal bar.
enum class TScrollCode : std::uint8_t {
  scLineUp,
  scLineDown,
  scPageUp,
  scPageDown,
  scPosition,  // the thumb was released at a position
  scTrack,     // the thumb is being dragged
  scTop,
  scBottom,
  scEndScroll,
};

// An editor drag over a view (in-process, between the program's views).
struct TViewDragInfo {
  class TVXEditorView* Source = nullptr;  // the view the drag came from
  TPoint Point;
  bool Ctrl = false;    // copy instead of move
  bool Accept = false;  // out: the view takes the drop here
};

// Middle-button scrolling, for the host's cursor and the anchor icon.
constexpr int kMiddleScrollDeadZone = 16;  // pixels around the anchor
constexpr int kMiddleScrollRange = 200;    // pixels to the fastest speed

class TVXEditorView : public TVXEditorBaseView {
 public:
  using TKeyEvent = std::function<void(TVXEditorView& sender, TKey& key, TShift shift)>;
  using TKeyPressEvent = std::function<void(TVXEditorView& sender, WideChar& key)>;
  using TMouseEvent =
      std::function<void(TVXEditorView& sender, TMouseButton button, TShift shift, int x, int y)>;
  using TMouseMoveEvent = std::function<void(TVXEditorView& sender, TShift shift, int x, int y)>;
  using TContextPopupEvent =
      std::function<void(TVXEditorView& sender, TPoint point, bool& handled)>;
  using TDragOverEvent = std::function<void(TVXEditorView& sender, TViewDragInfo& info)>;
  using TDragDropEvent = std::function<void(TVXEditorView& sender, const TViewDragInfo& info)>;

  static constexpr int kAutoScrollMs = 16;
  static constexpr int kTripleClickMs = 500;
  static constexpr int kTripleClickPixels = 5;

  explicit TVXEditorView(IViewHost& host);
  ~TVXEditorView() override;

  // ---- Events for the owner (fired before the view's own handling) ----
  // Setting key to 0 keeps the view from handling it.
  TKeyEvent OnKeyDown;
  // Setting key to 0 keeps the character out of the text.
  TKeyPressEvent OnKeyPress;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  TContextPopupEvent OnContextPopup;
  // Decides over an editor drag instead of the view (Accept starts True).
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;

  TCursorKind DefaultCursor = crIBeam;
  // Lines per automatic-scroll tick.
  int AutoScrollStep = 1;

  // ---- Model ----
  // Shows model (not owned; null: none), placing carets and scroll bars.
  void SetModel(TVXViewableEditor* model);
  // A concrete view makes and frees its model (and its data) here; the
  // defaults have none, for owners that call SetModel themselves.
  virtual TVXViewableEditor* CreateModel() { return nullptr; }
  virtual void DestroyModel() {}

  bool ReadOnly() const;
  void SetReadOnly(bool value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle value) { FBorderStyle = value; }
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle value);

  // ---- Carets (not owned) ----
  TVXCaret* Caret() const { return FCaret; }
  virtual void SetCaret(TVXCaret* value);
  // The second caret, showing the drop point while dragging.
  TVXCaret* CaretGhost() const { return FCaretGhost; }
  virtual void SetCaretGhost(TVXCaret* value);
  // Drops caret (the caret or the ghost) without calling it: it is being
  // destroyed. Its place is repainted.
  void ForgetCaret(const TVXCaret* caret);

  // ---- What the window forwards ----
  // Paints rect (client coordinates; empty: the whole client area) on
  // canvas, then the carets and the middle-scroll anchor.
  void Paint(const TRect& rect, ICanvas& canvas);
  void Resized(int width, int height);
  void ScrollRequest(int bar, TScrollCode code, int pos);
  void FocusIn();
  void FocusOut();
  // True when the key was consumed; false leaves it to the window (menus,
  // focus moves).
  virtual bool KeyDown(TKey key, TShift shift);
  // Typed text: one character, or a surrogate pair at once. True when it
  // was consumed (also when read-only); control characters are not.
  bool KeyChar(WideStringView text);
  // The result string of an input method.
  void ImeCommit(WideStringView text);
  // Application commands 34 undo, 35 redo, 36 copy, 37 cut, 38 paste; true
  // when handled.
  bool AppCommand(int command);
  // Runs the editor shortcut; true when shortCut is one (also when its
  // command found nothing to do).
  bool HandleShortCut(TShortCut shortCut);
  // shortCut is in the editor's table: a window lets the editor have it
  // first while the editor has the focus.
  static bool IsShortCut(TShortCut shortCut);
  // KeyDown would consume the key (its owner's OnKeyDown aside): the
  // window lets such keys win over its menu shortcuts while the view has
  // the focus.
  bool TakesKey(TKey key, TShift shift) const;
  // shift carries ssDouble for the second press of a double click.
  void MouseDown(TMouseButton button, TShift shift, int x, int y);
  void MouseMove(TShift shift, int x, int y);
  void MouseUp(TMouseButton button, TShift shift, int x, int y);
  // notches > 0: the wheel turned away from the user (up), < 0 toward.
  // Always handled.
  void MouseWheel(int notches, TShift shift, TPoint point);
  // The context menu asked for at point; (-1, -1) from the keyboard. True
  // when handled.
  bool ContextPopup(TPoint point);
  // An editor drag from another of the program's views (or this one).
  void DragOver(TViewDragInfo& info);
  void DragLeave();
  void Drop(const TViewDragInfo& info);
  // Begins dragging the selection at once (no threshold).
  virtual void StartDrag();
  // Drags to and from other programs (not owned; null: only the program's
  // editor views take this view's drags).
  TDragDropHelper* DragDropHelper() const { return FDragDropHelper; }
  // Also shows its drop point with the ghost caret.
  void SetDragDropHelper(TDragDropHelper* helper);

  // ---- State, read by the window and tests ----
  bool Painting() const { return FPainting; }
  bool MiddleScrolling() const { return FMiddleScrolling; }
  TPoint MiddleAnchor() const { return {FMiddleAnchorX, FMiddleAnchorY}; }
  int MiddleScrollSpeed() const { return FMiddleScrollSpeed; }
  int MiddleScrollInterval() const { return FMiddleScrollInterval; }
  bool LeftButtonDown() const { return FLeftButtonDown; }
  bool SelectingWords() const { return FSelectingWords; }
  bool SelectingParas() const { return FSelectingParas; }
  bool DragPending() const { return FDragPending; }
  bool DragOverActive() const { return FDragOverActive; }
  bool KeepSelectionOnClick() const { return FKeepSelectionOnClick; }
  unsigned AutoScrollDirection() const { return FAutoScrollDirection; }
  const ITimer& AutoScrollTimer() const { return *FAutoScrollTimer; }
  const ITimer& MiddleScrollTimer() const { return *FMiddleScrollTimer; }
  int HorzScrollScale() const { return FHorzScrollScale; }
  int VertScrollScale() const { return FVertScrollScale; }
  int ClientWidth() const { return FClientWidth; }
  int ClientHeight() const { return FClientHeight; }
  // Where the anchor icon is drawn while middle-scrolling (empty: nowhere).
  TRect MiddleAnchorRect() const;

  // ---- Base view operations ----
  void SetTextRect(const TRect& rect) override;
  void PositionCarets(const TRect& rect) override;
  void InvalidateTextRect(const TRect& rect) override;
  void ResumeCarets() override;
  void UpdateScrollBars() override;
  // PageRect := (4, 2, width - 3, height - 3).
  virtual void UpdatePageRect();

 protected:
  void FontChanged() override;
  // Undo and redo through the model's undo list, when it has a step.
  void UndoStep();
  void RedoStep();
  bool HasUndo() const;
  bool HasRedo() const;

 private:
  class TCaretCanvas;

  // Paint step 4: the margins outside PageRect in the control colour, the
  // rest through the model.
  void PaintRect(TRect rect);
  void OnCaretRestore(const TRect& rect);
  void AttachCaret(TVXCaret* caret);
  void DetachCaret(TVXCaret* caret);
  // Keys.
  bool HandleArrowUpDown(bool down, TShift shift);
  bool HandleEditKey(TKey key, TShift shift);
  void InsertTyped(WideStringView text);
  // Mouse.
  bool AllowVirtual(TShift shift) const;
  void EndMiddleScrolling();
  void LeftDown(TShift shift, int x, int y);
  void MiddleMove(int y);
  void SelectToPoint(TShift shift, int x, int y);
  void FollowWithUnits(TShift shift);
  void ShowGhost(const TRect* rect);
  void AutoScrollTick();
  void MiddleScrollTick();
  void StopAutoScroll();
  void InvalidateAnchor();

  TBorderStyle FBorderStyle = TBorderStyle::bsSingle;
  TScrollStyle FScrollBars = TScrollStyle::ssVertical;
  TVXCaret* FCaret = nullptr;       // not owned
  TVXCaret* FCaretGhost = nullptr;  // not owned
  std::unique_ptr<TCaretCanvas> FCaretCanvas;
  bool FPainting = false;
  bool FCaretHiddenForDraw = false;
  bool FGhostHiddenForDraw = false;
  int FClientWidth = 0;
  int FClientHeight = 0;
  int FHorzScrollScale = 0;
  int FVertScrollScale = 0;
  TDragDropHelper* FDragDropHelper = nullptr;  // not owned

  // Mouse state.
  bool FLeftButtonDown = false;
  bool FSelectingWords = false;
  bool FSelectingParas = false;
  bool FDragOverActive = false;
  std::int64_t FLastDoubleClickTime = INT64_MIN / 2;
  int FLastDoubleClickX = 0;
  int FLastDoubleClickY = 0;
  bool FDragPending = false;
  TPoint FDragStartPoint;
  std::unique_ptr<TCaretPos> FSelectAnchor;
  bool FKeepSelectionOnClick = false;
  unsigned FAutoScrollDirection = 0;
  TShift FLastShift = 0;
  int FLastMouseX = INT32_MIN;
  int FLastMouseY = INT32_MIN;
  bool FMiddleScrolling = false;
  int FMiddleAnchorX = 0;
  int FMiddleAnchorY = 0;
  int FMiddleScrollSpeed = 0;
  int FMiddleScrollInterval = 0;
  std::unique_ptr<ITimer> FAutoScrollTimer;
  std::unique_ptr<ITimer> FMiddleScrollTimer;
};

}  // namespace scandroft
