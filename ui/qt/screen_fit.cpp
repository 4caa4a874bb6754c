/*
 * Measures a window's frame and its screen's free area, then cuts the window's size and, if asked,
 * its position to what is left. An event filter on the application object does this as windows are
 * shown, and FitOnScreen can also be called directly. The arithmetic is on the client geometry, so
 * the frame margins are taken off the area first.
 */
#include "ui/qt/screen_fit.h"

#include <algorithm>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace scandroft {

namespace {

QMargins FrameOf(const QWidget& w) {
  const QRect f = w.frameGeometry(), g = w.geometry();
  return {g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom()};
}

// A window not yet shown has no frame: it will get the one its shown
// siblings have.
QMargins FrameMargins(const QWidget& window) {
  QMargins m = FrameOf(window);
  // Zero margins are the true answer for a frameless window; for another they mean that its frame
  // is not known yet.
  if (!m.isNull() || window.windowFlags() & Qt::FramelessWindowHint) return m;
  for (const QWidget* top : QApplication::topLevelWidgets()) {
    if (top == &window || !top->isVisible() || top->windowFlags() & Qt::FramelessWindowHint) continue;
    m = FrameOf(*top);
    if (!m.isNull()) return m;
  }
  return m;
}

// Popups, tool tips and splash screens take the default and are left as they are.
bool Fitted(const QWidget& w) {
  switch (w.windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
      return true;
    default:
      return false;
  }
}

class TScreenFitter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Show && object->isWidgetType()) {
      auto* w = static_cast<QWidget*>(object);
      if (w->isWindow() && Fitted(*w)) {
        const bool centred = qobject_cast<QDialog*>(w) && !w->testAttribute(Qt::WA_Moved);
        FitOnScreen(*w, !centred);
      }
    }
    // False lets the show event go on to the window itself.
    return false;
  }
};

}  // namespace

QRect ScreenArea(const QWidget& window) {
  const QScreen* screen = QGuiApplication::screenAt(window.geometry().center());
  if (!screen) screen = window.screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

void FitOnScreen(QWidget& window, bool place) {
  if (window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  const QRect area = ScreenArea(window);
  if (area.isEmpty()) return;
  const QRect room = area.marginsRemoved(FrameMargins(window));
  // A minimum larger than the screen would keep the bottom off it.
  if (window.minimumWidth() > room.width()) window.setMinimumWidth(room.width());
  // The minimums go down before the resize, because Qt holds a window to its minimum size.
  if (window.minimumHeight() > room.height()) window.setMinimumHeight(room.height());
  QRect g = window.geometry();
  g.setSize(g.size().boundedTo(room.size()));
  if (place) {
    // QRect::right() is inclusive, hence the + 1: room 0 to 999 and a width of 400 give a largest
    // left of 600. The size was cut to the room above, so the upper bound is never below the lower
    // one, as std::clamp requires.
    g.moveLeft(std::clamp(g.left(), room.left(), room.right() - g.width() + 1));
    g.moveTop(std::clamp(g.top(), room.top(), room.bottom() - g.height() + 1));
  }
  if (g == window.geometry()) return;
  if (place)
    window.setGeometry(g);
  else
    window.resize(g.size());
}

void KeepWindowsOnScreen() {
  // Goes with the application; a later one gets its own.
  static QPointer<TScreenFitter> fitter;
  if (fitter || !qApp) return;
  fitter = new TScreenFitter(qApp);
  qApp->installEventFilter(fitter);
}

}  // namespace scandroft
