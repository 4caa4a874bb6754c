#include "tools/shots/shots.h"

#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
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

bool SaveShot(QWidget& widget, const std::string& path) {
  Settle();
  if (!widget.grab().save(QString::fromStdString(path))) {
    std::fprintf(stderr, "%s: cannot write %s\n",
                 QApplication::applicationName().toUtf8().constData(), path.c_str());
    return false;
  }
  std::printf("%s\n", path.c_str());
  return true;
}

}  // namespace scandroft
