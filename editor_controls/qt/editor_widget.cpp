/*
 * Puts an editor view into a Qt scroll area. Event handlers translate Qt's keys, points and
 * buttons and call the view, and the view answers through the IViewHost methods at the end, which
 * repaint, set the scroll bars, the cursor and the mouse capture, and choose the font. Work in the
 * view runs through Guarded, which passes Recover along to put update counts, carets and the mouse
 * grab straight. Scrolling makes a round trip: a bar's action becomes a ScrollRequest, and the
 * position that counts comes back through SetScrollInfo.
 */
#include "editor_controls/qt/editor_widget.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyleHints>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>

#include "editor_controls/qt/qt_canvas.h"
#include "editor_controls/qt/qt_colors.h"
#include "editor_controls/qt/qt_cursors.h"
#include "editor_controls/qt/qt_drag.h"
#include "editor_controls/qt/qt_errors.h"
#include "editor_controls/qt/qt_font.h"
#include "editor_controls/qt/qt_keys.h"
#include "editor_controls/qt/qt_timers.h"
#include "editor_model/caret.h"
#include "editor_model/drag_drop_helper.h"
#include "foundations/editdata/editor_data.h"
#include "editor_model/font_metric_cache.h"
#include "editor_model/view/editor_view.h"
#include "editor_model/viewable_editor.h"
#include "platform/exceptions.h"

namespace scandroft {

namespace {

// Only the program's views take a drag of a view without a drag helper.
constexpr char kViewDragType[] = "application/x-scandroft-editor-view";
// While a drag rests within 64 pixels of an edge of the page, the text scrolls one step every 100
// ms.
constexpr int kEdgeScrollMs = 100;
constexpr int kEdgeMargin = 64;

QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }
// QRect's right() and bottom() name the last pixel inside, TRect's the first one outside: a QRect
// at 10 with a width of 5 has right() 14 and becomes Right 15.
TRect ToTRect(const QRect& r) { return {r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }

// The length is passed along, so a null character inside the text does not cut it short. It counts
// UTF-16 units: a character outside the basic plane takes two.
WideString ToWide(const QString& s) {
  return WideString(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size()));
}

TPoint PointOf(const QPointF& p) { return {qRound(p.x()), qRound(p.y())}; }

TMouseButton ButtonOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::RightButton: return TMouseButton::mbRight;
    case Qt::MiddleButton: return TMouseButton::mbMiddle;
    default: return TMouseButton::mbLeft;
  }
}

// Keys that edit or move the caret. They usually carry no printable text, so event() claims them
// by a rule of their own.
bool IsEditKey(TKey key) {
  switch (key) {
    case vkBack: case vkTab: case vkReturn: case vkPrior: case vkNext: case vkEnd:
    case vkHome: case vkLeft: case vkUp: case vkRight: case vkDown: case vkInsert:
    case vkDelete:
      return true;
    default:
      return false;
  }
}

// The view whose selection is being dragged in this process.
EditorWidget*& DraggingWidget() {
  // Null unless a view drag is running. BeginViewDrag sets it for the length of the drag, and the
  // destructor clears it when the widget goes away first.
  static EditorWidget* widget = nullptr;
  return widget;
}

// The widget a drag of the private type came from.
EditorWidget* ViewDragSource(const QDropEvent& event) {
  // The data's content is not read. A drag with the same type from another process finds no widget
  // here, gives null, and is then treated like any foreign drag, by the drag helper if there is
  // one.
  if (!event.mimeData() || !event.mimeData()->hasFormat(kViewDragType)) return nullptr;
  return DraggingWidget();
}

}  // namespace

EditorWidget::EditorWidget(QWidget* parent)
    : EditorWidget(parent, [](IViewHost& host) { return std::make_unique<TVXEditorView>(host); }) {}

// The order counts: makeView gets this widget as its host, so the colours, timers, clock, carets
// and drag backend exist before it runs. While this constructor runs, a host call reaches the
// methods of this class, not an override in a derived one.
EditorWidget::EditorWidget(QWidget* parent, const TViewFactory& makeView)
    : QAbstractScrollArea(parent),
      FColors(std::make_unique<TQtSystemColors>(palette())),
      FTimers(std::make_unique<TQtTimerFactory>()),
      FClock(std::make_unique<TSteadyClock>()) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  // Qt no longer clears the background before a paint, so the view has to fill the whole of the
  // rectangles it is given.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAcceptDrops(true);
  viewport()->setCursor(CursorFor(crIBeam));
  // Without tracking Qt reports moves just while a button is down, and the view could not follow
  // the pointer with its cursor.
  viewport()->setMouseTracking(true);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  for (int bar : {sbHorizontal, sbVertical}) {
    QScrollBar* scrollBar = bar == sbVertical ? verticalScrollBar() : horizontalScrollBar();
    scrollBar->setEnabled(false);
    // Qt emits this with the slider's position already moved but the bar's value still the old
    // one, which lets ScrollAction read the wish and then overrule it.
    connect(scrollBar, &QScrollBar::actionTriggered, this,
            [this, bar](int action) { ScrollAction(bar, action); });
    // While the thumb is dragged, ScrollAction sends scTrack; letting go adds one scPosition with
    // the final place.
    connect(scrollBar, &QScrollBar::sliderReleased, this, [this, bar, scrollBar] {
      Guarded([&] { View().ScrollRequest(bar, TScrollCode::scPosition, scrollBar->sliderPosition()); });
    });
  }
  FEdgeScroll = new QTimer(this);
  connect(FEdgeScroll, &QTimer::timeout, this, [this] { EdgeScrollTick(); });

  auto caret = std::make_unique<TVXCaretBlinkingBar>(*FTimers);
  caret->SetColor(clWindowText);
  FCaret = std::move(caret);
  auto ghost = std::make_unique<TVXCaretBar>();
  ghost->SetColor(clHighlight);
  FGhost = std::move(ghost);
  FDragBackend = std::make_unique<QtDragBackend>(this);
  FView = makeView(static_cast<IViewHost&>(*this));
  FView->SetCaret(FCaret.get());
  FView->SetCaretGhost(FGhost.get());
  const QSize size = viewport()->size();
  FView->Resized(size.width(), size.height());
}

// The view holds plain pointers to the helper, the model and the carets, so they are taken from it
// before anything is freed. It is destroyed here, by hand, while the host it calls back is still
// whole.
EditorWidget::~EditorWidget() {
  if (DraggingWidget() == this) DraggingWidget() = nullptr;
  FEdgeScroll->stop();
  FView->SetDragDropHelper(nullptr);
  FDragDropHelper.reset();
  FView->SetModel(nullptr);
  FView->SetCaretGhost(nullptr);
  FView->SetCaret(nullptr);
  FView.reset();
}

// Null takes the model away; event() then claims no keys for the view.
void EditorWidget::SetModel(TVXViewableEditor* model) {
  Guarded([&] { View().SetModel(model); });
  viewport()->update();
}

void EditorWidget::EnableDragDropHelper(bool enable) {
  // Asking for the state it already has changes nothing, so a helper in use is not replaced.
  // Below, the view gets a new helper once it is complete and lets go of the old one before it is
  // deleted.
  if (enable == static_cast<bool>(FDragDropHelper)) return;
  if (enable) {
    FDragDropHelper = std::make_unique<TDragDropHelper>(View(), *FDragBackend);
    FDragDropHelper->OnDropError = [](const std::string& message) {
      // The text is wrapped in an exception so that a failed drop takes the same road as the other
      // errors of the Qt layer.
      ReportQtError(std::make_exception_ptr(Exception(message)));
    };
    View().SetDragDropHelper(FDragDropHelper.get());
  } else {
    View().SetDragDropHelper(nullptr);
    FDragDropHelper.reset();
  }
}

void EditorWidget::SetPopupMenu(QMenu* menu) { FPopupMenu = menu; }

// ---- Errors ----

template <typename Work>
void EditorWidget::Guarded(Work&& work) {
  // The count is taken before the work starts, so Recover closes just the updates the work left
  // open: with 1 open before and 3 after a failure, it ends two and leaves the caller's own.
  TVXViewableEditor* model = FView ? FView->Model() : nullptr;
  const int updates = model ? model->UpdateCount() : 0;
  GuardQtEvent(std::forward<Work>(work), [this, updates] { Recover(updates); });
}

void EditorWidget::Recover(int updateCount) {
  if (!FView) return;
  if (TVXViewableEditor* model = FView->Model())
    while (model->UpdateCount() > updateCount) model->EndUpdate();
  // A paint that broke off is still marked as drawing and has its carets suspended. The next lines
  // do the same for a mouse grab that no middle-button scroll needs and for a caret missing
  // although the widget has the focus.
  if (FView->Drawing()) FView->ResumeCarets();
  if (!FView->MiddleScrolling() && QWidget::mouseGrabber() == viewport()) viewport()->releaseMouse();
  if (hasFocus() && FView->Caret() && !FView->Caret()->Visible()) FView->Caret()->Show();
  viewport()->update();
}

// ---- Events ----

bool EditorWidget::event(QEvent* event) {
  // Qt asks this before it looks for a matching shortcut. Accepting makes the key arrive as an
  // ordinary key press; otherwise the window's menus and shortcuts may take it.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    const TKey code = KeyOfQt(key->key());
    const TShift shift = ShiftOfQt(key->modifiers());
    const bool alone = (shift & (ssCtrl | ssAlt)) == 0;
    bool wanted = false;
    if (View().Model()) {
      if (IsEditKey(code)) {
        const bool altOnly = (shift & (ssShift | ssCtrl | ssAlt)) == ssAlt;
        // With Alt alone, the edit keys are left to the window, apart from Backspace and the four
        // arrows: Alt+Return goes to the window, Alt+Left to the view. With Shift held too,
        // altOnly is false and the view claims the key.
        const bool menuKey = altOnly && code != vkBack && code != vkLeft && code != vkRight &&
                             code != vkUp && code != vkDown;
        wanted = !menuKey && !(code == vkTab && (shift & ssCtrl));
      } else if (code != vkNone && TVXEditorView::IsShortCut(ShortCut(code, shift))) {
        wanted = true;
      } else if (alone && !key->text().isEmpty() && key->text()[0] >= QChar(32)) {
        wanted = true;  // typing is never a window's shortcut
      }
    }
    if (wanted) {
      event->accept();
      return true;
    }
  }
  return QAbstractScrollArea::event(event);
}

bool EditorWidget::viewportEvent(QEvent* event) {
  // During a middle-button scroll the pointer may leave the viewport while the scroll goes on, so
  // its cursor stays.
  if (event->type() == QEvent::Leave && !View().MiddleScrolling())
    viewport()->setCursor(CursorFor(View().DefaultCursor));
  return QAbstractScrollArea::viewportEvent(event);
}

void EditorWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  TQtCanvas canvas(painter, FFont);
  // Until this is cleared, Invalidate ignores requests from this thread; a view that touches its
  // carets while painting would otherwise order one repaint after another.
  FInPaint = true;
  Guarded([&] {
    for (const QRect& rect : event->region()) View().Paint(ToTRect(rect), canvas);
  });
  FInPaint = false;
  // SetImeCursorRect stores a null rectangle when there is no caret place to show; the composition
  // is then not drawn.
  if (!FPreedit.isEmpty() && !FImeRect.isNull()) {
    // The composition is shown at the caret until the input method commits.
    QFont font = FFont;
    font.setUnderline(true);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const QRect box(FImeRect.topLeft(), QSize(metrics.horizontalAdvance(FPreedit), metrics.height()));
    painter.fillRect(box, palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, FPreedit);
  }
}

void EditorWidget::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  const QSize size = viewport()->size();
  Guarded([&] { View().Resized(size.width(), size.height()); });
}

void EditorWidget::keyPressEvent(QKeyEvent* event) {
  bool consumed = false;
  // One press is offered in up to three steps: as an application command, as a key, and as text if
  // KeyDown did not consume it. Skipping the text after a consumed key keeps one press from acting
  // twice.
  Guarded([&] {
    if (const int command = AppCommandOfQt(event->key())) {
      consumed = View().AppCommand(command);
      return;
    }
    const TKey key = KeyOfQt(event->key());
    const TShift shift = ShiftOfQt(event->modifiers());
    consumed = key != vkNone && View().KeyDown(key, shift);
    // Characters come without Ctrl and Alt (AltGr is neither here).
    const bool plain =
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!consumed && plain && !event->text().isEmpty()) consumed = View().KeyChar(ToWide(event->text()));
  });
  // A key nobody consumed is left unaccepted, and Qt passes it on to the parent widget.
  event->setAccepted(consumed);
}

void EditorWidget::inputMethodEvent(QInputMethodEvent* event) {
  // The committed text goes into the view first; what is still being composed stays in FPreedit
  // and is painted over the text without entering the model. An empty preedit string ends the
  // composition on screen.
  Guarded([&] {
    if (!event->commitString().isEmpty()) View().ImeCommit(ToWide(event->commitString()));
  });
  FPreedit = event->preeditString();
  viewport()->update();
  event->accept();
}

QVariant EditorWidget::inputMethodQuery(Qt::InputMethodQuery query) const {
  switch (query) {
    case Qt::ImEnabled: return true;
    case Qt::ImCursorRectangle:
      // FImeRect counts from the viewport's corner, while Qt expects the widget's own coordinates,
      // hence the shift.
      return QRectF(FImeRect.translated(viewport()->geometry().topLeft()));
    case Qt::ImFont: return FFont;
    case Qt::ImHints: return int(Qt::ImhMultiLine);
    default: return QAbstractScrollArea::inputMethodQuery(query);
  }
}

void EditorWidget::mousePressEvent(QMouseEvent* event) {
  const TPoint p = PointOf(event->position());
  Guarded([&] {
    View().MouseDown(ButtonOf(event->button()), ShiftOfQt(event->modifiers(), event->buttons()), p.X, p.Y);
  });
}

// Qt reports the second press of a double click here; the third is an
// ordinary press, which the view's own timing turns into a triple click.
void EditorWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  const TPoint p = PointOf(event->position());
  Guarded([&] {
    View().MouseDown(ButtonOf(event->button()),
                     ShiftOfQt(event->modifiers(), event->buttons()) | ssDouble, p.X, p.Y);
  });
}

void EditorWidget::mouseMoveEvent(QMouseEvent* event) {
  const TPoint p = PointOf(event->position());
  Guarded([&] { View().MouseMove(ShiftOfQt(event->modifiers(), event->buttons()), p.X, p.Y); });
}

void EditorWidget::mouseReleaseEvent(QMouseEvent* event) {
  const TPoint p = PointOf(event->position());
  Guarded([&] {
    View().MouseUp(ButtonOf(event->button()), ShiftOfQt(event->modifiers(), event->buttons()), p.X, p.Y);
  });
}

void EditorWidget::wheelEvent(QWheelEvent* event) {
  // High-resolution wheels send parts of a notch: they add up.
  FWheelRemainder += event->angleDelta().y();
  // Qt counts 120 for one notch, and the division rounds towards zero, so the remainder keeps its
  // sign. Three events of 50 add up to 150: the third gives 1 notch and leaves 30; a single -150
  // gives -1 and leaves -30.
  const int notches = FWheelRemainder / 120;
  FWheelRemainder -= notches * 120;
  const TPoint p = PointOf(event->position());
  if (notches != 0) Guarded([&] { View().MouseWheel(notches, ShiftOfQt(event->modifiers()), p); });
  // Accepted even when no whole notch has come together, so that a scrolling parent does not move
  // on the parts.
  event->accept();
}

void EditorWidget::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  Guarded([&] { View().FocusIn(); });
}

void EditorWidget::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  Guarded([&] { View().FocusOut(); });
}

void EditorWidget::contextMenuEvent(QContextMenuEvent* event) {
  bool handled = false;
  // A request from the keyboard has no pointer place, which (-1, -1) tells the view. Other points
  // come in the widget's coordinates and are mapped to the viewport's.
  const TPoint point = event->reason() == QContextMenuEvent::Keyboard
                           ? TPoint{-1, -1}
                           : PointOf(viewport()->mapFrom(this, event->pos()));
  Guarded([&] { handled = View().ContextPopup(point); });
  // For the mouse, the widget opens the menu itself when the view did not handle the request. For
  // the keyboard it does not, as the event's place says nothing about the caret; the view can call
  // PopupMenu with a point of its own.
  if (!handled && FPopupMenu && event->reason() != QContextMenuEvent::Keyboard) {
    FPopupMenu->exec(event->globalPos());
    handled = true;
  }
  event->setAccepted(handled);
}

// Qt asks this when Tab is pressed. False means the focus stays, and the Tab goes on to
// keyPressEvent as an ordinary key.
bool EditorWidget::focusNextPrevChild(bool) { return false; }

void EditorWidget::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) {
    FColors->SetPalette(palette());
    viewport()->update();
  }
}

void EditorWidget::scrollContentsBy(int, int) {
  // The view scrolls its model and repaints; the bars only report.
}

// ---- Scroll bars ----

void EditorWidget::ScrollAction(int bar, int action) {
  QScrollBar* scrollBar = bar == sbVertical ? verticalScrollBar() : horizontalScrollBar();
  TScrollCode code;
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: code = TScrollCode::scLineUp; break;
    case QAbstractSlider::SliderSingleStepAdd: code = TScrollCode::scLineDown; break;
    case QAbstractSlider::SliderPageStepSub: code = TScrollCode::scPageUp; break;
    case QAbstractSlider::SliderPageStepAdd: code = TScrollCode::scPageDown; break;
    case QAbstractSlider::SliderToMinimum: code = TScrollCode::scTop; break;
    case QAbstractSlider::SliderToMaximum: code = TScrollCode::scBottom; break;
    case QAbstractSlider::SliderMove: code = TScrollCode::scTrack; break;
    default: return;
  }
  // Read before the request, because the view may call SetScrollInfo during it and move the
  // slider.
  const int position = scrollBar->sliderPosition();
  Guarded([&] { View().ScrollRequest(bar, code, position); });
  // The bar shows where the model is, not where the slider went on its own.
  const QSignalBlocker blocker(scrollBar);
  // After this handler Qt takes the slider's position as the bar's value, so what is set here is
  // where the bar ends up. With signals blocked, the correction does not come back as another
  // action.
  scrollBar->setSliderPosition(FScrollPos[bar]);
}

void EditorWidget::SetScrollInfo(int bar, const TScrollInfo& info) {
  QScrollBar* scrollBar = bar == sbVertical ? verticalScrollBar() : horizontalScrollBar();
  const QSignalBlocker blocker(scrollBar);
  const int page = std::max(1, info.Page);
  scrollBar->setRange(info.Min, std::max(info.Min, info.Max - page + 1));
  scrollBar->setPageStep(page);
  scrollBar->setSingleStep(1);
  scrollBar->setValue(info.Pos);
  // An unneeded bar is disabled, never hidden; a view that asks for the
  // horizontal bar has it while its longest line is wider than the page.
  const bool needed = info.Max - info.Min + 1 > page;
  scrollBar->setEnabled(needed);
  if (bar == sbHorizontal) {
    // Shown by hand: with its signals blocked the area does not see the
    // range change that would show it.
    const Qt::ScrollBarPolicy policy = needed ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    // A new policy lays the area out again and resizes the viewport, which reaches the view
    // through resizeEvent; setting it when nothing changed would repeat that for nothing.
    if (horizontalScrollBarPolicy() != policy) setHorizontalScrollBarPolicy(policy);
  }
  FScrollPos[bar] = info.Pos;
}

// ---- Dragging ----

void EditorWidget::BeginViewDrag() {
  auto* data = new QMimeData;
  data->setData(kViewDragType, QByteArray::number(QCoreApplication::applicationPid()));
  // Marks this widget as the source until RunDrag returns, so a drop that arrives meanwhile finds
  // it. The destructor puts the former value back even when the drag throws.
  struct TSource {
    explicit TSource(EditorWidget* w) : Saved(DraggingWidget()) { DraggingWidget() = w; }
    ~TSource() { DraggingWidget() = Saved; }
    EditorWidget* Saved;
  } source(this);
  FDragBackend->RunDrag(data, deCopy | deMove);
}

void EditorWidget::Drag(QDropEvent* event, bool drop) {
  const TPoint point = PointOf(event->position());
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  // A drag of one of this process's own views goes straight to the view and returns early, without
  // the drag helper and without the edge scrolling below.
  if (EditorWidget* source = ViewDragSource(*event)) {
    TViewDragInfo info;
    info.Source = &source->View();
    info.Point = point;
    info.Ctrl = ctrl;
    Guarded([&] {
      if (drop)
        View().Drop(info);
      else
        View().DragOver(info);
    });
    // Ctrl asks for a copy, otherwise the text moves. A drag-over that the view does not accept
    // answers deNone.
    AnswerDrop(*event, drop || info.Accept ? (ctrl ? deCopy : deMove) : deNone);
    return;
  }
  if (!FDragDropHelper) {
    event->ignore();
    return;
  }
  TDropInfo info = DropInfoOf(*event, point);
  Guarded([&] {
    if (drop)
      FDragDropHelper->Drop(info);
    else
      FDragDropHelper->DragOver(info);
  });
  AnswerDrop(*event, info.Effect);
  // Near the page's edges the text scrolls while the pointer rests.
  FEdgeScrollRequest = 0;
  // A drop leaves the request at 0, which stops the timer below. For a page from 0 to 600, a
  // pointer at 50 scrolls up and one at 550 scrolls down, as 550 is beyond 536; in a corner two
  // directions are set at once.
  if (!drop) {
    const TRect& page = View().PageRect;
    if (point.Y < page.Top + kEdgeMargin) FEdgeScrollRequest |= TDragDropHelper::kScrollUp;
    if (point.Y > page.Bottom - kEdgeMargin) FEdgeScrollRequest |= TDragDropHelper::kScrollDown;
    if (point.X < page.Left + kEdgeMargin) FEdgeScrollRequest |= TDragDropHelper::kScrollLeft;
    if (point.X > page.Right - kEdgeMargin) FEdgeScrollRequest |= TDragDropHelper::kScrollRight;
  }
  // A running timer is left to run: starting it again with each move would put off its next tick,
  // and a pointer that keeps moving would hold up the scrolling.
  if (FEdgeScrollRequest == 0)
    FEdgeScroll->stop();
  else if (!FEdgeScroll->isActive())
    FEdgeScroll->start(kEdgeScrollMs);
}

void EditorWidget::EdgeScrollTick() {
  // The helper can be switched off while the timer is still running.
  if (!FDragDropHelper || FEdgeScrollRequest == 0) {
    FEdgeScroll->stop();
    return;
  }
  // AutoScroll gets a copy, so the directions found by the last drag move stay as they are for the
  // next tick.
  unsigned request = FEdgeScrollRequest;
  Guarded([&] { FDragDropHelper->AutoScroll(request); });
}

void EditorWidget::dragEnterEvent(QDragEnterEvent* event) {
  Drag(event, false);
  // Entering must be taken for moves to follow; each move decides.
  if (ViewDragSource(*event) || FDragDropHelper) event->accept();
}

void EditorWidget::dragMoveEvent(QDragMoveEvent* event) { Drag(event, false); }

void EditorWidget::dragLeaveEvent(QDragLeaveEvent* event) {
  FEdgeScroll->stop();
  // A leave event carries no data to tell the two kinds of drag apart, so both the view and the
  // helper hear of it.
  Guarded([&] {
    View().DragLeave();
    if (FDragDropHelper) FDragDropHelper->DragLeave();
  });
  event->accept();
}

void EditorWidget::dropEvent(QDropEvent* event) {
  // Stopped here as well, because Drag returns before its timer code when the drag comes from a
  // view or there is no helper.
  FEdgeScroll->stop();
  Drag(event, true);
}

// ---- IViewHost ----

void EditorWidget::Invalidate(const TRect& rect) {
  // The queued call keeps a copy of the rectangle, since the caller's may be gone by then. The
  // viewport is its context object, so Qt drops the call if the viewport is destroyed first.
  if (QThread::currentThread() != thread()) {
    // Workers post their repaints through the dispatcher; one that reaches
    // the widget is a fault, reported, and its update is carried out on the
    // widget's thread.
    QMetaObject::invokeMethod(
        viewport(),
        [viewport = viewport(), r = ToQRect(rect)] {
          ReportQtError(std::make_exception_ptr(
              Exception("An editor view was updated from a worker thread")));
          viewport->update(r);
        },
        Qt::QueuedConnection);
    return;
  }
  // Carets shown again at the end of a paint are drawn by that paint.
  if (FInPaint) return;
  viewport()->update(ToQRect(rect));
}

TSize EditorWidget::ClientSize() const {
  const QSize size = viewport()->size();
  return {size.width(), size.height()};
}

bool EditorWidget::HasFocus() const { return hasFocus(); }

void EditorWidget::SetCursor(TCursorKind cursor) {
  // crDefault stands for the view's own DefaultCursor, not for the arrow of the window system.
  viewport()->setCursor(CursorFor(cursor == crDefault ? View().DefaultCursor : cursor));
}

void EditorWidget::SetImeCursorRect(const TRect& rect) {
  // An empty rectangle becomes a null one, which also keeps paintEvent from drawing a composition.
  // The input method is told while this widget has the focus; without it, the place would belong
  // to another widget.
  FImeRect = rect.IsEmpty() ? QRect() : ToQRect(rect);
  if (hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
}

void EditorWidget::SetMouseCapture(bool capture) {
  if (capture)
    viewport()->grabMouse();
  else if (QWidget::mouseGrabber() == viewport())
    viewport()->releaseMouse();
}

int EditorWidget::DragThreshold() const { return QApplication::startDragDistance(); }

int EditorWidget::WheelScrollLines() const { return QApplication::wheelScrollLines(); }

void EditorWidget::SetFocus() { setFocus(Qt::MouseFocusReason); }

void EditorWidget::CompleteComposition() {
  // The text under composition comes back as a commit string through inputMethodEvent, which puts
  // it into the view.
  if (!FPreedit.isEmpty()) QGuiApplication::inputMethod()->commit();
}

bool EditorWidget::PopupMenu(TPoint clientPoint) {
  // False tells the view that no menu was shown. Otherwise exec returns after the menu has closed,
  // so its command may already have run by then.
  if (!FPopupMenu) return false;
  FPopupMenu->exec(viewport()->mapToGlobal(QPoint(clientPoint.X, clientPoint.Y)));
  return true;
}

const ISystemColors& EditorWidget::SystemColors() const { return *FColors; }

std::unique_ptr<IFontMetrics> EditorWidget::UseFont(const TFontSpec& font) {
  // paintEvent and the input method use this same font, so the text is drawn with the font the
  // view measures with.
  FFont = EditorQFont(font);
  return std::make_unique<TQtFontMetrics>(FFont);
}

TFontMetricList& EditorWidget::FontMetricCache() { return ScreenFontMetrics(); }

ITimerFactory& EditorWidget::Timers() { return *FTimers; }

IClock& EditorWidget::Clock() { return *FClock; }

}  // namespace scandroft
