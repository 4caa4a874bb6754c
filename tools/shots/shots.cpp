#include "tools/shots/shots.h"

#include <cstdio>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWidget>

namespace scandroft {

bool WaitUntil(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < 30000) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
  return done();
}

void Settle() {
  for (int i = 0; i < 25; ++i) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(20);
  }
}

namespace {

bool SavePixmap(const QPixmap& picture, const std::string& path) {
  if (!picture.save(QString::fromStdString(path))) {
    std::fprintf(stderr, "%s: cannot write %s\n",
                 QApplication::applicationName().toUtf8().constData(), path.c_str());
    return false;
  }
  std::printf("%s\n", path.c_str());
  return true;
}

}  // namespace

bool SaveShot(QWidget& widget, const std::string& path) {
  Settle();
  return SavePixmap(widget.grab(), path);
}

bool MenuShot(QMenu& menu, QWidget& over, const QPoint& point, const std::string& path) {
  const QPoint at = over.mapToGlobal(point);
  QScreen* screen = over.screen();
  // The pointer where a right-click would be: Qt opens a menu that does not
  // fit below such a click above it, and pushes one that is not at the
  // pointer to the screen's foot, over the desktop below a window.
  QCursor::setPos(screen, at);
  menu.popup(at);
  Settle();
  // The whole window as the screen shows it, its menu open. Xvfb paints no
  // desktop: what lies past the window would be a black band.
  const QRect frame = over.window()->frameGeometry();
  const QRect menuFrame = menu.geometry();
  const bool inside = screen->geometry().contains(frame) && frame.contains(menuFrame);
  const QPixmap picture =
      inside ? screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()) : QPixmap();
  // Off the window before the menu closes: the control under the pointer
  // then would show its hint in the assistant of the next pictures.
  QCursor::setPos(screen, screen->geometry().bottomRight());
  Settle();
  menu.close();
  if (!inside) {
    std::fprintf(stderr, "%s: %s: the menu at %d,%d (%dx%d) lies past the window or the screen\n",
                 QApplication::applicationName().toUtf8().constData(), path.c_str(),
                 menuFrame.x(), menuFrame.y(), menuFrame.width(), menuFrame.height());
    return false;
  }
  return SavePixmap(picture, path);
}

}  // namespace scandroft
