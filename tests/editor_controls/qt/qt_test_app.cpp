#include "tests/editor_controls/qt/qt_test_app.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "editor_controls/qt/qt_clipboard.h"
#include "editor_model/clipboard/clipboard_ext.h"

namespace scandroft::test {

QApplication& TestApp() {
  static int argc = 1;
  static char name[] = "editor_controls_qt_tests";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

QImage Grab(QWidget& widget) {
  return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TQtClipboardScope::TQtClipboardScope() {
  TestApp();
  auto backend = std::make_unique<QtClipboardBackend>();
  Backend = backend.get();
  FSaved = InstallClipboardExt(std::make_unique<TClipboardExt>(std::move(backend)));
}

TQtClipboardScope::~TQtClipboardScope() { InstallClipboardExt(std::move(FSaved)); }

TClipboardExt& TQtClipboardScope::Clipboard() { return ClipboardExt(); }

TReports::TReports() {
  FSaved = SetQtErrorReport([this](const std::string& m) { Messages.push_back(m); });
}

TReports::~TReports() { SetQtErrorReport(std::move(FSaved)); }

}  // namespace scandroft::test
