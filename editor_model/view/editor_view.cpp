/*
 * Keeps carets, page rectangle and scroll bars in step with the model, and splits each paint
 * between plain margins and the text the model draws. FPainting decides where drawing ends up:
 * while Paint holds a canvas, fills and text reach it, and at other times they become
 * invalidations for a later Paint. Carets are suspended around text drawing that could cover them,
 * then resumed by Paint's closing guard or by the InvalidateTextRect and ResumeCarets pair. The
 * carets and the model are not owned, so detaching them cleanly matters as much as attaching them.
 */
#include "editor_model/view/editor_view.h"

#include "editor_model/caret.h"
#include "editor_model/caret_pos.h"
#include "editor_model/timers.h"
#include "editor_model/viewable_editor.h"

namespace scandroft {

// The canvas painted carets draw on: the paint cycle's canvas while Paint
// runs; outside it a drawn shape becomes an invalidation of its rectangle.
class TVXEditorView::TCaretCanvas final : public ICanvas {
 public:
  explicit TCaretCanvas(TVXEditorView& view) : FView(view) {}
  // Null here means only that no paint is running: FillRect and DrawText still have an effect
  // then, as invalidations.
  bool IsNull() const override { return !FView.FPainting; }
  void FillRect(const TRect& rect, TRgb color) override {
    if (FView.FPainting)
      FView.Canvas().FillRect(rect, color);
    else
      FView.Host().Invalidate(rect);
  }
  void DrawText(TPoint origin, const TRect& clip, WideStringView text, TFontStyles style,
                TRgb fg, TRgb bg, std::span<const int> advances) override {
    if (FView.FPainting)
      FView.Canvas().DrawText(origin, clip, text, style, fg, bg, advances);
    else
      FView.Host().Invalidate(clip);
  }
  void DrawIcon(TPoint topLeft, TIconId icon) override {
    if (FView.FPainting) FView.Canvas().DrawIcon(topLeft, icon);
  }

 private:
  TVXEditorView& FView;
};

namespace {

// Both corners are tested with their edges included, as a caret that only
// touches the drawn rectangle is still overdrawn.
bool CornerIn(TPoint p, const TRect& r) {
  return p.X >= r.Left && p.X <= r.Right && p.Y >= r.Top && p.Y <= r.Bottom;
}

// A null caret touches nothing, so callers need no test before using the result. A caret {10, 0,
// 12, 16} touches {0, 16, 100, 32}, because its corner (12, 16) lies on the top edge.
bool CaretTouches(const TVXCaret* caret, const TRect& r) {
  if (!caret) return false;
  const TRect& c = caret->CaretRect();
  return CornerIn({c.Left, c.Top}, r) || CornerIn({c.Right, c.Bottom}, r);
}

// Null for a caret of another kind and for a null caret alike.
TVXCaretPainted* AsPainted(TVXCaret* caret) { return dynamic_cast<TVXCaretPainted*>(caret); }

}  // namespace

// Both timer callbacks capture this, which is why the destructor stops the timers before anything
// else.
TVXEditorView::TVXEditorView(IViewHost& host)
    : TVXEditorBaseView(host),
      FCaretCanvas(std::make_unique<TCaretCanvas>(*this)),
      FAutoScrollTimer(host.Timers().CreateTimer([this] { AutoScrollTick(); })),
      FMiddleScrollTimer(host.Timers().CreateTimer([this] { MiddleScrollTick(); })) {
  HasFoldingArea = true;
}

TVXEditorView::~TVXEditorView() {
  FAutoScrollTimer->Stop();
  FMiddleScrollTimer->Stop();
  // The window may be going away too: no invalidation on the way out.
  for (TVXCaret* caret : {FCaret, FCaretGhost}) {
    if (!caret) continue;
    caret->Deactivate();
    // The handler captured this view, and the caret can outlive it.
    if (TVXCaretPainted* painted = AsPainted(caret)) painted->OnRestore = nullptr;
  }
}

// ---- Model ----

void TVXEditorView::SetModel(TVXViewableEditor* model) {
  TVXEditorBaseView::SetModel(model);
  // The anchor and the button state refer to the previous model's text, so they go with it.
  FSelectAnchor.reset();
  FLeftButtonDown = FDragPending = FKeepSelectionOnClick = false;
  StopAutoScroll();
  if (!model) {
    Host().Invalidate({0, 0, FClientWidth, FClientHeight});
    return;
  }
  // A view without a size yet skips this; Resized does the same work once both dimensions reach 1.
  if (FClientWidth >= 1 && FClientHeight >= 1) {
    UpdatePageRect();
    model->ViewResized();
  }
  model->UpdateCaretRect();
  UpdateScrollBars();
  Host().Invalidate({0, 0, FClientWidth, FClientHeight});
}

bool TVXEditorView::ReadOnly() const { return Model() && Model()->GetReadOnly(); }

// The flag lives in the model: without one the call is dropped and ReadOnly reads false.
void TVXEditorView::SetReadOnly(bool value) {
  if (Model()) Model()->ReadOnly = value;
}

void TVXEditorView::SetScrollBars(TScrollStyle value) {
  if (value == FScrollBars) return;
  FScrollBars = value;
  UpdateScrollBars();
}

// ---- Carets ----

void TVXEditorView::AttachCaret(TVXCaret* caret) {
  if (TVXCaretPainted* painted = AsPainted(caret)) {
    painted->OnRestore = [this](TVXCaret&, const TRect& rect) { OnCaretRestore(rect); };
    painted->SetCanvas(FCaretCanvas.get(), &Host().SystemColors());
  }
  caret->SetControl(&Host());
  caret->SetClipRect(TextRect());
}

void TVXEditorView::DetachCaret(TVXCaret* caret) {
  if (TVXCaretPainted* painted = AsPainted(caret)) {
    // OnRestore must still be set at this point, since it turns the erased rectangle into an
    // invalidation. Cleared first, the caret's image could stay on the screen.
    painted->SetCanvas(nullptr);  // hides it, invalidating what it covered
    painted->OnRestore = nullptr;
  }
  caret->SetControl(nullptr);
}

void TVXEditorView::SetCaret(TVXCaret* value) {
  if (value == FCaret) return;
  // A replacement inherits the old caret's visibility; with no old caret it counts as visible, so
  // a first caret shows at once in a focused view.
  bool wasVisible = true;
  if (FCaret) {
    wasVisible = FCaret->Visible();
    DetachCaret(FCaret);
  }
  // One caret cannot fill both roles. Emptying the ghost slot first keeps it from being suspended,
  // resumed and clipped twice.
  if (value && value == FCaretGhost) {
    DetachCaret(FCaretGhost);
    FCaretGhost = nullptr;
  }
  FCaret = value;
  SetCaretShape(value ? value->Shape() : 0);
  if (!value) return;
  AttachCaret(value);
  if (Model()) {
    value->SetCaretRect(Model()->GetCaretRect());
    if (wasVisible && Focused()) value->Show();
  }
}

void TVXEditorView::SetCaretGhost(TVXCaret* value) {
  if (value == FCaretGhost) return;
  // The same rule as in SetCaret, from the other side. Going through SetCaret also resets the
  // caret shape.
  if (value && value == FCaret) SetCaret(nullptr);
  if (FCaretGhost) DetachCaret(FCaretGhost);
  FCaretGhost = value;
  if (value) AttachCaret(value);
}

void TVXEditorView::ForgetCaret(const TVXCaret* caret) {
  if (!caret || (caret != FCaret && caret != FCaretGhost)) return;
  if (caret == FCaret) {
    FCaret = nullptr;
    SetCaretShape(0);
  } else {
    FCaretGhost = nullptr;
  }
  // The caret can no longer be asked for its rectangle, so the whole text area is repainted.
  Host().Invalidate(TextRect());
}

void TVXEditorView::SetTextRect(const TRect& rect) {
  if (rect == TextRect()) return;
  TVXEditorBaseView::SetTextRect(rect);
  if (FCaret) FCaret->SetClipRect(rect);
  if (FCaretGhost) FCaretGhost->SetClipRect(rect);
}

void TVXEditorView::PositionCarets(const TRect& rect) {
  // The ghost stays put, as it marks a drop point and not the model's caret.
  if (FCaret) FCaret->SetCaretRect(rect);
}

void TVXEditorView::OnCaretRestore(const TRect& rect) {
  if (FPainting)
    PaintRect(rect);
  else
    Host().Invalidate(rect);
}

// ---- Painting ----

void TVXEditorView::Paint(const TRect& rect, ICanvas& canvas) {
  if (Drawing()) return;
  // Before the first Resized the client area is 0 by 0, so even a request for everything ends at
  // the next test.
  TRect area = rect.IsEmpty() ? TRect{0, 0, FClientWidth, FClientHeight} : rect;
  if (area.IsEmpty()) return;
  // The flag and the canvas come before Suspend: erasing a painted caret may call OnCaretRestore,
  // which then paints through this canvas.
  FPainting = true;
  SetCanvas(&canvas);
  if (FCaret) FCaret->Suspend();
  if (FCaretGhost) FCaretGhost->Suspend();
  // As a destructor this also runs when painting throws. The carets resume while the canvas is
  // still set, so they are drawn over the finished text, and the anchor icon goes on top. Clearing
  // the canvas or FPainting earlier would turn the caret drawing into invalidations.
  struct TEnd {
    TVXEditorView& View;
    ~TEnd() {
      if (View.FCaret) View.FCaret->Resume();
      if (View.FCaretGhost) View.FCaretGhost->Resume();
      if (View.FMiddleScrolling) {
        TRect icon = View.MiddleAnchorRect();
        View.Canvas().DrawIcon({icon.Left, icon.Top}, TIconId::MiddleScrollAnchor);
      }
      View.SetCanvas(nullptr);
      View.FPainting = false;
    }
  } end{*this};
  PaintRect(area);
}

// Cuts the margins off one side at a time, shrinking rect so that no corner is filled twice. With
// a 100 by 50 client the page is {4, 2, 97, 47}: a full paint fills {97, 0, 100, 50}, {0, 0, 97,
// 2}, {0, 47, 97, 50} and {0, 2, 4, 47}, leaving exactly the page for the model.
void TVXEditorView::PaintRect(TRect rect) {
  const TRgb back = BackgroundRgb();
  auto fill = [&](const TRect& part) {
    if (!part.IsEmpty()) Canvas().FillRect(part, back);
  };
  if (!Model() || !Model()->NotUpdating()) {
    fill(rect);
    return;
  }
  const TRect& page = PageRect;
  if (rect.Right > page.Right) {
    // The max keeps the cut inside rect. For a rect from 98 to 100 beside a page ending at 97, the
    // cut is 98: all of it is filled and nothing is left for the later steps.
    int cut = std::max(rect.Left, page.Right);
    fill({cut, rect.Top, rect.Right, rect.Bottom});
    rect.Right = cut;
  }
  if (rect.Top < page.Top) {
    int cut = std::min(rect.Bottom, page.Top);
    fill({rect.Left, rect.Top, rect.Right, cut});
    rect.Top = cut;
  }
  if (rect.Bottom > page.Bottom) {
    int cut = std::max(rect.Top, page.Bottom);
    fill({rect.Left, cut, rect.Right, rect.Bottom});
    rect.Bottom = cut;
  }
  if (rect.Left < page.Left) {
    int cut = std::min(rect.Right, page.Left);
    fill({rect.Left, rect.Top, cut, rect.Bottom});
    rect.Left = cut;
  }
  if (!rect.IsEmpty()) Model()->InvalidateCaretLine(rect);
}

void TVXEditorView::InvalidateTextRect(const TRect& rect) {
  TRect r = rect;
  // A rectangle without width or height would invalidate nothing, so it grows to one pixel: {10,
  // 5, 10, 20} becomes {10, 5, 11, 20}.
  if (r.Right == r.Left) r.Right = r.Left + 1;
  if (r.Bottom == r.Top) r.Bottom = r.Top + 1;
  if (!FPainting) {
    // The flags record which carets are suspended here, so that ResumeCarets resumes just those.
    // Inside Paint both are suspended already.
    FCaretHiddenForDraw = CaretTouches(FCaret, r);
    FGhostHiddenForDraw = CaretTouches(FCaretGhost, r);
    if (FCaretHiddenForDraw) FCaret->Suspend();
    if (FGhostHiddenForDraw) FCaretGhost->Suspend();
    // Outside a paint cycle nothing reaches the screen: the next one
    // paints the rectangle.
    Host().Invalidate(r);
  }
  TVXEditorBaseView::InvalidateTextRect(r);
}

void TVXEditorView::ResumeCarets() {
  TVXEditorBaseView::ResumeCarets();
  // Paint's own guard resumes the carets once all the text is drawn.
  if (FPainting) return;
  // The pointers are tested again because ForgetCaret may have cleared one since the suspend.
  if (FCaretHiddenForDraw && FCaret) FCaret->Resume();
  if (FGhostHiddenForDraw && FCaretGhost) FCaretGhost->Resume();
  FCaretHiddenForDraw = FGhostHiddenForDraw = false;
}

TRect TVXEditorView::MiddleAnchorRect() const {
  if (!FMiddleScrolling) return {};
  // A 32 pixel square around the anchor: (100, 80) gives {84, 64, 116, 96}.
  return {FMiddleAnchorX - 16, FMiddleAnchorY - 16, FMiddleAnchorX + 16, FMiddleAnchorY + 16};
}

// Has an effect only while FMiddleScrolling is set, so it must be called before that flag is
// cleared.
void TVXEditorView::InvalidateAnchor() {
  if (FMiddleScrolling) Host().Invalidate(MiddleAnchorRect());
}

// ---- Size, scroll bars, font, focus ----

void TVXEditorView::UpdatePageRect() {
  PageRect = {4, 2, FClientWidth - 3, FClientHeight - 3};
}

void TVXEditorView::Resized(int width, int height) {
  FClientWidth = width;
  FClientHeight = height;
  // A vanished window keeps its last page rectangle, and the model is not told.
  if (width < 1 || height < 1) return;
  if (!Model()) {
    UpdatePageRect();
    return;
  }
  // Asked before the page changes, as the answer must describe the old size; a caret the user had
  // scrolled away from is not pulled back.
  const bool inView = Model()->IsCaretInView();
  const TRect old = PageRect;
  UpdatePageRect();
  if (PageRect.Right != old.Right || PageRect.Bottom != old.Bottom) Model()->ViewResized();
  if (inView) Model()->ScrollToCaret();
}

void TVXEditorView::UpdateScrollBars() {
  if (!Model()) return;
  if (FScrollBars == TScrollStyle::ssVertical || FScrollBars == TScrollStyle::ssBoth) {
    TScrollInfo info;
    // The scale obtained with the bar's values is the factor ScrollRequest later applies to thumb
    // positions.
    Model()->GetScrollInfo(sbVertical, info, FVertScrollScale);
    Host().SetScrollInfo(sbVertical, info);
  }
  if (FScrollBars == TScrollStyle::ssHorizontal || FScrollBars == TScrollStyle::ssBoth) {
    TScrollInfo info;
    Model()->GetScrollInfo(sbHorizontal, info, FHorzScrollScale);
    Host().SetScrollInfo(sbHorizontal, info);
  }
}

void TVXEditorView::ScrollRequest(int bar, TScrollCode code, int pos) {
  TVXViewableEditor* model = Model();
  if (!model) return;
  const bool vertical = bar == sbVertical;
  const unsigned back = vertical ? sdUp : sdLeft;
  const unsigned forth = vertical ? sdDown : sdRight;
  const int lineStep = vertical ? 1 : 4;
  // The first flag scrolls by pages, the second goes to the very end; with neither, the last
  // argument counts lines or columns.
  switch (code) {
    case TScrollCode::scLineUp: model->Scroll(back, false, false, lineStep); break;
    case TScrollCode::scLineDown: model->Scroll(forth, false, false, lineStep); break;
    case TScrollCode::scPageUp: model->Scroll(back, true, false, 1); break;
    case TScrollCode::scPageDown: model->Scroll(forth, true, false, 1); break;
    // A thumb at 30000 with a scale of 100000 means 3000000000, which no longer fits in 32 bits.
    case TScrollCode::scPosition:
    case TScrollCode::scTrack:
      // 64-bit: the model's positions go far beyond a bar's range.
      if (vertical)
        model->SetVertScrollPos(std::int64_t(pos) * FVertScrollScale);
      else
        model->SetHorzScrollPos(std::int64_t(pos) * FHorzScrollScale);
      break;
    case TScrollCode::scTop: model->Scroll(back, false, true, 1); break;
    case TScrollCode::scBottom: model->Scroll(forth, false, true, 1); break;
    case TScrollCode::scEndScroll: break;
  }
}

void TVXEditorView::FontChanged() {
  // A hidden caret can wait, since FocusIn updates the rectangle before showing it.
  if (Model() && FCaret && FCaret->Visible()) Model()->UpdateCaretRect();
}

void TVXEditorView::FocusIn() {
  if (!Model()) return;
  if (FCaret) {
    Model()->UpdateCaretRect();
    // Placed before Show, so that the caret does not appear at its old position first.
    FCaret->SetCaretRect(Model()->GetCaretRect());
    FCaret->Show();
  }
  if (ActiveLineHighlight) Model()->ScrollCaretIntoView();
}

void TVXEditorView::FocusOut() {
  if (FCaret) FCaret->Hide();
  // The button may be released over another window, so selecting ends here without waiting for
  // MouseUp.
  FLeftButtonDown = false;
  FSelectAnchor.reset();
  StopAutoScroll();
  if (Model() && ActiveLineHighlight) Model()->ScrollCaretIntoView();
}

}  // namespace scandroft
