/*
 * Connects Qt's paint and mouse events to the printer that draws the page, and carries the
 * printer's requests for repainting, size, cursor and hints back to Qt. The printer is borrowed
 * and may be absent; then only the backdrop is painted and the printer's share of the mouse
 * handling is skipped. Calls into the printer run inside GuardQtEvent, because Qt does not support
 * exceptions leaving an event handler.
 */
#include "editor_controls/print/qt/print_page_widget.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "editor_controls/print/editor_printer.h"
#include "editor_controls/print/qt/print_font.h"
#include "editor_controls/qt/qt_canvas.h"
#include "editor_controls/qt/qt_errors.h"
#include "editor_controls/qt/qt_keys.h"

namespace scandroft {

namespace {

// The preview's font sizes are points on a 96-dpi screen, whatever the
// screen says of itself, so that text keeps its place on the scaled page.
constexpr double kPreviewDpi = 96;

// Buttons other than right and middle count as the left one.
TMouseButton ButtonOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::RightButton:
      return TMouseButton::mbRight;
    case Qt::MiddleButton:
      return TMouseButton::mbMiddle;
    default:
      return TMouseButton::mbLeft;
  }
}

}  // namespace

TPrintPageWidget::TPrintPageWidget(QWidget* parent) : QWidget(parent) {
  // Without tracking, moves arrive only while a button is down, and the printer could not change
  // the cursor over a margin beforehand.
  setMouseTracking(true);
  // Tells Qt not to clear the widget first, so paintEvent has to cover its whole area.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPrintPageWidget::Invalidate() { update(); }

void TPrintPageWidget::SetPreviewSize(TSize size) { resize(size.Width, size.Height); }

void TPrintPageWidget::SetCursor(TPreviewCursor cursor) {
  switch (cursor) {
    case TPreviewCursor::SizeWE:
      setCursor(Qt::SizeHorCursor);
      break;
    case TPreviewCursor::SizeNS:
      setCursor(Qt::SizeVerCursor);
      break;
    default:
      unsetCursor();
      break;
  }
}

void TPrintPageWidget::ShowHint(const WideString& text, TPoint at) {
  // The text is kept as well as shown, so HintText can report it.
  FHint = QString::fromStdU16String(text);
  QToolTip::showText(mapToGlobal(QPoint(at.X, at.Y)), FHint, this);
}

void TPrintPageWidget::HideHint() {
  FHint.clear();
  QToolTip::hideText();
}

void TPrintPageWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Around the sheet and its shadow: the scroll area's dark backdrop.
  painter.fillRect(rect(), palette().dark());
  if (!FPrinter) return;
  // The font is made afresh for each paint, so a change of the printer's preview font shows at the
  // next update.
  TQtCanvas canvas(painter, PrintQFont(FPrinter->PreviewFont(), kPreviewDpi));
  GuardQtEvent([&] { FPrinter->Paint(canvas); });
}

void TPrintPageWidget::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (FPrinter)
    GuardQtEvent([&] {
      FPrinter->MouseDown(ButtonOf(event->button()), ShiftOfQt(event->modifiers(), event->buttons()),
                          p.x(), p.y());
    });
}

void TPrintPageWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (FPrinter)
    GuardQtEvent([&] {
      FPrinter->MouseMove(ShiftOfQt(event->modifiers(), event->buttons()), p.x(), p.y());
    });
  // Called with or without a printer, and after it, so panning scrolls the page only once the
  // printer has seen the position.
  if (OnMouseMove) OnMouseMove(event);
}

void TPrintPageWidget::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (FPrinter)
    GuardQtEvent([&] {
      FPrinter->MouseUp(ButtonOf(event->button()), ShiftOfQt(event->modifiers(), event->buttons()),
                        p.x(), p.y());
    });
}

void TPrintPageWidget::leaveEvent(QEvent*) {
  if (FPrinter) GuardQtEvent([&] { FPrinter->MouseLeave(); });
}

}  // namespace scandroft
