// The application object of the Qt tests (offscreen under CTest), made on
// first use.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor_controls/qt/qt_errors.h"

class QApplication;
class QImage;
class QWidget;

namespace scandroft::test {

QApplication& TestApp();

// The widget's pixels as drawn now.
QImage Grab(QWidget& widget);

}  // namespace scandroft::test

namespace scandroft {
class QtClipboardBackend;
class TClipboardExt;
}  // namespace scandroft

namespace scandroft::test {

// The program's clipboard over the application's QClipboard, for one test.
class TQtClipboardScope {
 public:
  TQtClipboardScope();
  ~TQtClipboardScope();
  TClipboardExt& Clipboard();
  QtClipboardBackend* Backend = nullptr;

 private:
  std::unique_ptr<TClipboardExt> FSaved;
};

// Collects what reaches the program's error reporter while it lives.
class TReports {
 public:
  TReports();
  ~TReports();
  std::vector<std::string> Messages;

 private:
  TQtErrorReport FSaved;
};

}  // namespace scandroft::test
