// A button that shows a colour swatch and, when clicked, drops down a
// palette: 81 fixed colours, the button's default colour and spin boxes
// for red, green and blue. Colours are TColor values; clDefault stands for
// the button's DefaultColor, $FF0000nn for the desktop's system colours.
#pragma once

#include <QPushButton>
#include <QWidget>
#include <chrono>
#include <functional>

#include "editor_model/colors.h"

class QSpinBox;

namespace scandroft {

class TColorButton;

// The palette window: a frameless pop-up that closes when it loses the
// pointer's click elsewhere, on Enter and Escape and after a click on a
// colour; the arrow keys and D pick colours while it stays open.
class TColorButtonForm : public QWidget {
 public:
  explicit TColorButtonForm(TColorButton& button);

  QSpinBox* SpinRed;
  QSpinBox* SpinGreen;
  QSpinBox* SpinBlue;

  // Picks color for the button (firing its OnChange) and shows it.
  void SelectColor(TColor color);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void UpdateSpins();
  void SpinChange();
  void Click(QMouseEvent* event);

  TColorButton& FButton;
  bool FUpdating = false;
};

class TColorButton : public QPushButton {
 public:
  explicit TColorButton(QWidget* parent = nullptr);
  ~TColorButton() override;

  TColor DefaultColor() const { return FDefaultColor; }
  TColor SelectedColor() const { return FSelectedColor; }
  // Neither fires OnChange.
  void SetDefaultColor(TColor color);
  void SetSelectedColor(TColor color);
  // The colour as drawn: SelectedColor, DefaultColor for the marker, a
  // system colour resolved through the button's palette.
  TRgb GetColor() const;
  TRgb ResolveColor(TColor color) const;

  // The user picked a colour in the palette.
  std::function<void()> OnChange;

  // Null until the first click.
  TColorButtonForm* Palette() const { return FPalette; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  friend class TColorButtonForm;
  void Click();
  void PlacePalette();
  void UpdateGlyph();

  TColor FDefaultColor = 0;
  TColor FSelectedColor = clDefault;
  TColorButtonForm* FPalette = nullptr;
  // The click that closes the palette by taking the pointer elsewhere
  // lands on the button too: until then a click does not reopen it.
  std::chrono::steady_clock::time_point FCloseTime{};
};

}  // namespace scandroft
