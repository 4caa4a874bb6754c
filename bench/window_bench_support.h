// What the benchmarks that drive the window share: their start in a
// private home, a meter of the event loop's longest stall and a wait that
// keeps the loop running.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "editor_controls/qt/qt_dispatcher_pump.h"
#include "model/model.h"
#include "ui/ui.h"

namespace scandroft::bench {

// The folder home (below the temporary folder) made the process's home, so
// settings, histories and the undo manager's sockets stay out of the
// user's: what an earlier run left there is cleared, other files (a
// benchmark's fixture tree) are kept.
inline void PrivateHome(const std::string& home) {
  namespace fs = std::filesystem;
  const std::string path = (fs::temp_directory_path() / home).string();
  for (const char* left : {"/.config", "/.local", "/run"}) fs::remove_all(path + left);
  fs::create_directories(path + "/run");
  fs::permissions(path + "/run", fs::perms::owner_all);
  setenv("HOME", path.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (path + "/.config").c_str(), 1);
  setenv("XDG_DATA_HOME", (path + "/.local/share").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (path + "/run").c_str(), 1);
}

// Once per process: the private home, the model's tables and a
// QApplication named name (offscreen unless QT_QPA_PLATFORM names a
// platform) that pumps the dispatcher.
inline QApplication& WindowApp(const char* name, const std::string& home) {
  static QApplication* app = [&] {
    PrivateHome(home);
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    InitModel();
    InitUi();
    static int argc = 1;
    static std::string program = name;
    static char* argv[] = {program.data(), nullptr};
    auto* made = new QApplication(argc, argv);
    PumpDispatcherFromQt();
    return made;
  }();
  return *app;
}

// The longest gap between two ticks of a 1 ms timer while it runs.
class TStallMeter {
 public:
  TStallMeter() {
    FTick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&FTick, &QTimer::timeout, [this] {
      const qint64 now = FClock.nsecsElapsed();
      FLongest = std::max(FLongest, now - FLast);
      FLast = now;
    });
  }
  void Start() {
    FClock.start();
    FLast = 0;
    FLongest = 0;
    FTick.start(1);
  }
  // The time since Start, in seconds.
  double Stop() {
    FTick.stop();
    return static_cast<double>(FClock.nsecsElapsed()) / 1e9;
  }
  double LongestMilliseconds() const { return static_cast<double>(FLongest) / 1e6; }

 private:
  QElapsedTimer FClock;
  QTimer FTick;
  qint64 FLast = 0;
  qint64 FLongest = 0;
};

// Runs the event loop until done() holds, checking every 5 ms.
inline bool Wait(const std::function<bool()>& done) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  poll.start(5);
  loop.exec();
  return done();
}

}  // namespace scandroft::bench
