// The on-screen editor: a scroll area that shows a TVXEditorView and hands
// it the window's events. The view holds every rule (keys, mouse, carets,
// scrolling, dragging); this widget only translates events and draws what
// the view paints.
//
// Every event handler runs through GuardQtEvent: an error is reported
// through the program's reporter, and the widget closes updates left open,
// shows its caret again and repaints.
#pragma once

#include <functional>
#include <memory>

#include <QAbstractScrollArea>
#include <QFont>
#include <QRect>
#include <QString>

#include "editor_model/view_host.h"

class QMenu;
class QTimer;

namespace scandroft {

class TDragDropHelper;
class TQtSystemColors;
class TQtTimerFactory;
class TSteadyClock;
class TVXCaret;
class TVXEditorView;
class TVXViewableEditor;
class QtDragBackend;

class EditorWidget : public QAbstractScrollArea, private IViewHost {
 public:
  explicit EditorWidget(QWidget* parent = nullptr);
  ~EditorWidget() override;

  TVXEditorView& View() { return *FView; }
  // Shows model (not owned).
  void SetModel(TVXViewableEditor* model);
  // Drags to and from other programs through a helper of this widget;
  // without one, the selection drags only to the program's editor views.
  void EnableDragDropHelper(bool enable);
  TDragDropHelper* DragDropHelper() const { return FDragDropHelper.get(); }
  // The caret the widget made (a blinking bar); the ghost caret of drops.
  TVXCaret& DefaultCaret() { return *FCaret; }
  // Shown for the context menu (not owned; null: none).
  void SetPopupMenu(QMenu* menu);
  // The input-method text being composed, drawn over the caret.
  const QString& Preedit() const { return FPreedit; }

  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 protected:
  // Makes the view the widget shows (a control deriving from the view);
  // the host is the widget.
  using TViewFactory = std::function<std::unique_ptr<TVXEditorView>(IViewHost& host)>;
  EditorWidget(QWidget* parent, const TViewFactory& makeView);

  bool event(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool focusNextPrevChild(bool next) override;
  void changeEvent(QEvent* event) override;

 private:
  // ---- IViewHost ----
  void Invalidate(const TRect& rect) override;
  TSize ClientSize() const override;
  bool HasFocus() const override;
  void SetScrollInfo(int bar, const TScrollInfo& info) override;
  void SetCursor(TCursorKind cursor) override;
  void SetImeCursorRect(const TRect& rect) override;
  void SetMouseCapture(bool capture) override;
  int DragThreshold() const override;
  int WheelScrollLines() const override;
  bool ScrollLockOn() const override { return false; }
  void SetFocus() override;
  void CompleteComposition() override;
  bool PopupMenu(TPoint clientPoint) override;
  void BeginViewDrag() override;
  const ISystemColors& SystemColors() const override;
  std::unique_ptr<IFontMetrics> UseFont(const TFontSpec& font) override;
  TFontMetricList& FontMetricCache() override;
  ITimerFactory& Timers() override;
  IClock& Clock() override;

  // Runs work on the view; an error is reported and the widget recovers.
  template <typename Work>
  void Guarded(Work&& work);
  void Recover(int updateCount);
  void ScrollAction(int bar, int action);
  void Drag(QDropEvent* event, bool drop);
  void EdgeScrollTick();

  // In the order they go away last: the view refers to all before it.
  std::unique_ptr<TQtSystemColors> FColors;
  std::unique_ptr<TQtTimerFactory> FTimers;
  std::unique_ptr<TSteadyClock> FClock;
  std::unique_ptr<TVXCaret> FCaret;
  std::unique_ptr<TVXCaret> FGhost;
  std::unique_ptr<QtDragBackend> FDragBackend;
  std::unique_ptr<TVXEditorView> FView;
  std::unique_ptr<TDragDropHelper> FDragDropHelper;
  QMenu* FPopupMenu = nullptr;
  int FScrollPos[2] = {0, 0};
  QFont FFont;
  QRect FImeRect;
  QString FPreedit;
  int FWheelRemainder = 0;  // eighths of a degree short of a notch
  // A drop from another program near the page's edges scrolls.
  QTimer* FEdgeScroll = nullptr;
  unsigned FEdgeScrollRequest = 0;
  bool FInPaint = false;
};

}  // namespace scandroft
