#include "tools/shots/shots.h"

#include <cstdio>

#include <QApplication>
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
  menu.popup(at);
  Settle();
  // The menu with some of what it stands over, on the left and above.
  QScreen* screen = menu.screen();
  const QRect area = menu.geometry().united(QRect(at - QPoint(180, 60), QSize(1, 1)))
                         .adjusted(0, 0, 60, 40)
                         .intersected(screen->geometry());
  const QPixmap picture = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
  menu.close();
  return SavePixmap(picture, path);
}

}  // namespace scandroft
