// The print preview: the dialog every print of the program goes through.
// It shows one page at a time on a scroll area, with page navigation, zoom
// (buttons, Ctrl+wheel, keypad + and -), the print font's name and size,
// the page range (from, to, all, odd or even pages, reversed, selection
// only), printer set-up and Print. Margins are dragged on the page; the
// middle button pans.
//
// The caller attaches a model whose view is Printer() (a clone), sets the
// title, runs the dialog and detaches the model afterwards. Printer,
// margins, zoom and font stay between uses.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QToolButton;
class QWidget;

namespace scandroft {

class TPrintPageWidget;
class TQtPrintDevice;
class TVXEditorPrinter;

class TVXEditorPrintPreview : public QDialog {
 public:
  explicit TVXEditorPrintPreview(QWidget* parent = nullptr);
  ~TVXEditorPrintPreview() override;

  TVXEditorPrinter& Printer() { return *FPrinter; }
  TQtPrintDevice& Device() { return *FDevice; }
  TPrintPageWidget& Page() { return *FPage; }
  // Something was printed since the dialog was last shown.
  bool Printed() const { return FPrinted; }
  // A refusal to print, as a stop message with the dialog's caption; the
  // program shows it through its messenger. Unset, it goes to the error
  // reporter of the Qt layer.
  std::function<void(const std::string& caption, const std::string& text)> OnStopMessage;

  // Labels, buttons, spins and font boxes from the printer's state.
  virtual void UpdateSettings();
  void UpdatePageLabel();
  void UpdateZoomLabel();

  // ---- Handlers (each named after the control and the event) ----
  void BtnPageUpClick();
  void BtnPageDownClick();
  void BtnPageFirstClick();
  void BtnPageLastClick();
  void BtnZoomInClick();
  void BtnZoomOutClick();
  void ComboFontChange();
  void ComboSizeChange();
  void SpinFromChange();
  void RadioPagesAllClick();
  void RadioPagesOddClick();
  void RadioPagesEvenClick();
  void CheckSelectionOnlyClick();
  void BtnPrintClick();
  void BtnPrintSetupClick();
  void PrinterMarginChanged();

  // ---- Controls ----
  QScrollArea* ScrollBox = nullptr;
  QWidget* PanelSettings = nullptr;
  QToolButton* BtnPageFirst = nullptr;
  QToolButton* BtnPageUp = nullptr;
  QToolButton* BtnPageDown = nullptr;
  QToolButton* BtnPageLast = nullptr;
  QLabel* LabelPage = nullptr;
  QToolButton* BtnZoomIn = nullptr;
  QToolButton* BtnZoomOut = nullptr;
  QLabel* LabelZoom = nullptr;
  QComboBox* ComboFont = nullptr;
  QComboBox* ComboSize = nullptr;
  QPushButton* BtnPrint = nullptr;
  QPushButton* BtnPrintSetup = nullptr;
  QLabel* LabelFrom = nullptr;
  QSpinBox* SpinFrom = nullptr;
  QLabel* LabelTo = nullptr;
  QSpinBox* SpinTo = nullptr;
  QRadioButton* RadioPagesAll = nullptr;
  QRadioButton* RadioPagesOdd = nullptr;
  QRadioButton* RadioPagesEven = nullptr;
  QCheckBox* CheckReversed = nullptr;
  QCheckBox* CheckSelectionOnly = nullptr;
  QPushButton* BtnClose = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void FitToScreen();
  // Keys of the whole dialog; true when consumed.
  bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
  // The mouse wheel over the page; true when handled.
  bool FormMouseWheel(int notches, Qt::KeyboardModifiers modifiers);
  void ScrollBoxMouseMove(const QPoint& pagePoint, Qt::MouseButtons buttons);
  void ScrollBoxResize();
  void StopMessage(const std::string& text);
  void SetFontSize(int size);

  std::unique_ptr<TQtPrintDevice> FDevice;
  TPrintPageWidget* FPage = nullptr;  // owned by the scroll area
  std::unique_ptr<TVXEditorPrinter> FPrinter;
  bool FPrinted = false;
  int FWheelRemainder = 0;  // eighths of a degree short of a notch
};

}  // namespace scandroft
