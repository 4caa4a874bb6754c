/*
 * Paints a progress bar from a TDravikProgressState, which holds the values and decides what to
 * show. Setters pass their value to the state and then ask for a repaint; paintEvent asks the
 * state for widths, colours and placed texts and draws them.
 */
#include "ui/qt/dravik_progress_widget.h"

#include <QPainter>

#include "editor_controls/qt/qt_errors.h"

namespace scandroft {

namespace {

// Red is the lowest byte: 0x0000FF becomes pure red.
QColor ToQColor(TColor color) {
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

}  // namespace

TDravikProgress::TDravikProgress(QWidget* parent) : QWidget(parent) {
  // Qt skips erasing the background, which avoids flicker; paintEvent fills the whole rectangle
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TDravikProgress::Changed() {
  // Frequent updates that change nothing visible cost no repaint.
  if (FState.TakeRepaint()) update();
}

void TDravikProgress::SetCaption(const std::string& value) { FState.SetCaption(value); Changed(); }
// The two colour setters skip TakeRepaint and always ask for a repaint.
void TDravikProgress::SetColorFront(TColor value) { FState.SetColorFront(value); update(); }
void TDravikProgress::SetColorBack(TColor value) { FState.SetColorBack(value); update(); }
void TDravikProgress::SetMinSpeed(int value) { FState.SetMinSpeed(value); Changed(); }
void TDravikProgress::SetMaxSpeed(int value) { FState.SetMaxSpeed(value); Changed(); }
void TDravikProgress::SetSpeed(int value) { FState.SetSpeed(value); Changed(); }
void TDravikProgress::SetMinValue(int value) { FState.SetMinValue(value); Changed(); }
void TDravikProgress::SetMaxValue(int value) { FState.SetMaxValue(value); Changed(); }
void TDravikProgress::SetProgress(int value) { FState.SetProgress(value); Changed(); }
void TDravikProgress::SetSecondsDone(int value) { FState.SetSecondsDone(value); Changed(); }
void TDravikProgress::SetSecondsLeft(int value) { FState.SetSecondsLeft(value); Changed(); }

QSize TDravikProgress::sizeHint() const { return {200, 25}; }

void TDravikProgress::paintEvent(QPaintEvent*) {
  GuardQtEvent([&] {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    // The state has no fonts of its own, so it measures texts through this function, in the same
    // font the painter uses.
    const TProgressPaint paint = FState.Paint(width(), [&](const std::string& text) {
      return metrics.horizontalAdvance(QString::fromStdString(text));
    });
    painter.fillRect(rect(), ToQColor(paint.Back));
    painter.fillRect(QRect(0, 0, paint.DoneWidth, height()), ToQColor(paint.Front));
    // drawText wants the baseline: with height 25, font height 15 and ascent 12, y is 5 + 12 = 17.
    const int y = (height() - metrics.height()) / 2 + metrics.ascent();
    for (const TProgressText& text : paint.Texts) {
      const QString shown = QString::fromStdString(text.Text);
      // The black copy goes first, one pixel lower and to the right, as a shadow that keeps the
      // white text readable on either colour.
      painter.setPen(Qt::black);
      painter.drawText(text.X, y, shown);
      painter.setPen(Qt::white);
      painter.drawText(text.X - 1, y - 1, shown);
    }
  });
}

}  // namespace scandroft
