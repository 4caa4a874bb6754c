// Windows and dialogs brought wholly onto their screen, offscreen; the
// binary runs again at twice the scale.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include "tests/editor_controls/qt/qt_test_app.h"
#include "ui/qt/screen_fit.h"

namespace scandroft::test {
namespace {

QRect Area() { return QGuiApplication::primaryScreen()->availableGeometry(); }

std::string Describe(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
         "x" + std::to_string(r.height());
}

// Rectangles in units of the screen's area, so that the cases hold at
// every scale.
struct TFitCase {
  const char* Name;
  double X, Y, Width, Height;
  bool Unchanged = false;
};

TEST(ScreenFitTest, WindowsComeWhollyOntoTheScreen) {
  TestApp();
  const QRect area = Area();
  const TFitCase cases[] = {
      // A window kept at twice the scale: twice the screen, just below its top.
      {"twice the screen", 0, 0.02, 1.6, 2.0},
      {"off left and top", -0.5, -0.5, 0.5, 0.5},
      {"bottom off", 0.1, 0.9, 0.5, 0.5},
      {"right off and too tall", 0.8, 0, 0.5, 1.2},
      {"inside", 0.1, 0.1, 0.5, 0.5, true},
  };
  for (const TFitCase& c : cases) {
    QWidget window;
    const QRect asked(area.x() + int(c.X * area.width()), area.y() + int(c.Y * area.height()),
                      int(c.Width * area.width()), int(c.Height * area.height()));
    window.setGeometry(asked);
    window.show();
    FitOnScreen(window);
    EXPECT_TRUE(area.contains(window.frameGeometry()))
        << c.Name << ": " << Describe(window.frameGeometry()) << " on " << Describe(area);
    if (c.Unchanged) {
      EXPECT_EQ(window.geometry(), asked) << c.Name;
    }
    // Nothing shrinks that fitted.
    if (asked.width() < area.width() / 2 + 1) {
      EXPECT_EQ(window.width(), asked.width()) << c.Name;
    }
  }
}

// A minimum size larger than the screen (a layout's, at a large scale)
// yields to the screen.
TEST(ScreenFitTest, AMinimumLargerThanTheScreenYields) {
  TestApp();
  const QRect area = Area();
  QWidget window;
  window.setMinimumSize(area.width() * 2, area.height() * 2);
  window.move(area.topLeft());
  window.show();
  FitOnScreen(window);
  EXPECT_TRUE(area.contains(window.frameGeometry())) << Describe(window.frameGeometry());
}

// Every window shown once KeepWindowsOnScreen is on fits: a dialog whose
// layout asks more than the screen and a plain window placed below it.
TEST(ScreenFitTest, WindowsFitAsTheyAreShown) {
  TestApp();
  KeepWindowsOnScreen();
  const QRect area = Area();
  QDialog dialog;
  auto* layout = new QVBoxLayout(&dialog);
  auto* big = new QWidget(&dialog);
  big->setMinimumSize(area.width() + 300, area.height() + 200);
  layout->addWidget(big);
  dialog.show();
  QApplication::processEvents();
  EXPECT_TRUE(area.contains(dialog.frameGeometry())) << Describe(dialog.frameGeometry());

  QWidget window;
  window.setGeometry(area.x() + 10, area.bottom() - 20, area.width() / 2, area.height() * 3);
  window.show();
  QApplication::processEvents();
  EXPECT_TRUE(area.contains(window.frameGeometry())) << Describe(window.frameGeometry());
  // Maximised stays as it is.
  QWidget maximised;
  maximised.showMaximized();
  QApplication::processEvents();
  EXPECT_TRUE(maximised.isMaximized());
}

}  // namespace
}  // namespace scandroft::test
