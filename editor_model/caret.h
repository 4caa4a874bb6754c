// The carets the editor draws itself: bars of any width, blocks, blinking
// and alternating in two colours, and the ghost caret of dragging.
//
// A painted caret fills its shape on a canvas, clipped to its clip
// rectangle (the view's text rectangle). It never saves pixels: erasing asks
// its OnRestore handler (the view) to repaint what the shape covered, and
// the view paints the text, then the carets, in its next paint. With
// WinCaret on, the caret keeps the host's input-method rectangle at its
// place. Carets belong to whoever made them (the preferences), not to the
// views that show them. Main thread only; the timers tick on it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "editor_model/canvas.h"
#include "editor_model/colors.h"
#include "editor_model/free_notifier.h"
#include "editor_model/geometry.h"

namespace scandroft {

class ISystemColors;
class ITimer;
class ITimerFactory;
class IViewHost;

constexpr std::uint8_t kCaretShapeBar = 1;
constexpr std::uint8_t kCaretShapeSquare = 2;

class TVXCaret {
 public:
  virtual ~TVXCaret();
  TVXCaret(const TVXCaret&) = delete;
  TVXCaret& operator=(const TVXCaret&) = delete;

  // Keep the input-method rectangle at the caret while it is shown.
  bool WinCaret = true;

  bool Visible() const { return FVisible; }
  bool Drawn() const { return FDrawn; }
  // Where the caret may draw; empty: wherever the canvas draws.
  const TRect& ClipRect() const { return FClipRect; }
  // The character cell at the caret.
  const TRect& CaretRect() const { return FCaretRect; }
  std::uint8_t Shape() const { return FShape; }
  IViewHost* Control() const { return FControl; }

  virtual void DrawCaret() = 0;
  virtual void EraseCaret() = 0;
  virtual void SetVisible(bool value);
  virtual void SetCaretRect(const TRect& rect);
  // Shows the caret again when Suspend hid it.
  virtual void Resume();
  // Hides the caret, remembering whether it was visible.
  virtual void Suspend();
  // Detaches from its view: hidden, not drawn, no control.
  virtual void Deactivate();

  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  void SetControl(IViewHost* control);
  void SetClipRect(const TRect& rect);
  // Tells the views and controls showing the caret that it goes away.
  TFreeNotifier& FreeNotifier() { return FFreeNotifier; }

 protected:
  explicit TVXCaret(std::uint8_t shape) : FShape(shape) {}
  // The input-method rectangle: one pixel wide at the caret's left edge.
  void PlaceImeRect(bool show);

  bool FSavedVisible = false;
  bool FDrawn = false;
  TRect FClipRect;
  TRect FCaretRect;
  std::uint8_t FShape;
  bool FVisible = false;
  IViewHost* FControl = nullptr;  // not owned

 private:
  TFreeNotifier FFreeNotifier;
};

class TVXCaretPainted : public TVXCaret {
 public:
  using TRestoreEvent = std::function<void(TVXCaret& sender, const TRect& rect)>;

  // Called with the covered rectangle when the shape is erased.
  TRestoreEvent OnRestore;

  ICanvas* Canvas() const { return FCanvas; }
  // Where the caret draws (not owned) and the palette its colours resolve
  // through; hides the caret first when the canvas changes.
  void SetCanvas(ICanvas* canvas, const ISystemColors* systemColors = nullptr);
  // SavedRect is not empty.
  bool Saved() const { return FSaved; }
  // The part of the shape inside the clip rectangle.
  const TRect& SavedRect() const { return FSavedRect; }
  TColor Color() const { return FColor; }
  virtual void SetColor(TColor color);

  void DrawCaret() override;
  void EraseCaret() override;
  void Resume() override;
  void Suspend() override;
  void Deactivate() override;

 protected:
  explicit TVXCaretPainted(std::uint8_t shape) : TVXCaret(shape) {}
  // Fills SavedRect in ShapeColor().
  virtual void PaintShape();
  virtual TColor ShapeColor() const { return FColor; }
  // A bar Width pixels wide centred on the caret rectangle's left edge, or
  // the whole caret rectangle.
  TRect ShapeRect() const;
  int Width() const { return FWidth; }
  void StoreColor(TColor color) { FColor = color; }
  // Erases, stores, draws again: a change of look leaves nothing behind.
  void SetWidth(int width);
  void ChangeLook(const std::function<void()>& change);

 private:
  ICanvas* FCanvas = nullptr;  // not owned
  const ISystemColors* FSystemColors = nullptr;
  bool FSaved = false;
  TRect FSavedRect;
  TColor FColor = clBlack;
  int FWidth = 2;
};

class TVXCaretBar final : public TVXCaretPainted {
 public:
  TVXCaretBar() : TVXCaretPainted(kCaretShapeBar) {}
  using TVXCaretPainted::SetWidth;
  using TVXCaretPainted::Width;
};

class TVXCaretSquare final : public TVXCaretPainted {
 public:
  TVXCaretSquare() : TVXCaretPainted(kCaretShapeSquare) {}
};

// Blinks every 500 ms while visible; a caret that moves shows at once.
class TVXCaretBlinking : public TVXCaretPainted {
 public:
  static constexpr int kBlinkMs = 500;
  ~TVXCaretBlinking() override;

  void SetVisible(bool value) override;
  void SetCaretRect(const TRect& rect) override;
  void Deactivate() override;

 protected:
  TVXCaretBlinking(std::uint8_t shape, ITimerFactory& timers);

 private:
  void Tick();
  std::unique_ptr<ITimer> FTimer;
};

class TVXCaretBlinkingBar final : public TVXCaretBlinking {
 public:
  explicit TVXCaretBlinkingBar(ITimerFactory& timers)
      : TVXCaretBlinking(kCaretShapeBar, timers) {}
  using TVXCaretPainted::SetWidth;
  using TVXCaretPainted::Width;
};

class TVXCaretBlinkingSquare final : public TVXCaretBlinking {
 public:
  explicit TVXCaretBlinkingSquare(ITimerFactory& timers)
      : TVXCaretBlinking(kCaretShapeSquare, timers) {}
};

// Always drawn while visible, switching between Color and ColorAlternate
// every BlinkInterval.
class TVXCaretAlternating : public TVXCaretPainted {
 public:
  ~TVXCaretAlternating() override;

  TColor ColorAlternate() const { return FColorAlternate; }
  void SetColor(TColor color) override;
  void SetColorAlternate(TColor color);
  int BlinkInterval() const { return FBlinkInterval; }
  void SetBlinkInterval(int intervalMs);

  void SetVisible(bool value) override;
  void Deactivate() override;

 protected:
  TVXCaretAlternating(std::uint8_t shape, ITimerFactory& timers);
  TColor ShapeColor() const override { return FAlternatePhase ? FColorAlternate : Color(); }

 private:
  void Tick();
  std::unique_ptr<ITimer> FTimer;
  TColor FColorAlternate = 0x0000FF;
  int FBlinkInterval = 500;
  bool FAlternatePhase = false;
};

class TVXCaretAlternatingBar final : public TVXCaretAlternating {
 public:
  explicit TVXCaretAlternatingBar(ITimerFactory& timers)
      : TVXCaretAlternating(kCaretShapeBar, timers) {}
  using TVXCaretPainted::SetWidth;
  using TVXCaretPainted::Width;
};

class TVXCaretAlternatingSquare final : public TVXCaretAlternating {
 public:
  explicit TVXCaretAlternatingSquare(ITimerFactory& timers)
      : TVXCaretAlternating(kCaretShapeSquare, timers) {}
};

}  // namespace scandroft
