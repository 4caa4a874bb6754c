/*
 * Gives the Qt tests one shared QApplication and two scopes that swap a global, the clipboard
 * object or the error reporter, and put the former one back when destroyed. Nested scopes must
 * therefore end in reverse order.
 */
#include "tests/editor_controls/qt/qt_test_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "editor_controls/qt/qt_clipboard.h"
#include "editor_model/clipboard/clipboard_ext.h"

namespace scandroft::test {

namespace {

// The application goes when the tests end, before the exit handlers run:
// Qt's own statics are gone by then.
class TAppEnvironment final : public testing::Environment {
 public:
  explicit TAppEnvironment(QApplication** app) : FApp(app) {}
  void TearDown() override {
    delete *FApp;
    *FApp = nullptr;
  }

 private:
  QApplication** FApp;
};

}  // namespace

QApplication& TestApp() {
  // Static because QApplication keeps references to argc and argv for as long as it lives.
  static int argc = 1;
  static char name[] = "editor_controls_qt_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = nullptr;
  if (!app) {
    app = new QApplication(argc, argv);
    testing::AddGlobalTestEnvironment(new TAppEnvironment(&app));
  }
  return *app;
}

QImage Grab(QWidget& widget) {
  return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TQtClipboardScope::TQtClipboardScope() {
  TestApp();
  auto backend = std::make_unique<QtClipboardBackend>();
  // Taken before the move below; it does not own the backend and is valid only while the installed
  // clipboard lives.
  Backend = backend.get();
  FSaved = InstallClipboardExt(std::make_unique<TClipboardExt>(std::move(backend)));
}

TQtClipboardScope::~TQtClipboardScope() { InstallClipboardExt(std::move(FSaved)); }

TClipboardExt& TQtClipboardScope::Clipboard() { return ClipboardExt(); }

TReports::TReports() {
  // The callback captures this, so the destructor has to replace it before Messages goes.
  FSaved = SetQtErrorReport([this](const std::string& m) { Messages.push_back(m); });
}

TReports::~TReports() { SetQtErrorReport(std::move(FSaved)); }

}  // namespace scandroft::test
