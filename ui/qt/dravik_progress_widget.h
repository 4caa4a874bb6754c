// The painted progress bar: percentage at the left, time left at the right,
// a caption in the middle shortened to fit, coloured by its speed.
#pragma once

#include <QWidget>

#include "ui/controls/dravik_progress.h"

namespace scandroft {

class TDravikProgress : public QWidget {
 public:
  explicit TDravikProgress(QWidget* parent = nullptr);

  // Each setter repaints only when what shows changed.
  void SetCaption(const std::string& value);
  void SetColorFront(TColor value);
  void SetColorBack(TColor value);
  void SetMinSpeed(int value);
  void SetMaxSpeed(int value);
  void SetSpeed(int value);
  void SetMinValue(int value);
  void SetMaxValue(int value);
  void SetProgress(int value);
  void SetSecondsDone(int value);
  void SetSecondsLeft(int value);
  const TDravikProgressState& State() const { return FState; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Changed();
  TDravikProgressState FState;
};

}  // namespace scandroft
